/*
 * Checks the UTF-8 decoder and its counterpart that appends code points, against tables of exact
 * byte sequences. An input is decoded repeatedly, each time at the offset reached by adding the
 * last reported length, and the resulting list of steps is compared as a whole, so a wrong length
 * shows up as well as a wrong code point. The append test closes the circle by decoding what was
 * just written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/Utf8.h"

namespace {

namespace U = eng::Utf8;

// Not an error mark by itself: a genuine U+FFFD in the text decodes to the same code point with
// valid true and length 3.
constexpr char32_t kRepl = U::kReplacement;

struct Step {
    char32_t codePoint;
    size_t length;
    bool valid;
};

// Decodes the whole input, one step a character, as a reader that resynchronises on `length`.
std::vector<Step> decodeAll(const std::string& s, bool surrogates = false) {
    std::vector<Step> out;
    // The loop has no increment of its own, so it ends only because decode reports a length of at
    // least 1 even for bad input.
    for (size_t i = 0; i < s.size();) {
        const U::Decoded d = U::decode(s, i, surrogates);
        out.push_back({d.codePoint, d.length, d.valid});
        i += d.length;
    }
    return out;
}

// EXPECT_EQ on two vectors reaches this through argument-dependent lookup, so it must stay in the
// namespace of Step.
bool operator==(const Step& a, const Step& b) {
    return a.codePoint == b.codePoint && a.length == b.length && a.valid == b.valid;
}

// GoogleTest finds this by the same lookup and uses it in failure messages. std::dec undoes
// std::hex, or the length would print in hexadecimal too.
void PrintTo(const Step& s, std::ostream* os) {
    *os << "{U+" << std::hex << static_cast<unsigned>(s.codePoint) << std::dec << ", " << s.length << ", "
        << (s.valid ? "valid" : "bad") << "}";
}

TEST(Utf8, DecodesEachFormAndRefusesWhatIsNotWellFormed) {
    struct Case {
        const char* what;
        std::string in;
        std::vector<Step> steps;
    };
    // A bad step covers the longest start that could still have become a character. After E0 the
    // second byte must be A0..BF, so E0 9F BF gives three steps of 1, while E2 82 is a good start
    // cut short and gives one step of 2. The first input passes its length because it begins with
    // a NUL, and "A" is a separate literal because \x9FA would be read as one escape.
    const Case cases[] = {
        // Every length, at both ends of its range.
        {"one byte", std::string("\0A\x7F", 3), {{0, 1, true}, {'A', 1, true}, {0x7F, 1, true}}},
        {"two bytes", "\xC2\x80\xDF\xBF", {{0x80, 2, true}, {0x7FF, 2, true}}},
        {"three bytes", "\xE0\xA0\x80\xEF\xBF\xBF", {{0x800, 3, true}, {0xFFFF, 3, true}}},
        {"next to the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {{0xD7FF, 3, true}, {0xE000, 3, true}}},
        {"four bytes", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {{0x10000, 4, true}, {0x10FFFF, 4, true}}},
        // Overlong forms: the lead byte alone, or lead and the out-of-range second byte.
        {"overlong two-byte",
         "\xC0\x80\xC1\xBF",
         {{kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}}},
        {"overlong three-byte", "\xE0\x9F\xBF", {{kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}}},
        {"overlong four-byte",
         "\xF0\x8F\xBF\xBF",
         {{kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}}},
        // Surrogates are not text.
        {"surrogate", "\xED\xA0\x80", {{kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}}},
        {"last surrogate", "\xED\xBF\xBF", {{kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}}},
        // Beyond U+10FFFF.
        {"just beyond Unicode",
         "\xF4\x90\x80\x80",
         {{kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}, {kRepl, 1, false}}},
        {"lead bytes F5..FF", "\xF5\xFF", {{kRepl, 1, false}, {kRepl, 1, false}}},
        // Cut and broken sequences: the valid-looking start is taken as one bad character.
        {"cut two-byte", "\xC3", {{kRepl, 1, false}}},
        {"cut three-byte", "a\xE2\x82", {{'a', 1, true}, {kRepl, 2, false}}},
        {"cut four-byte", "\xF0\x9F\x8E", {{kRepl, 3, false}}},
        {"broken by ASCII",
         "\xF0\x9F"
         "A",
         {{kRepl, 2, false}, {'A', 1, true}}},
        {"broken by a new lead", "\xE2\xC3\xA9", {{kRepl, 1, false}, {0xE9, 2, true}}},
        {"stray continuation", "\x80\xBF", {{kRepl, 1, false}, {kRepl, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeAll(c.in), c.steps);
    }
}

TEST(Utf8, SurrogatesDecodeAsThemselvesOnlyWhenAsked) {
    const std::string pair = "\xED\xA0\xBD\xED\xB8\x80";  // the halves of U+1F600
    // The halves are reported separately, never joined into U+1F600.
    EXPECT_EQ(decodeAll(pair, true), (std::vector<Step>{{0xD83D, 3, true}, {0xDE00, 3, true}}));
    EXPECT_EQ(decodeAll(pair).front(), (Step{kRepl, 1, false}));
    // Asking for surrogates loosens nothing else.
    EXPECT_EQ(decodeAll("\xE0\x9F\xBF", true).front(), (Step{kRepl, 1, false}));
    // With surrogates allowed, A0 may follow ED, so the cut sequence is one bad step of 2.
    EXPECT_EQ(decodeAll("\xED\xA0", true), (std::vector<Step>{{kRepl, 2, false}}));
}

TEST(Utf8, AppendWritesTheShortestFormAndDecodesBack) {
    struct Case {
        char32_t cp;
        std::string bytes;
    };
    const Case cases[] = {
        {0, std::string("\0", 1)},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // The leading "x" shows that append keeps what is already there; decoding then starts at
        // offset 1.
        std::string out = "x";
        U::append(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.cp);
        const U::Decoded back = U::decode(out, 1);
        EXPECT_TRUE(back.valid);
        EXPECT_EQ(back.codePoint, c.cp);
        EXPECT_EQ(back.length, c.bytes.size());
    }
    std::string out;
    U::append(out, 0xD800);
    EXPECT_EQ(out, "\xED\xA0\x80") << "a surrogate unit in its three-byte form, for the caller that wants it";
    out.clear();
    U::append(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << "beyond Unicode there is no form: the replacement character";
}

}  // namespace
