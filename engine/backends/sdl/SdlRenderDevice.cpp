#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "SurfaceCanvas.h"
#include "engine/core/Director.h"
#include "engine/media/Texture.h"
#include "engine/sdl/SdlBackend.h"

// The system's D-Bus client library, which SDL's video start opens whenever a desktop session is
// there (DISPLAY set, even with the offscreen driver), keeps a 1,032-byte buffer that nothing frees
// before the process ends: SDL 2.26 never shuts that library down. A program built with
// AddressSanitizer reads the suppressions below at its exit, so a leak allocated from inside that
// library is not reported (LeakSanitizer lists it under "Suppressions used"); every leak allocated
// by our own code still is.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions();   // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:libdbus-1.so\n";
}
#endif

namespace eng::sdl {

// The uploaded copy of one engine texture. The engine's Texture owns the handle (and frees it
// through destroyHandle); the device that made it owns the SDL texture inside and keeps a list of
// its handles, so whichever of the two goes first the other is left with nothing dangling.
struct SdlRenderDevice::Handle {
    SdlRenderDevice* device = nullptr;
    SDL_Texture* texture = nullptr;  // uploaded when SDL first draws the picture
    // What the canvas reads: which part of each row shows, worked out when it first draws it.
    std::vector<RowCoverage> rows;
    bool covered = false;
};

namespace {

/// True when an edge of the triangle runs along a screen axis while the picture's other axis
/// changes along it: the picture is turned by 90 or 270 degrees.
bool isQuarterTurned(const Vertex* v) {
    constexpr float kEps = 1e-4f;
    for (int e = 0; e < 3; ++e) {
        const Vertex& a = v[e];
        const Vertex& b = v[(e + 1) % 3];
        const float dx = b.x - a.x, dy = b.y - a.y, du = b.u - a.u, dv = b.v - a.v;
        if (std::fabs(dy) < kEps && std::fabs(dx) >= kEps && std::fabs(dv) >= kEps) return true;
        if (std::fabs(dx) < kEps && std::fabs(dy) >= kEps && std::fabs(du) >= kEps) return true;
    }
    return false;
}

/// One corner as SDL takes it: output pixels (y down), picture coordinates, packed colour.
struct Corner {
    float x, y, u, v;
    uint32_t rgba;
    bool operator==(const Corner&) const = default;
};

/// Where the engine's vertices land in output pixels: the view's offset and scale, y turned down.
struct Placement {
    float ox, oy, sx, sy, designH;
    Corner operator()(const Vertex& v) const {
        Corner k{ox + v.x * sx, oy + (designH - v.y) * sy, v.u, v.v, 0};
        const uint8_t bytes[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
        std::memcpy(&k.rgba, bytes, 4);
        return k;
    }
};

/// Four corners standing upright: each on an edge of the rectangle they span, one at each of its
/// corners.
struct Upright : Edges {
    const Corner* at[2][2];  // [bottom][right]
    const Corner& tl() const { return *at[0][0]; }
    const Corner& tr() const { return *at[0][1]; }
    const Corner& bl() const { return *at[1][0]; }
    const Corner& br() const { return *at[1][1]; }
    /// The picture's u follows x alone and its v follows y alone.
    bool alongAxes() const {
        return tl().u == bl().u && tr().u == br().u && tl().v == tr().v && bl().v == br().v;
    }
};

/// The four corners `c` as an upright rectangle; none when they are not one.
std::optional<Upright> upright(const Corner* c) {
    Upright r;
    r.left = r.right = c[0].x;
    r.top = r.bottom = c[0].y;
    for (int i = 0; i < 4; ++i) {
        r.left = std::min(r.left, c[i].x);
        r.right = std::max(r.right, c[i].x);
        r.top = std::min(r.top, c[i].y);
        r.bottom = std::max(r.bottom, c[i].y);
    }
    if (!(r.left < r.right) || !(r.top < r.bottom)) return std::nullopt;
    r.at[0][0] = r.at[0][1] = r.at[1][0] = r.at[1][1] = nullptr;
    for (int i = 0; i < 4; ++i) {
        const Corner& k = c[i];
        const bool isRight = k.x == r.right, isBottom = k.y == r.bottom;
        if ((!isRight && k.x != r.left) || (!isBottom && k.y != r.top) || r.at[isBottom][isRight])
            return std::nullopt;
        r.at[isBottom][isRight] = &k;
    }
    return r;
}

/// A picture's pixels as decoded: false for one that cannot be drawn.
bool hasPixels(Texture* texture) {
    const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    return w > 0 && h > 0 && texture->getRGBA().size() >= size_t(w) * size_t(h) * 4;
}

/// When the six corners of two triangles make one upright rectangle in one colour, with the
/// picture's axes along the screen's (plain or flipped, not turned by a quarter), puts them in
/// `out` in the order top left, top right, bottom right / top left, bottom right, bottom left.
/// SDL's software renderer blits a pair in that order as a rectangle, exactly texel for texel and
/// many times faster than it fills the same area as two triangles.
bool asUprightRect(const Corner* in, Corner* out) {
    Corner c[4];
    int n = 0;
    for (int i = 0; i < 6; ++i) {
        if (in[i].rgba != in[0].rgba) return false;
        bool seen = false;
        for (int k = 0; k < n && !seen; ++k) seen = c[k] == in[i];
        if (seen) continue;
        if (n == 4) return false;
        c[n++] = in[i];
    }
    // Four distinct corners, and each triangle has three of them: the pair shares a diagonal.
    if (n != 4 || in[0] == in[1] || in[1] == in[2] || in[0] == in[2] || in[3] == in[4] || in[4] == in[5] ||
        in[3] == in[5])
        return false;
    const std::optional<Upright> found = upright(c);
    if (!found || !found->alongAxes()) return false;
    const Upright& r = *found;
    const Corner &tl = r.tl(), &tr = r.tr(), &bl = r.bl(), &br = r.br();
    // The triangles must cover the rectangle, not fold over one half of it: the shared pair of
    // corners is a diagonal when the one corner each triangle has alone is different.
    const Corner* alone[2] = {};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i) {
            const Corner& k = in[3 * t + i];
            const Corner* other = in + 3 * (1 - t);
            if (!(k == other[0] || k == other[1] || k == other[2])) alone[t] = &k;
        }
    if (!alone[0] || !alone[1]) return false;
    const bool diagonal = (alone[0]->x != alone[1]->x) && (alone[0]->y != alone[1]->y);
    if (!diagonal) return false;
    out[0] = tl;
    out[1] = tr;
    out[2] = br;
    out[3] = tl;
    out[4] = br;
    out[5] = bl;
    return true;
}

}  // namespace

void destroyHandle(void* p) {
    auto* h = static_cast<SdlRenderDevice::Handle*>(p);
    if (h->device) h->device->forget(h);
    delete h;
}

Result<void> initVideo(bool headless) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return {};
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool hasX11 = SDL_getenv("DISPLAY") && *SDL_getenv("DISPLAY");
    const bool hasWayland = SDL_getenv("WAYLAND_DISPLAY") && *SDL_getenv("WAYLAND_DISPLAY");
    if (headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (!hasWayland && (!asked || !*asked)) {
        // Probing for a Wayland compositor that is not there makes its client library complain on
        // standard error; the console driver stays for a desktop without either.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
    }
    // The window is the phone's screen: do not stop the screensaver or grab anything.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return Failure{!headless && !hasX11 && !hasWayland ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                                           : SDL_GetError()};
    }
    // Without a display SDL settles for a driver that shows nothing; unless someone asked for it
    // by name, that is no window at all.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!headless && driver && (!asked || !*asked) &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
         SDL_strcmp(driver, "evdev") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Failure{"no display to open a window on"};
    }
    return {};
}

