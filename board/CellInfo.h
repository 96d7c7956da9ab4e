#pragma once
// One cell's screen position: where a piece standing alone on it is placed (its bottom centre).
#include "engine/Engine.h"

class CellInfo : public eng::Ref {
public:
    [[nodiscard]] static CellInfo* create() { return eng::createAutoreleased<CellInfo>(); }
    bool init() { return true; }

    eng::Vec2 position;

protected:
    CellInfo() = default;
    friend CellInfo* eng::createAutoreleased<CellInfo>();
};
