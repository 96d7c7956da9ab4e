#pragma once
// The logo screen shown for one second after launch (or after the consent screens), then the main
// menu or the cross-promotion catalogue.
#include "engine/Engine.h"

class IntroScene : public eng::Layer {
public:
    /// A plain scene holding a new intro layer (empty when the layer cannot be built).
    static eng::Scene* scene();
    [[nodiscard]] static IntroScene* create() { return eng::createAutoreleased<IntroScene>(); }
    /// White background, the centred logo, then host message 122.
    bool init() override;
    void cleanup() override;
    /// One second after creation: host messages 82 and 81, then the catalogue or the main menu.
    void timer(float dt);

    /// Schedules `timer` every second; the scene is replaced at the first call.
    IntroScene();
};
