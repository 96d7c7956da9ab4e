#pragma once
// The HUD's and its overlays' fixed numbers: button ids, depths and times (seconds). Positions are
// fractions of the 480 x 800 window unless they say otherwise.
#include <cstdint>

#include "engine/core/Types.h"

namespace HudId {
inline constexpr int Pause = 10;
inline constexpr int Roulette = 11;
inline constexpr int Dice = 12;
inline constexpr int AutoFirst = 100;  // auto buttons of turn index 0..3
inline constexpr int AutoLast = 103;
}  // namespace HudId

namespace Hud {
inline constexpr const char* kDiceFace = "game/dice/game_ani_dicenum%d.png";  // 1..6
inline constexpr int kDiceFaces = 6;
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

// The survival match's HUD: the roulette button and gauge, the score panel, the turn banners.
namespace SurvivalHud {
inline constexpr float kCursorX = 0.1f;
inline constexpr float kRouletteX = 0.28f;
// The score panel (100 high) stands on the screen's lower edge; the numbers' baselines are where
// its picture leaves room for them (32 and 62 units below its top).
inline constexpr float kScorePanelX = 0.79f, kScorePanelY = 0.0625f;
inline constexpr float kScoreX = 0.93f, kScoreY = 0.085f, kScoreScale = 0.75f;
inline constexpr float kTopX = 0.92f, kTopY = 0.0475f, kTopScale = 0.5f;
inline constexpr float kSleepWait = 0.1f;  // the sleeping player's cursor waits this little
inline constexpr float kRouletteFrame = 0.2f;
inline constexpr int kRouletteFrames = 2;
inline constexpr float kGaugeTime = 1.f;
inline constexpr const char* kRouletteButton = "game/survival_btn_roulette%d.png";
inline constexpr const char* kScorePanel = "game/game_img_scorepannelbg.png";

// The turn banner: a cover that takes every tap, a dark band across the middle, and the text
// (with its icon) passing from right to left.
inline constexpr uint8_t kCoverOpacity = 120;
inline constexpr uint8_t kBandOpacity = 190;
inline constexpr float kBandHeight = 0.1f;  // of the window height
inline constexpr float kBannerIn = 0.3f, kBannerStay = 0.8f, kBannerOut = 0.3f;
inline constexpr eng::Vec2 kBannerIcon{-30.f, 23.f};
inline constexpr const char* kMyTurn = "game/game_text_myturn.png";
inline constexpr const char* kEnemyTurn = "game/game_text_enemyturn.png";
inline constexpr float kMyIconScale = 0.8f, kEnemyIconScale = 1.f;
}  // namespace SurvivalHud

// The online match's HUD: the standby panel and its watchdog, the turn cursor and the turn time
// limit, the bottom panels with the two participants.
namespace OnlineHud {
// The standby panel: a dark band across the middle with the waiting text and a turning picture.
inline constexpr uint8_t kBandOpacity = 200;
inline constexpr float kBandHeight = 60.f;
inline constexpr float kTextSize = 22.f;
inline constexpr float kLoadingGap = 30.f;  // from the text's right end to the picture's centre
inline constexpr float kBandMargin = 12.f;  // the text and the picture keep this far from the edges
inline constexpr float kBandPadding = 6.f;  // and this far from the band's top and bottom
inline constexpr float kLoadingTurn = -30.f;
inline constexpr float kLoadingStep = 0.1f;
inline constexpr const char* kLoading = "game/game_img_loading.png";
// The wait watchdog: host message 66 this long after the standby panel, or into the opponent's
// turn.
inline constexpr float kStandbyWatchdog = 20.f;
inline constexpr float kOpponentWatchdog = 30.f;

inline constexpr const char* kTurnCursor = "game/game_img_turncursor.png";
inline constexpr float kCursorScaleX = 2.f, kCursorScaleY = 1.f;
inline constexpr uint8_t kCursorOpacity = 180;
inline constexpr float kCursorInset = 0.f;  // cursor x: on the participant's panel
inline constexpr float kCursorXLocal = 0.25f, kCursorXOpponent = 0.75f;

// The turn time limit: counted down once a second from 20; the toasts at 10 and 5 to 1, the
// time-out when it drops below 0 (21 s after the turn began).
inline constexpr int kTurnSeconds = 20;
inline constexpr float kTick = 1.f;
inline constexpr int kWarnAt = 10;
inline constexpr int kCountdownFrom = 5;

// The bottom panels: one per participant, the local one on the left, each clear of the dice
// button in the middle (x 185 to 295) and of the pieces at the screen's edges.
inline constexpr float kPanelX[2] = {0.25f, 0.75f};
inline constexpr float kPanelScale = 0.88f;
inline constexpr const char* kFlag = "flag/%s.png";
inline constexpr const char* kNoFlag = "flag/none.png";
// Both names at one size, each in a box on the panel's right part: a long name is drawn smaller.
inline constexpr float kNameSize = 14.f;
inline constexpr eng::Size kNameBox{76.f, 22.f};
inline constexpr float kPointsScale = 0.5f;
inline constexpr const char* kPointsMark = "global/global_text_p.png";
// Inside a panel, from its centre: the flag on the left, the name on top, the points below.
inline constexpr eng::Vec2 kFlagAt{-38.f, 0.f};
inline constexpr eng::Vec2 kNameAt{16.f, 11.f};     // the name box's centre
inline constexpr eng::Vec2 kPointsAt{43.f, -24.f};  // the number's right end, its baseline; "P" after it
inline constexpr float kFlagScale = 0.6f;
// The participants' pieces beside their panels; the local one is the auto button, its AUTO mark
// under the piece so that the piece and its number stay in sight.
inline constexpr const char* kLocalPiece = "game/game_unit_smallpon1.png";
inline constexpr const char* kOpponentPiece = "game/game_unit_smallpon4.png";
inline constexpr float kPieceScale = 1.5f, kPieceSelectedScale = 1.55f;
inline constexpr float kAutoX = 0.0625f, kAutoY = 0.08f;
inline constexpr float kOpponentX = 0.9375f, kOpponentY = 0.06f;
inline constexpr float kAutoTouch = 2.f;  // the auto button takes touches over twice its size
}  // namespace OnlineHud

// The survival overlays: the item slot machine and the roulette.
namespace SlotMachine {
inline constexpr const char* kFrame = "game/survival_img_slotbg.png";
inline constexpr float kFirstStep = 0.1f;  // the first roll's time; each next d + d x d
inline constexpr float kStopAbove = 1.5f;  // a roll longer than this stops on the result
inline constexpr float kStallStep = 2.0f;  // ... or, off the result, rolls on at this pace
inline constexpr float kEffectDelay = 1.0f;
inline constexpr int kFrameDepth = 1, kPictureDepth = 0;
}  // namespace SlotMachine

namespace Roulette {
inline constexpr int kPositions = 6;
// What each position shows, clockwise from the top: the number is value + 1 (1, 4, 2, 5, 3, 6).
inline constexpr int kValues[kPositions] = {0, 3, 1, 4, 2, 5};
inline constexpr eng::Vec2 kOffsets[kPositions] = {{0.f, 113.f},  {99.f, 56.f},   {99.f, -57.f},
                                                   {0.f, -114.f}, {-99.f, -57.f}, {-99.f, 56.f}};
inline constexpr float kTurn = 60.f;  // degrees of the selector per position
inline constexpr float kBgX = 0.5f, kBgY = 0.6f;
inline constexpr float kStopX = 0.5f, kStopY = 0.2f;
inline constexpr uint8_t kSelectorOpacity = 150;
inline constexpr int kSelectorDepth = 1, kNumberDepth = 2;
inline constexpr float kFirstStep = 0.01f;
inline constexpr float kStep = 0.1f;
inline constexpr float kBlinkTime = 0.5f;
inline constexpr int kBlinks = 3;
inline constexpr float kExitDelay = 0.7f;
inline constexpr int kStopId = 1;
inline constexpr const char* kBackground = "game/survival/survival_img_roulettebg.png";
inline constexpr const char* kStopButton = "game/survival/survival_btn_roulettestop.png";
inline constexpr const char* kNumber = "game/survival/survival_text_no%d.png";
inline constexpr const char* kSelector = "game/survival/survival_img_select.png";
}  // namespace Roulette

// Popups of the match and their buttons.
namespace Popup {
inline constexpr float kLeaveDelay = 0.4f;
inline constexpr float kPauseColumnY = 0.3f;
inline constexpr float kPauseGap = 10.f;
inline constexpr float kPauseGapOnline = 25.f;
inline constexpr float kTipOkY = 0.265f;
// The survival tip's sentences, one beside each of the picture's four rows (picture units from its
// top left corner): a box from x 96 to 24 short of the right edge, 62 high around the row's middle.
inline constexpr float kTipRowMiddle = 115.f, kTipRowStep = 66.f;
inline constexpr float kTipTextLeft = 96.f, kTipTextRightMargin = 24.f, kTipTextHeight = 62.f;
inline constexpr float kTipFontSize = 17.f;
inline constexpr eng::Color4B kTipTextColour{74, 44, 18, 255};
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
inline constexpr const char* kNewTopEffect = "effect/result2.plist";  // a new survival top score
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
// Survival.
inline constexpr float kScoreY = 0.5f, kTopY = 0.46f;
inline constexpr float kScoreScale = 0.8f, kTopScale = 0.7f;
inline constexpr float kNewGap = 8.f, kTopGap = 8.f;  // from a mark to its number's first digit
inline constexpr float kNewBlink = 0.5f;              // one blink each
// Online: the points gained and the new total, right-aligned on one column.
inline constexpr float kOnlineTextX = 0.22f;
inline constexpr float kOnlineFigureX = 0.8f;
inline constexpr float kOnlineGainedY = 0.52f, kOnlineTotalTextY = 0.47f, kOnlineTotalY = 0.455f;
}  // namespace Result

// The score counter's pictures: a strip of the ten digits and the group separator.
namespace Counter {
inline constexpr const char* kDigits = "game/label/game_ttf_num.png";
inline constexpr const char* kSeparator = "game/result/game_ttf_colon.png";
inline constexpr const char* kBlueDigits = "game/label/game_ttf_bluenum.png";
inline constexpr const char* kBluePlus = "game/game_text_blueplus.png";
inline constexpr int kDigitWidth = 23, kDigitHeight = 32;
/// The pictures a number is drawn with: the digits' strip (cells of cellWidth x cellHeight) and the
/// group separator.
struct Strip {
    const char* digits;
    const char* separator;
    int cellWidth, cellHeight;
};
inline constexpr Strip kStrip{kDigits, kSeparator, kDigitWidth, kDigitHeight};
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
