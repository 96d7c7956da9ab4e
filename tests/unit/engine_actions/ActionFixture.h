#pragma once
// A running scene with one plain node in it, and helpers to reason about frame timing the way the
// action manager sees it (the frame step is the director's float interval, summed frame by frame).
#include <string>

#include "support/EngineTest.h"

namespace actions_test {

/// A node that reports its destruction, to prove removed nodes are freed (and not too early).
class Probe : public eng::Node {
public:
    static Probe* create(bool* destroyed) {
        auto* p = new Probe(destroyed);
        p->init();
        p->autorelease();
        return p;
    }

protected:
    explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

class ActionFixture : public support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = eng::Scene::create();
        director()->runWithScene(scene);
        node = eng::Node::create();
        node->setPosition(10, 20);
        scene->addChild(node);
    }

    static float dt() { return float(kInterval); }
    /// The number of frames after which an action of `seconds` is done.
    static int framesFor(float seconds) {
        float elapsed = 0.f;
        int n = 0;
        do {
            elapsed += dt();
            ++n;
        } while (elapsed < seconds);
        return n;
    }
    /// The action's time parameter after `n` frames (the same float sum the action makes).
    static float tAfter(int n, float duration) {
        float elapsed = 0.f;
        for (int i = 0; i < n; ++i) elapsed += dt();
        return elapsed >= duration ? 1.f : elapsed / duration;
    }
    /// Writes bytes into this test's writable directory; returns the full path.
    std::string writeFile(const std::string& name, const std::string& bytes) const;
    /// A 2 x 2 white PNG picture in the writable directory.
    std::string writePicture(const std::string& name) const;

    eng::Scene* scene = nullptr;
    eng::Node* node = nullptr;
};

}  // namespace actions_test
