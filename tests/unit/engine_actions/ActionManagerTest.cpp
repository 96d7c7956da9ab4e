// The action manager: tags, pausing, and changes to actions and the tree made while actions run.
#include <vector>

#include "ActionFixture.h"

namespace actions_test {
namespace {

using eng::Vec2;

// Runs actions frame by frame through the director and checks which of them still run, where they
// left their nodes and who still holds what. Actions are attached with runAction, the manager
// steps them as frames run, and the counts are read back from the node or the manager. Several
// tests change actions, nodes or the scene from inside a CallFunc, in the middle of the manager's
// own walk. Frame counts come from framesFor, which sums the same float interval, so the last
// frame of an action can be named exactly. The fixture's node starts at (10, 20), so a finished
// move by 100 ends at 110.
class ActionManagerTest : public ActionFixture {
protected:
    eng::ActionManager* manager() const { return director()->getActionManager(); }
    // Hands the action back, so that tagging fits inside the runAction call.
    static eng::Action* tagged(eng::Action* a, int tag) {
        a->setTag(tag);
        return a;
    }
};

TEST_F(ActionManagerTest, StopByTagStopsOnlyThatTag) {
    node->runAction(tagged(eng::MoveBy::create(1.f, Vec2(100, 0)), 5));
    node->runAction(tagged(eng::RotateBy::create(1.f, 90), 7));
    node->runAction(tagged(eng::ScaleTo::create(1.f, 2), 7));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    ASSERT_NE(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getActionByTag(7)->getTag(), 7);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    // Of the move tagged 5 and the two actions tagged 7, this takes one 7 and leaves 2 actions.
    // The fade added below makes 3 again, and stopping all the sevens then leaves the move alone.
    node->stopActionByTag(7);  // the first with the tag
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopActionByTag(eng::Action::kInvalidTag);  // untagged actions are not reachable by tag
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->runAction(tagged(eng::FadeOut::create(1.f), 7));
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NE(node->getActionByTag(5), nullptr);
    // Runs the full duration. No frame ran before the stops, so the rotation and opacity must
    // still have their starting values, while the move arrives at 110.
    frames(framesFor(1.f));
    EXPECT_EQ(node->getPositionX(), 110.f);
    EXPECT_EQ(node->getRotation(), 0.f) << "stopped actions never step";
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(manager()->totalRunning(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsDoNotAdvance) {
    eng::RefPtr<eng::Action> move(node->runAction(eng::MoveBy::create(0.5f, Vec2(100, 0))));
    frames(10);
    const float x = node->getPositionX();
    node->pause();
    EXPECT_TRUE(manager()->isTargetPaused(node));
    frames(100);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_FALSE(move->isDone());
    node->resume();
    // Ten frames ran before the pause, so this brings the total to one short of the full duration.
    // The hundred paused frames add nothing, and the single frame below finishes the move.
    frames(framesFor(0.5f) - 10 - 1);
    EXPECT_FALSE(move->isDone()) << "resumes where it stood";
    frames(1);
    EXPECT_EQ(node->getPositionX(), 110.f);

    // The director's pause stops actions too.
    node->runAction(eng::MoveBy::create(0.5f, Vec2(0, 100)));
    // The node itself is not paused here; its height stays at 20 because the director does not
    // step the manager.
    director()->pause();
    frames(5);
    EXPECT_EQ(node->getPositionY(), 20.f);
    director()->resume();
    frames(1);
    EXPECT_GT(node->getPositionY(), 20.f);
}

TEST_F(ActionManagerTest, RemovalWithoutCleanupPausesAndReAddingResumes) {
    // Removal drops the scene's reference, so without this one the node could be freed before it
    // is added back.
    eng::RefPtr<eng::Node> keep(node);
    node->runAction(eng::MoveBy::create(0.5f, Vec2(100, 0)));
    frames(5);
    const float x = node->getPositionX();
    scene->removeChild(node, false);
    frames(10);
    EXPECT_EQ(node->getPositionX(), x);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    scene->addChild(node);
    // Five frames ran before the removal and these make up the rest. The ten spent outside the
    // scene do not count towards the duration.
    frames(framesFor(0.5f) - 5);
    EXPECT_EQ(node->getPositionX(), 110.f);
}

TEST_F(ActionManagerTest, RemovalWithCleanupStopsTheActionsOfTheSubtree) {
    bool destroyed = false;
    auto* child = Probe::create(&destroyed);
    node->addChild(child);
    // This action would never end by itself, so a total of 0 after the removal proves that
    // clean-up reached the child of the removed node too.
    child->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 360)));
    node->runAction(eng::MoveBy::create(1.f, Vec2(100, 0)));
    EXPECT_EQ(manager()->totalRunning(), 2u);
    // Nothing in the test holds `node`, so it may be freed along with its child; the fixture's
    // pointer must not be used from here on.
    scene->removeChild(node, true);
    EXPECT_EQ(manager()->totalRunning(), 0u);
    frames(2);
    EXPECT_TRUE(destroyed) << "nothing keeps a cleaned-up node alive";
}

TEST_F(ActionManagerTest, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    bool destroyed = false;
    auto* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    bool after = false;
    // The node is removed while its own sequence is in the middle of a step, so both have to stay
    // valid until that step returns. That is why the destruction is checked a frame after the
    // removal and not at once.
    probe->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::RemoveSelf::create(),
                                           eng::CallFunc::create([&] { after = true; })));
    // One frame short of the delay, to show that the node is not removed early.
    frames(framesFor(0.1f) - 1);
    EXPECT_EQ(probe->getParent(), scene);
    frames(1);
    EXPECT_EQ(scene->getChildrenCount(), 1u) << "only the fixture node is left";
    EXPECT_FALSE(after) << "clean-up stopped the rest of the sequence";
    frames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, CallbackThatRemovesItsOwnNodeWithCleanup) {
    // A popup closing itself from its own animation's end, while a sibling animation runs on.
    bool destroyed = false;
    auto* popup = Probe::create(&destroyed);
    scene->addChild(popup);
    // A second, endless action on the same node: closing the popup has to stop this one as well as
    // the sequence that is making the call.
    popup->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.2f, 30)));
    popup->runAction(eng::Sequence::create(eng::FadeOut::create(0.1f),
                                           eng::CallFunc::create([popup] { popup->removeFromParent(true); }),
                                           eng::MoveBy::create(1.f, Vec2(5, 5))));
    node->runAction(eng::MoveBy::create(0.5f, Vec2(100, 0)));
    // The callback takes no time, so it runs in the same frame in which the fade ends. The move
    // after it is never reached.
    frames(framesFor(0.1f));
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(manager()->totalRunning(), 1u) << "only the other node's move";
    frames(1);
    EXPECT_TRUE(destroyed);
    // More frames than the move still needs, which does no harm: a finished move stays at its end.
    frames(framesFor(0.5f));
    EXPECT_EQ(node->getPositionX(), 110.f);
}

