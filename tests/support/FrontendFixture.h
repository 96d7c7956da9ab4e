#pragma once
// The engine fixture plus the application object: launches the real launch sequence, restarts
// the "process" between launches (same writable directory, so the record file and the key-value
// store carry over), answers host methods, and finds and taps buttons by their ids.
#include <optional>
#include <string>

#include "support/EngineTest.h"

namespace support {

/// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class FrontendFixture : public EngineTest {
protected:
    /// Library load and launch sequence, then one frame so the first scene runs.
    void launch();
    /// Launch and wait past the intro: the main menu is running.
    void launchToMenu();
    /// Ends the application and the engine as a process exit would, then sets the engine up again
    /// with the same writable directory and clock. Host answers stay.
    void restart();
    /// The next launches' current time (seconds since the epoch).
    void setClock(int64_t epochSeconds) { driver().setClock(epochSeconds); }
    int64_t clock() const { return driver().clock().value_or(kClock); }

    // ---- host answers (native registry) ---------------------------------------------------------
    void answerLanguage(const std::string& code);
    void answerPackage(const std::string& name);
    /// host::method::consentRequest, getConsentProcessEnd or getConsentOn.
    void answerGdpr(const host::Method& method, bool value);

    // ---- the scene -------------------------------------------------------------------------------
    /// The class name of the running scene's first child ("MainMenuScene"), "" when none.
    std::string screen() const { return driver().screen(); }
    /// The running scene's first child as T, or nullptr.
    template <class T>
    T* screenAs() const {
        eng::Scene* s = runningScene();
        if (!s || s->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(s->getChildren().front());
    }
    /// The first menu item with button id `id` under `root` (the running scene by default).
    eng::MenuItem* item(int id, eng::Node* root = nullptr) const;
    /// Taps the centre of a node as shown on the screen.
    void tapNode(eng::Node* node);
    /// Taps the item with button id `id` under `root`; fails the test when there is none.
    void tapItem(int id, eng::Node* root = nullptr);
    /// doJniMessage codes since the last clearHostCalls.
    std::vector<int> codes() const { return jniMessageCodes(); }
    /// "doAnalytics_Event" labels (third argument) since the last clearHostCalls.
    std::vector<std::string> analyticsLabels() const;
    std::vector<std::string> screenNames() const;
    /// The value of a record file key, "" when missing.
    std::string record(const std::string& key) const { return driver().record(key); }
};

}  // namespace support
