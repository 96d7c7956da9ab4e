#pragma once
// The HUD's and its overlays' fixed numbers: button ids, depths and times (seconds). Positions are
// fractions of the 480 x 800 window unless they say otherwise.
#include <cstdint>

namespace HudId {
inline constexpr int Pause = 10;
inline constexpr int Roulette = 11;
inline constexpr int Dice = 12;
inline constexpr int AutoFirst = 100;  // auto buttons of turn index 0..3
inline constexpr int AutoLast = 103;
}  // namespace HudId

namespace Hud {
inline constexpr float kRetryDelay = 0.01f;
inline constexpr float kCursorBlink = 0.4f;
inline constexpr int kCursorBlinks = 3;
inline constexpr float kCursorWait = 0.5f;
inline constexpr float kCursorScale = 1.25f;
inline constexpr float kCursorY = 0.06f;
inline constexpr float kStartBlink = 0.5f;
inline constexpr int kStartBlinks = 3;
inline constexpr float kHintFrame = 0.1f;
inline constexpr int kHintFrames = 3;
inline constexpr float kHintY = 0.08f;
inline constexpr float kArrowY = 0.14f;
inline constexpr float kArrowDrop = 10.f;
inline constexpr float kArrowTime = 0.7f;
inline constexpr float kPanelY = 0.06f;
inline constexpr float kAutoSelectedScale = 1.1f;
inline constexpr float kCursorXLocal[4] = {0.12f, 0.28f, 0.72f, 0.88f};
inline constexpr float kCursorXComputer[2] = {0.1f, 0.9f};
inline constexpr float kComPanelX[2] = {0.3f, 0.7f};
inline constexpr float kPauseX = 0.94f, kPauseY = 0.87f;
inline constexpr float kGoalX = 0.08f, kGoalY = 0.85f;

inline constexpr int kDepthBackground = 0;
inline constexpr int kDepthHudButton = 1;
inline constexpr int kDepthStartBg = 0, kDepthStartText = 1;
inline constexpr int kDepthCursor = 0;
inline constexpr int kDepthPanel = 0, kDepthPanelButton = 1;
inline constexpr int kDepthArrow = 2, kDepthHint = 3;
inline constexpr int kDepthTip = 3;

inline constexpr int kSurvivalTipShows = 5;  // the tip stops after this many dismissals
inline constexpr int kBackKey = 6;

inline constexpr const char* kBackground = "game/game_img_bg.png";
inline constexpr const char* kPauseButton = "game/game_btn_pause.png";
inline constexpr const char* kGoal = "game/game_img_goal.png";
inline constexpr const char* kStartBg = "game/game_img_startbg.png";
inline constexpr const char* kStartText = "game/game_img_start.png";
inline constexpr const char* kInfoBar = "game/game_img_infobg.png";
inline constexpr const char* kLocalAuto = "game/game_unit_pon%d.png";
inline constexpr const char* kNonPlayer = "game/game_unit_nonplayer.png";
inline constexpr const char* kComPanel = "game/game_img_vscominfobg.png";
inline constexpr const char* kPanelMe = "game/game_text_pannelme.png";
inline constexpr const char* kPanelCom = "game/game_text_pannelcom.png";
inline constexpr const char* kAutoOff = "game/game_btn_auto0.png";
inline constexpr const char* kAutoOn = "game/game_btn_auto1.png";
inline constexpr const char* kTurnCursor = "game/game_img_smallturncursor.png";
inline constexpr const char* kHintFrameFile = "more/button%d.png";
inline constexpr const char* kHintArrow = "game/game_btn_cursor.png";
}  // namespace Hud

// Popups of the match and their buttons.
namespace Popup {
inline constexpr float kLeaveDelay = 0.4f;
inline constexpr float kPauseColumnY = 0.3f;
inline constexpr float kPauseGap = 10.f;
inline constexpr float kPauseGapOnline = 25.f;
inline constexpr float kTipOkY = 0.265f;
}  // namespace Popup

namespace PauseId {
inline constexpr int SoundOn = 1;
inline constexpr int SoundOff = 2;
inline constexpr int Menu = 3;
inline constexpr int Retry = 4;
inline constexpr int Continue = 5;
}  // namespace PauseId

namespace ResultId {
inline constexpr int Menu = 0;
inline constexpr int Retry = 1;
inline constexpr int TimeOver = 2;
inline constexpr int OpponentLost = 3;
inline constexpr int Share = 4;
}  // namespace ResultId

namespace Result {
inline constexpr float kButtonsY = 0.385f;
inline constexpr float kButtonGap = 35.f;
inline constexpr float kShareX = 0.9f, kShareY = 0.7f;
inline constexpr float kShareGap = 120.f;
inline constexpr float kShareBob = 12.f;
inline constexpr float kShareBobTime = 1.2f;
inline constexpr float kBgScale = 1.25f;
inline constexpr float kBarWidth = 380.f, kBarHeight = 90.f;
inline constexpr float kBarLeft = 190.f, kBarBelow = 48.f;
inline constexpr float kCounterScale = 0.8f;
inline constexpr float kCounterY = 0.46f;
inline constexpr float kWinCounterX = 0.3f, kLoseCounterX = 0.7f;
inline constexpr float kPulseBig = 1.28f, kPulseSmall = 1.24f, kPulseTime = 0.5f;
inline constexpr float kRankStepX = 0.25f;
inline constexpr float kPanelDrop = 30.f;
inline constexpr float kCellFontSize = 16.f;
}  // namespace Result

// The score counter's pictures: a strip of the ten digits and the group separator.
namespace Counter {
inline constexpr const char* kDigits = "game/label/game_ttf_num.png";
inline constexpr const char* kSeparator = "game/result/game_ttf_colon.png";
inline constexpr const char* kBlueDigits = "game/label/game_ttf_bluenum.png";
inline constexpr const char* kBluePlus = "game/game_text_blueplus.png";
inline constexpr int kDigitWidth = 23, kDigitHeight = 32;
inline constexpr int kBlueWidth = 18, kBlueHeight = 21;
inline constexpr int kGroupTag = 300;
inline constexpr int kPlusTag = 301;
inline constexpr float kPlusX = -30.f, kPlusY = 30.f;
inline constexpr float kPlusRise = 20.f, kPlusTime = 1.f;
inline constexpr float kPlusSignX = -5.f;
}  // namespace Counter

// The player count selection of a local match.
namespace PlayerSelect {
inline constexpr int Two = 0, Three = 1, Four = 2, Play = 3, Cancel = 4;
inline constexpr float kPanelY = 0.31f;
inline constexpr float kCountsY = 0.37f;
inline constexpr float kCountGap = 25.f;
inline constexpr float kPlayY = 0.25f;
inline constexpr float kCancelX = 0.88f, kCancelY = 0.45f;
inline constexpr int kDefaultCount = 2;
}  // namespace PlayerSelect
