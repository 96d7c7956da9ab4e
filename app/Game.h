#pragma once
// The game's single objects for one run of the application: the bridge, the sound manager, the
// game state, and the consent and catalogue managers. This object makes them all, at once and in
// the order declared below, and destroys them in the reverse of it, as the engine object does its
// parts (engine/core/Engine.h); their static accessors (`hGamehandler::sharedInstand()` ...) only
// reach them (app/services/GamePart.h), and asserting that there is a game. Making them reads no
// file: the launch sequence (app/AppDelegate.h) has the game state load the record file and the
// sound manager its sounds once the host has set the writable directory and the asset path. The
// board scene is not one of them: it lives for one match (board/TorvanelScene.h), and this object
// releases the one still running before its own objects go.
//
// It is also what the lower layers reach upwards through: the screen flow that builds the screens
// they lead to. The application object holds one; a test or a program that plays without the
// application holds its own. One exists at a time; main thread only.
#include <cstdint>

#include "app/services/GamePart.h"
#include "app/services/ScreenFlow.h"

class AgreeManager;
class GdprManager;
class MoreManager;
class hGamehandler;
class hNetworkMessage;
class hSound;

class Game final : public ScreenFlow {
public:
    /// Makes the game's objects in declared order, installs the screen flow, and the online
    /// protocol as the bridge's online message handler.
    Game();
    /// Releases the board scene of a match still running, then the objects in the reverse of the
    /// declared order.
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // ---- ScreenFlow --------------------------------------------------------------------------
    eng::Scene* introScene() override;
    eng::Scene* mainMenuScene() override;
    eng::Scene* returnToMainMenu() override;
    eng::Layer* playerSelectLayer() override;
    eng::Scene* matchWaitingScene() override;
    eng::Layer* noticesLayer(int mode) override;
    eng::Layer* invitationNotice() override;

private:
    // Declared in the order they may depend on one another: the sound manager and the bridge hold
    // records that the game state loads and saves, and it reports through the bridge; the consent
    // screens and the catalogue reach all three.
    GamePart<hNetworkMessage> bridge_;
    GamePart<hSound> sound_;
    GamePart<hGamehandler> state_;
    GamePart<AgreeManager> termsAgreement_;
    GamePart<GdprManager> privacyConsent_;
    GamePart<MoreManager> catalogue_;
};
