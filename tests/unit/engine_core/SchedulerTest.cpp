// Timers and per-frame updates on the frame clock: the frame each one fires in, removal from
// inside callbacks, pausing, and game time that does not drift.
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CoreFixtures.h"

using namespace eng;

namespace {

class SchedulerTest : public fixture::CoreTest {
protected:
    uint64_t frame() const { return director()->getTotalFrames(); }
};

}  // namespace

TEST_F(SchedulerTest, TimersFireAtTheFirstFrameTheirTimeHasElapsed) {
    struct Case {
        const char* name;
        bool once;
        double seconds;
        int run;
        std::vector<uint64_t> firing;
    };
    const Case cases[] = {
        {"interval 0 is every frame", false, 0.0, 4, {1, 2, 3, 4}},
        {"0.4 s at 59.94 frames a second", false, 0.4, 80, {24, 48, 72}},
        {"an interval of exactly two frames", false, 2 * kInterval, 7, {2, 4, 6}},
        {"one-shot after a second", true, 1.0, 200, {60}},
        {"one-shot without delay is the next frame", true, 0.0, 5, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> firing;  // frames since scheduling
        std::vector<float> dts;
        Node* n = Node::create();
        scene->addChild(n);
        const uint64_t start = frame();
        auto cb = [&](float dt) {
            firing.push_back(frame() - start);
            dts.push_back(dt);
        };
        if (c.once)
            n->scheduleOnce(cb, float(c.seconds), "t");
        else
            n->schedule(cb, float(c.seconds), "t");
        frames(c.run);
        EXPECT_EQ(firing, c.firing);
        // dt is the time since scheduled or last fired: whole frames.
        uint64_t last = 0;
        for (size_t i = 0; i < firing.size() && i < dts.size(); ++i) {
            EXPECT_NEAR(dts[i], double(firing[i] - last) * kInterval, 1e-5);
            last = firing[i];
        }
        EXPECT_EQ(n->isScheduled("t"), !c.once);
        scene->removeAllChildren();
    }
}

TEST_F(SchedulerTest, UnscheduleFromInsideACallback) {
    Node* n = Node::create();
    scene->addChild(n);
    int self = 0, victim = 0, late = 0;
    n->schedule(
        [&](float) {
            if (++self == 3) n->unschedule("self");
        },
        0.f, "self");
    // The first timer removes the second before the second's turn in the same frame.
    n->schedule([&](float) { n->unschedule("victim"); }, 0.f, "killer");
    n->schedule([&](float) { ++victim; }, 0.f, "victim");
    frames(6);
    EXPECT_EQ(self, 3);
    EXPECT_EQ(victim, 0);
    EXPECT_FALSE(n->isScheduled("self"));

    // A timer scheduled from a callback starts counting in the next frame.
    std::vector<uint64_t> lateFrames;
    n->scheduleOnce(
        [&](float) {
            n->schedule(
                [&](float) {
                    lateFrames.push_back(frame());
                    ++late;
                },
                0.f, "late");
        },
        0.f, "starter");
    const uint64_t start = frame();
    frames(3);
    EXPECT_EQ(lateFrames, (std::vector<uint64_t>{start + 2, start + 3}));

    // A one-shot that schedules its own key again gets a fresh timer.
    int again = 0;
    std::function<void(float)> rearm = [&](float) {
        if (++again < 3) n->scheduleOnce(rearm, 0.f, "again");
    };
    n->scheduleOnce(rearm, 0.f, "again");
    frames(5);
    EXPECT_EQ(again, 3);
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyChangesOnlyItsInterval) {
    Node* n = Node::create();
    scene->addChild(n);
    int first = 0, second = 0;
    n->schedule([&](float) { ++first; }, 0.f, "k");
    n->schedule([&](float) { ++second; }, 2 * float(kInterval), "k");
    frames(6);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 1u);
}

