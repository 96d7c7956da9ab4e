#include "support/EngineTest.h"

#include <cmath>
#include <functional>

#include "support/TestDir.h"

namespace support {

void EngineTest::SetUp() {
    eng::shutdownEngine();
    host::clearRegistry();
    host::setCallObserver([this](const host::Call& c) { hostCalls.push_back(c); });

    writableDir = freshTestDir();

    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({TORVANEL_ASSET_DIR});
    files->setWritablePath(writableDir);
    eng::Random::seed(1);
    eng::Clock::setFixed(1767225600);  // 2026-01-01 00:00:00 UTC

    eng::SimpleAudio::getInstance()->setObserver([this](const eng::AudioEvent& e) { audio.push_back(e); });

    auto* d = director();
    eng::View* view = eng::View::createWithRect("test", eng::Rect(0, 0, 480, 800));
    d->setView(view);
    view->setDesignResolutionSize(480, 800, eng::ResolutionPolicy::EXACT_FIT);
    d->setAnimationInterval(kInterval);
}

void EngineTest::TearDown() {
    host::setCallObserver(nullptr);
    host::clearRegistry();
    eng::shutdownEngine();
    eng::Clock::clearFixed();
    eng::AutoreleasePool::drain();
}

void EngineTest::advance(double seconds) {
    int n = int(std::ceil(seconds / kInterval - 1e-6));
    frames(n);
}

void EngineTest::frames(int n) {
    for (int i = 0; i < n; ++i) director()->mainLoop();
}

void EngineTest::tap(float x, float y) {
    using P = eng::EventDispatcher::TouchPhase;
    director()->queueTouch(P::BEGAN, 1, eng::Vec2(x, y));
    director()->queueTouch(P::ENDED, 1, eng::Vec2(x, y));
    frames(1);
}

void EngineTest::key(eng::KeyCode code) {
    director()->queueKey(code, true);
    director()->queueKey(code, false);
    frames(1);
}

std::vector<eng::Node*> EngineTest::allNodes(eng::Node* root) const {
    std::vector<eng::Node*> out;
    if (!root) root = runningScene();
    if (!root) return out;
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
