#pragma once
// The home screen: the mode buttons that start a match, the host's achievement and leaderboard
// screens, sharing and outside links, the options and exit popups, the online side bar, the front
// end's music and the back key.
#include "engine/Engine.h"
#include "state/GameMode.h"

class GoogleSidebarLayer;

class MainMenuScene : public eng::Layer {
public:
    /// A plain scene holding a new menu layer; callers replace the running scene with it.
    static eng::Scene* scene();
    [[nodiscard]] static MainMenuScene* create() { return eng::createAutoreleased<MainMenuScene>(); }
    /// Key listener, mode 0, screen name and host message 81, music, pictures, buttons, side bar.
    bool init() override;
    /// On the screen: an online message kept while a screen before the menu ran (the terms
    /// agreement, the privacy consent, the intro) comes now (hNetworkMessage::menuReached).
    void onEnter() override;
    /// Stops the music and disables and drops the key listener, so no later key reaches this menu.
    void cleanup() override;

    /// The title buttons (ids 0, 1, 2, 4, 5, 7, 12, 13).
    void MainMenu_UISet();
    /// The bottom bar (ids 6, 8, 16 or 9 in turn, 11) and the side bar.
    void sideBar();
    /// The handler of every menu button; `sender` is the tapped item.
    void MenuCallback(eng::Ref* sender);
    /// Ends the input lock (one-shot timer).
    void delayButton(float dt);
    /// Adds the privacy-options popup (tag 6, z-order 12) unless one is there; called by the
    /// options popup.
    void viewPopupGDPR();
    /// The back key's chain: the top-most popup goes, else the side bar hides, else the exit popup.
    void onKeyReleased(eng::KeyCode code, eng::Event* event);

    bool isInputLocked() const { return inputLocked; }
    GoogleSidebarLayer* getSideBar() const { return sideBar_; }

    MainMenuScene() = default;

protected:
    ~MainMenuScene() override;

private:
    void startMatch(const char* screenName, GameMode mode);
    void lockInput();
    void moreGames(const char* analyticsLabel);

    // Stops with this screen: a screen built but never shown is never cleaned up.
    eng::ListenerHandle keyListener_;
    bool inputLocked = false;
    GoogleSidebarLayer* sideBar_ = nullptr;  // a child; the scene graph owns it
};
