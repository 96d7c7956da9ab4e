/*
 * Pins the random numbers to exact values, so that a seed gives the same game everywhere. next()
 * serves queued values first and then the seeded sequence; next01() and nextMinus1To1() draw from
 * a separate stream that starts from the same seed. seed() restarts both streams and empties the
 * queue, which is why the tests call it before each sequence they compare.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/io/Random.h"

namespace {

namespace R = eng::Random;

// The random engine belongs to the engine object: each test has a fresh one.
class Random : public ::testing::Test {
protected:
    eng::Engine engine_{eng::headless::backend()};
};

// The sequence is fixed by the language standard's definition of mt19937, reduced by dropping
// the lowest bit: these numbers must come out on every machine and standard library.
TEST_F(Random, KnownFirstValuesForSeeds) {
    struct Case {
        uint32_t seed;
        std::vector<int32_t> first;
    };
    // For seed 5489 the generator's first 32-bit output is 3499211612; shifted right by one bit it
    // is 1749605806, the first number expected here.
    const Case cases[] = {
        {5489u, {1749605806, 290934651, 1945173367}},
        {1u, {895547922, 2141438069, 1546885062}},
        {42u, {804318771, 1710563033, 2041643438}},
    };
    for (const Case& c : cases) {
        R::seed(c.seed);
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.first.size(); ++i) got.push_back(R::next());
        EXPECT_EQ(got, c.first) << "seed " << c.seed;
    }
    R::seed(5489u);
    int32_t v = 0;
    for (int i = 0; i < 10000; ++i) v = R::next();
    EXPECT_EQ(v, 2061829997) << "the standard's check value, 4123659995, without its lowest bit";
}

TEST_F(Random, QueuedValuesComeFirstThenTheSequenceResumes) {
    R::seed(1);
    // Values are cut to 31 bits: -1 has all bits set and gives 2147483647, while 2^31 + 5 loses
    // its top bit and gives 5.
    R::queue({6, -1, 2147483648LL + 5, 0});
    EXPECT_EQ(R::next(), 6);
    EXPECT_EQ(R::next(), 2147483647) << "masked to the range";
    EXPECT_EQ(R::next(), 5);
    EXPECT_EQ(R::next(), 0);
    EXPECT_EQ(R::next(), 895547922) << "the seeded sequence was not consumed meanwhile";

    R::queue({3});
    R::seed(1);
    EXPECT_EQ(R::next(), 895547922) << "a reseed drops what was queued";
}

TEST_F(Random, FloatsStayInTheirRanges) {
    R::seed(7);
    EXPECT_EQ(R::unitFromRaw(0), 0.f);
    // As a float, 2147483647 rounds up to 2^31, so a plain division by 2^31 would return exactly
    // 1; the top raw value must still stay below it.
    EXPECT_LT(R::unitFromRaw(2147483647), 1.f);
    EXPECT_LE(R::unitFromRaw(2147483647) * 2.0f - 1.0f, 1.f);
    for (int i = 0; i < 1000; ++i) {
        float a = R::next01(), b = R::nextMinus1To1();
        ASSERT_GE(a, 0.f);
        ASSERT_LT(a, 1.f);
        ASSERT_GE(b, -1.f);
        ASSERT_LE(b, 1.f);
    }
}

TEST_F(Random, EffectsNeitherTakeQueuedValuesNorShiftTheGameSequence) {
    // These two draws are the reference: after the same seed, the game sequence must give them
    // again however many effect values are taken in between.
    R::seed(3);
    const int32_t first = R::next(), second = R::next();
    R::seed(3);
    const float effect = R::next01();

    R::seed(3);
    R::queue({42});
    for (int i = 0; i < 1000; ++i) (void)R::nextMinus1To1();
    EXPECT_EQ(R::next(), 42) << "an emitter took the queued value";
    EXPECT_EQ(R::next(), first);
    (void)R::next01();
    EXPECT_EQ(R::next(), second) << "an effect shifted the game's sequence";

    R::seed(3);
    EXPECT_EQ(R::next01(), effect) << "the effects' stream follows the seed";
    R::seed(4);
    EXPECT_NE(R::next01(), effect);
}

}  // namespace