Result<std::unique_ptr<SdlRenderDevice>> SdlRenderDevice::createWindow(const std::string& title, int width,
                                                                       int height, WindowDrawing drawing) {
    const bool gl = drawing == WindowDrawing::GL;
    // Without OpenGL the window's own pixels are the X server's shared memory, not a texture of
    // a GL context that SDL would make behind it (and with it a rasteriser's threads).
    if (!gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (Result<void> video = initVideo(false); !video) return Failure{video.error()};
    std::unique_ptr<SdlRenderDevice> d(new SdlRenderDevice());
    d->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!d->window_) return Failure{SDL_GetError()};
    if (gl) {
        d->renderer_ =
            SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!d->renderer_) d->renderer_ = SDL_CreateRenderer(d->window_, -1, SDL_RENDERER_SOFTWARE);
    } else {
        // Frames are drawn into a surface in memory, as offscreen, and copied into the window.
        d->softwareWindow_ = true;
        if (SDL_Surface* shown = SDL_GetWindowSurface(d->window_)) d->resizeSurface(shown->w, shown->h);
    }
    if (!d->renderer_) return Failure{SDL_GetError()};  // the destructor closes the window
    return d;
}

Result<std::unique_ptr<SdlRenderDevice>> SdlRenderDevice::createOffscreen(int width, int height) {
    std::unique_ptr<SdlRenderDevice> d(new SdlRenderDevice());
    d->resizeOffscreen(width, height);
    if (!d->renderer_) return Failure{SDL_GetError()};
    return d;
}

