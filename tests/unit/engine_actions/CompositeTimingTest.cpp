// Sequences, spawns, repeats and the time they carry over; blink, spline path and easing curves.
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "ActionFixture.h"

namespace actions_test {
namespace {

using eng::Vec2;

// Checks in which frame things happen when actions are nested, and what the node looks like at
// that moment. Call-backs placed in sequences record the number of the frame being run, which the
// tests compare with the count of frames a duration needs. Other tests step a fixed number of
// frames and compare the node with a formula for the curve, the path or the blink. A test that
// steps frames directly must set the frame counter itself before it relies on recorded numbers.
class CompositeTiming : public ActionFixture {
protected:
    int frame = 0;
    /// Runs frames one by one, counting them, until `until` holds (at most `limit` frames).
    template <class F>
    int runUntil(F until, int limit = 1000) {
        for (int i = 0; i < limit && !until(); ++i) {
            frames(1);
            ++frame;
        }
        return frame;
    }
    eng::CallFunc* recordFrame(std::vector<int>* into) {
        // The counter goes up only after a frame has finished, so a call-back in the 30th frame
        // sees 29 and adds one.
        return eng::CallFunc::create([this, into] { into->push_back(frame + 1); });  // the frame being run
    }
};

TEST_F(CompositeTiming, SequenceCallbackRunsInTheFrameItsPredecessorEnds) {
    std::vector<int> calls;
    node->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.5f), recordFrame(&calls), recordFrame(&calls)));
    runUntil([&] { return !calls.empty(); });
    ASSERT_EQ(calls.size(), 2u) << "instant steps after the delay run in the same frame";
    EXPECT_EQ(calls[0], framesFor(0.5f));
    EXPECT_EQ(calls[1], framesFor(0.5f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CompositeTiming, LeftoverTimeCarriesIntoTheNextStep) {
    // The first move needs 0.09 s: it ends 6 frames in (0.1001 s), 0.0101 s into the second move.
    node->runAction(eng::Sequence::create(eng::MoveBy::create(0.09f, Vec2(100, 0)),
                                          eng::MoveBy::create(1.f, Vec2(0, 100))));
    frames(6);
    float elapsed = 0;
    for (int i = 0; i < 6; ++i) elapsed += dt();
    EXPECT_EQ(node->getPositionX(), 110.f);
    // The leftover is 0.1001 - 0.09 = 0.0101 s, which at 100 units a second puts y near 21.01.
    EXPECT_NEAR(node->getPositionY(), 20.f + 100.f * (elapsed - 0.09f), 1e-3f);
    EXPECT_GT(node->getPositionY(), 20.5f) << "the second move started with the leftover, not from zero";
}

TEST_F(CompositeTiming, LongChainsDoNotDriftByAFramePerStep) {
    std::vector<eng::FiniteTimeAction*> steps;
    // One such delay alone takes 6 frames, though it needs only about 5.4. Dropping the leftover
    // at each step would cost 60 frames in all, while carrying it takes about 54.
    for (int i = 0; i < 10; ++i) steps.push_back(eng::DelayTime::create(0.09f));
    std::vector<int> calls;
    steps.push_back(recordFrame(&calls));
    auto* seq = eng::Sequence::create(steps);
    EXPECT_FLOAT_EQ(seq->getDuration(), 0.9f);
    node->runAction(seq);
    runUntil([&] { return !calls.empty(); });
    ASSERT_EQ(calls.size(), 1u);
    // One frame of slack, since adding ten float durations may fall on either side of a frame
    // boundary.
    EXPECT_NEAR(calls[0], framesFor(0.9f), 1) << "not 10 x " << framesFor(0.09f) << " frames";
}

TEST_F(CompositeTiming, SpawnRunsTogetherAndEndsWithTheLongest) {
    std::vector<int> calls;
    node->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::MoveBy::create(0.5f, Vec2(100, 0)), eng::ScaleTo::create(1.f, 2.f)),
        recordFrame(&calls)));
    frames(framesFor(0.5f));
    // These frames were run without the counting helper, so the counter is brought level before
    // recorded numbers are compared.
    frame = framesFor(0.5f);
    EXPECT_EQ(node->getPositionX(), 110.f);
    // Half of the one-second scaling from 1 to 2 has passed, so the scale is near 1.5.
    EXPECT_GT(node->getScale(), 1.4f);
    EXPECT_LT(node->getScale(), 1.6f);
    runUntil([&] { return !calls.empty(); });
    EXPECT_EQ(calls, std::vector<int>{framesFor(1.f)});
    EXPECT_EQ(node->getScale(), 2.f);
}

