#pragma once
// The cross-promotion catalogue screen. There is no catalogue in this build: the screen is a plain
// background that returns to the main menu on a tap or the back key.
#include "engine/Engine.h"

class MoreScene : public eng::Layer {
public:
    static eng::Scene* scene();
    [[nodiscard]] static MoreScene* create() { return eng::createAutoreleased<MoreScene>(); }
    bool init() override;
    /// Leaves for the main menu (once).
    void backToMenu();

    MoreScene() = default;

private:
    eng::ListenerHandle keyListener_;    // the back key
    eng::ListenerHandle touchListener_;  // a tap anywhere
    bool leaving_ = false;
};
