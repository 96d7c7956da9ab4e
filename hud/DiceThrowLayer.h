#pragma once
// One dice throw on screen: the rolling animation (0.4 s), then the face that was thrown, which
// stays until the caller removes the layer. It never decides the value and never reports back:
// the caller schedules its own next step 1.1 s after creating it.
#include "engine/Engine.h"

class DiceThrowLayer : public eng::Layer {
public:
    /// A layer already rolling towards `value` (1..6, only selects the face picture); nullptr when
    /// it cannot be initialised. Add it to a parent in the same frame.
    [[nodiscard]] static DiceThrowLayer* createWithThrowDice(int value);
    bool initWithThrowDice(int value);

    /// Starts the roll.
    void diceThrowUp();
    /// The end of the roll: shows the face on `dice`.
    void diceThrowDown(eng::Node* sender, eng::Sprite* dice);

    int diceValue() const { return value_; }

protected:
    DiceThrowLayer() = default;
    friend DiceThrowLayer* eng::createAutoreleased<DiceThrowLayer>();

private:
    bool init() override { return eng::Layer::init(); }
    int value_ = 0;
};
