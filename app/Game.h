#pragma once
// The game's single objects for one run of the application: the bridge, the game state, the sound
// manager, the board scene of the running match and the consent and catalogue managers. Each is
// still made on its first use through its own accessor (`hGamehandler::sharedInstand()` ...),
// except the bridge, which is made at once so that the online protocol (board/OnlineProtocol.h)
// handles every message the host relays from the start; this object owns them all and destroys
// them in the reverse of the order declared below. It is also what the lower layers reach upwards
// through: the screen flow that builds the screens they lead to. The application object holds one;
// main thread only.
#include <cstdint>

#include "app/services/ScreenFlow.h"

class AgreeManager;
class GdprManager;
class MoreManager;
class TorvanelScene;
class hGamehandler;
class hNetworkMessage;
class hSound;

class Game final : public ScreenFlow {
public:
    /// Installs the screen flow, and the online protocol as the bridge's online message handler.
    Game();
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
    /// One single object of class T: releases it when the game goes, through the class's own
    /// accessor pair, whether or not it was ever made.
    template <class T>
    struct Owned {
        Owned() = default;
        ~Owned() { T::releaseInstance(); }
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;
    };

    // Destroyed bottom up: the board scene first, since it may still reach the bridge and the game
    // state as it goes; the catalogue last.
    Owned<MoreManager> catalogue_;
    Owned<GdprManager> privacyConsent_;
    Owned<AgreeManager> termsAgreement_;
    Owned<hSound> sound_;
    Owned<hGamehandler> state_;
    Owned<hNetworkMessage> bridge_;
    Owned<TorvanelScene> board_;
};
