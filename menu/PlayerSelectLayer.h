#pragma once
// The popup over the board in which the players of a local match choose how many take part: two,
// three or four. Play starts the match with that count (and remembers it); cancel goes back to
// the main menu.
#include <array>

#include "engine/Engine.h"

class PlayerSelectLayer : public eng::Layer {
public:
    [[nodiscard]] static PlayerSelectLayer* create() { return eng::createAutoreleased<PlayerSelectLayer>(); }
    bool init() override;

    /// Count buttons 0..2 (2, 3, 4 players), play 3, cancel 4.
    void MenuCallback(eng::Ref* sender);

    /// The 2, 3 and 4 player buttons.
    std::array<eng::MenuItemSprite*, 3> countButtons{};
    int chosenPlayerCount = 2;

    /// Whether the count button of `players` shows its selected look.
    bool isShownSelected(int players) const;

protected:
    PlayerSelectLayer() = default;
    ~PlayerSelectLayer() override;
    friend PlayerSelectLayer* eng::createAutoreleased<PlayerSelectLayer>();

private:
    void select(int players);
    bool done_ = false;
};
