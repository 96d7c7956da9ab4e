#pragma once
// The board scene's fixed numbers: the tags and depths under which every overlay is added, found
// and removed, the geometry of the board, and the times of the turn cycle (seconds).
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
inline constexpr int AutoPicture = 24;  // child of an auto button's normal image
inline constexpr int PlayerDice = 200;
inline constexpr int EnemyDice = 201;
inline constexpr int Result = 202;
inline constexpr int OnlineStandby = 203;
inline constexpr int SleepEffect = 204;
inline constexpr int Shield = 205;
inline constexpr int OnlineInvite = 959;  // the invitation notice, a child of the running scene
}  // namespace BoardTag

namespace BoardDepth {
inline constexpr int Background = 0;
inline constexpr int Piece = 0;
inline constexpr int PieceShadow = 0;
inline constexpr int DiceButton = 1;
inline constexpr int Dice = 2;
inline constexpr int PlayerSelect = 100;
inline constexpr int Result = 101;
inline constexpr int OnlineStandby = 102;
inline constexpr int NoticeLost = 103;
inline constexpr int Roulette = 104;
inline constexpr int SlotMachine = 105;
inline constexpr int TurnPanel = 106;
inline constexpr int PausePopup = 107;
}  // namespace BoardDepth

namespace Board {
inline constexpr int kCellCount = 101;  // 0 is the start position beside the board
inline constexpr int kGoalCell = 100;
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
inline constexpr float kThrowFrameDelay = 0.05f;
inline constexpr int kThrowFrames = 8;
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
inline constexpr const char* kHumanPiece = "game/game_unit_me.png";
inline constexpr const char* kComputerPiece = "game/game_unit_com.png";

// Piece indices of the match against the computer.
inline constexpr int kHumanSlot = 0;
inline constexpr int kComputerSlot = 1;
inline constexpr int kComputerPlayerIndex = 4;

// Action tag of a shadow's hop in place, so that the next hop can replace it.
inline constexpr int kShadowHopAction = 20;

// Timer keys of the board scene.
inline constexpr const char* kDiceDelayKey = "diceDrowDelayTime";
}  // namespace Board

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

namespace HostCode {
inline constexpr int PopupOpen = 80;
inline constexpr int PopupClose = 81;
inline constexpr int LeaveMatch = 84;
inline constexpr int OnlineLeave = 59;
inline constexpr int Share = 92;
}  // namespace HostCode
