#include "host/Utf8.h"

#include <cstdint>

#include "engine/io/Utf8.h"
#include "host/Host.h"

namespace host {

namespace {

constexpr char32_t kReplacement = eng::Utf8::kReplacement;

using eng::Utf8::isContinuation;

// Decodes one character at `i`, advancing `i` past it. An invalid or cut sequence yields U+FFFD
// and advances past its longest valid-looking prefix (at least one byte), so decoding always
// makes progress. In modified mode C0 80 is U+0000, a four-byte form is refused, and surrogate
// halves (ED A0..BF xx) decode as themselves for the caller to pair.
char32_t decodeOne(std::string_view s, size_t& i, bool modified) {
    if (modified) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 == 0xC0) {
            const bool nul = i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80;
            i += nul ? 2 : 1;
            return nul ? 0 : kReplacement;
        }
        if (b0 >= 0xF0) {
            ++i;
            return kReplacement;
        }
    }
    const eng::Utf8::Decoded d = eng::Utf8::decode(s, i, modified);
    i += d.length;
    return d.codePoint;
}

// Java's form of one UTF-16 unit: NUL as two bytes, everything else as in UTF-8.
void appendModifiedUnit(std::string& out, char16_t unit) {
    if (unit == 0) {
        out += static_cast<char>(0xC0);
        out += static_cast<char>(0x80);
    } else {
        eng::Utf8::append(out, unit);
    }
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

template <class Emit>
void forEachCodePoint(std::string_view s, Emit emit) {
    size_t i = 0;
    while (i < s.size()) emit(decodeOne(s, i, false));
}

}  // namespace

std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    forEachCodePoint(bytes, [&](char32_t cp) { eng::Utf8::append(out, cp); });
    return out;
}

std::string toModifiedUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 8);
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            appendModifiedUnit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
            appendModifiedUnit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            appendModifiedUnit(out, static_cast<char16_t>(cp));
        }
    });
    return out;
}

std::string fromModifiedUtf8(std::string_view modified) {
    std::string out;
    out.reserve(modified.size());
    size_t i = 0;
    while (i < modified.size()) {
        char32_t cp = decodeOne(modified, i, true);
        if (isHighSurrogate(cp)) {
            size_t j = i;
            if (j < modified.size()) {
                const char32_t next = decodeOne(modified, j, true);
                if (isLowSurrogate(next)) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
                    i = j;
                } else {
                    cp = kReplacement;
                }
            } else {
                cp = kReplacement;
            }
        } else if (isLowSurrogate(cp)) {
            cp = kReplacement;
        }
        eng::Utf8::append(out, cp);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t cp) {
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out += static_cast<char16_t>(0xD800 + (v >> 10));
            out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    });
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (isHighSurrogate(cp) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (isHighSurrogate(cp) || isLowSurrogate(cp)) {
            cp = kReplacement;
        }
        eng::Utf8::append(out, cp);
    }
    return out;
}

std::string truncateUtf8(const std::string& utf8, size_t maxBytes) {
    std::string clean = sanitizeUtf8(utf8);
    if (clean.size() <= maxBytes) return clean;
    // Back up to the first byte of the character that would be cut.
    size_t cut = maxBytes;
    while (cut > 0 && isContinuation(static_cast<unsigned char>(clean[cut]))) --cut;
    clean.resize(cut);
    return clean;
}

}  // namespace host
