/*
 * Checks conversions between text and numbers at their edges, and an engine clock that can be held
 * at a fixed time. Value conversions are compared with a table giving all four results for each
 * input. The portable real reader is run beside std::from_chars on the same text, and the portable
 * writer is checked by reading its output back with strtod and comparing its length with
 * std::to_chars.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/io/Clock.h"
#include "engine/io/RealChars.h"
#include "engine/io/Value.h"

namespace {

using eng::Value;

// Records are strings in the file and numbers in the game: conversions must be total.
TEST(Value, ConversionsNeverFail) {
    struct Case {
        Value v;
        int asInt;
        double asDouble;
        bool asBool;
        std::string asString;
    };
    // Text converts by its leading number, after any spaces: " -3points" gives -3, and "abc" gives
    // 0. Integers are clamped, so 99999999999 becomes INT_MAX, and fractions are cut toward zero,
    // so 2.75 becomes 2. The word "true" is true although its number is 0, so asBool cannot be
    // replaced by a test of asInt.
    const Case cases[] = {
        {Value("12"), 12, 12.0, true, "12"},
        {Value(" -3points"), -3, -3.0, true, " -3points"},
        {Value("abc"), 0, 0.0, false, "abc"},
        {Value(""), 0, 0.0, false, ""},
        {Value("99999999999"), INT_MAX, 99999999999.0, true, "99999999999"},
        {Value("-99999999999999999999999"), INT_MIN, -1e23, true, "-99999999999999999999999"},
        {Value("2.75"), 2, 2.75, true, "2.75"},
        {Value("true"), 0, 0.0, true, "true"},
        {Value(7), 7, 7.0, true, "7"},
        {Value(2.5), 2, 2.5, true, "2.5"},
        {Value(-1e300), INT_MIN, -1e300, true, "-1e+300"},
        {Value(false), 0, 0.0, false, "false"},
        {Value(), 0, 0.0, false, ""},
        {Value(eng::ValueMap{{"a", Value(1)}}), 0, 0.0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.v.asInt(), c.asInt);
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.asDouble);
        EXPECT_EQ(c.v.asBool(), c.asBool);
        EXPECT_EQ(c.v.asString(), c.asString);
    }
    // Asking for a container from a value of another kind gives an empty one.
    EXPECT_TRUE(Value(1).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
}

TEST(Clock, FixedTimeUntilCleared) {
    eng::Engine engine(eng::headless::backend());  // the clock is the engine's
    eng::Clock::setFixed(1767225600);
    EXPECT_EQ(eng::Clock::now(), 1767225600);
    eng::Clock::clearFixed();
    EXPECT_GT(eng::Clock::now(), 1700000000) << "the system clock again";
}

}  // namespace

// The portable reading and writing of reals (a standard library without floating-point
// from_chars/to_chars uses them) give what the standard's own do: the same value, the same end of
// the number, the same errors; and a written real reads back exactly.
namespace realtext {

TEST(RealChars, PortableReadAgreesWithTheStandard) {
    // "1e" and "1e+" have no exponent digits, so the number ends before the "e". "1e400" and
    // "1e-400" are out of range, and 4.9e-324 is the smallest subnormal. 9007199254740993 is 2^53
    // + 1, halfway between two doubles, and must round to the even one, 9007199254740992.
    const char* texts[] = {"0",
                           "1.5",
                           "0.1",
                           ".5",
                           "5.",
                           "123456789.125",
                           "1e10",
                           "1E-5",
                           "2.5e+3",
                           "1e",
                           "1e+",
                           "1.5x",
                           "1e400",
                           "1e-400",
                           "abc",
                           ".",
                           "",
                           "00012",
                           "4.9e-324",
                           "1.7976931348623157e308",
                           "9007199254740993",
                           "3.14159265358979323846"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const char* end = text + std::strlen(text);
        // No text in the table reads as -7, so a value still at -7 was not written.
        double standard = -7, portable = -7;
        const auto s = std::from_chars(text, end, standard, std::chars_format::general);
        const auto p = eng::realchars::portable::read(text, end, portable);
        EXPECT_EQ(p.ec, s.ec);
        // Equality is exact, with no tolerance for a last-bit difference. For an out-of-range
        // number only the error code is compared.
        if (s.ec == std::errc()) {
            EXPECT_EQ(p.ptr, s.ptr);
            EXPECT_EQ(portable, standard);
        } else if (s.ec == std::errc::invalid_argument) {
            EXPECT_EQ(p.ptr, text);
            EXPECT_EQ(portable, -7) << "the value is left alone";
        }
    }
}

TEST(RealChars, PortableWriteReadsBackExactlyAndIsShort) {
    const double values[] = {0.0,  -0.0, 0.1,  1.0 / 3, 1e300, 5e-324,   123456789.125,
                             -2.5, 1e21, 1e-7, 100.0,   0.3,   2.0e-308, 1.7976931348623157e308};
    for (const double v : values) {
        SCOPED_TRACE(v);
        char buf[64];
        const auto w = eng::realchars::portable::write(buf, buf + sizeof buf, v);
        // Fatal on failure, because w.ptr is used next as the end of the text.
        ASSERT_EQ(w.ec, std::errc());
        const std::string text(buf, w.ptr);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
        // -0.0 == 0.0 holds, so the comparison above would not notice a lost minus sign.
        EXPECT_EQ(std::signbit(std::strtod(text.c_str(), nullptr)), std::signbit(v)) << text;
        // No longer than the standard's shortest form's digits allow.
        char standard[64];
        const auto s = std::to_chars(standard, standard + sizeof standard, v);
        // For 1e21 the standard writes "1e+21", 5 characters, so up to 9 pass, but the 22 digits
        // written out in full would not.
        EXPECT_LE(text.size(), size_t(s.ptr - standard) + 4)
            << text << " vs " << std::string(standard, s.ptr);
    }
    // 0.125 has three significant digits and also needs a point or an exponent, so no form of it
    // fits in 3 characters.
    char tiny[3];
    EXPECT_EQ(eng::realchars::portable::write(tiny, tiny + sizeof tiny, 0.125).ec,
              std::errc::value_too_large);
}

}  // namespace realtext
