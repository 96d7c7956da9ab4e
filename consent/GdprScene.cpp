#include "consent/GdprScene.h"

#include "app/IntroScene.h"
#include "consent/GdprManager.h"

namespace {
constexpr const char* kPollKey = "GdprScene.viewLoading";
}

eng::Scene* GdprScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (GdprScene* layer = GdprScene::create()) scene->addChild(layer);
    return scene;
}

bool GdprScene::init() {
    if (!eng::Layer::init()) return false;
    schedule([this](float dt) { viewLoading(dt); }, kPollSeconds, kPollKey);
    if (eng::Sprite* loading = eng::Sprite::create(kLoadingPicture)) {
        loading->setPosition(240.f, 400.f);
        addChild(loading, 0, kLoadingTag);
        loading->runAction(eng::RepeatForever::create(eng::RotateBy::create(0.1f, 30.f)));
    }
    return true;
}

void GdprScene::viewLoading(float) {
    if (!GdprManager::getInstance()->checkGdpr()) return;
    unschedule(kPollKey);
    eng::Director::getInstance()->replaceScene(IntroScene::scene());
}
