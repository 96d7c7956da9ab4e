#pragma once
// The inner loops of the desktop renderer's own drawing: rows of 32-bit pixels in memory order
// red, green, blue, alpha (SDL_PIXELFORMAT_RGBA32), blended with the arithmetic of SDL's software
// renderer, so that what they draw is what SDL would have drawn, bit for bit. Each loop comes in
// a plain C++ version and, where the processor has them, SSE2 and AVX2 versions that compute the
// same; best() picks the widest the processor runs. The frame they draw into is opaque (alpha 255
// everywhere), and stays so: every pixel they write has alpha 255.
#include <cstddef>
#include <cstdint>

namespace eng::sdl {

/// What a picture is multiplied by before it is blended (the vertex colour): 255 everywhere is
/// none.
struct Modulation {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool none() const { return (r & g & b & a) == 255; }
};

/// One colour laid over the frame `times` times in a row (two stacked backdrops of one colour are
/// one pass over the memory).
struct Coat {
    uint32_t rgba = 0;
    unsigned times = 1;
};

class PixelKernels {
public:
    enum class Isa { Plain, Sse2, Avx2 };

    /// The widest set of loops the processor runs.
    static const PixelKernels& best();
    /// The loops of one instruction set, or nullptr when the processor lacks it (tests).
    static const PixelKernels* of(Isa isa);

    Isa isa;

    /// A picture's pixels over the frame as SDL blends an unmodulated one at its own size: with
    /// alpha a, each channel becomes (s * a >> 8) + (d * (255 - a) >> 8); alpha 255 copies, 0
    /// leaves the frame alone.
    void (*blend)(uint32_t* dst, const uint32_t* src, size_t n);
    /// The same as SDL blends a modulated or scaled one: s' = s * m / 255 and a' = a * ma / 255,
    /// then each channel becomes s' * a' / 255 + (255 - a') * d / 255 (divisions rounding down).
    void (*blendModulated)(uint32_t* dst, const uint32_t* src, size_t n, Modulation m);
    /// A coat of one colour over the frame, as SDL's triangle filler blends it: the arithmetic of
    /// blend(), once for each of the coat's times.
    void (*blendColor)(uint32_t* dst, size_t n, Coat coat);
    /// out[i] = row[index[i]]: one row of a picture drawn larger or smaller.
    void (*gather)(uint32_t* out, const uint32_t* row, const uint32_t* index, size_t n);
};

}  // namespace eng::sdl