SdlRenderDevice::SdlRenderDevice() : canvas_(std::make_unique<SurfaceCanvas>()) {}

SdlRenderDevice::~SdlRenderDevice() {
    for (Handle* h : handles_) {
        if (h->texture) SDL_DestroyTexture(h->texture);
        h->texture = nullptr;
        h->device = nullptr;
    }
    handles_.clear();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

void SdlRenderDevice::resizeOffscreen(int width, int height) {
    if (window_) return;
    resizeSurface(width, height);
}

void SdlRenderDevice::resizeSurface(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (surface_ && surface_->w == width && surface_->h == height) return;
    // The textures belong to the old renderer: drop them, they are uploaded again on next use.
    for (Handle* h : handles_) {
        if (h->texture) SDL_DestroyTexture(h->texture);
        h->texture = nullptr;
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return;
    // Copied into a window as it stands, not blended over what the window showed.
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_NONE);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    hasFrame_ = false;
}

void SdlRenderDevice::windowSize(int& width, int& height) const {
    width = height = 0;
    if (window_) {
        SDL_GetWindowSize(window_, &width, &height);
    } else if (surface_) {
        width = surface_->w;
        height = surface_->h;
    }
}

void SdlRenderDevice::forget(Handle* h) {
    if (h->texture) SDL_DestroyTexture(h->texture);
    h->texture = nullptr;
    handles_.erase(h);
}

bool SdlRenderDevice::ensureTarget(int width, int height) {
    if (!window_ || softwareWindow_) return true;
    if (target_ && targetW_ == width && targetH_ == height) return true;
    if (target_) SDL_DestroyTexture(target_);
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    targetW_ = width;
    targetH_ = height;
    hasFrame_ = false;
    return target_ != nullptr;
}

SdlRenderDevice::Handle* SdlRenderDevice::handleOf(Texture* texture) {
    auto* h = static_cast<Handle*>(texture->getDeviceHandle());
    if (h && h->device == this) return h;
    auto* fresh = new Handle{this, nullptr, {}, false};
    handles_.insert(fresh);
    // Replacing the handle frees one that another device made (through its deleter).
    texture->setDeviceHandle(fresh, &destroyHandle);
    return fresh;
}

SDL_Texture* SdlRenderDevice::upload(Texture* texture) {
    Handle* h = handleOf(texture);
    if (h->texture) return h->texture;
    if (!hasPixels(texture)) return nullptr;
    const std::vector<uint8_t>& rgba = texture->getRGBA();
    const int w = texture->getPixelsWide(), hgt = texture->getPixelsHigh();
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, hgt);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    h->texture = t;  // made anew after an offscreen resize dropped the old one
    return t;
}

