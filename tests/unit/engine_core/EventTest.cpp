// Input dispatch: the order of listeners, swallowing, who may hear a touch, changes of the
// listener list during a dispatch, and keys.
#include "CoreFixtures.h"

using namespace eng;
using fixture::joined;
using P = EventDispatcher::TouchPhase;

namespace {

// Sends synthetic touches and keys through the event dispatcher and checks who hears them and in
// what order, by comparing the names that callbacks push into a log. SetUp builds a small tree
// whose drawing order decides the expected order of listeners tied to nodes; other listeners are
// registered by a fixed number instead. The log keeps growing across touches, so a test that
// compares it twice either clears it in between or expects the accumulated text. Several callbacks
// change the dispatcher, the tree or their own listener while they run, which pins down what a
// dispatch in progress still sees.
class EventTest : public fixture::CoreTest {
protected:
    // Scene: a (z 0) with child c (z 5), then b (z 1). Drawing order a, c, b: b is top-most.
    void SetUp() override {
        // The base set-up has to come first: the addChild calls below use the scene, which this
        // class does not create itself.
        fixture::CoreTest::SetUp();
        a = Node::create();
        b = Node::create();
        c = Node::create();
        scene->addChild(a, 0);
        scene->addChild(b, 1);
        // The z of 5 counts only among a's children. It does not lift c over b, because b (z 1) is
        // compared with a (z 0) and a's whole subtree goes below it.
        a->addChild(c, 5);
    }
    // Registers a touch listener that is tied to no node and ordered by number alone. The value of
    // take is what onTouchBegan returns, so by default the listener logs its name and leaves the
    // touch unclaimed. Both name and take are captured by value because the closure outlives this
    // call.
    EventListenerTouchOneByOne* fixed(int priority, const std::string& name, bool take = false) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name, take](Touch*, Event*) {
            log.push_back(name);
            return take;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

public:
    // Public because the case table in a derived test class reaches them through an EventTest
    // pointer, which protected access would refuse.
    Node *a = nullptr, *b = nullptr, *c = nullptr;
};

}  // namespace

TEST_F(EventTest, TouchesGoToFixedBelowZeroThenTopMostNodeFirstThenFixedAboveZero) {
    // Listeners are registered in a different order from the expected one, so the result can only
    // come from sorting: -7 before -3, then nodes from the top down, then 5. Arrival order decides
    // just the tie between b and b2.
    fixed(5, "f5");
    fixture::touchLogger(a, "a", log);
    fixture::touchLogger(c, "c", log);
    fixture::touchLogger(b, "b", log);
    fixed(-3, "f-3");
    fixed(-7, "f-7");
    fixture::touchLogger(b, "b2", log);  // same node: arrival order
    touch(P::BEGAN, 10, 10);
    EXPECT_EQ(joined(log), "f-7 f-3 b b2 c a f5");
}

