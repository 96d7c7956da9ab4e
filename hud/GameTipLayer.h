#pragma once
// The survival tip: a picture that explains the survival match, shown at its start until it has
// been dismissed five times. Its OK button (and the back key) dismisses it and starts the match.
#include "engine/Engine.h"

class GameTipLayer : public eng::Layer {
public:
    [[nodiscard]] static GameTipLayer* create() { return eng::createAutoreleased<GameTipLayer>(); }
    bool init() override;
    void ButtonCallback(eng::Ref* sender);

protected:
    GameTipLayer() = default;
    friend GameTipLayer* eng::createAutoreleased<GameTipLayer>();
};
