#pragma once
// Every sound of the game by asset path: the menu music and the effects. The sound manager
// preloads kPreloaded at its start, in that order.

namespace Sounds {

inline constexpr const char* TitleMusic = "sound/title_bgm.ogg";

inline constexpr const char* Button = "sound/button.ogg";
inline constexpr const char* StartGame = "sound/start_game.ogg";
inline constexpr const char* Goal = "sound/goal.ogg";
inline constexpr const char* CursorMove = "sound/cursor_move.ogg";
inline constexpr const char* DiceUp = "sound/dice_up.ogg";
inline constexpr const char* DiceDown = "sound/dice_down.ogg";
inline constexpr const char* WarningPopup = "sound/warning_popup.ogg";
inline constexpr const char* UpLevel = "sound/up_level.ogg";      // a ladder
inline constexpr const char* DownLevel = "sound/down_level.ogg";  // a snake
inline constexpr const char* TurnOver = "sound/turn_over.ogg";
inline constexpr const char* GhostInto = "sound/ghost_into.ogg";
inline constexpr const char* GhostMove = "sound/ghost_move.ogg";
inline constexpr const char* GhostAttack = "sound/ghost_attack.ogg";
inline constexpr const char* YouAttack = "sound/you_attack.ogg";
inline constexpr const char* SlotSpin = "sound/slot_spin.ogg";
inline constexpr const char* SlotResult = "sound/slot_result.ogg";
inline constexpr const char* CrossAttack = "sound/cross_attack.ogg";
inline constexpr const char* Shield = "sound/shield.ogg";
inline constexpr const char* MatchEnd = "sound/suvival_result.ogg";
inline constexpr const char* RouletteSpin = "sound/rullet_spin.ogg";
inline constexpr const char* RouletteActive = "sound/rullet_active.ogg";
inline constexpr const char* NetJoin = "sound/net_join.ogg";
inline constexpr const char* NetTime = "sound/net_time.ogg";

/// Preloaded after the music, in this order. The snake's sound is left out on purpose: the player
/// loads it the first time it plays.
inline constexpr const char* kPreloaded[] = {
    Button,   StartGame, Goal,         CursorMove,     DiceUp,    DiceDown, WarningPopup, UpLevel,
    TurnOver, GhostInto, GhostMove,    GhostAttack,    YouAttack, SlotSpin, SlotResult,   CrossAttack,
    Shield,   MatchEnd,  RouletteSpin, RouletteActive, NetJoin,   NetTime,
};

}  // namespace Sounds
