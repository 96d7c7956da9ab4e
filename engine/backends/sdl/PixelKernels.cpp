/*
 * Blends rows of pixels over an opaque frame: plain loops define the result, and vector loops must
 * reproduce it bit for bit. A vector loop takes whole groups of pixels and hands the rest of the
 * row to the next narrower version, AVX2 to SSE2 to plain, so a change to the arithmetic has to be
 * made in all three. The loops are bundled in constant tables, and of() and best() choose among
 * them by asking the processor at run time. The AVX2 functions are compiled for that instruction
 * set one by one, so they may be reached only through a table that of() returned.
 */
#include "PixelKernels.h"

#include <cstring>
#include <initializer_list>

#if defined(__x86_64__) || defined(__i386__)
// Gates the vector loops, their tables and the processor checks together; without it the plain set
// is the only one built.
#define TORVANEL_X86 1
#include <immintrin.h>
#endif

namespace eng::sdl {

namespace {

// As a 32-bit number this puts alpha in the top byte, which matches that memory order on a
// little-endian processor.
constexpr uint32_t kOpaque = 0xFF000000u;  // the alpha byte of a pixel in memory order r, g, b, a

// Counts c from the lowest byte: 0 is red, 1 green, 2 blue, 3 alpha.
uint32_t channel(uint32_t pixel, int c) {
    return (pixel >> (8 * c)) & 0xFFu;
}

// ---- plain C++: the definition of each loop ----------------------------------------------------

// SDL's blend of an unmodulated picture at its own size (and of its triangle filler).
uint32_t blendOne(uint32_t s, uint32_t d, uint32_t a) {
    // Both ends need their own case because >> 8 divides by 256, not 255: at alpha 255 a channel
    // of 255 would come out as 254, and at alpha 0 the frame would darken in the same way.
    if (a == 255) return s | kOpaque;
    if (a == 0) return d;
    uint32_t out = kOpaque;
    // The two products are rounded down separately, as the vector loops do. With s = 200, d = 100,
    // a = 128 this is (25600 >> 8) + (12700 >> 8) = 100 + 49 = 149. The sum stays at or below 254,
    // so nothing carries into the next channel.
    for (int c = 0; c < 3; ++c)
        out |= (((channel(s, c) * a) >> 8) + ((channel(d, c) * (255 - a)) >> 8)) << (8 * c);
    return out;
}

void blendPlain(uint32_t* dst, const uint32_t* src, size_t n) {
    for (size_t i = 0; i < n; ++i) dst[i] = blendOne(src[i], dst[i], src[i] >> 24);
}

void blendModulatedPlain(uint32_t* dst, const uint32_t* src, size_t n, Modulation m) {
    const uint32_t mod[3] = {m.r, m.g, m.b};
    for (size_t i = 0; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i];
        // True division by 255 needs no special ends: a = 0 gives back d, and a = 255 gives the
        // modulated source alone.
        const uint32_t a = (s >> 24) * m.a / 255;
        uint32_t out = kOpaque;
        for (int c = 0; c < 3; ++c) {
            // Evaluated left to right, rounding down after each division; regrouping would change
            // results. With s = 200, mod = 128, a = 128, d = 100: 25600 / 255 = 100, then 12800 /
            // 255 = 50, plus 12700 / 255 = 49, makes 99.
            const uint32_t sc = channel(s, c) * mod[c] / 255 * a / 255;
            out |= (sc + (255 - a) * channel(d, c) / 255) << (8 * c);
        }
        dst[i] = out;
    }
}

void blendColorPlain(uint32_t* dst, size_t n, Coat coat) {
    const uint32_t rgba = coat.rgba;
    const unsigned times = coat.times;
    const uint32_t a = rgba >> 24;
    if (a == 0 || times == 0) return;
    for (size_t i = 0; i < n; ++i) {
        uint32_t d = dst[i];
        // The coats are applied one by one because each rounds down. Black at alpha 128 takes a
        // channel from 255 to 126 and then to 62.
        for (unsigned t = 0; t < times; ++t) d = blendOne(rgba, d, a);
        dst[i] = d;
    }
}

// Every index must lie inside the row; the loop does not check it.
void gatherPlain(uint32_t* out, const uint32_t* row, const uint32_t* index, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = row[index[i]];
}

#ifdef TORVANEL_X86

// The intrinsics' headers spell some of their helpers with casts of their own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wconversion"

// ---- SSE2: four pixels at a time ---------------------------------------------------------------

__m128i load4(const uint32_t* p) {
    // Unaligned access, since a row may begin at any pixel.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store4(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Each pixel's alpha (a byte in each 32-bit lane) in the four 16-bit lanes of its channels: the
// pixels of the low half and of the high half of a vector, as unpacklo/unpackhi_epi8 spread them.
void spreadAlpha(__m128i alpha32, __m128i& lo, __m128i& hi) {
    // An alpha of 0x80 becomes 0x00800080 here, and doubling each 32-bit lane below then fills all
    // four 16-bit lanes of the pixel with it.
    const __m128i pair = _mm_or_si128(alpha32, _mm_slli_epi32(alpha32, 16));
    lo = _mm_unpacklo_epi32(pair, pair);
    hi = _mm_unpackhi_epi32(pair, pair);
}

// floor(x / 255) for x <= 255 * 255, in 16-bit lanes.
__m128i div255(__m128i x) {
    // Adding 1 and x >> 8 corrects the division by 256: 254 gives 255 >> 8 = 0, 255 gives 256 >> 8
    // = 1, and the largest input, 65025, gives 65280 >> 8 = 255. The sum never passes 65280, so an
    // unsigned 16-bit lane does not wrap.
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Works bit by bit, so the mask has to be all ones or all zeros across a lane, as the compare
// instructions leave it.
__m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// blendOne() for four pixels: every pixel goes through the general formula, and the ones with
// alpha 255 or 0 are then replaced.
__m128i blend4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_srli_epi32(s, 24);
    __m128i alo, ahi;
    spreadAlpha(alpha, alo, ahi);
    const __m128i full = _mm_set1_epi16(255);
    // The products reach 65025, which fits a 16-bit lane only as an unsigned number, hence the
    // logical shift.
    auto half = [&](__m128i s16, __m128i d16, __m128i a16) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, a16), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full, a16)), 8));
    };
    __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), alo),
                                   half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), ahi));
    // The same two exceptions as in blendOne(), chosen per pixel because a group may mix opaque,
    // clear and half-clear ones.
    out = select(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)), s, out);
    out = select(_mm_cmpeq_epi32(alpha, zero), d, out);
    // The alpha lanes were blended along with the colours and hold no useful value, so they are
    // overwritten here.
    return _mm_or_si128(out, _mm_set1_epi32(int(kOpaque)));
}

