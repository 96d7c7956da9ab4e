#include "host/Utf8.h"

#include <cstdint>

#include "host/Host.h"

namespace host {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one character at `i`, advancing `i` past it. An invalid or cut sequence yields U+FFFD
// and advances past its longest valid-looking prefix (at least one byte), so decoding always
// makes progress. In modified mode C0 80 is U+0000 and surrogate halves (ED A0..BF xx) decode
// as themselves for the caller to pair.
char32_t decodeOne(std::string_view s, size_t& i, bool modified) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int length = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 == 0xC0 && modified) {
        length = 2;
        cp = 0;
        lo = hi = 0x80;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED && !modified) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4 && !modified) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return kReplacement;
    }
    size_t j = i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        if (j >= s.size()) {
            i = j;
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[j]);
        const bool ok = (k == 1) ? (b >= lo && b <= hi) : isContinuation(b);
        if (!ok) {
            i = j;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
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

// Java's form of one UTF-16 unit: NUL as two bytes, everything else as in UTF-8.
void appendModifiedUnit(std::string& out, char16_t unit) {
    if (unit == 0) {
        out += static_cast<char>(0xC0);
        out += static_cast<char>(0x80);
    } else {
        appendUtf8(out, unit);
    }
}

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <class Emit>
void forEachCodePoint(std::string_view s, Emit emit) {
    size_t i = 0;
    while (i < s.size()) emit(decodeOne(s, i, false));
}

}  // namespace

std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    forEachCodePoint(bytes, [&](char32_t cp) { appendUtf8(out, cp); });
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
        appendUtf8(out, cp);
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
        appendUtf8(out, cp);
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