TEST_F(ActionManagerTest, CallbackThatReplacesTheScene) {
    bool oldDestroyed = false;
    auto* old = Probe::create(&oldDestroyed);
    scene->addChild(old);
    // The replacement waits for a later frame, and until then this reference is what keeps the new
    // scene alive.
    eng::RefPtr<eng::Scene> nextScene(eng::Scene::create());
    eng::Scene* next = nextScene.get();
    bool touchedOld = false;
    old->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFunc::create([&, old, next] {
                                             director()->replaceScene(next);
                                             old->setOpacity(7);  // the old scene lives on this frame
                                             touchedOld = true;
                                         }),
                                         eng::MoveBy::create(1.f, Vec2(1, 1))));
    old->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 90)));
    frames(framesFor(0.05f));
    EXPECT_TRUE(touchedOld);
    EXPECT_EQ(runningScene(), scene) << "replacement waits for the next frame";
    frames(1);
    EXPECT_EQ(runningScene(), next);
    EXPECT_TRUE(oldDestroyed) << "the old scene's nodes are cleaned up and freed";
    // The endless rotation and the rest of the sequence went with the old scene, and the new scene
    // has no actions.
    EXPECT_EQ(manager()->totalRunning(), 0u);
}

TEST_F(ActionManagerTest, ActionsAddedDuringAStepStartInTheNextFrame) {
    eng::Node* other = eng::Node::create();
    scene->addChild(other);
    // The callback adds to the manager's list while the manager is going through it. The new move
    // must not get a partial or early step in that same frame.
    node->runAction(
        eng::CallFunc::create([other] { other->runAction(eng::MoveBy::create(1.f, Vec2(60, 0))); }));
    frames(1);
    EXPECT_EQ(other->getPositionX(), 0.f);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    // The move's first step, one frame after it was added: 60 units a second for one interval is
    // 60 * dt().
    frames(1);
    EXPECT_NEAR(other->getPositionX(), 60.f * dt(), 1e-4f);
}

