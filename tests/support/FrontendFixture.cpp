/*
 * Takes the application from launch to the main menu and reads back what it did from the host
 * calls that EngineTest records. Host answers go straight to the driver, and taps first look a
 * node up in the live tree.
 */
#include "support/FrontendFixture.h"

#include <cstdlib>

namespace support {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied because setenv may invalidate the pointer getenv returned. When the
    // variable was unset, old_ stays empty and the destructor removes the variable instead of
    // setting it to "".
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

void FrontendFixture::launch() {
    const GameDriver::LaunchResult result = driver().launch();
    ASSERT_NE(result, GameDriver::LaunchResult::NO_APPLICATION);
    EXPECT_EQ(result, GameDriver::LaunchResult::LAUNCHED);
    frames(1);
}

void FrontendFixture::launchToMenu() {
    launch();
    // At 59.94 frames per second, 1.1 s is 65.93 frames, rounded up to 66, on top of the one
    // launch() ran.
    advance(1.1);
    ASSERT_EQ(screen(), "MainMenuScene");
}

void FrontendFixture::restart() {
    driver().restart();
}

void FrontendFixture::answerLanguage(const std::string& code) {
    driver().answer(host::method::agm_getLanguage, code);
}

void FrontendFixture::answerPackage(const std::string& name) {
    driver().answer(host::method::agm_getPackage, name);
}

void FrontendFixture::answerGdpr(const host::Method& method, bool value) {
    driver().answer(method, value);
}

eng::MenuItem* FrontendFixture::item(int id, eng::Node* root) const {
    for (eng::Node* n : allNodes(root)) {
        auto* it = dynamic_cast<eng::MenuItem*>(n);
        // Matches the button's user value, not its tag; with duplicate ids the first in
        // depth-first order wins.
        if (it && it->getUserValue() == id) return it;
    }
    return nullptr;
}

void FrontendFixture::tapNode(eng::Node* node) {
    ASSERT_TRUE(driver().tapNode(node)) << "no node to tap";
}

void FrontendFixture::tapItem(int id, eng::Node* root) {
    eng::MenuItem* it = item(id, root);
    ASSERT_NE(it, nullptr) << "no button with id " << id;
    tapNode(it);
}

std::vector<std::string> FrontendFixture::analyticsLabels() const {
    std::vector<std::string> out;
    // Events without exactly three arguments are left out, so the result can be shorter than the
    // list of calls.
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

}  // namespace support
