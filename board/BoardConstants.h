#pragma once
// The board scene's fixed numbers: the tags and depths under which every overlay is added, found
// and removed, the geometry of the board, and the times of the turn cycle (seconds).
#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "engine/core/Types.h"
#include "hud/MatchConstants.h"
#include "state/GameMode.h"

namespace Board {
inline constexpr int kCellCount = 101;  // 0 is the start position beside the board
inline constexpr int kPieceSlots = 7;
inline constexpr int kDiceButtonId = 12;
inline constexpr int kDiceFaces = 6;

// Cell geometry, in design units of the 480 x 800 screen.
inline constexpr double kCellStepX = 45.5;
inline constexpr double kCellStepY = 61.5;
inline constexpr double kCellOffsetX = -23.5;
inline constexpr double kRowLift = 30.0;
inline constexpr double kTopRowLift = 17.0;  // row 9 sits lower under the goal picture
inline constexpr double kStartOffsetX = -205.0;
inline constexpr double kStartOffsetY = -273.5;

// Where the pieces sharing one cell stand, added to the cell's position.
inline constexpr eng::Vec2 cellSlotOffset[5] = {
    {0.f, 0.f}, {-11.5f, 7.f}, {11.5f, 7.f}, {-11.5f, -22.f}, {11.5f, -22.f}};
// The slots used when k pieces share a cell (row k - 1), in ascending piece order.
inline constexpr int kSharedSlots[4][4] = {{0, 0, 0, 0}, {1, 4, 0, 0}, {1, 2, 3, 0}, {1, 2, 3, 4}};

inline constexpr float kDiceButtonY = 62.f;
inline constexpr float kDiceButtonTouchHeight = 1.3f;  // the dice button takes touches a bit above and below
inline constexpr float kDiceLayerY = 0.092f;           // of the window height
// The dice of a survival enemy or the online opponent: a background and the throw, each placed
// from the screen position of the thrower's cell.
inline constexpr const char* kEnemyDiceBg = "game/dice/game_img_enemydicebg.png";
struct DicePlacement {
    eng::Vec2 bgOffset;
    float bgScale;
    eng::Vec2 diceOffset;
    float diceScale;
};

// Times (seconds).
inline constexpr float kThrowToMove = 1.1f;
inline constexpr float kFadeIn = 0.5f;
inline constexpr float kHop = 0.4f;
inline constexpr float kSquashHalf = 0.2f;
inline constexpr float kSquashY = 0.8f;
inline constexpr float kLadderStep = 0.2f;
inline constexpr float kSnakeRide = 2.0f;
inline constexpr float kSlotHop = 0.2f;
inline constexpr int kSharedCellMax = 4;  // rows of kSharedSlots

// Jump heights.
inline constexpr float kFirstHopHeight = 15.f;
inline constexpr float kHopHeightSmall = 20.f;  // modes drawn at half scale
inline constexpr float kHopHeightLocal = 15.f;
inline constexpr float kShadowHopSmall = -35.f;
inline constexpr float kShadowHopLocal = -15.f;
inline constexpr float kLadderHopHeight = 5.f;
inline constexpr float kSlotHopHeight = 10.f;

// Pieces and shadows.
inline constexpr float kScaleLocal = 1.f;
inline constexpr float kScaleSmall = 0.5f;
inline constexpr uint8_t kShadowOpacity = 200;
inline constexpr float kShadowScaleSmall = 2.5f;
inline constexpr float kShadowYSmall = -10.f;
inline constexpr float kShadowYLocal = -5.f;

// Pictures.
inline constexpr const char* kThrowFrame = "game/dice/game_ani_throw%d.png";
inline constexpr const char* kDiceButton = "game/dice/game_button_dicebg.png";
inline constexpr const char* kShadowPicture = "game/game_img_shadow.png";
inline constexpr const char* kLocalPiece = "game/game_unit_smallpon%d.png";

// Piece indices of the match against the computer.
inline constexpr int kComputerPlayerIndex = 4;

// Action tag of a shadow's hop in place, so that the next hop can replace it.
inline constexpr int kShadowHopAction = 20;

// Timer keys of the board scene.
inline constexpr const char* kDiceDelayKey = "diceDrowDelayTime";
inline constexpr const char* kEnemyThrowKey = "enemyDiceDrow";
inline constexpr const char* kEnemyMoveKey = "enemyDiceDrowDelayTime";
inline constexpr const char* kTurnOverKey = "turnOver";
}  // namespace Board

