#pragma once
// UTF-8 decoding and encoding. Well-formed means the shortest form of a code point up to
// U+10FFFF that is not a surrogate; anything else decodes as U+FFFD, so every byte string can be
// read as text.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng::Utf8 {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
    /// The code point, or kReplacement when the bytes are not well-formed.
    char32_t codePoint = kReplacement;
    /// Bytes taken: the whole sequence, or for a bad one the longest start that could still have
    /// begun a well-formed sequence (at least one byte), so that decoding always moves on.
    std::size_t length = 1;
    bool valid = false;
};

/// Decodes the character that starts at s[at]; `at` must lie inside `s`. With `surrogates` the
/// three-byte forms of U+D800..U+DFFF decode as themselves (for callers that pair them).
Decoded decode(std::string_view s, std::size_t at, bool surrogates = false);

/// Appends the UTF-8 form of `cp`. Surrogates are written as their three-byte forms (whether
/// they belong in the text is the caller's decision); a value beyond U+10FFFF as kReplacement.
void append(std::string& out, char32_t cp);

/// Whether `b` continues a multi-byte sequence (10xxxxxx).
constexpr bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace eng::Utf8
