#pragma once
// The application shell's numbers: the design area, the frame interval, the drawing-context
// attributes, the intro's timing, and the host message codes the front-end screens send with
// hNetworkMessage::JniMessage(code, 0).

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

/// Launches are counted up to this many; the count then stays.
inline constexpr int kMaxCountedLaunches = 5;

/// Seconds the intro logo stays before the menu.
inline constexpr float kIntroSeconds = 1.0f;
inline constexpr const char* kIntroLogo = "intro/intro_img_ci.png";

/// The click every button handler plays first.
inline constexpr const char* kButtonSound = "sound/button.ogg";

/// Host message codes (the argument is always 0 here).
enum HostMessage : int {
    kMsgSignIn = 50,
    kMsgSignOut = 51,
    kMsgQuickMatch = 52,
    kMsgShowLeaderboards = 70,
    kMsgShowAchievements = 71,
    kMsgPopupOpened = 80,
    kMsgPopupClosed = 81,
    kMsgIntroFinished = 82,
    kMsgCatalogueShown = 83,
    kMsgVideoChannel = 85,
    kMsgShare = 92,
    kMsgStorePage = 101,
    kMsgRateInStore = 102,
    kMsgSocialPage = 109,
    kMsgIntroBuilt = 122,
    kMsgLeaveMatchSearch = 123,
};

}  // namespace app

namespace HostCode {
inline constexpr int PopupOpen = 80;
inline constexpr int PopupClose = 81;
inline constexpr int LeaveMatch = 84;
inline constexpr int OnlineLeave = 59;
inline constexpr int Share = 92;
}  // namespace HostCode
