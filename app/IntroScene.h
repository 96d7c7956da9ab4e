#pragma once
// The logo screen shown for one second after launch (or after the consent screens), then the main
// menu or the cross-promotion catalogue.
#include "engine/Engine.h"

class IntroScene : public eng::Layer {
public:
    static constexpr float kShowSeconds = 1.0f;
    static constexpr const char* kLogoPicture = "intro/intro_img_ci.png";

    /// A plain scene holding a new intro layer (empty when the layer cannot be built).
    static eng::Scene* scene();
    static IntroScene* create() { return eng::createAutoreleased<IntroScene>(); }
    bool init() override;
    void cleanup() override;
    void timer(float dt);

    IntroScene();
};
