#pragma once
// The application shell's numbers: the design area, the frame interval, the drawing-context
// attributes, the intro's timing.

namespace app {

/// Design area in units, portrait.
inline constexpr float kDesignWidth = 480.f;
inline constexpr float kDesignHeight = 800.f;
/// 1 / 59.94 s.
inline constexpr double kFrameInterval = 0.016683351;
inline constexpr const char* kViewTitle = "Torvanel";
inline constexpr const char* kLogTag = "main";

/// Drawing-context attributes, in bits.
inline constexpr int kRedBits = 8;
inline constexpr int kGreenBits = 8;
inline constexpr int kBlueBits = 8;
inline constexpr int kAlphaBits = 8;
inline constexpr int kDepthBits = 24;
inline constexpr int kStencilBits = 8;
inline constexpr int kMultisamplingCount = 0;

/// Seconds the intro logo stays before the menu.
inline constexpr float kIntroSeconds = 1.0f;
inline constexpr const char* kIntroLogo = "intro/intro_img_ci.png";

}  // namespace app
