#pragma once
// The sound effects the game plays, by asset path.

namespace Sounds {
inline constexpr const char* Button = "sound/button.ogg";
inline constexpr const char* StartGame = "sound/start_game.ogg";
inline constexpr const char* CursorMove = "sound/cursor_move.ogg";
inline constexpr const char* DiceUp = "sound/dice_up.ogg";
inline constexpr const char* DiceDown = "sound/dice_down.ogg";
inline constexpr const char* UpLevel = "sound/up_level.ogg";
inline constexpr const char* DownLevel = "sound/down_level.ogg";
inline constexpr const char* Shield = "sound/shield.ogg";
inline constexpr const char* CrossAttack = "sound/cross_attack.ogg";
inline constexpr const char* MatchEnd = "sound/suvival_result.ogg";
}  // namespace Sounds
