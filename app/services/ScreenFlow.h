#pragma once
// The screens that a screen leads to but may not build itself, because they sit above it in the
// layers: the match's HUD leads back to the main menu and opens the player count selection, the
// consent screens lead to the intro, the catalogue back to the main menu, the online match and the
// bridge to the waiting screen and the notices popup. The application flow, which knows every
// screen, implements this and installs itself for the run. Main thread only.
#include "engine/Engine.h"

class ScreenFlow {
public:
    /// The flow of the running application, or nullptr before it is installed.
    static ScreenFlow* current();

    /// A new scene holding the intro.
    virtual eng::Scene* introScene() = 0;
    /// A new scene holding the main menu.
    virtual eng::Scene* mainMenuScene() = 0;
    /// The way back from a match: a new main menu replaces the running scene, with the review
    /// prompt on it when that is due. Returns the new scene.
    virtual eng::Scene* returnToMainMenu() = 0;
    /// A new player count selection layer, or nullptr when it cannot be built.
    virtual eng::Layer* playerSelectLayer() = 0;
    /// A new scene holding the online match's waiting screen.
    virtual eng::Scene* matchWaitingScene() = 0;
    /// A new notices popup of the online match, or nullptr when it cannot be built. `mode` is the
    /// localised word it shows (`_nationWord`, state/hGamehandler.h), which also chooses what its
    /// OK button does: 3 network error, 5 the question whether to give up, 7 opponent lost.
    virtual eng::Layer* noticesLayer(int mode) = 0;
    /// A new notices popup asking whether to accept an invitation to an online match, or nullptr.
    virtual eng::Layer* invitationNotice() = 0;

    ScreenFlow(const ScreenFlow&) = delete;
    ScreenFlow& operator=(const ScreenFlow&) = delete;

protected:
    ScreenFlow() = default;
    /// Installs this flow as the current one; the destructor takes it out again.
    void install();
    virtual ~ScreenFlow();
};
