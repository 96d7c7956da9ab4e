#pragma once
#include "engine/Engine.h"

class ReviewLayer : public eng::Layer {
public:
    static ReviewLayer* create() { return eng::createAutoreleased<ReviewLayer>(); }
    bool init() override;
};
