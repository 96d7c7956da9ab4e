// The host boundary's text conversions under any bytes, checked against a strict UTF-8 checker of
// their own (the well-formed sequences of the Unicode standard's table 3-7) and a checker of the
// modified UTF-8 that Java's NewStringUTF takes:
// - what is cleaned up is well-formed, and well-formed text is left as it is;
// - text for Java (modified UTF-8, or UTF-16 units) is valid there and reads back as the cleaned
//   text; whatever Java hands back becomes well-formed text;
// - a cut at N bytes is the longest well-formed prefix of the cleaned text within N bytes;
// - what the bridge hands the host is at most 127 bytes, well-formed, cut where a C buffer of 128
//   bytes cuts it; a text callback keeps only well-formed text.
// The first input byte is the cut's N; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/Game.h"
#include "app/services/hNetworkMessage.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "host/Host.h"
#include "host/Utf8.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "text conversion: %s\n", what);
    __builtin_trap();
}

unsigned char byteAt(std::string_view s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}

/// The length of the well-formed sequence at s[i], 0 when there is none (table 3-7).
size_t wellFormedAt(std::string_view s, size_t i) {
    const unsigned b0 = byteAt(s, i);
    if (b0 < 0x80) return 1;
    size_t length = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 == 0xE0) {
        length = 3;
        lo = 0xA0;
    } else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) {
        length = 3;
    } else if (b0 == 0xED) {
        length = 3;
        hi = 0x9F;
    } else if (b0 == 0xF0) {
        length = 4;
        lo = 0x90;
    } else if (b0 >= 0xF1 && b0 <= 0xF3) {
        length = 4;
    } else if (b0 == 0xF4) {
        length = 4;
        hi = 0x8F;
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    if (byteAt(s, i + 1) < lo || byteAt(s, i + 1) > hi) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((byteAt(s, i + k) & 0xC0) != 0x80) return 0;
    return length;
}

bool isStrictUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = wellFormedAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

/// What NewStringUTF takes: no NUL byte (U+0000 is C0 80), no four-byte form, every character
/// of at most three bytes in its shortest form (C0 80 aside), surrogate halves in pairs.
bool isModifiedUtf8(std::string_view s) {
    bool wantLow = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned b0 = byteAt(s, i);
        if (b0 == 0) return false;
        size_t n = 0;
        bool high = false, low = false;
        if (b0 < 0x80) {
            n = 1;
        } else if (b0 == 0xC0) {
            if (i + 1 >= s.size() || byteAt(s, i + 1) != 0x80) return false;
            n = 2;
        } else if (b0 == 0xED) {
            if (i + 2 >= s.size() || (byteAt(s, i + 1) & 0xC0) != 0x80 || (byteAt(s, i + 2) & 0xC0) != 0x80)
                return false;
            high = byteAt(s, i + 1) >= 0xA0 && byteAt(s, i + 1) <= 0xAF;
            low = byteAt(s, i + 1) >= 0xB0;
            n = 3;
        } else {
            n = wellFormedAt(s, i);
            if (n == 0 || n == 4) return false;
        }
        if (wantLow != low) return false;  // a high half needs its low one next, and only then
        wantLow = high;
        i += n;
    }
    return !wantLow;
}

bool isWellFormedUtf16(std::u16string_view u) {
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] >= 0xD800 && u[i] <= 0xDBFF) {
            if (i + 1 >= u.size() || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (u[i] >= 0xDC00 && u[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

/// `cut` is the longest prefix of the well-formed `whole` that ends on a character and has at
/// most `max` bytes.
void checkCut(const std::string& whole, const std::string& cut, size_t max) {
    if (!isStrictUtf8(cut)) fail("a cut text is not well-formed");
    if (cut.size() > max) fail("a cut text is too long");
    if (whole.compare(0, cut.size(), cut) != 0) fail("a cut text is not the text's start");
    if (cut.size() < whole.size() && cut.size() + wellFormedAt(whole, cut.size()) <= max)
        fail("a cut text is shorter than it must be");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t max = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::string clean = host::sanitizeUtf8(bytes);
    if (!isStrictUtf8(clean)) fail("cleaned text is not well-formed");
    if (isStrictUtf8(bytes) && clean != bytes) fail("well-formed text was changed");

    // To Java and back, both ways.
    const std::string modified = host::toModifiedUtf8(bytes);
    if (!isModifiedUtf8(modified)) fail("text for NewStringUTF is not modified UTF-8");
    if (host::fromModifiedUtf8(modified) != clean) fail("modified UTF-8 does not read back");
    if (!isStrictUtf8(host::fromModifiedUtf8(bytes))) fail("text from Java is not well-formed");
    const std::u16string units = host::utf8ToUtf16(bytes);
    if (!isWellFormedUtf16(units)) fail("UTF-16 for Java is not well-formed");
    if (host::utf16ToUtf8(units) != clean) fail("UTF-16 does not read back");
    std::u16string raw(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char16_t>(byteAt(bytes, 2 * i) | byteAt(bytes, 2 * i + 1) << 8);
    const std::string fromUnits = host::utf16ToUtf8(raw);
    if (!isStrictUtf8(fromUnits)) fail("text from UTF-16 is not well-formed");
    if (isWellFormedUtf16(raw) && host::utf8ToUtf16(fromUnits) != raw) fail("well-formed UTF-16 was changed");

    checkCut(clean, host::truncateUtf8(bytes, max), max);

    // Through the bridge to the host, and from the host through a text callback.
    {
        const eng::Engine engine(eng::headless::backend());
        const Game game;
        std::vector<std::string> got;
        auto record = [&](const std::vector<host::Arg>& args) {
            for (const host::Arg& a : args) got.push_back(std::get<std::string>(a));
            return host::Result();
        };
        host::registerMethod(host::method::doMsgToast, record);
        host::registerMethod(host::method::doAnalytics_Event, record);
        hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
        const size_t third = bytes.size() / 3;
        const std::string parts[] = {bytes.substr(0, third), bytes.substr(third, third),
                                     bytes.substr(2 * third)};
        bridge->setToastMsg(bytes);
        bridge->analytics_Event(parts[0], parts[1], parts[2]);
        if (got.size() != 4) fail("the host did not get every text");
        const std::string sent[] = {bytes, parts[0], parts[1], parts[2]};
        for (size_t i = 0; i < 4; ++i) {
            // A C buffer ends at the first NUL; what is left is cut to 127 bytes.
            const std::string upToNul = sent[i].substr(0, std::strlen(sent[i].c_str()));
            checkCut(host::sanitizeUtf8(upToNul), got[i], hNetworkMessage::kTextBuffer - 1);
        }
        if (!hNetworkMessage::hostCallback("doneGooPlayEnemyName", bytes))
            fail("a text callback was refused");
        if (!isStrictUtf8(bridge->enemyInfo->name)) fail("a text from the host is not well-formed");
        host::clearRegistry();
    }
    return 0;
}