TEST_F(ActionManagerTest, CallbackRestartingItsOwnNodesActions) {
    // The usual "stop everything and start the next animation" from an action's end.
    int rounds = 0;
    std::function<void()> next;
    // The function refers to itself by reference, so this variable has to outlive the actions made
    // from it. Rounds 1 and 2 each start another sequence; round 3 starts none, which ends the
    // chain. stopAllActions also stops the very sequence that is making the call, and in the first
    // round the endless rotation.
    next = [&] {
        ++rounds;
        node->stopAllActions();
        if (rounds < 3)
            node->runAction(
                eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFunc::create(next)));
    };
    node->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFunc::create(next)));
    node->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.f, 10)));
    // Three delays one after another, with three frames to spare.
    frames(framesFor(0.05f) * 3 + 3);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StoppingAnotherNodesActionsMidFrame) {
    eng::Node* other = eng::Node::create();
    scene->addChild(other);
    // Held so that its state can be read once the manager has let go of it.
    eng::RefPtr<eng::Action> move(other->runAction(eng::MoveBy::create(1.f, Vec2(100, 0))));
    node->runAction(eng::CallFunc::create([other] { other->stopAllActions(); }));
    frames(1);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(move->getState(), eng::ActionState::NotStarted) << "stopped before its end";
    // Read after the frame and not assumed to be 0: the other node got its action first, so it may
    // have been stepped before the callback stopped it.
    const float x = other->getPositionX();
    frames(5);
    EXPECT_EQ(other->getPositionX(), x);
}

TEST_F(ActionManagerTest, NodeNotInAScenePausesItsActions) {
    // Without a parent, this reference is all that keeps the node alive across frames.
    eng::RefPtr<eng::Node> loose(eng::Node::create());
    eng::RefPtr<eng::Action> move(loose->runAction(eng::MoveBy::create(0.1f, Vec2(10, 0))));
    frames(20);
    EXPECT_FALSE(move->isDone());
    scene->addChild(loose.get());
    // The full duration is counted from here, since the frames run outside the scene did not
    // advance the move.
    frames(framesFor(0.1f));
    EXPECT_TRUE(move->isDone());
    EXPECT_EQ(loose->getPositionX(), 10.f);
}

// An action outlives the node it ran on: stopping it or running it elsewhere afterwards must not
// reach the gone node (the sanitizer build reports any read of it).
TEST_F(ActionManagerTest, AnActionWhoseNodeIsGoneCanStillBeStoppedOrRunAgain) {
    eng::RefPtr<eng::Action> move(eng::MoveBy::create(0.5f, Vec2(100, 0)));
    bool gone = false;
    Probe* first = Probe::create(&gone);
    scene->addChild(first);
    first->runAction(move.get());
    frames(2);
    first->removeFromParent();
    // Frees the node now instead of some frames later. The assertion that follows makes sure the
    // rest of the test really works with a node that is gone.
    eng::AutoreleasePool::drain();
    ASSERT_TRUE(gone);
    // Only the address is compared; `first` must not be dereferenced any more.
    EXPECT_EQ(move->getOriginalTarget(), first) << "the action still names its first target";
    node->runAction(eng::RotateBy::create(1.f, 90.f));
    // The action still names a freed target, so the manager has to look among the actions of the
    // node it was asked about and leave that target alone.
    node->stopAction(move.get());  // not this node's: nothing happens to its own
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Running it here gives the action a live target again: the count goes from 1 to 2, and back
    // to 1 when it is stopped, leaving the rotation.
    node->runAction(move.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopAction(move.get());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(manager()->totalRunning(), 1u);
}

}  // namespace
}  // namespace actions_test

