#pragma once
// The game mode code and the turn phase the game state holds for every screen to read.

namespace GameMode {
inline constexpr int Menu = 0;
inline constexpr int LocalUnchosen = 1;
inline constexpr int Local2 = 2;
inline constexpr int Local3 = 3;
inline constexpr int Local4 = 4;
inline constexpr int Computer = 5;
inline constexpr int Survival = 6;
inline constexpr int Online = 7;
}  // namespace GameMode

namespace TurnPhase {
inline constexpr int None = 0;
inline constexpr int Built = 1;
inline constexpr int Sleeping = 2;  // passed to stateChange, never stored
inline constexpr int WaitThrow = 3;
inline constexpr int Thrown = 4;
inline constexpr int Moving = 5;
inline constexpr int Over = 8;
}  // namespace TurnPhase
