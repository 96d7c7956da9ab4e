// The renderer's pixel loops, in each instruction set the processor has, against a reference
// written from the arithmetic of SDL's blitters: every source, destination and alpha value, runs of
// every length around the vector widths, and starts that are not aligned.
#include <gtest/gtest.h>

#include <vector>

#include "PixelKernels.h"

namespace {

using eng::sdl::Coat;
using eng::sdl::Modulation;
using eng::sdl::PixelKernels;

// Checks the blend, blendModulated, gather and blendColor loops against plain one-pixel
// arithmetic. Each parameterised test runs once per instruction set, fills source and destination
// buffers by formula, computes the expected pixels with refBlend or refModulated, then lets the
// kernel overwrite the destination and compares. Pixels are packed with red in the lowest byte and
// alpha in the highest, and the channel values passed in must stay within 0 to 255 or they would
// spill into the next channel.
uint32_t pixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}
uint32_t ch(uint32_t p, int c) {
    return (p >> (8 * c)) & 0xFF;
}

// The reference: what SDL's software renderer makes of one pixel.
uint32_t refBlend(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // The two ends are cases of their own because the shift by 8 falls short of exact: 255 * 255
    // >> 8 is 254, so an opaque source would come out darker, and a clear one would dim the
    // destination.
    if (a == 0) return d;
    if (a == 255) return s;
    // Each product is cut down on its own before the sum. Source 200 at alpha 128 over 100 gives
    // 100 + 49 = 149.
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) out[c] = (ch(s, c) * a >> 8) + (ch(d, c) * (255 - a) >> 8);
    return pixel(out[0], out[1], out[2], 255);
}
// Divides by 255 where refBlend shifts by 8, and rounds down after each step, so the order of the
// steps is part of the result. An opaque source channel of 100 with colour 166 and alpha 120
// becomes 65, then 30; a destination of 50 adds 26, which makes 56.
uint32_t refModulated(uint32_t s, uint32_t d, Modulation m) {
    const uint32_t mod[3] = {m.r, m.g, m.b};
    const uint32_t a = (s >> 24) * m.a / 255;
    uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        uint32_t sc = ch(s, c) * mod[c] / 255;
        if (a < 255) sc = sc * a / 255;
        out[c] = sc + (255 - a) * ch(d, c) / 255;
    }
    return pixel(out[0], out[1], out[2], 255);
}

const PixelKernels::Isa kIsas[] = {PixelKernels::Isa::Plain, PixelKernels::Isa::Sse2,
                                   PixelKernels::Isa::Avx2};
const char* name(PixelKernels::Isa isa) {
    return isa == PixelKernels::Isa::Plain ? "plain" : isa == PixelKernels::Isa::Sse2 ? "SSE2" : "AVX2";
}

// Runs around the vector widths (4 and 8 pixels), starting one pixel into the buffer so that no
// vector load is aligned.
const size_t kLengths[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 256};

class Kernels : public ::testing::TestWithParam<PixelKernels::Isa> {
protected:
    // A skip in SetUp keeps the test body from running, so the tests can use kernels without a
    // null check.
    void SetUp() override {
        kernels = PixelKernels::of(GetParam());
        if (!kernels) GTEST_SKIP() << name(GetParam()) << " is not available on this processor";
    }
    const PixelKernels* kernels = nullptr;
};

// An opaque destination: the frame the loops draw into always is.
uint32_t opaqueDst(uint32_t i) {
    // The multipliers are odd, so over 256 consecutive values of i each channel takes every value
    // from 0 to 255 once.
    return pixel(i * 7 & 255, (i * 13 + 5) & 255, (i * 29 + 11) & 255, 255);
}

TEST_P(Kernels, BlendMatchesTheReferenceForEverySourceAndAlpha) {
    // Every (source channel, alpha) pair against a sweep of destinations, all three channels apart.
    std::vector<uint32_t> src, dst;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t s = 0; s < 256; ++s) {
            src.push_back(pixel(s, 255 - s, (s * 3) & 255, a));
            dst.push_back(opaqueDst(a * 256 + s));
        }
    std::vector<uint32_t> want(dst.size());
    // The expected pixels must be worked out first, because blend writes its result over dst.
    for (size_t i = 0; i < dst.size(); ++i) want[i] = refBlend(src[i], dst[i]);
    kernels->blend(dst.data(), src.data(), src.size());
    for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], want[i]) << "pixel " << i;
}

