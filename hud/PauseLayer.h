#pragma once
// The pause popup of a match: the sound switch, leaving for the main menu, restarting the match
// and continuing. It pauses the engine while it is open (except in an online match, whose
// opponent keeps playing), and tells the host when it covers and uncovers the screen.
#include "engine/Engine.h"

class PauseLayer : public eng::Layer {
public:
    [[nodiscard]] static PauseLayer* create() { return eng::createAutoreleased<PauseLayer>(); }
    bool init() override;

    void ButtonCallback(eng::Ref* sender);
    /// The delayed step of the menu button; only code 3 does anything.
    void delayEventAction(eng::Node* sender, int code);

    /// The sound switch (id 1 while the sound is on, 2 while it is off).
    eng::MenuItemSprite* soundButton = nullptr;

protected:
    PauseLayer() = default;
    ~PauseLayer() override;
    friend PauseLayer* eng::createAutoreleased<PauseLayer>();

private:
    void showSound(bool on);
    bool leaving_ = false;
};
