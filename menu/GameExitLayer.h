#pragma once
// The quit question of the main menu, with yes, no and a more-games banner between them that
// leads to the cross-promotion catalogue or, without one, to the maker's store page.
#include "engine/Engine.h"

class GameExitLayer : public eng::Layer {
public:
    [[nodiscard]] static GameExitLayer* create() { return eng::createAutoreleased<GameExitLayer>(); }
    /// Host message 80, the modal backdrops, the panel, the question and the three buttons.
    bool init() override;
    /// Yes (10) ends the application; the banner (11) opens the catalogue or the store page and
    /// closes the popup; no (0, and any other id) closes it and sends host message 81.
    void ButtonCallback(eng::Ref* sender);

    GameExitLayer() = default;
};
