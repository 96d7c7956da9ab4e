#pragma once
// Tags and depths of the overlays that lie on the running scene itself, above whatever screen it
// shows, and that more than one screen looks for.

namespace SceneTag {
/// The online invitation notice: over the main menu or a match, whichever is running.
inline constexpr int InvitationNotice = 959;
/// A screen that comes before the main menu (the terms agreement, the privacy consent, the intro),
/// on its own scene: while it runs, no online message leads away from it or lays a notice on it
/// (hNetworkMessage::beforeMenuRunning).
inline constexpr int BeforeMenuScreen = 958;
}  // namespace SceneTag

namespace SceneDepth {
inline constexpr int InvitationNotice = 1000;
}  // namespace SceneDepth
