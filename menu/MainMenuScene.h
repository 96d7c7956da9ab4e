#pragma once
#include "engine/Engine.h"

class MainMenuScene : public eng::Layer {
public:
    static eng::Scene* scene();
    static MainMenuScene* create() { return eng::createAutoreleased<MainMenuScene>(); }
    bool init() override;
};
