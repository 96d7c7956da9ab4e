/*
 * Builds a scene whose layer asks GdprManager on a keyed timer and shows a turning picture
 * meanwhile; the first poll that finds the process ended stops the timer and swaps the whole scene
 * for the intro.
 */
#include "consent/GdprScene.h"

#include "app/services/AppConstants.h"
#include "app/services/SceneTags.h"
#include "app/services/ScreenFlow.h"
#include "consent/ConsentConstants.h"
#include "consent/GdprManager.h"

namespace {
constexpr const char* kPollKey = "GdprScene.viewLoading";
}

eng::Scene* GdprScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    // A screen before the menu: online messages wait until it has gone.
    if (GdprScene* layer = GdprScene::create()) scene->addChild(layer, 0, SceneTag::BeforeMenuScreen);
    return scene;
}

bool GdprScene::init() {
    if (!eng::Layer::init()) return false;
    schedule([this](float dt) { viewLoading(dt); }, consent::kPollSeconds, kPollKey);
    // The poll is already scheduled here, so a picture that fails to load costs only the
    // decoration and init() still succeeds.
    if (eng::Sprite* loading = eng::Sprite::create(consent::kPicLoading)) {
        loading->setPosition(app::kDesignWidth * 0.5f, app::kDesignHeight * 0.5f);
        addChild(loading, 0, consent::kTagLoading);
        loading->runAction(eng::RepeatForever::create(
            eng::RotateBy::create(consent::kLoadingStepSeconds, consent::kLoadingStepDegrees)));
    }
    return true;
}

void GdprScene::cleanup() {
    unschedule(kPollKey);
    eng::Layer::cleanup();
}

void GdprScene::viewLoading(float) {
    if (!GdprManager::getInstance()->checkGdpr()) return;
    // Stopped before the switch, so no later tick can ask for a second replacement.
    unschedule(kPollKey);
    if (ScreenFlow* flow = ScreenFlow::current())
        eng::Director::getInstance()->replaceScene(flow->introScene());
}
