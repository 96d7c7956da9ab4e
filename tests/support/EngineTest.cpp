/*
 * Gives each test its own engine session and turns what that session records into lists a test can
 * assert on. SetUp starts the driver and subscribes two recorders, which append to hostCalls and
 * audio; the query helpers filter those vectors or walk the live node tree. Time and input helpers
 * forward to the driver, so they need SetUp to have run and TearDown not yet.
 */
#include "support/EngineTest.h"

#include <functional>

#include "support/TestDir.h"

namespace support {

GameDriver::Options EngineTest::sessionOptions() const {
    GameDriver::Options o;
    o.searchPaths = {TORVANEL_ASSET_DIR};
    o.writableDir = writableDir;
    o.seed = 1;
    o.clock = kClock;
    return o;
}

void EngineTest::SetUp() {
    // A test may start over within itself (TearDown, then SetUp): nothing recorded carries over.
    hostCalls.clear();
    audio.clear();
    writableDir = freshTestDir();
    // sessionOptions() reads writableDir, so the directory is assigned first. The call is virtual
    // and made here, not in a constructor, so a derived fixture's override takes effect.
    driver_ = std::make_unique<GameDriver>(sessionOptions());
    recorders_.push_back(driver_->onHostCall([this](const host::Call& c) { hostCalls.push_back(c); }));
    recorders_.push_back(driver_->onAudio([this](const eng::AudioEvent& e) { audio.push_back(e); }));
}

void EngineTest::TearDown() {
    driver_.reset();
    recorders_.clear();
}

void EngineTest::advance(double seconds) {
    driver_->advance(seconds);
}

void EngineTest::frames(int n) {
    driver_->frames(n);
}

void EngineTest::tap(float x, float y) {
    driver_->tap(x, y);
}

void EngineTest::key(eng::KeyCode code) {
    driver_->key(code);
}

std::vector<eng::Node*> EngineTest::allNodes(eng::Node* root) const {
    std::vector<eng::Node*> out;
    if (!root) root = runningScene();
    if (!root) return out;
    // A parent comes before its children, and a whole subtree before the next sibling: a root with
    // children A (which has child A1) and B gives A, A1, B. The root itself is left out.
    std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
        for (eng::Node* c : n->getChildren()) {
            out.push_back(c);
            walk(c);
        }
    };
    walk(root);
    return out;
}

eng::Node* EngineTest::findByTag(int tag, eng::Node* root) const {
    for (eng::Node* n : allNodes(root))
        if (n->getTag() == tag) return n;
    return nullptr;
}

std::vector<eng::Node*> EngineTest::findAllByTag(int tag, eng::Node* root) const {
    std::vector<eng::Node*> out;
    for (eng::Node* n : allNodes(root))
        if (n->getTag() == tag) out.push_back(n);
    return out;
}

std::vector<host::Call> EngineTest::callsOf(const host::Method& method) const {
    std::vector<host::Call> out;
    for (const auto& c : hostCalls)
        if (c.className == method.className && c.method == method.name && c.signature == method.signature)
            out.push_back(c);
    return out;
}

std::vector<int> EngineTest::jniMessageCodes() const {
    std::vector<int> out;
    for (const auto& c : callsOf(host::method::doJniMessage))
        if (!c.args.empty()) out.push_back(std::get<int32_t>(c.args[0]));
    return out;
}

std::vector<HostMessage> EngineTest::jniMessages() const {
    std::vector<HostMessage> out;
    for (int code : jniMessageCodes()) out.push_back(static_cast<HostMessage>(code));
    return out;
}

std::vector<std::string> EngineTest::effectsPlayed() const {
    std::vector<std::string> out;
    for (const auto& e : audio)
        if (e.kind == eng::AudioEvent::Kind::PLAY_EFFECT) out.push_back(e.path);
    return out;
}

}  // namespace support
