// The state every action reports (not started, running, done) and complete(), which finishes a
// running action at once with the end state and the call-backs a run to the end would give.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ActionFixture.h"

namespace actions_test {
namespace {

using eng::ActionState;
using eng::Vec2;
using Log = std::vector<std::string>;

// Takes each kind of action in a table through its states: fresh, run by time, completed early,
// completed late, and stopped. Every parameterised test builds a new action from the row's
// factory, with a log of its own, steps the clock and compares the node and the log with the row.
// The rows hold for a node at (10, 20) with scale 1, so a test that runs an action a second time
// must put the node back first. The second fixture holds cases that fit no row, where a call-back
// or the caller interferes with a run under way.
struct Kind {
    const char* name;
    // A factory rather than an action, since one row serves several tests and each needs a fresh
    // action whose call-backs write to that test's log.
    std::function<eng::FiniteTimeAction*(Log*)> make;
    // Must fall inside the run and away from any call-back, because the running state and the log
    // are both checked there. In the sequence row 0.3 s lies between "a" at 0.2 s and "b" at 0.4
    // s.
    float midway;      // seconds run before completing mid-way
    Log logMidway;     // call-backs run by then
    Vec2 endPosition;  // the node starts at (10, 20)
    float endScale;    // it starts at 1
    // Completing mid-way must give this whole list, since the log still holds what was written by
    // then.
    Log logAtTheEnd;   // call-backs of a whole run, in order
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in a failure instead
// of the bytes of the struct.
void PrintTo(const Kind& k, std::ostream* os) {
    *os << k.name;
}

// Keeps both pointers as they are, so the log and the text must outlive the run.
eng::CallFunc* note(Log* log, const char* what) {
    return eng::CallFunc::create([log, what] { log->push_back(what); });
}

const Kind kKinds[] = {
    {"move", [](Log*) { return eng::MoveBy::create(0.5f, Vec2(100, 0)); }, 0.2f, {}, {110, 20}, 1.f, {}},
    {"sequence with call-backs",
     [](Log* log) {
         // At 0.3 s "a" has run and the second move is half done. Completing must finish that
         // move, run "b" and still apply the scale that has not begun.
         return eng::Sequence::create(eng::MoveBy::create(0.2f, Vec2(10, 0)), note(log, "a"),
                                      eng::MoveBy::create(0.2f, Vec2(0, 10)), note(log, "b"),
                                      eng::ScaleTo::create(0.1f, 3.f));
     },
     0.3f,
     {"a"},
     {20, 30},
     3.f,
     {"a", "b"}},
    {"spawn, listed latest first",
     [](Log* log) {
         // The child listed first calls back at 0.3 s and the second at 0.1 s. Ending the children
         // one by one in list order would log "late" first, so this row demands the order of time.
         return eng::Spawn::create(eng::Sequence::create(eng::DelayTime::create(0.3f), note(log, "late")),
                                   eng::Sequence::create(eng::DelayTime::create(0.1f), note(log, "early")),
                                   eng::MoveBy::create(0.4f, Vec2(50, 0)), eng::ScaleTo::create(0.6f, 2.f));
     },
     0.05f,
     {},
     {60, 20},
     2.f,
     {"early", "late"}},
    {"repeat",
     [](Log* log) {
         // 0.15 s is in the middle of round two, with one "round" logged. Completing has to finish
         // that round and run the third as well: 10 + 3 * 5 = 25.
         return eng::Repeat::create(
             eng::Sequence::create(eng::MoveBy::create(0.1f, Vec2(5, 0)), note(log, "round")), 3);
     },
     0.15f,
     {"round"},
     {25, 20},
     1.f,
     {"round", "round", "round"}},
    {"eased sequence",
     [](Log* log) {
         // At 0.4 s of 0.5 s the eased time is only about 2^-2, a quarter of the way, so
         // completing has a long stretch to cover and the call-back still to run.
         return eng::EaseExponentialIn::create(
             eng::Sequence::create(eng::MoveBy::create(0.5f, Vec2(0, 40)), note(log, "eased")));
     },
     0.4f,
     {},
     {10, 60},
     1.f,
     {"eased"}},
};

class ActionStates : public ActionFixture, public ::testing::WithParamInterface<Kind> {
protected:
    // Compares exactly, with no tolerance, as the last step must land on the end values. Comparing
    // whole logs catches a call-back that is missing, doubled or out of order.
    void expectTheEnd(const Kind& k, const Log& log) {
        EXPECT_EQ(node->getPosition(), k.endPosition);
        EXPECT_EQ(node->getScale(), k.endScale);
        EXPECT_EQ(log, k.logAtTheEnd);
    }
};

TEST_P(ActionStates, ByTimeNotStartedThenRunningThenDone) {
    const Kind& k = GetParam();
    Log log;
    // This reference keeps the action alive after its node has let go of it, so that its state can
    // still be read.
    eng::RefPtr<eng::FiniteTimeAction> action(k.make(&log));
    EXPECT_EQ(action->getState(), ActionState::NotStarted);
    node->runAction(action.get());
    EXPECT_EQ(action->getState(), ActionState::Running) << "from runAction on, before any frame";
    advance(k.midway);
    EXPECT_EQ(action->getState(), ActionState::Running);
    EXPECT_EQ(log, k.logMidway);
    // Longer than any row lasts; the longest is the spawn at 0.6 s.
    advance(2.0);
    EXPECT_EQ(action->getState(), ActionState::Done) << "and still done after leaving its node";
    EXPECT_EQ(action->getTarget(), nullptr);
    expectTheEnd(k, log);
}

TEST_P(ActionStates, CompleteBeforeTheStartDoesNothing) {
    const Kind& k = GetParam();
    Log log;
    eng::RefPtr<eng::FiniteTimeAction> action(k.make(&log));
    // Without a target there is nothing to finish. The call must also leave no trace that would
    // spoil the real run further down.
    action->complete();
    EXPECT_EQ(action->getState(), ActionState::NotStarted);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    // It runs as any fresh action does.
    node->runAction(action.get());
    advance(2.0);
    EXPECT_EQ(action->getState(), ActionState::Done);
    expectTheEnd(k, log);
}

TEST_P(ActionStates, CompleteMidwayGivesTheEndAtOnce) {
    const Kind& k = GetParam();
    Log log;
    eng::RefPtr<eng::FiniteTimeAction> action(k.make(&log));
    node->runAction(action.get());
    advance(k.midway);
    // Stops the test here if the run is not where the row says, as the checks below would then
    // describe another situation.
    ASSERT_EQ(log, k.logMidway);
    action->complete();
    EXPECT_EQ(action->getState(), ActionState::Done);
    expectTheEnd(k, log);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "it left its node within complete()";
    EXPECT_EQ(action->getTarget(), nullptr);
    // More frames must add nothing, which shows that the action is no longer being stepped.
    advance(1.0);
    expectTheEnd(k, log);
}

TEST_P(ActionStates, CompleteAfterTheEndChangesNothing) {
    const Kind& k = GetParam();
    Log log;
    eng::RefPtr<eng::FiniteTimeAction> action(k.make(&log));
    node->runAction(action.get());
    advance(2.0);
    // Moves the node off its end position, so that a second write of the end values would show.
    node->setPosition(0, 0);
    action->complete();
    EXPECT_EQ(action->getState(), ActionState::Done);
    EXPECT_EQ(log, k.logAtTheEnd) << "no call-back runs twice";
    EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << "a finished action leaves the target alone";
}

TEST_P(ActionStates, StoppedMidwayIsNotStartedAndRunsAgainFromTheStart) {
    const Kind& k = GetParam();
    Log log;
    eng::RefPtr<eng::FiniteTimeAction> action(k.make(&log));
    node->runAction(action.get());
    advance(k.midway);
    node->stopAction(action.get());
    EXPECT_EQ(action->getState(), ActionState::NotStarted);
    action->complete();
    EXPECT_EQ(log, k.logMidway) << "a stopped action does not complete";
    // Relative actions start from where the node stands. The plain move, stopped at 0.2 s, leaves
    // x near 50 and would end near 150 instead of 110.
    node->setPosition(10, 20);
    node->setScale(1.f);
    // Drops the call-backs of the stopped run, which would otherwise be counted again in front of
    // the full list.
    log.clear();
    node->runAction(action.get());
    advance(2.0);
    expectTheEnd(k, log);
}

INSTANTIATE_TEST_SUITE_P(EachKind, ActionStates, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& tested) {
                             std::string s;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "repeat" stays and "eased sequence" becomes
                             // "easedsequence". Names must still differ once stripped. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (const char* p = tested.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) s += *p;
                             return s;
                         });

class CompleteCases : public ActionFixture {};

TEST_F(CompleteCases, ACallBackThatRemovesItsNodeEndsTheRunThere) {
    // The same run ended by time and by complete(): the node's clean-up stops the sequence, so
    // nothing after the call-back runs, and the node is freed once the call-back returns.
    for (bool byComplete : {false, true}) {
        SCOPED_TRACE(byComplete ? "by complete()" : "by time");
        bool destroyed = false;
        Probe* probe = Probe::create(&destroyed);
        scene->addChild(probe);
        Log log;
        // Held here because the node stops the sequence and goes away, while the state and target
        // are read afterwards.
        eng::RefPtr<eng::Action> sequence(probe->runAction(eng::Sequence::create(
            eng::MoveBy::create(0.2f, Vec2(10, 0)), eng::CallFunc::create([probe, &log] {
                log.push_back("removed");
                probe->removeFromParent(true);
                // Written through the node after its removal, so it shows both that the parent
                // link is cut at once and that the node outlives its own call-back.
                log.push_back(probe->getParent() ? "still in" : "out, still usable");
            }),
            eng::MoveBy::create(0.2f, Vec2(0, 10)), note(&log, "after"))));
        // Half-way through the first move, so the call-back is still to come whichever way the run
        // is ended.
        advance(0.1);
        if (byComplete)
            sequence->complete();
        else
            advance(1.0);
        EXPECT_EQ(log, (Log{"removed", "out, still usable"}));
        // A stop wins over the end even inside complete(): the state goes back to not started
        // rather than to done.
        EXPECT_EQ(sequence->getState(), ActionState::NotStarted) << "stopped before its end";
        EXPECT_EQ(sequence->getTarget(), nullptr);
        frames(1);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(director()->getActionManager()->totalRunning(), 0u);
    }
}

TEST_F(CompleteCases, ACallBackMayCompleteItsOwnSequence) {
    Log log;
    // Declared before the sequence is built so that the call-back can capture it by reference. It
    // is set before the first frame, and so before the call-back can run.
    eng::RefPtr<eng::Action> sequence;
    sequence.reset(
        node->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([&] {
                                                  log.push_back("skip");
                                                  // Runs the rest of the sequence inside this call:
                                                  // the move jumps to its end and "end" is logged
                                                  // before control returns here. That is why "end"
                                                  // stands before "done".
                                                  sequence->complete();
                                                  log.push_back(sequence->isDone() ? "done" : "not done");
                                              }),
                                              eng::MoveBy::create(1.f, Vec2(100, 0)), note(&log, "end"))));
    // Past the delay but far short of the 1.1 s total, so x can be 110 only through complete().
    advance(0.2);
    EXPECT_EQ(log, (Log{"skip", "end", "done"}));
    EXPECT_EQ(node->getPositionX(), 110.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // The step that was running the call-back must not carry on with the remaining children once
    // it returns, nor may later frames.
    advance(1.0);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(node->getPositionX(), 110.f);
}

TEST_F(CompleteCases, RepeatForeverEndsWithTheRoundUnderWay) {
    int rounds = 0;
    eng::RefPtr<eng::Action> forever(node->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveBy::create(0.1f, Vec2(10, 0)), eng::CallFunc::create([&] { ++rounds; })))));
    advance(0.25);  // two rounds, and half of the third
    ASSERT_EQ(rounds, 2);
    EXPECT_EQ(forever->getState(), ActionState::Running);
    // An endless action has no end of its own, so the round under way is finished and no further
    // one begins: three rounds, x = 10 + 3 * 10 = 40.
    forever->complete();
    EXPECT_EQ(forever->getState(), ActionState::Done);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(node->getPositionX(), 40.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    advance(1.0);
    EXPECT_EQ(rounds, 3);
}

TEST_F(CompleteCases, CompletingAChildHandsTheRestOfItsTimeOnToItsComposite) {
    // A child held by the caller: its composite goes on with the next child in the next frame.
    Log log;
    auto* first = eng::MoveBy::create(1.f, Vec2(100, 0));
    eng::RefPtr<eng::Action> held(first);
    node->runAction(eng::Sequence::create(first, note(&log, "next")));
    advance(0.1);
    // Ends the child alone. The sequence learns of it only at its next step, so the log stays
    // empty until a frame has run.
    first->complete();
    EXPECT_EQ(node->getPositionX(), 110.f);
    EXPECT_TRUE(log.empty()) << "the composite moves on when it is stepped";
    frames(1);
    EXPECT_EQ(log, Log{"next"});
    // About 0.1 s of a one-second sequence has passed, yet it is over, because the time the child
    // gave up is not waited for.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace actions_test
