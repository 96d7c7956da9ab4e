#pragma once
// Text conversions at the host boundary. Java takes strings as modified UTF-8 (a character
// above U+FFFF as two 3-byte surrogates, U+0000 as C0 80) or as UTF-16; the game's texts are
// standard UTF-8. Every function accepts any bytes: invalid or cut sequences become U+FFFD.
#include <string>
#include <string_view>

namespace host {

/// Valid UTF-8 with every invalid byte sequence replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view bytes);
/// Modified UTF-8 for Java's NewStringUTF: never a 4-byte sequence, never a raw NUL byte.
std::string toModifiedUtf8(std::string_view utf8);
/// Standard UTF-8 from what Java's GetStringUTFChars gives; a lone surrogate becomes U+FFFD.
std::string fromModifiedUtf8(std::string_view modified);
std::u16string utf8ToUtf16(std::string_view utf8);
/// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace host
