#pragma once
// The survival roulette: a selector runs clockwise round six numbers (1, 4, 2, 5, 3, 6 from the
// top) at 0.1 s a position until the stop button is pressed; at the next step it stays, blinks,
// and its number becomes the player's throw. It takes every touch on the board while it is shown.
#include "engine/Engine.h"

class RouletteLayer : public eng::Layer {
public:
    [[nodiscard]] static RouletteLayer* create() { return eng::createAutoreleased<RouletteLayer>(); }
    bool init() override;

    /// One step of the selector, or the stop.
    void nextRouletteMove();
    /// The number at the selected position becomes the throw; the layer goes.
    void exitLayer();
    void update(float dt) override;

    /// The number (1..6) shown at a position (0..5, clockwise from the top).
    static int numberAt(int position);

    bool stopped = false;
    int selectedIndex = 0;
    eng::Sprite* selector = nullptr;
    eng::MenuItem* stopButton = nullptr;

protected:
    RouletteLayer() = default;
    friend RouletteLayer* eng::createAutoreleased<RouletteLayer>();

private:
    void placeSelector();
    eng::Vec2 positions_[6];
    bool leaving_ = false;
};