TEST_F(SchedulerTest, PausedNodesAndAPausedDirectorHoldTimersUpdatesAndActions) {
    fixture::Probe* p = fixture::Probe::create("p", &log);
    scene->addChild(p);
    int ticks = 0;
    p->schedule([&](float) { ++ticks; }, 0.f, "tick");
    p->scheduleUpdate();
    p->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    frames(2);
    EXPECT_EQ(ticks, 2);
    log.clear();

    p->pause();
    const float x = p->getPositionX();
    frames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(p->getPositionX(), x);
    p->resume();
    frames(1);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(fixture::joined(log), "p:update");

    // The director's pause stops every timer and action while input still arrives.
    fixture::Log touches;
    fixture::touchLogger(p, "touch", touches);
    p->setContentSize(Size(480, 800));
    director()->pause();
    const float x2 = p->getPositionX();
    tap(10, 10);
    frames(2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(p->getPositionX(), x2);
    EXPECT_EQ(fixture::joined(touches), "touch");
    director()->resume();
    frames(1);
    EXPECT_EQ(ticks, 4);
    EXPECT_GT(p->getPositionX(), x2);
}

TEST_F(SchedulerTest, WorkStartedOnAPausedNodeWaitsForItsResume) {
    // Each case starts one kind of work on a running node after pause(), mostly on a node that had
    // nothing to pause yet.
    struct Case {
        const char* name;
        bool busyBefore;  // the node already runs an action when it is paused
        std::function<void(fixture::Probe*, int&)> start;
        int afterResume;  // runs in the three frames after resume()
    };
    const Case cases[] = {
        {"repeating timer", false,
         [](fixture::Probe* p, int& n) { p->schedule([&n](float) { ++n; }, 0.f, "k"); }, 3},
        {"one-shot timer", false,
         [](fixture::Probe* p, int& n) { p->scheduleOnce([&n](float) { ++n; }, 0.f, "k"); }, 1},
        {"action", false, [](fixture::Probe* p, int& n) { p->runAction(CallFunc::create([&n] { ++n; })); },
         1},
        {"action of a node already running one", true,
         [](fixture::Probe* p, int& n) { p->runAction(CallFunc::create([&n] { ++n; })); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Probe* p = fixture::Probe::create("p");
        scene->addChild(p);
        if (c.busyBefore) p->runAction(RepeatForever::create(DelayTime::create(1.f)));
        int ran = 0;
        p->pause();
        c.start(p, ran);
        frames(3);
        EXPECT_EQ(ran, 0);
        p->resume();
        frames(3);
        EXPECT_EQ(ran, c.afterResume);
        p->removeFromParent();
    }
}

TEST_F(SchedulerTest, TimersOfANodeNotYetRunningWaitUntilItEnters) {
    RefPtr<Node> n(Node::create());
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0.f, "tick");
    frames(3);
    EXPECT_EQ(ticks, 0);
    scene->addChild(n.get());
    frames(2);
    EXPECT_EQ(ticks, 2);
}

// A node that left the scene without clean-up, having had nothing scheduled and no action, starts
// a timer and an action while it is out: both wait until it enters again, and then run.
TEST_F(SchedulerTest, WorkStartedOnANodeThatLeftWaitsUntilItEntersAgain) {
    RefPtr<Node> n(Node::create());
    scene->addChild(n.get());
    frames(1);
    n->removeFromParent(false);
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0.f, "tick");
    n->runAction(MoveBy::create(1.f, Vec2(60, 0)));
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(n->getPositionX(), 0.f);
    scene->addChild(n.get());
    frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_GT(n->getPositionX(), 0.f);
}

TEST_F(SchedulerTest, UpdatesRunBeforeTimersInPriorityOrder) {
    Scheduler* s = director()->getScheduler();
    int a = 0, b = 0, c = 0;
    std::vector<std::string> order;
    s->schedule({.callback = [&](float) { order.push_back("timer"); }, .target = &a, .key = "t"});
    s->scheduleUpdate([&](float) { order.push_back("late"); }, &b, 5, false);
    s->scheduleUpdate([&](float) { order.push_back("early"); }, &c, -5, false);
    s->update(float(kInterval));
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "timer"}));
    s->unscheduleAll();
    EXPECT_EQ(s->timerCount(), 0u);
}