void blendSse2(uint32_t* dst, const uint32_t* src, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = load4(src + i);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(255)));
        // The mask has one bit per byte, so 0xFFFF means all four pixels are opaque. They are
        // copied without reading the frame, and their alpha is already 255.
        if (opaque == 0xFFFF) {
            store4(dst + i, s);
            continue;
        }
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128()));
        if (clear == 0xFFFF) continue;
        store4(dst + i, blend4(s, load4(dst + i)));
    }
    // At most three pixels are left, possibly none.
    blendPlain(dst + i, src + i, n - i);
}

__m128i blendModulated4(__m128i s, __m128i d, __m128i mod) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    auto half = [&](__m128i s16, __m128i d16) {
        // The alpha lane is multiplied by m.a in the same step, so sm holds both s' and a'.
        const __m128i sm = div255(_mm_mullo_epi16(s16, mod));
        // The modulated alpha (lane 3 of each pixel) in every lane of its pixel.
        const __m128i a32 = _mm_srli_epi64(sm, 48);
        // The shift above left a' in the lowest lane of each 64-bit pixel; these copies fill the
        // other three.
        const __m128i a = _mm_or_si128(_mm_or_si128(a32, _mm_slli_epi64(a32, 16)),
                                       _mm_or_si128(_mm_slli_epi64(a32, 32), _mm_slli_epi64(a32, 48)));
        return _mm_add_epi16(div255(_mm_mullo_epi16(sm, a)),
                             div255(_mm_mullo_epi16(_mm_sub_epi16(full, a), d16)));
    };
    const __m128i out = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    return _mm_or_si128(out, _mm_set1_epi32(int(kOpaque)));
}

void blendModulatedSse2(uint32_t* dst, const uint32_t* src, size_t n, Modulation m) {
    // One factor per 16-bit lane, in channel order, twice because each unpacked half holds two
    // pixels.
    const __m128i mod = _mm_setr_epi16(m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = load4(src + i);
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128()));
        // Only clear groups get a short cut: a source alpha of 0 stays 0 after modulation, while
        // an opaque source may be tinted or faded and needs the full formula.
        if (clear == 0xFFFF) continue;
        store4(dst + i, blendModulated4(s, load4(dst + i), mod));
    }
    blendModulatedPlain(dst + i, src + i, n - i, m);
}

