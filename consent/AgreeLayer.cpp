#include "consent/AgreeLayer.h"

eng::Scene* AgreeLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (AgreeLayer* layer = AgreeLayer::create()) scene->addChild(layer);
    return scene;
}

bool AgreeLayer::init() { return eng::Layer::init(); }