TEST_F(SchedulerTest, RepeatCountAndInitialDelay) {
    Scheduler* s = director()->getScheduler();
    int target = 0;
    std::vector<uint64_t> firing;
    uint64_t step = 0;
    // 3 firings in all: after 3 frames of delay, then every 2 frames.
    s->schedule({.callback = [&](float) { firing.push_back(step); },
                 .target = &target,
                 .interval = 2 * float(kInterval),
                 .repeat = 2,
                 .delay = 3 * float(kInterval),
                 .key = "r"});
    for (step = 1; step <= 12; ++step) s->update(float(kInterval));
    EXPECT_EQ(firing, (std::vector<uint64_t>{3, 5, 7}));
    EXPECT_FALSE(s->isScheduled("r", &target));
}

TEST_F(SchedulerTest, TimerFieldsLeftOutTakeTheirDefaults) {
    Scheduler* s = director()->getScheduler();
    int target = 0, fired = 0, other = 0;
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) s->update(float(kInterval));
    };
    s->schedule({.callback = [&](float) { ++fired; }, .target = &target, .key = "k"});
    run(5);
    EXPECT_EQ(fired, 5) << "no interval, repeat or delay: every frame, for ever";
    EXPECT_TRUE(s->isScheduled("k", &target));
    s->schedule({.target = &target, .key = "none"});
    EXPECT_FALSE(s->isScheduled("none", &target)) << "nothing to call: no timer";

    // A timer added paused waits for its target's resume, and so does what the target schedules
    // after it; a timer already running goes on.
    s->schedule({.callback = [&](float) { ++other; }, .target = &target, .paused = true, .key = "p"});
    int later = 0;
    s->schedule({.callback = [&](float) { ++later; }, .target = &target, .key = "later"});
    run(3);
    EXPECT_TRUE(s->isTargetPaused(&target));
    EXPECT_EQ(fired, 8);
    EXPECT_EQ(other + later, 0);
    s->resumeTarget(&target);
    run(1);
    EXPECT_EQ(fired, 9);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(later, 1);
    s->unscheduleAllForTarget(&target);
}