// The survival enemies (times in seconds).
namespace Board::Enemy {
inline constexpr int kPlayerIndexBase = 3;  // the enemy in slot k has playerIndex k + 3
inline constexpr int kAlert = 1;            // sleepState of an enemy that can reach the player
inline constexpr int kCalm = -1;
inline constexpr int kDestroyPoints = 50;

// Spawn bands: at a running score of at least minScore, one enemy comes while the first `slots`
// enemy slots are not all filled. Below the first row no enemy comes.
struct SpawnBand {
    int minScore;
    int slots;
};
inline constexpr SpawnBand kSpawnBands[] = {{3, 1}, {8, 2}, {14, 3}, {52, 4}, {1001, 5}};
// The spawn window around the player's cell c: m = min(c, kWindowTop) - max(c, kWindowBottom) +
// kWindowSpan cells from lo = max(c, kWindowBottom) - kWindowBehind, i.e. [max(1, c - 30),
// min(98, c + 29)].
inline constexpr int kWindowTop = 69;
inline constexpr int kWindowBottom = 31;
inline constexpr int kWindowSpan = 60;
inline constexpr int kWindowBehind = 30;
// Draws before the spawn gives up drawing and takes the first free cell of the window instead.
inline constexpr int kSpawnDraws = 64;

inline constexpr float kThrowDelay = 1.6f;   // from the end of the player's turn to the enemies' throw
inline constexpr float kThrowToMove = 1.1f;  // from the throw to the moves
inline constexpr float kStep = 0.3f;         // one cell
inline constexpr float kFadeIn = 1.0f;
inline constexpr float kFrame = 0.05f;
inline constexpr int kLookFrames = 3;
inline constexpr int kCalmFirstFrame = 0;
inline constexpr int kAlertFirstFrame = 3;
inline constexpr const char* kFrameFile = "game/game_ani_enemy%d.png";
inline constexpr float kScale = 0.8f;
inline constexpr eng::Vec2 kAnchor{0.5f, 0.2f};
// The two afterimages that follow a step.
inline constexpr uint8_t kAfterimageOpacity[2] = {120, 60};
inline constexpr float kAfterimageDelay[2] = {0.08f, 0.15f};
inline constexpr float kEffectLift = 10.f;  // effects and figures stand this much above the ghost
inline constexpr float kPlusRise = 40.f;
inline constexpr float kPlusTime = 1.0f;

// The enemies' dice.
inline constexpr int kHighCells = 90;  // from this cell on the dice sit lower and smaller
inline constexpr DicePlacement kDiceLow{{0.f, 33.f}, 1.f, {-25.f, 20.f}, 0.5f};
inline constexpr DicePlacement kDiceHigh{{0.f, 20.f}, 0.8f, {-28.f, 1.f}, 0.45f};

inline constexpr const char* kCreateEffect = "effect/createenemy.plist";
inline constexpr const char* kFireEffect = "effect/effect_fire.plist";
inline constexpr const char* kDestroyEffect = "effect/enemydestroy.plist";

// The player's death.
inline constexpr const char* kDeadPicture = "game/survival/servival_img_herodie.png";
inline constexpr float kDeathTime = 1.0f;
inline constexpr float kDeathRise = 30.f;
inline constexpr float kShake = 10.f;
inline constexpr float kShakeStep = 0.25f;
}  // namespace Board::Enemy

