/*
 * Answers requests for screens by forwarding each to the static factory of the class that builds
 * it, so callers need only know ScreenFlow. The flow is installed once the member objects exist,
 * and stays installed while they are destroyed. No screen is kept here.
 */
#include "app/Game.h"

#include "app/IntroScene.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/OnlineProtocol.h"
#include "board/TorvanelScene.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "menu/MainMenuScene.h"
#include "menu/NetworkWaitScene.h"
#include "menu/NoticesLayer.h"
#include "menu/PlayerSelectLayer.h"
#include "menu/ReviewLayer.h"
#include "more/MoreManager.h"
#include "state/hGamehandler.h"

Game::Game() {
    install();
    bridge_->setOnlineMessageHandler(&OnlineProtocol::RiceiveGooglePlayMsg);
}

// Members go after this body and the ScreenFlow base last, so ScreenFlow::current() still finds
// this object while the parts are being destroyed.
Game::~Game() {
    // The board scene of a match still running first: as it goes it may still reach the bridge
    // and the game state.
    TorvanelScene::releaseInstance();
}

eng::Scene* Game::introScene() {
    return IntroScene::scene();
}

eng::Scene* Game::mainMenuScene() {
    return MainMenuScene::scene();
}

eng::Scene* Game::returnToMainMenu() {
    return ReviewLayer::returnToMainMenu();
}

eng::Layer* Game::playerSelectLayer() {
    return PlayerSelectLayer::create();
}

eng::Scene* Game::matchWaitingScene() {
    return NetworkWaitScene::scene();
}

eng::Layer* Game::noticesLayer(int mode) {
    // The cast checks nothing: mode must already be a _nationWord value, such as 3 for a network
    // error.
    return NoticesLayer::createWithNoticesMode(static_cast<_nationWord>(mode));
}

eng::Layer* Game::invitationNotice() {
    return NoticesLayer::createWithNoticesMode(eNationWord_MultiInvited);
}
