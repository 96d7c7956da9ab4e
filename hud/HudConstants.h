#pragma once
// The HUD's and its overlays' fixed numbers: button ids, depths and times (seconds). Positions are
// fractions of the 480 x 800 window unless they say otherwise.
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

inline constexpr int kDepthStartBg = 0, kDepthStartText = 1;
inline constexpr int kDepthCursor = 0;
inline constexpr int kDepthPanel = 0, kDepthPanelButton = 1;
inline constexpr int kDepthArrow = 2, kDepthHint = 3;
inline constexpr int kDepthTip = 3;
}  // namespace Hud

// Popups of the match: the two tap-swallowing backdrops and their buttons.
namespace Popup {
inline constexpr uint8_t kBackdropAlpha = 120;
inline constexpr float kLeaveDelay = 0.4f;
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
inline constexpr int Share = 4;
}  // namespace ResultId