void blendColorSse2(uint32_t* dst, size_t n, Coat coat) {
    const uint32_t rgba = coat.rgba;
    const unsigned times = coat.times;
    const uint32_t a = rgba >> 24;
    if (a == 0 || times == 0) return;
    size_t i = 0;
    // An opaque coat hides whatever was there, so one store stands for any number of times.
    if (a == 255) {
        const __m128i c = _mm_set1_epi32(int(rgba | kOpaque));
        for (; i + 4 <= n; i += 4) store4(dst + i, c);
    } else {
        // The colour's share, s * a >> 8, is the same for every pixel and is worked out once. Its
        // alpha lane is 0, since alpha is set at the store.
        const auto k = [&](int ch) { return short((channel(rgba, ch) * a) >> 8); };
        const __m128i add = _mm_setr_epi16(k(0), k(1), k(2), 0, k(0), k(1), k(2), 0);
        const __m128i keep = _mm_set1_epi16(short(255 - a));
        const __m128i zero = _mm_setzero_si128();
        for (; i + 4 <= n; i += 4) {
            __m128i lo = _mm_unpacklo_epi8(load4(dst + i), zero),
                    hi = _mm_unpackhi_epi8(load4(dst + i), zero);
            // Pixels stay unpacked between coats. Each result is at most 254, so the rounding
            // matches blendOne() repeated on bytes.
            for (unsigned t = 0; t < times; ++t) {
                lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo, keep), 8), add);
                hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(hi, keep), 8), add);
            }
            store4(dst + i, _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(kOpaque))));
        }
    }
    // The whole coat is passed on, so the leftover pixels get the same number of layers.
    blendColorPlain(dst + i, n - i, coat);
}

// ---- AVX2: eight pixels at a time; the same arithmetic in both 128-bit halves ------------------

__attribute__((target("avx2"))) __m256i load8(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) void store8(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// div255() over sixteen lanes, with the same input limit of 255 * 255.
__attribute__((target("avx2"))) __m256i div255x8(__m256i x) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

__attribute__((target("avx2"))) __m256i select8(__m256i mask, __m256i yes, __m256i no) {
    // The instruction takes the "no" value first and looks at the top bit of each mask byte.
    return _mm256_blendv_epi8(no, yes, mask);
}

__attribute__((target("avx2"))) __m256i blend8(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i pair = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    const __m256i alo = _mm256_unpacklo_epi32(pair, pair), ahi = _mm256_unpackhi_epi32(pair, pair);
    const __m256i full = _mm256_set1_epi16(255);
    // Unpacking works inside each 128-bit half, so lo holds pixels 0, 1, 4, 5 and hi holds 2, 3,
    // 6, 7. The packing below works by halves too and restores the order without a permute.
    const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(d, zero), dhi = _mm256_unpackhi_epi8(d, zero);
    const __m256i lo =
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(slo, alo), 8),
                         _mm256_srli_epi16(_mm256_mullo_epi16(dlo, _mm256_sub_epi16(full, alo)), 8));
    const __m256i hi =
        _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(shi, ahi), 8),
                         _mm256_srli_epi16(_mm256_mullo_epi16(dhi, _mm256_sub_epi16(full, ahi)), 8));
    __m256i out = _mm256_packus_epi16(lo, hi);
    out = select8(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255)), s, out);
    out = select8(_mm256_cmpeq_epi32(alpha, zero), d, out);
    return _mm256_or_si256(out, _mm256_set1_epi32(int(kOpaque)));
}

__attribute__((target("avx2"))) void blendAvx2(uint32_t* dst, const uint32_t* src, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = load8(src + i);
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        // All 32 mask bits set read as -1 in the signed result.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))) == -1) {
            store8(dst + i, s);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())) == -1) continue;
        store8(dst + i, blend8(s, load8(dst + i)));
    }
    // Up to seven pixels remain; the SSE2 loop takes four of them if it can and passes the last
    // three or fewer to the plain one.
    blendSse2(dst + i, src + i, n - i);
}

