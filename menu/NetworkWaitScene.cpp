#include "menu/NetworkWaitScene.h"

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/TorvanelScene.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "state/hGamehandler.h"

namespace {
constexpr const char* kTimeoutKey = "NetworkWaitScene.gameExit";
}

eng::Scene* NetworkWaitScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (NetworkWaitScene* layer = NetworkWaitScene::create()) scene->addChild(layer);
    return scene;
}

NetworkWaitScene::~NetworkWaitScene() = default;

bool NetworkWaitScene::init() {
    if (!eng::Layer::init()) return false;

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
    keyListener_.listenWithFixedPriority(keys, menu::kKeyListenerPriority);

    hGamehandler::sharedInstand()->gameMode = GameMode::Online;
    hSound::sharedInstand()->Sound_StopBg();
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    // Nothing queued by an earlier match may reach the next one.
    bridge->clearEventQueue();
    // The search of this screen starts after it (the quick match's and the invitation's requests
    // go once it is built): an end reported before now was a search given up already, which a
    // late report must not end again.
    bridge->matchCancelled = false;

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* bg = eng::Sprite::create(menu::kPicMenuBackground)) {
        bg->setPosition(win.width * 0.5f, win.height * 0.5f);
        bg->setScale(menu::kWaitBackgroundScale);
        addChild(bg);
    }

    scheduleUpdate();
    scheduleOnce([this](float dt) { gameExit(dt); }, menu::kMatchWaitSeconds, kTimeoutKey);
    return true;
}

void NetworkWaitScene::cleanup() {
    unschedule(kTimeoutKey);
    unscheduleUpdate();
    keyListener_.stop();
    eng::Layer::cleanup();
}

void NetworkWaitScene::update(float) {
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    if (bridge->matchReady) {
        unscheduleUpdate();
        eng::Director::getInstance()->replaceScene(TorvanelScene::scene());
        bridge->matchReady = false;
    }
    if (bridge->matchCancelled) {
        unscheduleUpdate();
        backToMenu();
        bridge->clearEventQueue();
        bridge->matchCancelled = false;
    }
}

void NetworkWaitScene::gameExit(float) {
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::SearchGivenUp, 0);
    backToMenu();
}

void NetworkWaitScene::backToMenu() {
    // A ready report handled in this same frame has already built a board scene that will now
    // never run; like every way back to the menu, drop it, so the next match builds a fresh one
    // instead of reusing one set up for this online match.
    TorvanelScene::releaseInstance();
    eng::Director::getInstance()->replaceScene(MainMenuScene::scene());
}

void NetworkWaitScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    if (code != eng::KeyCode::BACK) return;
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::SearchGivenUp, 0);
    backToMenu();
}
