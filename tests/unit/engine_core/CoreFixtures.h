#pragma once
// Small nodes for the engine core tests: a probe that writes its lifecycle and drawing into a
// shared log and counts live instances, and helpers for listeners and menu items.
#include <memory>
#include <string>
#include <vector>

#include "support/EngineTest.h"

namespace fixture {

using Log = std::vector<std::string>;

/// Joins a log with spaces: easy to compare with an expected string.
inline std::string joined(const Log& log) {
    std::string out;
    for (const auto& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
}

class Probe : public eng::Node {
public:
    /// Autoreleased; `log` may be null. The name prefixes every entry ("a:enter").
    static Probe* create(const std::string& name, Log* log = nullptr, eng::Size size = {}) {
        auto* p = new Probe(name, log);
        p->init();
        p->setContentSize(size);
        p->autorelease();
        return p;
    }
    static int& alive() {
        static int n = 0;
        return n;
    }
    // Entries show the documented order: a parent enters before its children, exits after them.
    void onEnter() override {
        add("enter");
        eng::Node::onEnter();
        if (onEnterHook) onEnterHook(this);
    }
    void onExit() override {
        eng::Node::onExit();
        add("exit");
    }
    void cleanup() override {
        add("cleanup");
        if (cleanupHook) cleanupHook(this);
        eng::Node::cleanup();
    }
    void draw(eng::DrawContext&, const eng::Affine&) override { add("draw"); }
    void update(float) override { add("update"); }
    const std::string& name() const { return name_; }
    std::function<void(Probe*)> onEnterHook;
    std::function<void(Probe*)> cleanupHook;  // runs before the node's own clean-up

protected:
    Probe(std::string name, Log* log) : name_(std::move(name)), log_(log) { ++alive(); }
    ~Probe() override { --alive(); }

private:
    void add(const char* what) {
        if (log_) log_->push_back(name_ + ":" + what);
    }
    std::string name_;
    Log* log_;
};

/// A node of the given size standing in for a button picture.
inline eng::Node* picture(float w, float h) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(eng::Size(w, h));
    return n;
}

/// A button of w x h whose callback appends `name` to the log.
inline eng::MenuItemSprite* button(const std::string& name, Log& log, float w = 100, float h = 50) {
    return eng::MenuItemSprite::create(picture(w, h), picture(w, h),
                                       [&log, name](eng::Ref*) { log.push_back(name); });
}

/// A one-by-one touch listener on `node` that logs "name" on began and "name:ended" on ended.
inline eng::EventListenerTouchOneByOne* touchLogger(eng::Node* node, const std::string& name, Log& log,
                                                    bool take = false, bool swallow = false) {
    auto* l = eng::EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    l->onTouchBegan = [&log, name, take](eng::Touch*, eng::Event*) {
        log.push_back(name);
        return take;
    };
    l->onTouchEnded = [&log, name](eng::Touch*, eng::Event*) { log.push_back(name + ":ended"); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, node);
    return l;
}

/// The fixture of every core test: the engine of EngineTest plus a running empty scene.
class CoreTest : public support::EngineTest {
protected:
    void SetUp() override {
        support::EngineTest::SetUp();
        director()->setDrawingEnabled(false);
        scene = eng::Scene::create();
        director()->runWithScene(scene);
    }
    eng::EventDispatcher* dispatcher() const { return director()->getEventDispatcher(); }
    void touch(eng::EventDispatcher::TouchPhase phase, float x, float y, int id = 1) {
        dispatcher()->dispatchTouch(phase, id, eng::Vec2(x, y));
    }
    eng::Scene* scene = nullptr;
    Log log;
};

}  // namespace fixture
