// Every kind of callback the engine makes on behalf of a node may take that node, or the popup
// holding it, out of the tree (the tree being their only owner) and go on using both until the
// callback returns: they stay alive for the call and are gone after it.
#include <functional>

#include "CoreFixtures.h"

using namespace eng;
using fixture::Probe;
using P = EventDispatcher::TouchPhase;

namespace {

class CallbackSafetyTest : public fixture::CoreTest {
public:
    // What a callback of the node does: takes the node, or the popup holding it, out of the tree,
    // then writes to both.
    void leaveAndTouch(Probe* self) {
        Node* popup = self->getParent();
        const int before = Probe::alive();
        (removePopup ? popup : static_cast<Node*>(self))->removeFromParent(true);
        aliveAfterRemoval = Probe::alive() == before;
        if (aliveAfterRemoval) {
            self->setTag(7);
            popup->setTag(8);
        }
        ++calls;
    }
    bool removePopup = false;
    int calls = 0;
    bool aliveAfterRemoval = false;
};

// A node whose update() leaves its parent.
class LeavingOnUpdate : public Probe {
public:
    static LeavingOnUpdate* create(std::function<void(Probe*)> fn) {
        auto* n = new LeavingOnUpdate(std::move(fn));
        n->init();
        n->autorelease();
        return n;
    }
    void update(float) override { fn_(this); }

private:
    explicit LeavingOnUpdate(std::function<void(Probe*)> fn) : Probe("u", nullptr), fn_(std::move(fn)) {}
    std::function<void(Probe*)> fn_;
};

}  // namespace

TEST_F(CallbackSafetyTest, ACallbackMayRemoveItsOwnNodeAndStillUseItUntilItReturns) {
    using Arm = std::function<void(CallbackSafetyTest&, Probe*)>;
    struct Case {
        const char* name;
        bool usesUpdate;  // the node is a LeavingOnUpdate
        Arm arm;          // installs the callback on the node in the scene
        Arm trigger;      // makes it run (then one more frame passes)
    };
    auto none = [](CallbackSafetyTest&, Probe*) {};
    auto tapNode = [](CallbackSafetyTest& t, Probe*) {
        Director::getInstance()->queueTouch(P::BEGAN, 1, Vec2(10, 10));
        Director::getInstance()->queueTouch(P::ENDED, 1, Vec2(10, 10));
    };
    const Case cases[] = {
        {"repeating timer", false,
         [](CallbackSafetyTest& t, Probe* n) {
             n->schedule([&t, n](float) { t.leaveAndTouch(n); }, 0.f, "k");
         },
         none},
        {"one-shot timer", false,
         [](CallbackSafetyTest& t, Probe* n) {
             n->scheduleOnce([&t, n](float) { t.leaveAndTouch(n); }, 0.1f, "k");
         },
         none},
        {"per-frame update", true, [](CallbackSafetyTest&, Probe* n) { n->scheduleUpdate(); }, none},
        {"touch began", false,
         [](CallbackSafetyTest& t, Probe* n) {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchBegan = [&t, n](Touch*, Event*) {
                 t.leaveAndTouch(n);
                 return true;
             };
             Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         },
         tapNode},
        {"touch ended", false,
         [](CallbackSafetyTest& t, Probe* n) {
             auto* l = EventListenerTouchOneByOne::create();
             l->onTouchBegan = [](Touch*, Event*) { return true; };
             l->onTouchEnded = [&t, n](Touch*, Event*) { t.leaveAndTouch(n); };
             Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         },
         tapNode},
        {"key released", false,
         [](CallbackSafetyTest& t, Probe* n) {
             auto* l = EventListenerKeyboard::create();
             l->onKeyReleased = [&t, n](KeyCode, Event*) { t.leaveAndTouch(n); };
             Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
         },
         [](CallbackSafetyTest& t, Probe*) { Director::getInstance()->queueKey(KeyCode::BACK, false); }},
        {"action call-back", false,
         [](CallbackSafetyTest& t, Probe* n) {
             n->runAction(Sequence::create(DelayTime::create(0.05f), CallFuncN::create([&t](Node* s) {
                                               t.leaveAndTouch(static_cast<Probe*>(s));
                                           })));
         },
         none},
    };
    for (const Case& c : cases) {
        for (bool popupToo : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (popupToo ? ", removing its popup" : ", removing itself"));
            removePopup = popupToo;
            calls = 0;
            aliveAfterRemoval = false;
            const int before = Probe::alive();
            Probe* popup = Probe::create("popup");
            Probe* n = c.usesUpdate ? LeavingOnUpdate::create([this](Probe* s) { leaveAndTouch(s); })
                                    : Probe::create("n", nullptr, Size(100, 100));
            popup->addChild(n);
            scene->addChild(popup);
            frames(1);  // the frame's pool lets go: the tree is the only owner
            c.arm(*this, n);
            c.trigger(*this, n);
            advance(0.2);
            EXPECT_EQ(calls, 1);
            EXPECT_TRUE(aliveAfterRemoval);
            EXPECT_EQ(Probe::alive(), before + (popupToo ? 0 : 1));
            scene->removeAllChildren();
            EXPECT_EQ(Probe::alive(), before);
        }
    }
}