void SdlRenderDevice::beginFrame(const View& view) {
    inFrame_ = true;
    skipFrame_ = false;
    triangles_ = 0;
    sdlTriangles_ = 0;
    batchTexture_ = nullptr;
    xy_.clear();
    uv_.clear();
    rgba_.clear();
    if (!renderer_) {
        skipFrame_ = true;
        return;
    }
    if (softwareWindow_) {
        // The drawing surface follows the window's pixels (a resize makes the window new ones).
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (shown && (!surface_ || shown->w != surface_->w || shown->h != surface_->h))
            resizeSurface(shown->w, shown->h);
        if (!renderer_ || !surface_) {
            skipFrame_ = true;
            return;
        }
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    int winW = 0, winH = 0;
    windowSize(winW, winH);
    // A minimised or 1 x 1 window still runs the game; there is just nothing (or little) to draw.
    if (outW <= 0 || outH <= 0 || winW <= 0 || winH <= 0 || !ensureTarget(outW, outH)) {
        skipFrame_ = true;
        return;
    }
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // A surface in memory is drawn by the canvas where it can; a window's renderer may be a GPU's.
    canvasOn_ = ownDrawing_ && surface_ && !SDL_MUSTLOCK(surface_);
    if (!canvasOn_) SDL_RenderClear(renderer_);
    sdlPending_ = true;

    // Design units -> output pixels through the view's viewport (window coordinates, top left),
    // then window coordinates -> output pixels (they differ on high-density screens).
    const float hiX = float(outW) / float(winW), hiY = float(outH) / float(winH);
    Size design = view.getDesignResolutionSize();
    Rect vp = view.getViewport();
    if (design.width <= 0 || design.height <= 0 || vp.size.width <= 0 || vp.size.height <= 0) {
        Size frame = view.getFrameSize();
        design = frame.width > 0 && frame.height > 0 ? frame : Size(float(winW), float(winH));
        vp = Rect(0, 0, float(winW), float(winH));
    }
    // The view's frame may lag behind the window by a frame while a resize is reported; scale
    // the viewport with it so the picture always fills what the policy says.
    Size frame = view.getFrameSize();
    float fx = frame.width > 0 ? float(winW) / frame.width : 1.f;
    float fy = frame.height > 0 ? float(winH) / frame.height : 1.f;
    sx_ = vp.size.width / design.width * fx * hiX;
    sy_ = vp.size.height / design.height * fy * hiY;
    ox_ = vp.origin.x * fx * hiX;
    oy_ = vp.origin.y * fy * hiY;
    designH_ = design.height;
    SDL_Rect clip{int(std::max(0.f, ox_)), int(std::max(0.f, oy_)), 0, 0};
    clip.w = std::min(outW - clip.x, int(std::lround(vp.size.width * fx * hiX)));
    clip.h = std::min(outH - clip.y, int(std::lround(vp.size.height * fy * hiY)));
    const bool clipped =
        clip.w > 0 && clip.h > 0 && (clip.x > 0 || clip.y > 0 || clip.w < outW || clip.h < outH);
    if (clipped) SDL_RenderSetClipRect(renderer_, &clip);
    if (canvasOn_) {
        finishSdl();
        const PixelRect whole{0, 0, surface_->w, surface_->h};
        canvas_->target(static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h,
                        surface_->pitch / 4, clipped ? PixelRect{clip.x, clip.y, clip.w, clip.h} : whole);
        canvas_->clear(Color4B(0, 0, 0, 255));
    }
}

void SdlRenderDevice::finishSdl() {
    flush();
    if (!sdlPending_) return;
    SDL_RenderFlush(renderer_);
    sdlPending_ = false;
}

bool SdlRenderDevice::drawOwn(Texture* texture, const Quad& quad) {
    // The corners in output pixels, worked out as drawTriangles works them out for SDL.
    const Placement place{ox_, oy_, sx_, sy_, designH_};
    Corner corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = place(quad.corners[k]);
    const std::optional<Upright> found = upright(corners);
    if (!found) return false;
    const Upright& r = *found;
    const Color4B c = quad.corners[0].color;
    if (!texture) {
        canvas_->fill(r, c);
        return true;
    }
    // The picture the right way round: u grows to the right and v downwards, each along its own
    // axis only (not flipped, not turned by a quarter), inside the picture.
    const Corner &tl = r.tl(), &br = r.br();
    if (!(tl.u < br.u) || !(tl.v < br.v) || !r.alongAxes()) return false;
    if (tl.u < 0.f || tl.v < 0.f || br.u > 1.f || br.v > 1.f) return false;
    Handle* h = handleOf(texture);
    if (!h->covered) {
        if (hasPixels(texture))
            h->rows = CanvasPicture::coverage(texture->getRGBA().data(), texture->getPixelsWide(),
                                              texture->getPixelsHigh());
        h->covered = true;
    }
    if (h->rows.empty()) return true;  // a picture that cannot be decoded draws nothing
    const CanvasPicture picture{reinterpret_cast<const uint32_t*>(texture->getRGBA().data()),
                                texture->getPixelsWide(), texture->getPixelsHigh(), h->rows.data()};
    finishSdl();
    return canvas_->copy(picture, {.left = tl.u, .top = tl.v, .right = br.u, .bottom = br.v}, r,
                         Modulation{c.r, c.g, c.b, c.a});
}

void SdlRenderDevice::drawQuad(Texture* texture, const Quad& quad, BlendMode blend) {
    if (!inFrame_ || skipFrame_) return;
    if (canvasOn_ && blend == BlendMode::ALPHA && drawOwn(texture, quad)) {
        triangles_ += 2;
        return;
    }
    RenderDevice::drawQuad(texture, quad, blend);
}

void SdlRenderDevice::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode blend) {
    if (!inFrame_ || skipFrame_ || !vertices || count < 3) return;
    count -= count % 3;
    if (canvasOn_) canvas_->flush();  // what the canvas holds back comes first
    SDL_Texture* t = nullptr;
    if (texture) {
        t = upload(texture);
        if (!t) return;  // a picture that cannot be decoded draws nothing
    }
    if (t != batchTexture_ || blend != batchBlend_) {
        flush();
        batchTexture_ = t;
        batchBlend_ = blend;
    }
    const Placement corner{ox_, oy_, sx_, sy_, designH_};
    auto push = [this](const Corner& k) {
        xy_.push_back(k.x);
        xy_.push_back(k.y);
        uv_.push_back(k.u);
        uv_.push_back(k.v);
        rgba_.push_back(k.rgba);
    };
    for (size_t i = 0; i < count;) {
        if (t && count - i >= 6) {
            Corner in[6], out[6];
            for (size_t k = 0; k < 6; ++k) in[k] = corner(vertices[i + k]);
            if (asUprightRect(in, out)) {
                for (const Corner& k : out) push(k);
                i += 6;
                continue;
            }
        }
        // SDL's software renderer blits two triangles that make an upright rectangle as one
        // rectangle, which only knows flips: a picture turned by a quarter would come out
        // mirrored. Such a triangle goes in a batch of its own, where it is drawn as a triangle.
        const bool quarterTurned = t && isQuarterTurned(vertices + i);
        if (quarterTurned) flush();
        for (size_t k = 0; k < 3; ++k) push(corner(vertices[i + k]));
        if (quarterTurned) flush();
        i += 3;
    }
    triangles_ += count / 3;
    sdlTriangles_ += count / 3;
}

