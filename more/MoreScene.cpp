/*
 * Shows a bare background and goes back to the main menu on a finished tap or a released back key.
 * init() reports to the host and sets up both listeners, which meet in backToMenu().
 */
#include "more/MoreScene.h"

#include "app/services/AppConstants.h"
#include "app/services/ScreenFlow.h"
#include "app/services/hNetworkMessage.h"

namespace {
// The catalogue stands on the main menu's background.
constexpr const char* kBackground = "mainmenu/mainmenu_img_bg.png";
}  // namespace

eng::Scene* MoreScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MoreScene* layer = MoreScene::create()) scene->addChild(layer);
    return scene;
}

bool MoreScene::init() {
    if (!eng::Layer::init()) return false;
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    // The host is told that the popup closed before it is told that the catalogue is up.
    bridge->JniMessage(HostMessage::PopupClosed, 0);
    bridge->JniMessage(HostMessage::CatalogueShown, 0);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    if (eng::Sprite* bg = eng::Sprite::create(kBackground)) {
        bg->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(bg);
    }
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::BACK) backToMenu();
    };
    keyListener_.listenWithSceneGraphPriority(keys, this);
    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Claiming the touch here is what brings the matching end event, on which the screen leaves.
    touches->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    touches->onTouchEnded = [this](eng::Touch*, eng::Event*) { backToMenu(); };
    touchListener_.listenWithSceneGraphPriority(touches, this);
    return true;
}

void MoreScene::backToMenu() {
    // A tap and the back key can both arrive before the scene is gone; only the first may replace
    // it.
    if (leaving_) return;
    leaving_ = true;
    if (ScreenFlow* flow = ScreenFlow::current())
        eng::Director::getInstance()->replaceScene(flow->mainMenuScene());
}