// The online opponent's piece (slot 1) and its throw.
namespace Board::Opponent {
inline constexpr int kPlayerIndex = 4;
inline constexpr DicePlacement kDice{{0.f, 45.f}, 1.f, {-27.f, 30.f}, 0.5f};
inline constexpr float kHopHeight = 15.f;
}  // namespace Board::Opponent

// The mystery boxes and their items (times in seconds).
namespace Board::Item {
inline constexpr int kBoxCells[] = {5, 13, 25, 33, 43, 55, 61, 75, 87};
inline constexpr const char* kBoxPicture = "game/survival/survival_img_itembox.png";
inline constexpr float kBoxFadeIn = 0.3f;
inline constexpr float kBoxJump = 0.3f;
inline constexpr float kBoxJumpHeight = 10.f;
inline constexpr float kBoxBurst = 0.5f;
inline constexpr float kBoxBurstScale = 1.5f;

// The draw: v = r mod 100 falls in one row, tested in this order; a row with crowdedItem >= 0
// gives that item instead while at least kCrowd enemies are present. Anything else: the fallback.
struct DrawBand {
    int lo, hi;
    int item;
    int crowdedItem;
};
inline constexpr int kDrawModulo = 100;
inline constexpr int kCrowd = 4;
inline constexpr DrawBand kDrawBands[] = {
    {0, 18, 4, -1}, {20, 38, 4, 5}, {40, 44, 2, -1}, {46, 50, 0, -1}, {52, 74, 1, -1}};
inline constexpr int kDrawFallback = 3;

// How long after the item's effect the player's turn ends, by item; the step back (a negative
// value) ends it with its own move.
inline constexpr float kTurnEnd[6] = {1.0f, -1.f, 4.0f, 1.0f, 1.0f, 1.5f};

inline constexpr int kTripleFactor = 3;
inline constexpr const char* kTriplePicture = "game/survival/survival_effect_scorex3.png";
inline constexpr float kTripleLift = 30.f;
inline constexpr float kTripleScale = 0.6f;
inline constexpr float kTripleRise = 40.f;
inline constexpr float kTripleTime = 1.0f;

inline constexpr int kShieldTurns = 3;
inline constexpr const char* kShieldPicture = "game/survival/survival_effect_shield.png";
inline constexpr float kShieldStartScale = 3.0f;
inline constexpr float kShieldScale = 1.5f;
inline constexpr float kShieldGrow = 0.8f;
inline constexpr float kShieldSound = 0.6f;
inline constexpr float kShieldPlace = 0.25f;  // of the shield picture's size, in the player's picture
inline constexpr float kShieldLift = 10.f;
// The shield's opacity with n turns left: (n - 1) x 50 + 100.
inline constexpr int kShieldFadeStep = 50;
inline constexpr int kShieldFadeBase = 100;

inline constexpr float kCrossStep = 0.15f;  // per cell along each arm
inline constexpr const char* kBoomFrame = "game/survival/survival_effect_boom%d.png";
inline constexpr int kBoomFrames = 3;
inline constexpr float kBoomFrameTime = 0.3f;
inline constexpr float kBoomFadeIn = 0.01f;
inline constexpr int kBoomHighCell = 90;  // above this cell the explosion sits a little higher
inline constexpr float kBoomHighLift = 13.f;
inline constexpr float kBoomDestroy = 0.5f;  // from the tint to the enemy's end

inline constexpr const char* kSleepFrame = "game/survival/survival_effect_sleep%d.png";
inline constexpr int kSleepFrames = 4;
inline constexpr float kSleepFrameTime = 0.25f;
inline constexpr eng::Vec2 kSleepOffset{30.f, 40.f};
inline constexpr float kSleepScale = 0.6f;
inline constexpr int kAwake = -1;
inline constexpr int kAsleep = 0;
}  // namespace Board::Item
