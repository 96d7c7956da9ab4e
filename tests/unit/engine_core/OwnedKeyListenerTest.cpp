// A key listener held by its owner: it hears keys between listen() and stop() or the owner's end,
// and leaves the dispatcher when it stops.
#include <memory>

#include "CoreFixtures.h"

using namespace eng;

namespace {

class OwnedKeyListenerTest : public fixture::CoreTest {
protected:
    // A handler that logs "<name>:<key code>".
    OwnedKeyListener::Handler logger(const std::string& name) {
        return [this, name](KeyCode k, Event*) { log.push_back(name + ":" + std::to_string(int(k))); };
    }
};

// Stands in for a screen that keeps its back-key listener as a member.
struct Screen {
    OwnedKeyListener keys;
};

TEST_F(OwnedKeyListenerTest, HearsKeysFromListenUntilStopThenLeavesTheDispatcher) {
    auto* node = Node::create();
    scene->addChild(node);
    auto* graph = EventListenerKeyboard::create();
    graph->onKeyReleased = [this](KeyCode, Event*) { log.push_back("graph"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(graph, node);
    const size_t before = dispatcher()->listenerCount();

    OwnedKeyListener keys;
    EXPECT_FALSE(keys.isListening());
    keys.stop();  // before listen: nothing to do
    keys.listen(1, logger("owned"));
    EXPECT_TRUE(keys.isListening());
    EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
    keyBack();
    EXPECT_EQ(fixture::joined(log), "graph owned:6") << "fixed priority 1 hears after the scene graph";

    keys.stop();
    keys.stop();  // again: harmless
    EXPECT_FALSE(keys.isListening());
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    keyBack();
    EXPECT_EQ(fixture::joined(log), "graph owned:6 graph");
}

TEST_F(OwnedKeyListenerTest, ListeningAgainReplacesTheListener) {
    const size_t before = dispatcher()->listenerCount();
    OwnedKeyListener keys;
    keys.listen(1, logger("first"));
    keys.listen(-1, logger("second"));
    EXPECT_EQ(dispatcher()->listenerCount(), before + 1);
    keyBack();
    EXPECT_EQ(fixture::joined(log), "second:6");
}

TEST_F(OwnedKeyListenerTest, AnOwnerDestroyedDuringADispatchHearsNothingMore) {
    const size_t before = dispatcher()->listenerCount();
    auto early = std::make_unique<Screen>();
    auto late = std::make_unique<Screen>();
    // The first to hear the key ends both screens, its own included, while its handler runs.
    const std::string name = "a name too long for any small-string buffer";
    early->keys.listen(-1, [&, name](KeyCode, Event*) {
        early.reset();
        late.reset();
        log.push_back(name);  // the running handler's own closure is still intact
    });
    late->keys.listen(1, logger("late"));
    keyBack();
    EXPECT_EQ(fixture::joined(log), name) << "the later screen was gone before its turn";
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    keyBack();
    EXPECT_EQ(fixture::joined(log), name);
}

TEST_F(OwnedKeyListenerTest, AnOwnerThatNeverStoppedLeavesNoListenerBehind) {
    const size_t before = dispatcher()->listenerCount();
    {
        Screen built;  // made, never shown, never cleaned up
        built.keys.listen(1, logger("built"));
    }
    EXPECT_EQ(dispatcher()->listenerCount(), before);
    keyBack();
    EXPECT_TRUE(log.empty());
}

}  // namespace
