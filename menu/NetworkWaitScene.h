#pragma once
// The screen shown while the host arranges an online match: it waits for the bridge's ready or
// cancelled flag, gives up after 30 seconds, and can be left with the back key. The host shows its
// own matchmaking interface over it.
#include "engine/Engine.h"

class NetworkWaitScene : public eng::Layer {
public:
    /// A plain scene holding a new waiting layer.
    static eng::Scene* scene();
    [[nodiscard]] static NetworkWaitScene* create() { return eng::createAutoreleased<NetworkWaitScene>(); }
    /// Key listener, mode 7, music off, the online queue emptied and an earlier search's end
    /// forgotten, background, per-frame check and the 30 s time-out.
    bool init() override;
    /// Stops the time-out and the per-frame check and drops the key listener.
    void cleanup() override;

    /// Every frame: a ready match opens the board scene, a cancelled one the main menu.
    void update(float dt) override;
    /// The time-out: host message 123, then the main menu.
    void gameExit(float dt);
    /// Every key clicks; the back key gives the search up (host message 123) and opens the menu.
    void onKeyReleased(eng::KeyCode code, eng::Event* event);

    NetworkWaitScene() = default;

protected:
    ~NetworkWaitScene() override;

private:
    /// Releases any board scene and replaces the running scene with a new main menu.
    void backToMenu();

    // Stops with this screen: a screen built but never shown is never cleaned up.
    eng::ListenerHandle keyListener_;
};