TEST_P(Kernels, RunsOfEveryLengthTouchOnlyTheirPixels) {
    for (size_t n : kLengths) {
        SCOPED_TRACE(n);
        // One extra pixel at each end stays out of the run. Comparing the whole vectors afterwards
        // shows a write before or past it.
        std::vector<uint32_t> src(n + 2), dst(n + 2), want(n + 2);
        for (size_t i = 0; i < n + 2; ++i) {
            src[i] = pixel(uint32_t(i * 37) & 255, uint32_t(i * 11) & 255, 200, uint32_t(i * 53) & 255);
            dst[i] = want[i] = opaqueDst(uint32_t(i));
        }
        // Mostly opaque and mostly clear stretches too, which the loops take in one go.
        for (size_t i = 1; i < n / 3; ++i) src[i] |= 0xFF000000u;
        // With n = 33, pixels 1 to 10 are opaque, 11 to 15 clear, and the rest keep their mixed
        // alpha.
        for (size_t i = n / 3; i < n / 2; ++i) src[i] &= 0x00FFFFFFu;
        for (size_t i = 1; i <= n; ++i) want[i] = refBlend(src[i], dst[i]);
        kernels->blend(dst.data() + 1, src.data() + 1, n);
        EXPECT_EQ(dst, want) << "blend";

        const Modulation m{200, 255, 90, 180};
        // Starts again from what blend left in dst, so a mismatch there is not reported a second
        // time under blendModulated.
        for (size_t i = 0; i < n + 2; ++i) want[i] = dst[i];
        for (size_t i = 1; i <= n; ++i) want[i] = refModulated(src[i], dst[i], m);
        kernels->blendModulated(dst.data() + 1, src.data() + 1, n, m);
        EXPECT_EQ(dst, want) << "blendModulated";

        // The 7 marks slots that gather must leave alone; no row value equals it, as they run 1,
        // 1001, 2001 and so on.
        std::vector<uint32_t> row(40), index(n + 2, 0), out(n + 2, 7), wantOut(n + 2, 7);
        for (size_t i = 0; i < row.size(); ++i) row[i] = uint32_t(i * 1000 + 1);
        for (size_t i = 1; i <= n; ++i) {
            // Steps unevenly through the row (1, 3, 5, 6) and wraps to 0 at i = 24, so the indices
            // are neither consecutive nor steadily rising.
            index[i] = uint32_t((i * 5 / 3) % row.size());
            wantOut[i] = row[index[i]];
        }
        kernels->gather(out.data() + 1, row.data(), index.data() + 1, n);
        EXPECT_EQ(out, wantOut) << "gather";
    }
}

TEST_P(Kernels, ModulatedBlendMatchesTheReference) {
    // Covers no change, colour alone, alpha alone and both. With alpha 1 only a fully opaque
    // source keeps any weight, since 254 * 1 / 255 is already 0; with alpha 0 the destination must
    // stay as it was.
    const Modulation mods[] = {{255, 255, 255, 255}, {166, 166, 166, 255}, {255, 255, 255, 120},
                               {255, 0, 128, 200},   {10, 250, 3, 1},      {255, 255, 255, 0}};
    for (const Modulation& m : mods) {
        SCOPED_TRACE(testing::Message() << int(m.r) << "," << int(m.g) << "," << int(m.b) << "," << int(m.a));
        std::vector<uint32_t> src, dst;
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t s = 0; s < 256; s += 3) {
                src.push_back(pixel(s, 255 - s, (s * 7) & 255, a));
                dst.push_back(opaqueDst(a * 97 + s));
            }
        std::vector<uint32_t> want(dst.size());
        for (size_t i = 0; i < dst.size(); ++i) want[i] = refModulated(src[i], dst[i], m);
        kernels->blendModulated(dst.data(), src.data(), src.size(), m);
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], want[i]) << "pixel " << i;
    }
}

TEST_P(Kernels, ColourBlendedOnceOrStackedMatchesTheReference) {
    // A count of 0 must leave the destination untouched.
    const Coat cases[] = {{pixel(0, 0, 0, 120), 1},     {pixel(0, 0, 0, 120), 2},
                          {pixel(98, 66, 49, 255), 2},  {pixel(250, 1, 77, 1), 3},
                          {pixel(9, 8, 7, 254), 1},     {pixel(255, 255, 255, 0), 2},
                          {pixel(30, 140, 250, 200), 0}};
    for (const Coat& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgba << " x" << c.times);
        // 773 pixels are 96 groups of eight and 5 over, so the loops also have a remainder to
        // finish.
        std::vector<uint32_t> dst(256 * 3 + 5), want(dst.size());
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = opaqueDst(uint32_t(i));
        for (size_t i = 0; i < dst.size(); ++i) {
            // Each coat goes over the rounded result of the one before. Black at alpha 120 takes
            // 200 to 105, then to 55.
            want[i] = dst[i];
            for (unsigned t = 0; t < c.times; ++t) want[i] = refBlend(c.rgba, want[i]);
        }
        kernels->blendColor(dst.data(), dst.size(), c);
        EXPECT_EQ(dst, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Isas, Kernels, ::testing::ValuesIn(kIsas),
                         [](const ::testing::TestParamInfo<PixelKernels::Isa>& tested) {
                             return std::string(name(tested.param));
                         });

TEST(KernelsBest, IsTheWidestThisProcessorRuns) {
    const PixelKernels::Isa best = PixelKernels::best().isa;
    // Goes from the widest set down, so the first one available must be the one best() chose;
    // Plain is expected only when neither is.
    for (PixelKernels::Isa wider : {PixelKernels::Isa::Avx2, PixelKernels::Isa::Sse2}) {
        if (PixelKernels::of(wider)) {
            EXPECT_EQ(best, wider);
            return;
        }
    }
    EXPECT_EQ(best, PixelKernels::Isa::Plain);
}

}  // namespace