TEST_F(EventTest, ASwallowingListenerThatTakesTheTouchStopsTheRest) {
    struct Case {
        const char* name;
        bool take, swallow;
        const char* began;
        const char* ended;
    };
    // Stopping the rest needs both flags. In the second case b returns true without swallowing, so
    // c and a still hear the start, yet the end reaches b alone because only b took the touch.
    const Case cases[] = {
        {"takes and swallows", true, true, "b", "b:ended"},
        {"takes, lets it through", true, false, "b c a", "b:ended"},
        {"swallowing but not taking", false, true, "b c a", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        log.clear();
        // Without this the previous case's listeners would still be registered and each name would
        // be logged twice.
        dispatcher()->removeAllEventListeners();
        fixture::touchLogger(a, "a", log);
        fixture::touchLogger(c, "c", log);
        fixture::touchLogger(b, "b", log, k.take, k.swallow);
        touch(P::BEGAN, 10, 10);
        EXPECT_EQ(joined(log), k.began);
        log.clear();
        touch(P::ENDED, 10, 10);
        EXPECT_EQ(joined(log), k.ended) << "only listeners that took the touch hear its end";
    }
}

TEST_F(EventTest, OnlyShownRunningEnabledListenersHearTouches) {
    struct Case {
        const char* name;
        std::function<void(EventTest*)> change;
        const char* heard;
    };
    const Case cases[] = {
        {"all", [](EventTest*) {}, "b c a"},
        {"invisible ancestor hides its subtree", [](EventTest* t) { t->a->setVisible(false); }, "b"},
        {"invisible node itself", [](EventTest* t) { t->c->setVisible(false); }, "b a"},
        {"paused node", [](EventTest* t) { t->b->pause(); }, "c a"},
        {"removed without cleanup", [](EventTest* t) { t->b->removeFromParent(false); }, "c a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Taking b out of the tree drops the tree's reference. This one keeps b alive until the
        // end of the pass, so it can be added again below.
        RefPtr<Node> keepB(b);
        log.clear();
        dispatcher()->removeAllEventListeners();
        fixture::touchLogger(a, "a", log);
        fixture::touchLogger(c, "c", log);
        fixture::touchLogger(b, "b", log);
        // Applied after registration, so listeners that are already in the dispatcher have to
        // respond to the change.
        k.change(this);
        touch(P::BEGAN, 10, 10);
        // Ends the touch before the next case begins one. Nobody took it, so the cancel adds
        // nothing to the log.
        touch(P::CANCELLED, 10, 10);
        EXPECT_EQ(joined(log), k.heard);
        // Back to the fixture's tree for the next case.
        a->setVisible(true);
        c->setVisible(true);
        b->resume();
        // Only the removal case leaves b without a parent. Adding it back with z 1 restores the b,
        // c, a order.
        if (!b->getParent()) scene->addChild(b, 1);
    }

    // A disabled listener is skipped; a node outside the running scene is never reached.
    log.clear();
    dispatcher()->removeAllEventListeners();
    fixture::touchLogger(a, "a", log)->setEnabled(false);
    Node* offstage = Node::create();
    fixture::touchLogger(offstage, "off", log);
    touch(P::BEGAN, 10, 10);
    EXPECT_EQ(joined(log), "");
}

TEST_F(EventTest, ListenersAddedOrRemovedDuringADispatchTakeEffectAfterIt) {
    EventListenerTouchOneByOne* late = nullptr;
    auto* first = EventListenerTouchOneByOne::create();
    EventListenerTouchOneByOne* victim = fixture::touchLogger(a, "a", log);
    first->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("b");
        // The null check keeps the second touch from adding another listener. Node c comes after b
        // in the order, so the new listener would be reached in this very dispatch if additions
        // took effect at once.
        if (!late) late = fixture::touchLogger(c, "late", log);
        dispatcher()->removeEventListener(victim);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(first, b);
    touch(P::BEGAN, 10, 10);
    EXPECT_EQ(joined(log), "b") << "the new listener waits, the removed one is not called";
    // The victim and first were registered, one was added and one removed: 2 + 1 - 1 = 2.
    EXPECT_EQ(dispatcher()->listenerCount(), 2u);
    log.clear();
    touch(P::BEGAN, 10, 10);
    EXPECT_EQ(joined(log), "b late");
}

TEST_F(EventTest, RemovingANodeWithCleanupRemovesItsListenersEvenMidDispatch) {
    fixture::touchLogger(c, "c", log);
    fixture::touchLogger(a, "a", log);
    // The killer sits on b, the top-most node, so it runs while the listeners of c and a still
    // have their turn ahead of them.
    auto* killer = EventListenerTouchOneByOne::create();
    killer->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("b");
        a->removeFromParent();  // a and c go, with their listeners
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(killer, b);
    EXPECT_EQ(dispatcher()->listenerCount(), 3u);
    frames(1);  // a and c lose their last owner when the parent lets go
    touch(P::BEGAN, 10, 10);
    EXPECT_EQ(joined(log), "b");
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
}

TEST_F(EventTest, MalformedTouchSequencesHaveDefinedOutcomes) {
    fixture::touchLogger(b, "b", log, true, true);
    // The last argument is the finger id. Finger 9 has no start, so no listener has taken it and
    // there is nobody to tell.
    touch(P::MOVED, 1, 1, 9);  // never began
    touch(P::ENDED, 1, 1, 9);
    EXPECT_EQ(joined(log), "");
    touch(P::BEGAN, 1, 1, 2);
    touch(P::BEGAN, 1, 1, 2);  // down again without lifting: the first is cancelled
    touch(P::ENDED, 1, 1, 2);
    touch(P::ENDED, 1, 1, 2);  // already ended
    // Two starts give two plain entries, the cancel between them is not logged, and the second of
    // the two ends finds no touch left.
    EXPECT_EQ(joined(log), "b b b:ended");
}

TEST_F(EventTest, AListenerRemovedDuringATouchDoesNotHearItsEndWhenRegisteredAgain) {
    // Captured by reference below, so the later assignment changes what the same registered
    // listener answers.
    bool take = true;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("began");
        return take;
    };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("ended"); };
    // The test registers this same object again after removing it, so it needs a reference that
    // does not depend on the dispatcher.
    RefPtr<EventListenerTouchOneByOne> keep(l);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, b);
    touch(P::BEGAN, 1, 1);  // taken
    dispatcher()->removeEventListener(l);
    touch(P::ENDED, 1, 1);
    dispatcher()->addEventListenerWithSceneGraphPriority(l, b);
    take = false;
    // If the earlier claim on this finger had survived the removal, the next end would add an
    // "ended" entry although this start was refused.
    touch(P::BEGAN, 1, 1);  // the same finger id again, not taken this time
    touch(P::ENDED, 1, 1);
    EXPECT_EQ(joined(log), "began began");
}

