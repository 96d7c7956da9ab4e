#include "board/TorvanelScene.h"

TorvanelScene* TorvanelScene::instance_ = nullptr;

TorvanelScene* TorvanelScene::sharedInstand() {
    if (!instance_) {
        auto* s = new TorvanelScene();
        if (!s->init()) {
            delete s;
            return nullptr;
        }
        instance_ = s;
    }
    return instance_;
}

eng::Scene* TorvanelScene::scene() {
    eng::Scene* sc = eng::Scene::create();
    if (TorvanelScene* board = sharedInstand()) sc->addChild(board);
    return sc;
}

void TorvanelScene::releaseInstance() {
    if (TorvanelScene* s = instance_) {
        instance_ = nullptr;
        s->release();
    }
}

bool TorvanelScene::init() { return GameUI::init(); }

TorvanelScene::~TorvanelScene() {
    if (instance_ == this) instance_ = nullptr;
}
