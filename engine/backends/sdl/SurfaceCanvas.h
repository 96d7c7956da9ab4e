#pragma once
// Draws the quads that make up nearly all of a frame straight into the pixels of the software
// renderer's surface, the way SDL's renderer would draw them, bit for bit, only with our own
// loops (PixelKernels): an upright picture copied at its size without blending where it is
// opaque, skipped where it is clear, blended where it is neither; one drawn larger or smaller with
// SDL's nearest-texel sampling; an untextured rectangle filled row by row rather than as two
// triangles. It follows SDL's rules of where a rectangle lands (coordinates cut towards zero),
// which of its blitters a case takes (and so how it rounds), and how it clips. A case it does not
// follow it refuses, and the device hands that one to SDL.
//
// Coordinates are the surface's pixels, y down. The surface holds 32-bit pixels in memory order
// r, g, b, a and is opaque.
#include <cstdint>
#include <vector>

#include "PixelKernels.h"
#include "engine/core/Types.h"

namespace eng::sdl {

/// Which part of a picture's row shows at all: outside [begin, end) every pixel is clear
/// (alpha 0); `opaque` when every pixel inside is fully opaque.
struct RowCoverage {
    uint32_t begin = 0, end = 0;
    bool opaque = false;
};

/// A picture as the canvas reads it.
struct CanvasPicture {
    const uint32_t* pixels = nullptr;  // width x height, top row first
    int width = 0, height = 0;
    const RowCoverage* rows = nullptr;  // one per row

    /// The coverage of each row of an RGBA picture.
    static std::vector<RowCoverage> coverage(const uint8_t* rgba, int width, int height);
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

/// An upright rectangle by its edges: the x of its left and right, the y of its top and bottom
/// (y down).
struct Edges {
    float left = 0, top = 0, right = 0, bottom = 0;
};

class SurfaceCanvas {
public:
    explicit SurfaceCanvas(const PixelKernels& kernels = PixelKernels::best()) : kernels_(&kernels) {}

    /// Draws into `pixels` (`pitch` pixels from one row to the next) from now on, inside `clip`
    /// (SDL's clip rectangle of the surface: the whole surface when none is set).
    void target(uint32_t* pixels, int width, int height, int pitch, PixelRect clip);
    /// Every pixel of the surface, as SDL_RenderClear (which ignores the clip rectangle). Held
    /// back, and left out when what is drawn first covers the whole surface with opaque pixels.
    void clear(Color4B color);
    /// An untextured upright rectangle as SDL's triangle filler covers it: the columns from the
    /// left edge to the right one and the rows from the top to the bottom, each cut towards zero.
    /// Held back until the next drawing call, so that the same rectangle filled again in the same
    /// colour (stacked backdrops) is one pass over the memory.
    void fill(const Edges& at, Color4B color);
    /// A picture's rectangle `texels` (texture coordinates, left < right and top < bottom) drawn
    /// upright, unflipped, over the rectangle `at`, multiplied by `m`. False, with nothing drawn, for the one
    /// case SDL takes a path the canvas does not follow: a scaled picture inside the surface that crosses a
    /// clip rectangle smaller than it.
    bool copy(const CanvasPicture& picture, const Edges& texels, const Edges& at, Modulation m);
    /// Draws what is held back. Before anybody else draws into the surface.
    void flush();
    /// The bytes of memory the canvas read and wrote since target(): a frame's share of the
    /// memory traffic, which bounds how fast it can be drawn.
    uint64_t bytesTouched() const { return bytes_; }

private:
    void fillRows(const PixelRect& r, uint32_t rgba, unsigned times);
    /// Whether the rows of `picture` that a copy onto `shown` reads (texel columns [from, to)) are
    /// all opaque there, with `rowAt` the texel row of each surface row.
    template <class RowAt>
    bool opaqueOver(const CanvasPicture& picture, const PixelRect& shown, uint32_t from, uint32_t to,
                    RowAt rowAt) const;
    uint32_t* row(int y) const { return pixels_ + ptrdiff_t(y) * ptrdiff_t(pitch_); }

    const PixelKernels* kernels_;
    uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, pitch_ = 0;
    PixelRect clip_;
    uint64_t bytes_ = 0;
    bool clearPending_ = false;
    uint32_t clearColor_ = 0;
    // A fill held back: its rectangle (clipped), colour and how many times it was asked for.
    PixelRect pendingRect_;
    uint32_t pendingColor_ = 0;
    unsigned pendingTimes_ = 0;
    // Reused from call to call: a scaled row's texel columns, and the row gathered from them.
    std::vector<uint32_t> columns_;
    std::vector<uint32_t> gathered_;
};

}  // namespace eng::sdl
