#include "support/FrontendFixture.h"

#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/AppMain.h"

namespace support {

namespace {
host::Handler answerString(std::string value) {
    return [value](const std::vector<host::Arg>&) { return host::Result(value); };
}
host::Handler answerBool(bool value) {
    return [value](const std::vector<host::Arg>&) { return host::Result(value); };
}
}  // namespace

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

void FrontendFixture::TearDown() {
    torvanelDestroyApplication();
    // A test that used a single object of the game without launching: a game object of its own
    // takes it along as it goes, rather than leave it to the next test.
    torvanelLibraryLoaded();
    torvanelDestroyApplication();
    EngineTest::TearDown();
}

void FrontendFixture::launch() {
    torvanelLibraryLoaded();
    AppDelegate* app = torvanelApplication();
    ASSERT_NE(app, nullptr);
    app->initGLContextAttrs();
    EXPECT_TRUE(app->applicationDidFinishLaunching());
    frames(1);
}

void FrontendFixture::launchToMenu() {
    launch();
    advance(1.1);
    ASSERT_EQ(screen(), "MainMenuScene");
}

void FrontendFixture::prepareEngine() {
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({TORVANEL_ASSET_DIR});
    files->setWritablePath(writableDir);
    eng::Random::seed(1);
    eng::Clock::setFixed(clock_);
    eng::SimpleAudio::getInstance()->setObserver([this](const eng::AudioEvent& e) { audio.push_back(e); });
}

void FrontendFixture::restart() {
    torvanelDestroyApplication();
    eng::shutdownEngine();
    eng::AutoreleasePool::drain();
    prepareEngine();
}

void FrontendFixture::setClock(int64_t epochSeconds) {
    clock_ = epochSeconds;
    eng::Clock::setFixed(clock_);
}

void FrontendFixture::answerLanguage(const std::string& code) {
    host::registerMethod(host::method::agm_getLanguage, answerString(code));
}

void FrontendFixture::answerPackage(const std::string& name) {
    host::registerMethod(host::method::agm_getPackage, answerString(name));
}

void FrontendFixture::answerGdpr(const host::Method& method, bool value) {
    host::registerMethod(method, answerBool(value));
}

std::string FrontendFixture::screen() const {
    eng::Scene* s = runningScene();
    if (!s || s->getChildren().empty()) return "";
    return s->getChildren().front()->getTypeName();
}

eng::MenuItem* FrontendFixture::item(int id, eng::Node* root) const {
    for (eng::Node* n : allNodes(root)) {
        auto* it = dynamic_cast<eng::MenuItem*>(n);
        if (it && it->getUserValue() == id) return it;
    }
    return nullptr;
}

void FrontendFixture::tapNode(eng::Node* node) {
    ASSERT_NE(node, nullptr);
    const eng::Size size = node->getContentSize();
    const eng::Vec2 centre = node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    tap(centre.x, centre.y);
}

void FrontendFixture::tapItem(int id, eng::Node* root) {
    eng::MenuItem* it = item(id, root);
    ASSERT_NE(it, nullptr) << "no button with id " << id;
    tapNode(it);
}

std::vector<std::string> FrontendFixture::analyticsLabels() const {
    std::vector<std::string> out;
    for (const auto& c : callsOf(host::method::doAnalytics_Event))
        if (c.args.size() == 3) out.push_back(std::get<std::string>(c.args[2]));
    return out;
}

std::vector<std::string> FrontendFixture::screenNames() const {
    std::vector<std::string> out;
    for (const auto& c : callsOf(host::method::doAnalytics_ScreenName))
        if (!c.args.empty()) out.push_back(std::get<std::string>(c.args[0]));
    return out;
}

std::string FrontendFixture::record(const std::string& key) const {
    const auto values = eng::FileUtils::getInstance()->getValueMapFromFile(writableDir + "GameData.plist");
    auto it = values.find(key);
    return it == values.end() ? "" : it->second.asString();
}

}  // namespace support