TEST_F(CompositeTiming, RepeatRestartsTheInnerActionNTimes) {
    std::vector<int> calls;
    node->runAction(eng::Sequence::create(eng::Repeat::create(eng::MoveBy::create(0.25f, Vec2(10, 0)), 4),
                                          recordFrame(&calls)));
    frames(framesFor(0.25f));
    frame = framesFor(0.25f);
    // The 15 frames last 0.25025 s. The extra 0.00025 s has already moved the second round by
    // about 0.01, hence the tolerance.
    EXPECT_NEAR(node->getPositionX(), 20.f, 0.1f) << "first round done, second just begun";
    runUntil([&] { return !calls.empty(); });
    // Each round starts where the last one ended: 10 + 4 * 10 = 50.
    EXPECT_EQ(node->getPositionX(), 50.f);
    EXPECT_EQ(calls, std::vector<int>{framesFor(1.f)}) << "rounds carry their leftover";

    int count = 0;
    node->runAction(eng::Repeat::create(eng::CallFunc::create([&] { ++count; }), 3));
    frames(1);
    EXPECT_EQ(count, 3) << "instant rounds all run in one frame";
    EXPECT_EQ(eng::Repeat::create(nullptr, 2), nullptr);
}

TEST_F(CompositeTiming, RepeatForeverUntilStopped) {
    int count = 0;
    eng::RefPtr<eng::Action> forever(node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([&] { ++count; })))));
    frames(60);
    float elapsed = 0;
    for (int i = 0; i < 60; ++i) elapsed += dt();
    // 60 frames last about 1.001 s, which holds ten whole rounds of 0.1 s.
    EXPECT_EQ(count, int(elapsed / 0.1f));
    EXPECT_FALSE(forever->isDone());
    node->stopAction(forever.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    const int stoppedAt = count;
    frames(30);
    EXPECT_EQ(count, stoppedAt);

    // An inner action without duration runs once a frame, not endlessly.
    int instant = 0;
    // A fixed number of instant rounds can all run in one frame, but an endless number would never
    // let the frame finish, so it is held to one round per frame.
    node->runAction(eng::RepeatForever::create(eng::CallFunc::create([&] { ++instant; })));
    frames(5);
    EXPECT_EQ(instant, 5);
}

