/*
 * Keeps a non-owning pointer, so setCurrent(nullptr) must precede the board's destruction.
 */
#include "hud/MatchBoard.h"

namespace {
MatchBoard* g_current = nullptr;
}  // namespace

MatchBoard* MatchBoard::current() {
    return g_current;
}

void MatchBoard::setCurrent(MatchBoard* board) {
    g_current = board;
}
