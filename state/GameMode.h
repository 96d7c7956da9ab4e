#pragma once
// The game mode code the game state holds for every screen to read: what kind of match runs, if
// any. The numbers are the codes the screens have always used; the board scene reads the code to
// choose its set-up, the HUD layout and the rules that apply.
#include <cstdint>

enum class GameMode : int32_t {
    Menu = 0,           // no match: the front-end screens (the menu music plays only here)
    LocalUnchosen = 1,  // a local match before the player count selection
    Local2 = 2,         // a local match of 2, 3 or 4 players on one device
    Local3 = 3,
    Local4 = 4,
    Computer = 5,
    Survival = 6,
    Online = 7,
};

/// A local match whose player count is chosen (2..4).
constexpr bool isLocalMatch(GameMode mode) {
    return mode >= GameMode::Local2 && mode <= GameMode::Local4;
}
/// The players of a local match (2..4), 0 for every other mode.
constexpr int localPlayers(GameMode mode) {
    return isLocalMatch(mode) ? static_cast<int>(mode) : 0;
}
/// The local match of `players` players (2..4).
constexpr GameMode localMatchOf(int players) {
    return static_cast<GameMode>(players);
}