__attribute__((target("avx2"))) __m256i blendModulated8(__m256i s, __m256i d, __m256i mod) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    // Lane 3 of each pixel's four 16-bit lanes in all four.
    const __m256i alphaOf = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6,
                                             7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i slo = div255x8(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), mod));
    const __m256i shi = div255x8(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), mod));
    // Bytes 6 and 7 are the alpha lane of a half's first pixel, 14 and 15 that of its second; the
    // shuffle cannot cross halves, so the pattern is repeated for each.
    const __m256i alo = _mm256_shuffle_epi8(slo, alphaOf), ahi = _mm256_shuffle_epi8(shi, alphaOf);
    const __m256i lo = _mm256_add_epi16(
        div255x8(_mm256_mullo_epi16(slo, alo)),
        div255x8(_mm256_mullo_epi16(_mm256_sub_epi16(full, alo), _mm256_unpacklo_epi8(d, zero))));
    const __m256i hi = _mm256_add_epi16(
        div255x8(_mm256_mullo_epi16(shi, ahi)),
        div255x8(_mm256_mullo_epi16(_mm256_sub_epi16(full, ahi), _mm256_unpackhi_epi8(d, zero))));
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(int(kOpaque)));
}

__attribute__((target("avx2"))) void blendModulatedAvx2(uint32_t* dst, const uint32_t* src, size_t n,
                                                        Modulation m) {
    const __m256i mod =
        _mm256_setr_epi16(m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = load8(src + i);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(s, 24), _mm256_setzero_si256())) == -1)
            continue;
        store8(dst + i, blendModulated8(s, load8(dst + i), mod));
    }
    blendModulatedSse2(dst + i, src + i, n - i, m);
}

__attribute__((target("avx2"))) void blendColorAvx2(uint32_t* dst, size_t n, Coat coat) {
    const uint32_t rgba = coat.rgba;
    const unsigned times = coat.times;
    const uint32_t a = rgba >> 24;
    if (a == 0 || times == 0) return;
    size_t i = 0;
    if (a == 255) {
        const __m256i c = _mm256_set1_epi32(int(rgba | kOpaque));
        for (; i + 8 <= n; i += 8) store8(dst + i, c);
    } else {
        const auto k = [&](int ch) { return short((channel(rgba, ch) * a) >> 8); };
        // The four-lane pattern appears four times, once for each pixel in an unpacked vector.
        const __m256i add = _mm256_setr_epi16(k(0), k(1), k(2), 0, k(0), k(1), k(2), 0, k(0), k(1), k(2), 0,
                                              k(0), k(1), k(2), 0);
        const __m256i keep = _mm256_set1_epi16(short(255 - a));
        const __m256i zero = _mm256_setzero_si256();
        for (; i + 8 <= n; i += 8) {
            const __m256i d = load8(dst + i);
            __m256i lo = _mm256_unpacklo_epi8(d, zero), hi = _mm256_unpackhi_epi8(d, zero);
            for (unsigned t = 0; t < times; ++t) {
                lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(lo, keep), 8), add);
                hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(hi, keep), 8), add);
            }
            store8(dst + i, _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(int(kOpaque))));
        }
    }
    blendColorSse2(dst + i, n - i, coat);
}

#pragma GCC diagnostic pop

#endif  // TORVANEL_X86

// The values follow the order of the members in PixelKernels. The tables have static storage, so
// pointers and references handed out stay valid for the whole run.
const PixelKernels kPlain{PixelKernels::Isa::Plain, blendPlain, blendModulatedPlain, blendColorPlain,
                          gatherPlain};
#ifdef TORVANEL_X86
const PixelKernels kSse2{PixelKernels::Isa::Sse2, blendSse2, blendModulatedSse2, blendColorSse2, gatherPlain};
// The gather instruction loads no faster than plain loads of the precomputed columns (measured on
// the scaled backdrops of bench_render), so every set gathers with the plain loop.
const PixelKernels kAvx2{PixelKernels::Isa::Avx2, blendAvx2, blendModulatedAvx2, blendColorAvx2, gatherPlain};
#endif

}  // namespace

const PixelKernels* PixelKernels::of(Isa isa) {
    switch (isa) {
        case Isa::Plain:
            return &kPlain;
#ifdef TORVANEL_X86
        case Isa::Sse2:
            // Being compiled in is not enough: the processor is asked before a table is given out,
            // and a null tells the caller to choose another set.
            return __builtin_cpu_supports("sse2") ? &kSse2 : nullptr;
        case Isa::Avx2:
            return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
#else
        // Other processors still accept these names, so callers need no conditional code of their
        // own.
        case Isa::Sse2:
        case Isa::Avx2:
            return nullptr;
#endif
    }
    return nullptr;
}

const PixelKernels& PixelKernels::best() {
    // Widest first, since the first set the processor supports is taken.
    for (Isa isa : {Isa::Avx2, Isa::Sse2})
        if (const PixelKernels* k = of(isa)) return *k;
    return kPlain;
}

}  // namespace eng::sdl
