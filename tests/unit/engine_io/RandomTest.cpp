#include <gtest/gtest.h>

#include <vector>

#include "engine/io/Random.h"

namespace {

namespace R = eng::Random;

// The sequence is fixed by the language standard's definition of mt19937, reduced by dropping
// the lowest bit: these numbers must come out on every machine and standard library.
TEST(Random, KnownFirstValuesForSeeds) {
    struct Case {
        uint32_t seed;
        std::vector<int32_t> first;
    };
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

TEST(Random, QueuedValuesComeFirstThenTheSequenceResumes) {
    R::seed(1);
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

TEST(Random, FloatsStayInTheirRanges) {
    R::seed(7);
    R::queue({0, 2147483647, 2147483647});
    EXPECT_EQ(R::next01(), 0.f);
    EXPECT_LT(R::next01(), 1.f);
    EXPECT_LE(R::nextMinus1To1(), 1.f);
    for (int i = 0; i < 1000; ++i) {
        float a = R::next01(), b = R::nextMinus1To1();
        ASSERT_GE(a, 0.f);
        ASSERT_LT(a, 1.f);
        ASSERT_GE(b, -1.f);
        ASSERT_LE(b, 1.f);
    }
}

}  // namespace
