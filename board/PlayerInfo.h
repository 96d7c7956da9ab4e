#pragma once
// One piece on the board. Pieces are told apart by playerIndex, not by their slot in the scene.
#include <cstdint>

#include "engine/Engine.h"

class PlayerInfo : public eng::Ref {
public:
    /// A zero-filled record with the plain initial values (no owner yet, on the start position).
    [[nodiscard]] static PlayerInfo* create() { return eng::createAutoreleased<PlayerInfo>(); }
    bool init() {
        playerIndex = -1;
        cellIndex = 0;
        targetCell = 0;
        autoPlay = false;
        ponSprite = nullptr;
        return true;
    }

    int32_t playerIndex = 0;
    int32_t cellIndex = 0;
    /// Where the running move ends; equal to cellIndex at rest.
    int32_t targetCell = 0;
    /// Position slot on a shared cell, 0 when alone.
    int32_t cellSlot = 0;
    bool autoPlay = false;
    /// Owned by the scene's node tree; the record only points at it.
    eng::Sprite* ponSprite = nullptr;
    int32_t sleepState = 0;
    int32_t shieldTurns = 0;

protected:
    PlayerInfo() = default;
    friend PlayerInfo* eng::createAutoreleased<PlayerInfo>();
};
