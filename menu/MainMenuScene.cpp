#include "menu/MainMenuScene.h"

eng::Scene* MainMenuScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MainMenuScene* layer = MainMenuScene::create()) scene->addChild(layer);
    return scene;
}

bool MainMenuScene::init() { return eng::Layer::init(); }
