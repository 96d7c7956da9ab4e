#pragma once
#include "engine/Engine.h"

class AgreeLayer : public eng::Layer {
public:
    static eng::Scene* scene();
    static AgreeLayer* create() { return eng::createAutoreleased<AgreeLayer>(); }
    bool init() override;
};
