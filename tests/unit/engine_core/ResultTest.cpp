// What a call that may fail gives back when its caller prints why: the value or the words, never
// both, and an action's result that worked unless told otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace {

eng::Result<std::unique_ptr<int>> made(bool works) {
    if (!works) return eng::Failure{"no room"};
    return std::make_unique<int>(7);
}

eng::Result<void> acted(bool works) {
    if (!works) return eng::Failure{"not now"};
    return {};
}

TEST(Result, HoldsTheValueOrWhyItFailed) {
    eng::Result<std::unique_ptr<int>> good = made(true);
    ASSERT_TRUE(good);
    EXPECT_EQ(**good, 7);
    EXPECT_EQ(good.error(), "");
    EXPECT_EQ(*std::move(good).value_or(nullptr), 7);  // a move-only value leaves whole

    eng::Result<std::unique_ptr<int>> bad = made(false);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "no room");
    EXPECT_EQ(std::move(bad).value_or(nullptr), nullptr);
}

TEST(Result, AnActionWorkedUnlessItSaysWhyNot) {
    EXPECT_TRUE(acted(true));
    EXPECT_EQ(acted(true).error(), "");
    const eng::Result<void> bad = acted(false);
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "not now");
    eng::Result<void> later;
    EXPECT_TRUE(later);
    later = eng::Failure{"gone"};
    EXPECT_FALSE(later);
    EXPECT_EQ(later.error(), "gone");
}

}  // namespace