TEST_F(EventTest, ACallbackMayClearItsOwnListenersFunctions) {
    // Closures big enough to live on the heap: clearing the function frees them.
    const std::string name = "a name too long for any small-string buffer";
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this, keys, name](KeyCode, Event*) {
        // Destroys the stored function while it is running. The next line still reads the captured
        // name, which works only if the running closure is kept alive until the call returns.
        keys->onKeyReleased = nullptr;
        log.push_back(name);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, b);
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this, touches, name](Touch*, Event*) {
        touches->onTouchBegan = nullptr;
        log.push_back(name);
        return true;
    };
    touches->onTouchEnded = [this, touches, name](Touch*, Event*) {
        touches->onTouchEnded = nullptr;
        log.push_back(name);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(touches, b);
    dispatcher()->dispatchKey(KeyCode::BACK, false);
    // The function is empty by now, so this second release must be skipped, not called.
    dispatcher()->dispatchKey(KeyCode::BACK, false);
    touch(P::BEGAN, 1, 1);
    touch(P::ENDED, 1, 1);
    touch(P::BEGAN, 1, 1);
    touch(P::ENDED, 1, 1);
    // Three entries from six events: the first key release, the first touch start and its end. By
    // the second round all three functions are empty.
    EXPECT_EQ(log, (fixture::Log{name, name, name}));
}

TEST_F(EventTest, KeysReachRunningListenersAndBackIsCodeSix) {
    // Checked when compiling, because the expected strings below contain the number 6.
    static_assert(static_cast<int>(KeyCode::BACK) == 6);
    std::vector<std::string> heard;
    auto keyLogger = [&](Node* node, const std::string& name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyReleased = [&heard, name](KeyCode k, Event*) {
            heard.push_back(name + ":" + std::to_string(static_cast<int>(k)));
        };
        l->onKeyPressed = [&heard, name](KeyCode, Event*) { heard.push_back(name + ":down"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    };
    // Screens register their back-key handler at fixed priority 1: after the scene graph.
    auto* screen = EventListenerKeyboard::create();
    screen->onKeyReleased = [&heard](KeyCode k, Event*) {
        heard.push_back("fixed:" + std::to_string(int(k)));
    };
    dispatcher()->addEventListenerWithFixedPriority(screen, 1);
    auto* gone = EventListenerKeyboard::create();
    gone->onKeyReleased = [&heard](KeyCode, Event*) { heard.push_back("disabled"); };
    dispatcher()->addEventListenerWithFixedPriority(gone, 1);
    gone->setEnabled(false);  // what a destroyed screen leaves behind
    keyLogger(a, "a");
    // This node is not added to the scene, so its listener is registered but has to stay silent.
    keyLogger(Node::create(), "offstage");
    a->setVisible(false);  // keys do not depend on visibility
    keyBack();
    // One back key is a press followed by a release. The screen listener sets only onKeyReleased,
    // so the press yields "a:down" alone.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:down", "a:6", "fixed:6"}));
}
