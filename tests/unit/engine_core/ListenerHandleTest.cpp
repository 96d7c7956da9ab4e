// The handle that owns a touch or key listener: it hears events from listen until stop() or the
// owner's end, and leaves the dispatcher when it stops, whenever that happens.
#include <functional>
#include <memory>

#include "CoreFixtures.h"

using namespace eng;
using P = EventDispatcher::TouchPhase;

namespace {

using Handler = std::function<void(KeyCode, Event*)>;

// Tests the owning handle through both ways of registering, by fixed number and by node, with key
// and touch listeners. The helpers only build listeners whose callbacks write to the log; the
// handle under test does the registering. A typical test notes the dispatcher's listener count,
// listens, sends a key or a tap, and then compares log and count, so being heard and being
// registered are checked separately. Handles live in locals or in a small owner struct, which lets
// scope exit, reset and move play the owner's end.
class ListenerHandleTest : public fixture::CoreTest {
protected:
    // A handler that logs "<name>:<key code>".
    Handler logger(const std::string& name) {
        // The name is copied into the closure because the handler runs long after this call. The
        // back key turns "owned" into "owned:6".
        return [this, name](KeyCode k, Event*) { log.push_back(name + ":" + std::to_string(int(k))); };
    }
    // The listener returned is not registered anywhere and hears nothing until a handle listens
    // with it. Its press callback stays unset, so one back key adds a single entry, at the
    // release.
    static EventListenerKeyboard* keys(Handler onReleased) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyReleased = std::move(onReleased);
        return l;
    }
    // A swallowing touch listener that takes every touch and logs "<name>" and "<name>:ended".
    EventListenerTouchOneByOne* touches(const std::string& name) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this, name](Touch*, Event*) {
            log.push_back(name);
            return true;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        return l;
    }
    // Start and end share one point, so a listener that takes the touch adds two entries per tap.
    void tapAt(float x, float y) {
        touch(P::BEGAN, x, y);
        touch(P::ENDED, x, y);
    }
};

// Stands in for a screen that keeps its listener as a member.
struct Screen {
    // The struct has no clean-up code: destroying this member is all that ends the listening when
    // a screen goes away.
    ListenerHandle keys;
};

TEST_F(ListenerHandleTest, HearsKeysFromListenUntilStopThenLeavesTheDispatcher) {
    auto* node = Node::create();
    scene->addChild(node);
    ListenerHandle graph;
    graph.listenWithSceneGraphPriority(keys([this](KeyCode, Event*) { log.push_back("graph"); }), node);
    // Taken after the graph listener is in, so the later comparisons measure the second handle
    // alone.
    const size_t before = dispatcher()->listenerCount();

    ListenerHandle handle;
    EXPECT_FALSE(handle.isListening());
    handle.stop();  // before listen: nothing to do
    handle.listenWithFixedPriority(keys(logger("owned")), 1);
    EXPECT_TRUE(handle.isListening());
    EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
    keyBack();
    EXPECT_EQ(fixture::joined(log), "graph owned:6") << "fixed priority 1 hears after the scene graph";

    handle.stop();
    handle.stop();  // again: harmless
    EXPECT_FALSE(handle.isListening());
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    keyBack();
    // The third entry comes from the second key, which reached only the graph listener. A handle
    // that was still registered would have added another "owned:6".
    EXPECT_EQ(fixture::joined(log), "graph owned:6 graph");
}

TEST_F(ListenerHandleTest, ListeningAgainReplacesTheListener) {
    const size_t before = dispatcher()->listenerCount();
    ListenerHandle handle;
    handle.listenWithFixedPriority(keys(logger("first")), 1);
    // The two priorities differ, so a first listener left behind would show up as "second:6
    // first:6" and as a count of before + 2.
    handle.listenWithFixedPriority(keys(logger("second")), -1);
    EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
    keyBack();
    EXPECT_EQ(fixture::joined(log), "second:6");
}

