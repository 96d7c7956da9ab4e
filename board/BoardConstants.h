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
}  // namespace Board
