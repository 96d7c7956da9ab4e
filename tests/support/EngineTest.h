#pragma once
// A fresh engine for every test, set up by the game driver: headless backend, the generated asset
// set on the search path, a writable directory of the test's own, a seeded random engine, a fixed
// clock, the 480 x 800 view, and recorders for host calls and sounds. Time only moves through
// advance()/frames(). The application is not launched (FrontendFixture does that).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "engine/Engine.h"
#include "host/Host.h"
#include "support/Printers.h"

namespace support {

class EngineTest : public ::testing::Test {
protected:
    static constexpr double kInterval = app::kFrameInterval;  // 1 / 59.94 s
    /// The clock the session starts with: 2026-01-01 00:00:00 UTC.
    static constexpr int64_t kClock = 1767225600;

    void SetUp() override;
    void TearDown() override;
    /// The session this fixture sets up; a fixture changes what it needs.
    virtual GameDriver::Options sessionOptions() const;
    GameDriver& driver() const { return *driver_; }

    /// Runs frames until `seconds` of game time have passed (rounded up to whole frames).
    void advance(double seconds);
    void frames(int n);
    /// A finger down and up at design coordinates, dispatched in the next frame (which runs).
    void tap(float x, float y);
    void keyBack() { key(eng::KeyCode::BACK); }
    void key(eng::KeyCode code);

    eng::Director* director() const { return eng::Director::getInstance(); }
    eng::Scene* runningScene() const { return director()->getRunningScene(); }
    /// First node with the tag anywhere under `root` (the running scene by default), depth first.
    eng::Node* findByTag(int tag, eng::Node* root = nullptr) const;
    std::vector<eng::Node*> findAllByTag(int tag, eng::Node* root = nullptr) const;
    /// First node of class T under root, depth first.
    template <class T>
    T* findFirst(eng::Node* root = nullptr) const {
        for (eng::Node* n : allNodes(root))
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
    std::vector<eng::Node*> allNodes(eng::Node* root = nullptr) const;

    /// Every host call made since SetUp (or clearHostCalls), found or not.
    std::vector<host::Call> hostCalls;
    void clearHostCalls() { hostCalls.clear(); }
    /// Calls of a host method (host::method::doJniMessage), and the first int argument of
    /// doJniMessage calls.
    std::vector<host::Call> callsOf(const host::Method& method) const;
    std::vector<int> jniMessageCodes() const;
    /// The same as host messages.
    std::vector<HostMessage> jniMessages() const;
    /// Every audio event since SetUp; effectsPlayed() lists the paths of played effects.
    std::vector<eng::AudioEvent> audio;
    std::vector<std::string> effectsPlayed() const;

    /// This test's writable directory (ends with "/"), empty at the start of the test.
    std::string writableDir;

private:
    std::unique_ptr<GameDriver> driver_;
    std::vector<GameDriver::Subscription> recorders_;
};

}  // namespace support