// A target's pause is kept with its timers: it outlives the last of them (what the target schedules
// next still waits), resuming forgets it, and so do unscheduling all of the target's work (a
// later object at the same address starts unpaused) and unscheduling everything.
TEST_F(SchedulerTest, APauseOutlivesTheTargetsLastTimerUntilItsWorkIsUnscheduled) {
    Scheduler* s = director()->getScheduler();
    int target = 0, fired = 0;
    const auto tick = [&](float) { ++fired; };
    const auto run = [&] { s->update(float(kInterval)); };
    struct Case {
        const char* name;
        std::function<void()> forget;  // what ends the pause; null: resumeTarget
    };
    const Case cases[] = {
        {"resumed", nullptr},
        {"its work unscheduled", [&] { s->unscheduleAllForTarget(&target); }},
        {"everything unscheduled", [&] { s->unscheduleAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired = 0;
        s->schedule({.callback = tick, .target = &target, .key = "a"});
        s->pauseTarget(&target);
        s->unschedule("a", &target);
        EXPECT_TRUE(s->isTargetPaused(&target)) << "the pause outlives the last timer";
        s->schedule({.callback = tick, .target = &target, .key = "b"});
        run();
        EXPECT_EQ(fired, 0);
        if (c.forget) {
            c.forget();
            EXPECT_FALSE(s->isTargetPaused(&target));
            s->schedule({.callback = tick, .target = &target, .key = "b"});
        } else {
            s->resumeTarget(&target);
        }
        run();
        EXPECT_EQ(fired, 1);
        s->unscheduleAllForTarget(&target);
        EXPECT_EQ(s->timerCount(), 0u);
    }
}

// A timer with an invoke function is called through it, with its target and the seconds, and
// only through it (the node's timers keep the node alive that way).
TEST_F(SchedulerTest, ATimersInvokeFunctionMakesEachCall) {
    Scheduler* s = director()->getScheduler();
    static int target = 0;
    static std::vector<std::pair<void*, float>> invoked;
    invoked.clear();
    int direct = 0;
    s->schedule({.callback = [&](float) { ++direct; },
                 .target = &target,
                 .repeat = 1,
                 .key = "k",
                 .invoke =
                     [](void* t, const Scheduler::Callback& cb, float dt) {
                         invoked.emplace_back(t, dt);
                         cb(dt);
                     }});
    for (int i = 0; i < 3; ++i) s->update(float(kInterval));
    ASSERT_EQ(invoked.size(), 2u) << "the first firing and one repeat";
    EXPECT_EQ(invoked[0].first, &target);
    EXPECT_FLOAT_EQ(invoked[0].second, float(kInterval));
    EXPECT_EQ(direct, 2) << "each call went through invoke, which called the callback once";
    EXPECT_FALSE(s->isScheduled("k", &target));
}

TEST_F(SchedulerTest, GameTimeIsFramesTimesTheIntervalWithoutDrift) {
    frames(59940);
    EXPECT_EQ(director()->getTotalFrames(), 59940u);
    EXPECT_DOUBLE_EQ(director()->getGameTime(), 59940 * kInterval);
    // A change of interval keeps the time already run.
    director()->setAnimationInterval(0.5);
    frames(2);
    EXPECT_DOUBLE_EQ(director()->getGameTime(), 59940 * kInterval + 1.0);
}

TEST_F(SchedulerTest, ATimerLetsGoOfItsCallbackAfterItsLastFiring) {
    // What a callback holds goes with it once it can no longer fire: a match schedules a one-shot
    // for every throw, and thousands of spent timers must not pile up.
    struct Case {
        const char* name;
        unsigned repeat;  // firings after the first
    };
    for (const Case& c : {Case{"one-shot", 0}, Case{"three firings", 2}}) {
        SCOPED_TRACE(c.name);
        Scheduler* s = director()->getScheduler();
        int target = 0;
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watch = held;
        int fired = 0;
        s->schedule({.callback = [held, &fired](float) { ++fired; },
                     .target = &target,
                     .repeat = c.repeat,
                     .key = "t"});
        held.reset();
        frames(int(c.repeat));
        EXPECT_FALSE(watch.expired()) << "it may still fire";
        frames(1);
        EXPECT_EQ(fired, int(c.repeat) + 1);
        EXPECT_FALSE(s->isScheduled("t", &target));
        EXPECT_TRUE(watch.expired()) << "released at the end of its last firing's frame";
    }
}

// Many targets come and go (as a screen's nodes do when it is torn down): the timers left keep
// the order they were scheduled in, each target's own timers stay its own, and one scheduled again
// after its target's timers went starts afresh, after all the others.
TEST_F(SchedulerTest, TimersKeepTheirOrderWhileManyTargetsComeAndGo) {
    Scheduler* s = director()->getScheduler();
    constexpr int kTargets = 200;
    int targets[kTargets] = {};
    std::vector<int> fired;
    auto add = [&](int i, const std::string& key) {
        s->schedule(
            {.callback = [&fired, i](float) { fired.push_back(i); }, .target = &targets[i], .key = key});
    };
    for (int i = 0; i < kTargets; ++i) {
        add(i, "a");
        add(i, "b");
    }
    // Three targets in four lose everything outside a step; every tenth loses "a" inside one.
    for (int i = 0; i < kTargets; ++i)
        if (i % 4 != 0) s->unscheduleAllForTarget(&targets[i]);
    s->schedule({.callback =
                     [&](float) {
                         for (int i = 0; i < kTargets; i += 10) s->unschedule("a", &targets[i]);
                     },
                 .target = &fired,
                 .delay = 0.5f * float(kInterval),
                 .key = "remover"});
    add(1, "a");  // its target's timers went: a fresh timer, last in order
    s->update(float(kInterval));

    std::vector<int> expected;
    for (int i = 0; i < kTargets; i += 4) expected.insert(expected.end(), {i, i});
    expected.push_back(1);
    EXPECT_EQ(fired, expected) << "the remover, scheduled after them, acts from the next frame on";
    fired.clear();
    s->update(float(kInterval));
    expected.clear();
    for (int i = 0; i < kTargets; i += 4) {
        if (i % 10 != 0) expected.push_back(i);
        expected.push_back(i);
    }
    expected.push_back(1);
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(s->timerCount(), expected.size() + 1) << "and the remover";
    EXPECT_TRUE(s->isScheduled("b", &targets[0]));
    EXPECT_FALSE(s->isScheduled("a", &targets[0]));
    EXPECT_FALSE(s->isScheduled("b", &targets[3]));
    s->unscheduleAll();
}
