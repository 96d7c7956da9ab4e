#include "SurfaceCanvas.h"

#include <algorithm>
#include <cstring>

namespace eng::sdl {

namespace {

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool inside(const PixelRect& r, const PixelRect& outer) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w &&
           r.y + r.h <= outer.y + outer.h;
}

uint32_t packed(Color4B c) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// SDL's nearest-texel sampling of `size` texels over `span` pixels: pixel i shows texel
// (step / 2 + i * step) >> 16, with step = (size << 16) / span.
struct Sampling {
    uint64_t step;
    Sampling(int size, int span) : step((uint64_t(size) << 16) / uint64_t(span)) {}
    uint32_t at(int i) const { return uint32_t((step / 2 + uint64_t(i) * step) >> 16); }
};

}  // namespace

std::vector<RowCoverage> CanvasPicture::coverage(const uint8_t* rgba, int width, int height) {
    std::vector<RowCoverage> rows(size_t(std::max(height, 0)));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgba + size_t(y) * size_t(width) * 4;
        RowCoverage& c = rows[size_t(y)];
        int begin = 0, end = width;
        while (begin < end && row[size_t(begin) * 4 + 3] == 0) ++begin;
        while (end > begin && row[size_t(end - 1) * 4 + 3] == 0) --end;
        c.begin = uint32_t(begin);
        c.end = uint32_t(end);
        c.opaque = true;
        for (int x = begin; x < end && c.opaque; ++x) c.opaque = row[size_t(x) * 4 + 3] == 255;
    }
    return rows;
}

void SurfaceCanvas::target(uint32_t* pixels, int width, int height, int pitch, PixelRect clip) {
    pendingTimes_ = 0;
    clearPending_ = false;
    bytes_ = 0;
    pixels_ = pixels;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    clip_ = intersect(clip, PixelRect{0, 0, width, height});
}

void SurfaceCanvas::clear(Color4B color) {
    flush();
    clearPending_ = true;
    clearColor_ = packed(Color4B(color.r, color.g, color.b, 255));
}

void SurfaceCanvas::fill(const Edges& at, Color4B color) {
    if (color.a == 0) return;
    const int x0 = int(at.left), y0 = int(at.top);
    const PixelRect r = intersect(PixelRect{x0, y0, int(at.right) - x0, int(at.bottom) - y0}, clip_);
    if (r.w <= 0 || r.h <= 0) return;
    const uint32_t rgba = packed(color);
    if (pendingTimes_ > 0 && r == pendingRect_ && rgba == pendingColor_) {
        ++pendingTimes_;
        return;
    }
    if (color.a == 255 && r == PixelRect{0, 0, width_, height_}) clearPending_ = false;  // painted over
    flush();
    pendingRect_ = r;
    pendingColor_ = rgba;
    pendingTimes_ = 1;
}

void SurfaceCanvas::flush() {
    if (clearPending_) {
        clearPending_ = false;
        fillRows(PixelRect{0, 0, width_, height_}, clearColor_, 1);
    }
    if (pendingTimes_ == 0) return;
    fillRows(pendingRect_, pendingColor_, pendingTimes_);
    pendingTimes_ = 0;
}

void SurfaceCanvas::fillRows(const PixelRect& r, uint32_t rgba, unsigned times) {
    // Written, and read first unless the colour is opaque.
    bytes_ += uint64_t(r.w) * uint64_t(r.h) * 4 * ((rgba >> 24) == 255 ? 1 : 2);
    for (int y = r.y; y < r.y + r.h; ++y) kernels_->blendColor(row(y) + r.x, size_t(r.w), {rgba, times});
}

template <class RowAt>
bool SurfaceCanvas::opaqueOver(const CanvasPicture& picture, const PixelRect& shown, uint32_t from,
                               uint32_t to, RowAt rowAt) const {
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const RowCoverage& c = picture.rows[rowAt(y)];
        if (!c.opaque || c.begin > from || c.end < to) return false;
    }
    return true;
}

