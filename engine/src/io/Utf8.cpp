/*
 * Converts between UTF-8 bytes and code points one character at a time, holding no state: decode
 * reports how many bytes it consumed, and append writes the shortest form.
 */
#include "engine/io/Utf8.h"

namespace eng::Utf8 {

// `at` must be inside `s`, since the first byte is read unchecked.
Decoded decode(std::string_view s, std::size_t at, bool surrogates) {
    const auto b0 = static_cast<unsigned char>(s[at]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t length = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range the second byte may take
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;                 // overlong below U+0800
        if (b0 == 0xED && !surrogates) hi = 0x9F;  // U+D800..U+DFFF
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong below U+10000
        if (b0 == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return {};  // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    std::size_t j = at + 1;
    for (std::size_t k = 1; k < length; ++k, ++j) {
        if (j >= s.size()) return {kReplacement, j - at, false};
        const auto b = static_cast<unsigned char>(s[j]);
        // Narrowing the second byte alone rules out overlong, surrogate and too-large values;
        // later bytes need only be continuations.
        const bool ok = k == 1 ? (b >= lo && b <= hi) : isContinuation(b);
        // The offending byte is not counted: E2 41 gives length 1, leaving 41 to be decoded as
        // "A".
        if (!ok) return {kReplacement, j - at, false};
        // E2 82 AC builds 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length, true};
}

void append(std::string& out, char32_t cp) {
    // Surrogates are not replaced: they become three bytes, which decode accepts only with
    // `surrogates` set.
    if (cp > 0x10FFFF) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace eng::Utf8