TEST_F(ListenerHandleTest, RefusedRegistrationsLeaveTheHandleEmpty) {
    auto* node = Node::create();
    scene->addChild(node);
    const size_t before = dispatcher()->listenerCount();
    ListenerHandle taken;
    EventListener* shared = keys(logger("shared"));
    // This registration stays for the whole test and accounts for the + 1 in the count checked in
    // the loop.
    taken.listenWithFixedPriority(shared, 1);
    struct Case {
        const char* what;
        std::function<void(ListenerHandle&)> listen;
    };
    // Each entry makes a listen call that must be refused for its own reason. The last one offers
    // a listener that another handle already owns.
    const Case cases[] = {
        {"fixed priority 0", [&](ListenerHandle& h) { h.listenWithFixedPriority(keys(logger("zero")), 0); }},
        {"no node", [&](ListenerHandle& h) { h.listenWithSceneGraphPriority(keys(logger("x")), nullptr); }},
        {"no listener", [&](ListenerHandle& h) { h.listenWithSceneGraphPriority(nullptr, node); }},
        {"another handle's listener",
         [&](ListenerHandle& h) { h.listenWithSceneGraphPriority(shared, node); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListenerHandle h;
        // The handle starts with a live listener, so each case also shows that a refused call
        // still ends the old one.
        h.listenWithFixedPriority(keys(logger("old")), 2);
        c.listen(h);
        EXPECT_FALSE(h.isListening());
        EXPECT_EQ(dispatcher()->listenerCount(), before + 1) << "the old one stopped, nothing new";
    }
    keyBack();
    // The refused attempt to share the listener did not disturb its first owner, which hears the
    // key exactly once.
    EXPECT_EQ(fixture::joined(log), "shared:6");
}

TEST_F(ListenerHandleTest, OwnsATouchListenerOfEitherPriorityKind) {
    auto* below = Node::create();
    auto* above = Node::create();
    scene->addChild(below, 0);
    scene->addChild(above, 1);
    // The handles listen in the order late, bottom, top, but they hear from the top-most node down
    // with fixed priority 1 last, so arrival order plays no part.
    ListenerHandle late, top, bottom;
    late.listenWithFixedPriority(touches("fixed"), 1);
    bottom.listenWithSceneGraphPriority(touches("below"), below);
    top.listenWithSceneGraphPriority(touches("above"), above);
    tapAt(5, 5);
    EXPECT_EQ(fixture::joined(log), "above above:ended") << "the top-most node swallows it";
    // Each stop uncovers the next listener. The four taps go to above, then below, then fixed,
    // then nobody.
    top.stop();
    tapAt(5, 5);
    bottom.stop();
    tapAt(5, 5);
    late.stop();
    tapAt(5, 5);
    EXPECT_EQ(fixture::joined(log), "above above:ended below below:ended fixed fixed:ended");
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(ListenerHandleTest, StoppedInsideItsOwnCallbackFinishesThatCallOnly) {
    // A touch listener that stops itself when the touch begins hears nothing of the rest of it;
    // a key listener that stops itself is not called for the listeners after it either.
    ListenerHandle self, next;
    auto* l = touches("self");
    // Replaces only the start callback. The helper's end callback stays, so a listener that was
    // still called after stopping would log "self:ended".
    l->onTouchBegan = [this, &self, name = std::string(40, 'n')](Touch*, Event*) {
        self.stop();
        log.push_back(name.substr(0, 4));  // its closure is still whole
        // The true still counts after the stop: the touch is taken and swallowed, so next hears
        // neither its start nor its end.
        return true;
    };
    self.listenWithFixedPriority(l, -1);
    next.listenWithFixedPriority(touches("next"), 1);
    tapAt(1, 1);
    EXPECT_EQ(fixture::joined(log), "nnnn") << "taken and swallowed, then never called again";
    EXPECT_FALSE(self.isListening());
    tapAt(1, 1);
    EXPECT_EQ(fixture::joined(log), "nnnn next next:ended");

    log.clear();
    ListenerHandle keysSelf;
    keysSelf.listenWithFixedPriority(keys([this, &keysSelf](KeyCode, Event*) {
                                         keysSelf.stop();
                                         log.push_back("once");
                                     }),
                                     -1);
    keyBack();
    keyBack();
    EXPECT_EQ(fixture::joined(log), "once");
}

TEST_F(ListenerHandleTest, AHandleListeningDuringADispatchHearsTheNextEventFirst) {
    ListenerHandle first, added;
    first.listenWithFixedPriority(keys([&](KeyCode, Event*) {
                                      log.push_back("first");
                                      // Priority 2 comes after the running listener's 1, so the
                                      // new one would get this same key if it joined at once. The
                                      // check keeps the second key from registering again.
                                      if (!added.isListening())
                                          added.listenWithFixedPriority(keys(logger("added")), 2);
                                  }),
                                  1);
    keyBack();
    EXPECT_EQ(fixture::joined(log), "first");
    keyBack();
    EXPECT_EQ(fixture::joined(log), "first first added:6");
}

TEST_F(ListenerHandleTest, AnOwnerDestroyedDuringADispatchHearsNothingMore) {
    const size_t before = dispatcher()->listenerCount();
    auto early = std::make_unique<Screen>();
    auto late = std::make_unique<Screen>();
    // The first to hear the key ends both screens, its own included, while its handler runs.
    const std::string name = "a name too long for any small-string buffer";
    early->keys.listenWithFixedPriority(
        keys([&, name](KeyCode, Event*) {
            early.reset();
            late.reset();
            log.push_back(name);  // the running handler's own closure is still intact
        }),
        -1);
    late->keys.listenWithFixedPriority(keys(logger("late")), 1);
    keyBack();
    EXPECT_EQ(fixture::joined(log), name) << "the later screen was gone before its turn";
    // Both screens' listeners are gone, including the one that was running when its owner was
    // destroyed.
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    keyBack();
    EXPECT_EQ(fixture::joined(log), name);
}

TEST_F(ListenerHandleTest, AnOwnerThatNeverStoppedLeavesNoListenerBehind) {
    const size_t before = dispatcher()->listenerCount();
    {
        // The handle ends with this block and no call to stop, so its destruction alone must
        // unregister the listener.
        Screen built;  // made, never shown, never cleaned up
        built.keys.listenWithFixedPriority(keys(logger("built")), 1);
    }
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    keyBack();
    EXPECT_TRUE(log.empty());
}

TEST_F(ListenerHandleTest, AMovedHandleCarriesTheListenerAndStopsTheOneItReplaces) {
    ListenerHandle a, b;
    a.listenWithFixedPriority(keys(logger("a")), 1);
    b.listenWithFixedPriority(keys(logger("b")), 2);
    // Assignment first has to end b's own listener; otherwise the log below would read "a:6 b:6".
    b = std::move(a);
    EXPECT_FALSE(a.isListening()) << "a moved-from handle is empty";
    keyBack();
    EXPECT_EQ(fixture::joined(log), "a:6");
    ListenerHandle c(std::move(b));
    // If b still referred to the listener, this would silence c and the second "a:6" would be
    // missing.
    b.stop();  // moved from, so empty: stopping it does nothing
    keyBack();
    EXPECT_EQ(fixture::joined(log), "a:6 a:6");
    c.stop();
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
}

TEST_F(ListenerHandleTest, ANodesCleanUpRemovesItsSceneGraphListenerAndTheHandleStopsLater) {
    auto* node = Node::create();
    scene->addChild(node);
    ListenerHandle handle;
    handle.listenWithSceneGraphPriority(keys(logger("node")), node);
    // The second argument asks for clean-up, which unregisters the listener while the handle still
    // refers to it.
    scene->removeChild(node, true);
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
    keyBack();
    EXPECT_TRUE(log.empty());
    // The dispatcher has already dropped this listener, so stop must cope with having nothing left
    // to remove there.
    handle.stop();
    EXPECT_FALSE(handle.isListening());
}

}  // namespace