void SdlRenderDevice::flush() {
    if (xy_.empty()) return;
    const SDL_BlendMode mode = batchBlend_ == BlendMode::ADDITIVE ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    if (batchTexture_) {
        SDL_SetTextureBlendMode(batchTexture_, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    const int n = int(rgba_.size());
    sdlPending_ = true;
    SDL_RenderGeometryRaw(renderer_, batchTexture_, xy_.data(), 2 * sizeof(float),
                          reinterpret_cast<const SDL_Color*>(rgba_.data()), sizeof(uint32_t), uv_.data(),
                          2 * sizeof(float), n, nullptr, 0, 0);
    xy_.clear();
    uv_.clear();
    rgba_.clear();
}

void SdlRenderDevice::endFrame() {
    if (!inFrame_) return;
    if (!skipFrame_ && overlay_) {
        DrawContext ctx(this);
        overlay_(ctx);
    }
    inFrame_ = false;
    lastTriangles_ = triangles_;
    lastSdlTriangles_ = sdlTriangles_;
    lastOwnBytes_ = 0;
    if (skipFrame_) return;
    if (canvasOn_) {
        canvas_->flush();
        lastOwnBytes_ = canvas_->bytesTouched();
    }
    finishSdl();
    batchTexture_ = nullptr;
    ++frames_;
    hasFrame_ = true;
    present();
}

void SdlRenderDevice::present() {
    if (!window_) return;
    if (softwareWindow_) {
        SDL_Surface* shown = SDL_GetWindowSurface(window_);
        if (!shown || !surface_) return;
        SDL_BlitSurface(surface_, nullptr, shown, nullptr);
        SDL_UpdateWindowSurface(window_);
        return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlRenderDevice::presentAgain() {
    if (!window_ || (!target_ && !softwareWindow_) || !hasFrame_ || inFrame_) return;
    present();
}

void SdlRenderDevice::preparePicture(Texture* texture) {
    if (texture) (void)texture->getRGBA();
}

std::optional<FramePixels> SdlRenderDevice::readPixels() {
    if (!renderer_ || !hasFrame_ || inFrame_) return std::nullopt;
    FramePixels frame;
    std::vector<uint8_t>& rgba = frame.rgba;
    if (surface_) {
        frame.width = surface_->w;
        frame.height = surface_->h;
        rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
        if (SDL_LockSurface(surface_) != 0) return std::nullopt;
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(rgba.data() + size_t(y) * size_t(frame.width) * 4,
                        static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch),
                        size_t(frame.width) * 4);
        SDL_UnlockSurface(surface_);
    } else {
        if (!target_) return std::nullopt;
        frame.width = targetW_;
        frame.height = targetH_;
        rgba.resize(size_t(frame.width) * size_t(frame.height) * 4);
        SDL_SetRenderTarget(renderer_, target_);
        const int rc =
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), frame.width * 4);
        SDL_SetRenderTarget(renderer_, nullptr);
        if (rc != 0) return std::nullopt;
    }
    // The frame is opaque whatever the blending left in the alpha channel.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return frame;
}

}  // namespace eng::sdl

// The devices the engine falls back to when a program linked with this backend set none: the
// software renderer at the design size, and the mixer (silent without a sound card). They live in
// the renderer's object file: a program that draws with this backend gets them from it, before
// any other backend's archive is searched for them.
namespace eng {

namespace {

constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 800;

// When not even a surface can be made (out of memory), frames go nowhere.
class DiscardingRenderDevice : public RenderDevice {
public:
    void beginFrame(const View&) override {}
    void drawTriangles(Texture*, const Vertex*, size_t, BlendMode) override {}
    void endFrame() override {}
};

}  // namespace

namespace sdl {

Backend backend() {
    return Backend{[]() -> std::unique_ptr<RenderDevice> {
                       // The software renderer draws into a surface in memory; it needs no video
                       // driver.
                       if (auto d = SdlRenderDevice::createOffscreen(kDefaultWidth, kDefaultHeight))
                           return std::move(*d);
                       return std::make_unique<DiscardingRenderDevice>();
                   },
                   [] { return std::make_unique<SdlAudioDevice>(); }};
}

}  // namespace sdl

}  // namespace eng