TEST_F(CompositeTiming, BlinkTogglesAndRestoresVisibility) {
    // 3 blinks in 0.4 s: each blink hides for the first half of its slice.
    for (bool initially : {true, false}) {
        node->setVisible(initially);
        node->runAction(eng::Blink::create(0.4f, 3));
        const int total = framesFor(0.4f);
        for (int n = 1; n < total; ++n) {
            frames(1);
            const float t = tAfter(n, 0.4f);
            const float slice = 1.f / 3.f;
            // The pattern does not depend on the visibility before the run. With slices of a
            // third, t = 0.1 is in the hidden half, t = 0.2 in the visible half, and t = 0.4 is
            // hidden again.
            EXPECT_EQ(node->isVisible(), std::fmod(t, slice) > slice / 2) << "frame " << n;
        }
        frames(1);
        EXPECT_EQ(node->isVisible(), initially) << "restored at the end";
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
    // Stopped half-way while hidden: visibility comes back.
    node->setVisible(true);
    auto* blink = node->runAction(eng::Blink::create(0.4f, 3));
    frames(2);
    // Two frames are about t = 0.08, inside the first hidden half, which ends at 1/6. If the node
    // were visible here, the check after the stop would prove nothing.
    ASSERT_FALSE(node->isVisible());
    node->stopAction(blink);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(CompositeTiming, CatmullRomPassesThroughThePointsAndEndsOnTheLast) {
    // The standard tension 0.5 spline through known points (u = 0 and 1 give the inner points).
    const Vec2 p0(0, 0), p1(0, 0), p2(1, 0), p3(3, 0);
    EXPECT_EQ(eng::catmullRomPoint(p0, p1, p2, p3, 0.f), p1);
    EXPECT_EQ(eng::catmullRomPoint(p0, p1, p2, p3, 1.f), p2);
    // By hand for u = 0.5: (-p0 + 9 p1 + 9 p2 - p3) / 16 = (9 - 3) / 16 = 0.375 on x.
    EXPECT_NEAR(eng::catmullRomPoint(p0, p1, p2, p3, 0.5f).x, 0.375f, 1e-6f) << "tangents are half the chord";

    // Through equally spaced points on a line the inner segment is travelled evenly.
    node->runAction(eng::CatmullRomTo::create(0.9f, {Vec2(0, 5), Vec2(30, 5), Vec2(60, 5), Vec2(90, 5)}));
    for (int n = 1; n < framesFor(0.9f); ++n) {
        frames(1);
        const float t = tAfter(n, 0.9f);
        EXPECT_NEAR(node->getPositionY(), 5.f, 1e-4f);
        // Only the middle segment has a real point on both sides of it, so only there is x
        // expected to follow 90 * t.
        if (t > 1.f / 3 && t < 2.f / 3) {
            EXPECT_NEAR(node->getPositionX(), 90.f * t, 1e-3f) << n;
        }
    }
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(90, 5));

    // A bent path: the node is on each point at the segment boundaries.
    const std::vector<Vec2> pts = {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100), Vec2(0, 100)};
    auto* path = eng::CatmullRomTo::create(3.f, pts);
    // Started and updated by hand, so that t falls exactly on the segment boundaries, which whole
    // frames would miss.
    path->startWithTarget(node);
    for (int i = 0; i < 4; ++i) {
        path->update(float(i) / 3.f);
        EXPECT_NEAR(node->getPositionX(), pts[size_t(i)].x, 1e-3f) << i;
        EXPECT_NEAR(node->getPositionY(), pts[size_t(i)].y, 1e-3f) << i;
    }
    // The middle of the first of three segments. The third point, at y = 100, enters with weight
    // -1/16 and pulls y to about -6.
    path->update(1.f / 6.f);
    EXPECT_LT(node->getPositionY(), 0.f) << "the curve swings out before the corner";
    // Nothing else steps or ends this action, so the manual start needs its own stop.
    path->stop();
}

TEST_F(CompositeTiming, EaseExponentialInFollowsItsCurve) {
    eng::RefPtr<eng::EaseExponentialIn> ease(
        eng::EaseExponentialIn::create(eng::MoveBy::create(1.f, Vec2(1024, 0))));
    EXPECT_EQ(ease->getDuration(), 1.f);
    node->runAction(ease.get());
    int done = 0;
    for (int n : {1, 30, 50, 59}) {
        frames(n - done);
        done = n;
        const float t = tAfter(n, 1.f);
        // The curve is 2^(10 * (t - 1)). At half time it gives 2^-5, so the node has covered about
        // 1024 / 32 = 32 units.
        EXPECT_NEAR(node->getPositionX(), 10.f + 1024.f * std::exp2(10.f * (t - 1.f)), 1e-2f) << n;
        EXPECT_LT(node->getPositionX(), 10.f + 1024.f * t) << "slower than linear before the end";
    }
    frames(framesFor(1.f) - done);
    // Exactly the start plus the full distance, with no remainder of the curve.
    EXPECT_EQ(node->getPositionX(), 1034.f);
    EXPECT_TRUE(ease->isDone());

    // A sequence eases as a whole: at 90 % of the time the eased time is 2^-1, the middle.
    std::vector<int> calls;
    node->setPosition(0, 0);
    node->runAction(eng::EaseExponentialIn::create(
        eng::Sequence::create(eng::MoveBy::create(0.5f, Vec2(100, 0)),
                              eng::MoveBy::create(0.5f, Vec2(0, 100)), recordFrame(&calls))));
    frames(54);  // 0.9009 s
    // The first half of the eased time drives x and the second half y. At 0.9009 s the eased time
    // is about 0.503, so x has reached 100 and y is only near 0.6.
    EXPECT_NEAR(node->getPositionX(), 100.f * std::min(1.f, 2.f * std::exp2(10.f * (tAfter(54, 1.f) - 1.f))),
                0.5f);
    EXPECT_NEAR(node->getPositionY(),
                100.f * std::max(0.f, 2.f * std::exp2(10.f * (tAfter(54, 1.f) - 1.f)) - 1.f), 0.5f);
    // The real time is almost over, but the call-back waits for the eased time to reach its end.
    EXPECT_TRUE(calls.empty());
    frames(framesFor(1.f) - 54);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(calls.size(), 1u) << "the sequence's callback runs at the end";
}

