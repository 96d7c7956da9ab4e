#pragma once
// Tags and depths of the overlays that lie on the running scene itself, above whatever screen it
// shows, and that more than one screen looks for.

namespace SceneTag {
/// The online invitation notice: over the main menu or a match, whichever is running.
inline constexpr int InvitationNotice = 959;
/// The screen of the terms agreement or of the privacy consent, on its own scene: while it runs,
/// no online message leads away from it (hNetworkMessage::consentRunning).
inline constexpr int ConsentScreen = 958;
}  // namespace SceneTag

namespace SceneDepth {
inline constexpr int InvitationNotice = 1000;
}  // namespace SceneDepth
