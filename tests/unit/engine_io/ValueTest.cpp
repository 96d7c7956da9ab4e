/*
 * Checks that a Value of one type can be read as another without failing, and that the clock can
 * be held at a fixed time. The conversion table reads each value in four ways; the clock test
 * needs a live engine, because the time setting belongs to it.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/io/Clock.h"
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
    // Text is read as far as it forms a number: " -3points" gives -3 and "abc" gives 0. Integers
    // beyond the int range are clamped, so "99999999999" gives INT_MAX while the double keeps the
    // full value. The word "true" is true as a bool yet 0 as a number.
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
    // Asking for a container from a scalar gives an empty one, so callers can loop over the result
    // without checking the type.
    EXPECT_TRUE(Value(1).asValueMap().empty());
    EXPECT_TRUE(Value("x").asValueVector().empty());
}

TEST(Clock, FixedTimeUntilCleared) {
    eng::Engine engine(eng::headless::backend());  // the clock is the engine's
    eng::Clock::setFixed(1767225600);
    EXPECT_EQ(eng::Clock::now(), 1767225600);
    eng::Clock::clearFixed();
    // The bound lies in the past and below the fixed time above, so it tells a running system
    // clock from one that returns zero.
    EXPECT_GT(eng::Clock::now(), 1700000000) << "the system clock again";
}

}  // namespace