TEST_F(CompositeTiming, ZeroDurationActionsCompleteInTheirFirstFrame) {
    int called = 0;
    eng::Node* sender = nullptr;
    node->runAction(eng::Sequence::create(eng::Hide::create(), eng::Place::create(Vec2(1, 2)),
                                          eng::CallFuncN::create([&](eng::Node* n) { sender = n, ++called; }),
                                          eng::MoveTo::create(0.f, Vec2(7, 8))));
    EXPECT_TRUE(node->isVisible()) << "nothing happens before the frame";
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(sender, node) << "CallFuncN passes its target";
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A sequence without children is still a valid action: it can be run, and it finishes in its
    // first frame.
    eng::RefPtr<eng::Sequence> empty(eng::Sequence::create(std::vector<eng::FiniteTimeAction*>{}));
    node->runAction(empty.get());
    frames(1);
    EXPECT_TRUE(empty->isDone());
}

TEST_F(CompositeTiming, CallBacksGetTheRunningNodeAsSenderAndTheirBoundValueAtAnyDepth) {
    // What a handler of the form handler(sender, value) receives, wherever its call-back is nested.
    std::vector<std::pair<eng::Node*, int>> calls;
    // The value is captured by copy, because this parameter is gone by the time the call-back
    // runs. The list is captured by reference and outlives every run.
    auto callBack = [&calls](int value) {
        return eng::CallFuncN::create(
            [&calls, value](eng::Node* sender) { calls.emplace_back(sender, value); });
    };
    struct Case {
        const char* name;
        // Takes the call-back factory as an argument, so that each row can nest as many call-backs
        // as it needs, each with its own value.
        std::function<eng::Action*(std::function<eng::CallFuncN*(int)>)> make;
        // The values in the order in which the call-backs must run, repeats included.
        std::vector<int> values;
    };
    const Case cases[] = {
        {"alone", [](auto cb) { return cb(3); }, {3}},
        {"in a sequence",
         [](auto cb) { return eng::Sequence::create(eng::DelayTime::create(0.1f), cb(4)); },
         {4}},
        {"in a spawn",
         [](auto cb) { return eng::Spawn::create(eng::MoveBy::create(0.1f, Vec2(1, 0)), cb(5)); },
         {5}},
        {"repeated",
         [](auto cb) { return eng::Repeat::create(eng::Sequence::create(cb(6), cb(7)), 2); },
         {6, 7, 6, 7}},
        {"eased",
         [](auto cb) {
             return eng::EaseExponentialIn::create(
                 eng::Sequence::create(eng::DelayTime::create(0.1f), cb(8)));
         },
         {8}},
        {"three deep",
         [](auto cb) {
             // The repeat sits in a spawn, which sits in a sequence, so 9 must come through three
             // levels before 10 runs.
             return eng::Sequence::create(eng::Spawn::create(eng::Repeat::create(cb(9), 1)), cb(10));
         },
         {9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // A new node for each row, different from the fixture's own, so that a wrong sender shows
        // up.
        eng::Node* runner = eng::Node::create();
        scene->addChild(runner);
        runner->runAction(c.make(callBack));
        // Longer than any row, as the timed ones last 0.1 s.
        advance(0.5);
        std::vector<int> values;
        for (auto [sender, value] : calls) {
            EXPECT_EQ(sender, runner);
            values.push_back(value);
        }
        // Compares the whole list, so a call-back that is lost, doubled or out of order fails the
        // row.
        EXPECT_EQ(values, c.values);
        runner->removeFromParent();
    }
}

}  // namespace
}  // namespace actions_test
