// Every kind of callback the engine makes on behalf of a node may take that node, or the popup
// holding it, out of the tree (the tree being their only owner), or replace the running scene, and
// go on using what it had until the callback returns.
#include <functional>
#include <string>
#include <vector>

#include "CoreFixtures.h"

using namespace eng;
using fixture::Probe;
using P = EventDispatcher::TouchPhase;

namespace {

// A node whose update() runs the test's callback body.
class UpdatingProbe : public Probe {
public:
    static UpdatingProbe* create(std::function<void(Probe*)> fn) {
        auto* n = new UpdatingProbe(std::move(fn));
        n->init();
        n->autorelease();
        return n;
    }
    void update(float) override { fn_(this); }

private:
    explicit UpdatingProbe(std::function<void(Probe*)> fn) : Probe("u", nullptr), fn_(std::move(fn)) {}
    std::function<void(Probe*)> fn_;
};

using Body = std::function<void(Probe*)>;

// One kind of callback: how to install it on a node so that it runs `body`, and how to make it run.
struct Kind {
    const char* name;
    bool usesUpdate;  // the node must be an UpdatingProbe
    std::function<void(Probe*, const Body&)> arm;
    std::function<void()> trigger;
};

std::vector<Kind> callbackKinds() {
    auto none = [] {};
    auto tap = [] {
        Director::getInstance()->queueTouch(P::BEGAN, 1, Vec2(10, 10));
        Director::getInstance()->queueTouch(P::ENDED, 1, Vec2(10, 10));
    };
    auto dispatcher = [] { return Director::getInstance()->getEventDispatcher(); };
    return {
        {"repeating timer", false,
         [](Probe* n, const Body& body) { n->schedule([n, body](float) { body(n); }, 0.f, "k"); }, none},
        {"one-shot timer", false,
         [](Probe* n, const Body& body) { n->scheduleOnce([n, body](float) { body(n); }, 0.1f, "k"); }, none},
        {"per-frame update", true, [](Probe* n, const Body&) { n->scheduleUpdate(); }, none},
        {"touch began", false,
         [dispatcher](Probe* n, const Body& body) {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchBegan = [n, body](Touch*, Event*) {
                 body(n);
                 return true;
             };
             dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         },
         tap},
        {"touch ended", false,
         [dispatcher](Probe* n, const Body& body) {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchBegan = [](Touch*, Event*) { return true; };
             l->onTouchEnded = [n, body](Touch*, Event*) { body(n); };
             dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         },
         tap},
        {"key released", false,
         [dispatcher](Probe* n, const Body& body) {
             auto* l = EventListenerKeyboard::create();
             l->onKeyReleased = [n, body](KeyCode, Event*) { body(n); };
             dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         },
         [] { Director::getInstance()->queueKey(KeyCode::BACK, false); }},
        {"action call-back", false,
         [](Probe* n, const Body& body) {
             n->runAction(Sequence::create(DelayTime::create(0.05f), CallFuncN::create([body](Node* s) {
                                               body(static_cast<Probe*>(s));
                                           })));
         },
         none},
    };
}

class CallbackSafetyTest : public fixture::CoreTest {
protected:
    // A popup in a fresh running scene, holding the node that gets the callback.
    Probe* buildPopupWithNode(const Kind& kind, const Body& body) {
        director()->replaceScene(Scene::create());
        frames(1);
        Probe* popup = Probe::create("popup");
        Probe* n =
            kind.usesUpdate ? UpdatingProbe::create(body) : Probe::create("n", nullptr, Size(100, 100));
        popup->addChild(n);
        runningScene()->addChild(popup);
        frames(1);  // the frame's pool lets go: the tree is the only owner
        return n;
    }
};

}  // namespace

TEST_F(CallbackSafetyTest, ACallbackMayRemoveItsOwnNodeOrItsPopupAndStillUseThemUntilItReturns) {
    for (const Kind& kind : callbackKinds()) {
        for (bool popupToo : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (popupToo ? ", removing its popup" : ", removing itself"));
            int calls = 0;
            bool aliveAfterRemoval = false;
            const int before = Probe::alive();
            const Body body = [&](Probe* self) {
                Node* popup = self->getParent();
                const int living = Probe::alive();
                (popupToo ? popup : static_cast<Node*>(self))->removeFromParent(true);
                aliveAfterRemoval = Probe::alive() == living;
                if (aliveAfterRemoval) {  // member writes after the removal
                    self->setTag(7);
                    popup->setTag(8);
                }
                ++calls;
            };
            Probe* n = buildPopupWithNode(kind, body);
            kind.arm(n, body);
            kind.trigger();
            advance(0.2);
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(aliveAfterRemoval);
            EXPECT_EQ(Probe::alive(), before + (popupToo ? 0 : 1))
                << "what was removed is gone after the call";
            runningScene()->removeAllChildren();
            EXPECT_EQ(Probe::alive(), before);
        }
    }
}

TEST_F(CallbackSafetyTest, ACallbackMayReplaceTheSceneAndGoOnWithTheOldOneUntilTheNextFrame) {
    for (const Kind& kind : callbackKinds()) {
        SCOPED_TRACE(kind.name);
        int calls = 0;
        bool oldSceneStillRuns = false;
        Scene* next = nullptr;
        const Body body = [&](Probe* self) {
            if (calls++ > 0) return;
            Scene* old = Director::getInstance()->getRunningScene();
            next = Scene::create();
            Director::getInstance()->replaceScene(next);
            self->getParent()->removeFromParent(true);  // and then the popup, as the menus do
            self->setTag(7);
            oldSceneStillRuns = Director::getInstance()->getRunningScene() == old && old->isRunning();
        };
        const int before = Probe::alive();
        Probe* n = buildPopupWithNode(kind, body);
        kind.arm(n, body);
        kind.trigger();
        advance(0.2);
        EXPECT_GE(calls, 1);
        EXPECT_TRUE(oldSceneStillRuns);
        EXPECT_EQ(runningScene(), next);
        EXPECT_EQ(Probe::alive(), before) << "the old scene and everything in it are gone";
    }
}
