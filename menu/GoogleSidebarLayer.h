#pragma once
// The online side bar of the main menu: a panel that slides in from the right edge with the
// game-service sign-in state (kept current every frame from the bridge's flag), sign-in and
// sign-out, the service's achievement and leaderboard screens, and the quick match.
#include "engine/Engine.h"

class GoogleSidebarLayer : public eng::Layer {
public:
    [[nodiscard]] static GoogleSidebarLayer* create() {
        return eng::createAutoreleased<GoogleSidebarLayer>();
    }
    /// Builds the hidden bar (panel outside the screen, backdrop invisible) and starts the poll.
    bool init() override;
    /// Stops the sign-in poll.
    void cleanup() override;

    /// Shows the bar: backdrop visible, panel to (0, 0) in 0.1 s.
    void sidebar_SlideIn();
    /// Hides the bar: backdrop invisible, panel back to (w, 0) in 0.1 s.
    void sidebar_SlideOut();
    /// True while the bar is shown (its backdrop is visible).
    bool isSidebar() const;
    /// Every frame: swaps the sign button when the bridge's `signedIn` no longer matches it.
    void signChecker(float dt);
    /// The handler of every button of the bar; `sender` is the tapped item.
    void ButtonCallback(eng::Ref* sender);

    eng::Layer* getPanel() const { return panel_; }

    GoogleSidebarLayer() = default;

private:
    void slideTo(eng::Vec2 position);
    /// Adds the sign-in or the sign-out button to the panel.
    void addSignButton(bool signedIn);

    eng::Menu* backdrop_ = nullptr;  // children; the scene graph owns them
    eng::Layer* panel_ = nullptr;
    eng::MenuItem* achievements_ = nullptr;
    eng::MenuItem* leaderboards_ = nullptr;
};