namespace actions_test {
namespace {

TEST_F(ActionManagerTest, AnActionRunsOnOneTargetAtATime) {
    eng::Node* other = eng::Node::create();
    scene->addChild(other);
    auto* move = eng::MoveBy::create(0.5f, Vec2(100, 0));
    node->runAction(move);
    frames(3);
    other->runAction(move);  // moves over, restarting from the new target's state
    node->runAction(move);   // and back again: running twice on one target is ignored
    node->runAction(move);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // A little over 10, because three frames of the move had already run; the handovers ran none.
    // The move starts afresh from here, so it ends at x + 100 and not at 110.
    const float x = node->getPositionX();
    frames(framesFor(0.5f));
    EXPECT_EQ(node->getPositionX(), x + 100.f);
    EXPECT_EQ(other->getPositionX(), 0.f);
}

}  // namespace
}  // namespace actions_test

namespace actions_test {
namespace {

// Many targets lose their last action (a screen torn down): the others go on stepping in the order
// they got their first action, a target whose actions all went is released at once, and one that
// gets an action again steps after every other.
TEST_F(ActionManagerTest, TargetsKeepTheirOrderWhileManyComeAndGo) {
    // The 40 nodes whose index divides by three stay and the other 80 go, with removals between
    // every two that remain.
    constexpr int kNodes = 120;
    std::vector<int> stepped;
    std::vector<eng::Node*> nodes;
    // Written by the nodes' destructors, just as `stepped` is written by their callbacks. Both are
    // locals, so every node has to be gone before the test returns.
    bool flags[kNodes] = {};
    for (int i = 0; i < kNodes; ++i) {
        Probe* p = Probe::create(&flags[i]);
        scene->addChild(p);
        p->runAction(
            eng::RepeatForever::create(eng::CallFunc::create([&stepped, i] { stepped.push_back(i); })));
        nodes.push_back(p);
    }
    frames(1);
    ASSERT_EQ(stepped.size(), size_t(kNodes));
    for (int i = 0; i < kNodes; ++i) {
        if (i % 3 == 0) continue;
        // Taken before the removal so that the node survives it. A count of exactly 1 afterwards
        // shows that the scene, the manager and the pool have all let go, without waiting for
        // another frame.
        eng::RefPtr<eng::Node> held(nodes[size_t(i)]);
        held->removeFromParent();  // with clean-up: its actions stop
        EXPECT_EQ(held->getReferenceCount(), 1u) << "node " << i << ": nothing but this test holds it";
    }
    for (int i = 0; i < kNodes; i += 3) EXPECT_FALSE(flags[i]);
    // Node 0 stops and starts again: it now steps last.
    nodes[0]->stopAllActions();
    nodes[0]->runAction(
        eng::RepeatForever::create(eng::CallFunc::create([&stepped] { stepped.push_back(0); })));
    stepped.clear();
    frames(1);
    // The order expected is 3, 6, up to 117, and then 0: 40 entries, one for each action still
    // running.
    std::vector<int> expected;
    for (int i = 3; i < kNodes; i += 3) expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(stepped, expected);
    EXPECT_EQ(manager()->totalRunning(), expected.size());
    scene->removeAllChildren();  // the rest go too, while the flags they set are still here
    eng::AutoreleasePool::drain();
    for (int i = 0; i < kNodes; i += 3) EXPECT_TRUE(flags[i]) << "node " << i;
}

}  // namespace
}  // namespace actions_test
