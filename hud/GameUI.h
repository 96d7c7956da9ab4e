#pragma once
// The match's heads-up display and the base of the board scene: one layer carrying the board and
// everything drawn over it.
#include "engine/Engine.h"

class GameUI : public eng::Layer {
public:
    bool init() override;

    /// The mode set-ups the board scene provides (the HUD itself has no board).
    virtual void comModeStart() {}
    virtual void survivalModeStart() {}
    virtual void multiModeStart();
    /// The dice button's handler (button id 12).
    virtual void ButtonCallback(eng::Ref* sender) { (void)sender; }

    int turnIndex = 0;

protected:
    GameUI() = default;
    ~GameUI() override = default;
};
