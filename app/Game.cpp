#include "app/Game.h"

#include "app/IntroScene.h"
#include "app/services/AppConstants.h"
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
#include "state/GameMode.h"
#include "state/RecordConstants.h"
#include "state/hGamehandler.h"

Game::Game() {
    install();
    hGamehandler::setShell(this);
    hNetworkMessage::SharedInstance()->setOnlineMessageHandler(&OnlineProtocol::RiceiveGooglePlayMsg);
}

Game::~Game() {
    hGamehandler::setShell(nullptr);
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
    return NoticesLayer::createWithNoticesMode(static_cast<_nationWord>(mode));
}

eng::Layer* Game::invitationNotice() {
    return NoticesLayer::createWithNoticesMode(eNationWord_MultiInvited);
}

bool Game::soundSwitch() const {
    return hSound::sharedInstand()->soundOn;
}

void Game::soundSwitchLoaded(bool on) {
    hSound::sharedInstand()->soundOn = on;
}

void Game::soundSwitchSaved(bool on) {
    hSound* sound = hSound::sharedInstand();
    sound->soundOn = on;
    if (!on)
        sound->Sound_StopBg();
    else if (hGamehandler::sharedInstand()->gameMode == GameMode::Menu)
        sound->Sound_StartBg();  // the menu music plays only in the front end
}

int32_t Game::onlinePoints() const {
    return hNetworkMessage::SharedInstance()->meInfo->point;
}

void Game::setOnlinePoints(int32_t total) {
    hNetworkMessage::SharedInstance()->meInfo->point = total;
}

void Game::achievementReached(int32_t index) {
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::Achievement, index);
}

void Game::scoreReported(HostMessage code, int32_t value) {
    hNetworkMessage::SharedInstance()->JniGooglePlayMsgInt(code, value);
}

int32_t Game::languageIndex() const {
    return hNetworkMessage::SharedInstance()->languageIndex;
}

void Game::saveFailed(const std::string& path) {
    // Said once a run, on the platform's log (standard error off the phone), which a host that
    // keeps a log of its own also gets.
    const std::string line =
        "cannot save the records to " + path + "; they stay in memory and the next save tries again";
    eng::platformLog(app::kLogTag, line.c_str());
}
