#pragma once
// What the HUD and the board scene both know of a match: the tags and depths under which every
// overlay of the board scene is added, found and removed, the piece slots of the match against
// the computer and of the online match, the goal, and the dice roll's frames.
#include "engine/core/Types.h"

namespace BoardTag {
inline constexpr int StartMsg = 10;
inline constexpr int TurnCursor = 11;
inline constexpr int PausePopup = 12;
inline constexpr int NoticePopup = 13;
inline constexpr int TurnPanel = 14;
inline constexpr int BottomPanel = 15;
inline constexpr int SurvivalTip = 16;
inline constexpr int PlayerSelect = 17;
inline constexpr int Roulette = 18;
inline constexpr int SlotMachine = 19;
inline constexpr int PieceShadow = 20;  // child of a piece's picture
inline constexpr int DiceHint = 21;
inline constexpr int DiceHintArrow = 22;
inline constexpr int ResultParticles = 23;  // child of the result layer: a new top score's confetti
inline constexpr int AutoPicture = 24;      // child of an auto button's normal image
inline constexpr int PlayerDice = 200;
inline constexpr int EnemyDice = 201;
inline constexpr int Result = 202;
inline constexpr int OnlineStandby = 203;
inline constexpr int SleepEffect = 204;
inline constexpr int Shield = 205;  // child of the survival player's picture
// A survival match's passing pictures (afterimages, explosions, rising figures): none outlives the
// match, so a new start removes them all by this tag.
inline constexpr int SurvivalEffect = 206;
// The mystery box on cell c carries tag BoxBase + c.
inline constexpr int BoxBase = 300;
}  // namespace BoardTag

namespace BoardDepth {
inline constexpr int Background = 0;
inline constexpr int Piece = 0;
inline constexpr int PieceShadow = 0;
inline constexpr int DiceButton = 1;
inline constexpr int Dice = 2;
inline constexpr int EnemyDice = 2;
inline constexpr int Box = 0;
inline constexpr int SleepEffect = 0;
inline constexpr int Shield = 0;           // in the player's picture
inline constexpr int ResultParticles = 0;  // in the result layer
inline constexpr int PlayerSelect = 100;
inline constexpr int Result = 101;
inline constexpr int OnlineStandby = 102;
inline constexpr int NoticeLost = 103;  // the notices of a broken online match
inline constexpr int Roulette = 104;
inline constexpr int SlotMachine = 105;
inline constexpr int TurnPanel = 106;
inline constexpr int PausePopup = 107;
inline constexpr int NoticeGiveUp = 107;  // the question whether to give up, over the pause popup
}  // namespace BoardDepth

namespace Match {
inline constexpr int kGoalCell = 100;
inline constexpr float kThrowFrameDelay = 0.05f;
inline constexpr int kThrowFrames = 8;
inline constexpr int kHumanSlot = 0;
inline constexpr int kComputerSlot = 1;
inline constexpr const char* kHumanPiece = "game/game_unit_me.png";
inline constexpr const char* kComputerPiece = "game/game_unit_com.png";
}  // namespace Match

// What the online HUD and its result share with the board: the two pieces' slots and the points a
// goal is worth.
namespace Online {
inline constexpr int kLocalSlot = 0;
inline constexpr int kOpponentSlot = 1;
inline constexpr int kGoalPoints = 200;
}  // namespace Online

// What the survival HUD and its overlays share with the board: the player's slot, the items the
// slot machine shows, the roulette gauge.
namespace Survival {
inline constexpr int kPlayerSlot = 0;
inline constexpr int kFirstEnemySlot = 1;
inline constexpr int kLastEnemySlot = 6;
inline constexpr int kItemCount = 6;
inline constexpr const char* kItemPicture = "game/survival/survival_img_item%d.png";
inline constexpr int kGaugeFull = 100;
inline constexpr int kGaugePerPip = 5;  // each point thrown lowers the roulette gauge by this much
inline constexpr const char* kEnemyCalmFrame = "game/game_ani_enemy0.png";
}  // namespace Survival
