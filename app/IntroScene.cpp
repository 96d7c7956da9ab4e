#include "app/IntroScene.h"

#include "app/services/AppConstants.h"
#include "app/services/SceneTags.h"
#include "app/services/hNetworkMessage.h"
#include "menu/MainMenuScene.h"
#include "more/MoreManager.h"
#include "more/MoreScene.h"

namespace {
// The schedule call and both unschedule calls must use this same key, or the timer would stay
// scheduled.
constexpr const char* kTimerKey = "IntroScene.timer";
}

eng::Scene* IntroScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    // A screen before the menu: an invitation that comes now waits for the menu, which replaces
    // this screen (and what lay on it) a second later.
    if (IntroScene* layer = IntroScene::create()) scene->addChild(layer, 0, SceneTag::BeforeMenuScreen);
    return scene;
}

IntroScene::IntroScene() {
    // The callback holds a plain this, so it must not outlive the layer.
    schedule([this](float dt) { timer(dt); }, app::kIntroSeconds, kTimerKey);
}

bool IntroScene::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    addChild(eng::LayerColor::create(eng::Color4B(255, 255, 255, 255)));
    eng::LayerColor* holder = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255));
    // The logo sits at the holder's origin, so this puts it at the window's centre: (240, 400) for
    // a 480 by 800 area.
    holder->setPosition(win.width * 0.5f, win.height * 0.5f);
    addChild(holder);
    // Without the picture the screen stays plain white and the timer still moves on.
    if (eng::Sprite* logo = eng::Sprite::create(app::kIntroLogo)) {
        logo->setPosition(0.f, 0.f);
        holder->addChild(logo);
    }
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::IntroBuilt, 0);
    return true;
}

void IntroScene::cleanup() {
    unschedule(kTimerKey);
    eng::Layer::cleanup();
}

void IntroScene::timer(float) {
    // The replacement below takes effect next frame and the scene is gone long before another
    // second, so this runs once; unscheduling makes that explicit.
    unschedule(kTimerKey);
    // Both messages go out before the next scene is built, so the host gets them ahead of anything
    // that scene sends while building.
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->JniMessage(HostMessage::IntroFinished, 0);
    bridge->JniMessage(HostMessage::PopupClosed, 0);
    if (MoreManager::getInstance()->isMoreViewOk())
        eng::Director::getInstance()->replaceScene(MoreScene::scene());
    else
        eng::Director::getInstance()->replaceScene(MainMenuScene::scene());
}