bool SurfaceCanvas::copy(const CanvasPicture& picture, const Edges& texels, const Edges& at, Modulation m) {
    // The rectangles SDL's renderer works with: the picture's from the texture coordinates, kept
    // inside the picture; the surface's, corner and size each cut towards zero.
    const float texW = float(picture.width), texH = float(picture.height);
    PixelRect s{int(texels.left * texW), int(texels.top * texH), 0, 0};
    s.w = int(texels.right * texW - float(s.x));
    s.h = int(texels.bottom * texH - float(s.y));
    s = intersect(s, PixelRect{0, 0, picture.width, picture.height});
    const PixelRect d{int(at.left), int(at.top), int(at.right - at.left), int(at.bottom - at.top)};
    if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) return true;

    const bool scaled = s.w != d.w || s.h != d.h;
    // A scaled picture that crosses the surface's edge is scaled into a picture of its own and
    // then blitted like an unscaled one; one inside the surface is scaled and blended in one go,
    // which rounds as a modulated blit does, and is clipped in a way the canvas does not follow.
    const bool crossesSurface = d.x < 0 || d.y < 0 || d.x + d.w > width_ || d.y + d.h > height_;
    if (scaled && !crossesSurface && !inside(d, clip_)) return false;
    const PixelRect shown = intersect(d, clip_);
    if (shown.w <= 0 || shown.h <= 0) {
        flush();
        return true;
    }
    const bool unmodulatedBlit = m.none() && (!scaled || crossesSurface);

    const Sampling across(s.w, d.w), down(s.h, d.h);
    if (scaled) {
        columns_.resize(size_t(shown.w));
        for (int i = 0; i < shown.w; ++i) columns_[size_t(i)] = uint32_t(s.x) + across.at(shown.x - d.x + i);
        gathered_.resize(size_t(shown.w));
    }
    const uint32_t firstColumn = uint32_t(s.x + (shown.x - d.x));
    const uint32_t endColumn = scaled ? uint32_t(s.x + s.w) : firstColumn + uint32_t(shown.w);
    const uint32_t startColumn = scaled ? uint32_t(s.x) : firstColumn;
    auto texelRowAt = [&](int y) { return scaled ? s.y + int(down.at(y - d.y)) : s.y + (y - d.y); };
    // A first picture that covers the whole surface with opaque pixels makes its clearing moot.
    if (clearPending_ && m.none() && shown == PixelRect{0, 0, width_, height_} &&
        opaqueOver(picture, shown, startColumn, endColumn, texelRowAt))
        clearPending_ = false;
    flush();
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const int texelRow = texelRowAt(y);
        const RowCoverage& cover = picture.rows[texelRow];
        // The texels this row reads: [startColumn, endColumn).
        if (cover.end <= startColumn || cover.begin >= endColumn) continue;  // all clear
        const uint32_t* src = picture.pixels + ptrdiff_t(texelRow) * ptrdiff_t(picture.width);
        uint32_t* dst = row(y) + shown.x;
        const bool opaque = cover.opaque && cover.begin <= startColumn && cover.end >= endColumn;
        if (!scaled) {
            // Only the part of the row that shows at all.
            const uint32_t from = std::max(firstColumn, cover.begin), to = std::min(endColumn, cover.end);
            dst += from - firstColumn;
            src += from;
            const size_t n = to - from;
            bytes_ +=
                n * 4 * (cover.opaque && m.none() ? 2 : 3);  // the picture read, the frame read and written
            if (!m.none())
                kernels_->blendModulated(dst, src, n, m);
            else if (cover.opaque)
                std::memcpy(dst, src, n * sizeof(uint32_t));
            else
                kernels_->blend(dst, src, n);
            continue;
        }
        bytes_ += size_t(shown.w) * 4 * (opaque && m.none() ? 2 : 3);
        if (opaque && m.none()) {
            kernels_->gather(dst, src, columns_.data(), size_t(shown.w));
            continue;
        }
        kernels_->gather(gathered_.data(), src, columns_.data(), size_t(shown.w));
        if (unmodulatedBlit)
            kernels_->blend(dst, gathered_.data(), size_t(shown.w));
        else
            kernels_->blendModulated(dst, gathered_.data(), size_t(shown.w), m);
    }
    return true;
}

}  // namespace eng::sdl
