#pragma once
// The window's events for the host's screens (HostScreens.h): SDL's presses, typed text and keys
// as the screens take them, before the game sees them. Apart from the screens so that they build
// without SDL where no window is (the tests of the screens' texts). Main thread only.
union SDL_Event;
class HostScreens;

namespace hostscreens {

/// Hands the event to the screens; true when one of them took it (the game must not see it). The
/// first call lets the screens switch SDL's text input on and off as a name is typed.
bool takeEvent(HostScreens& screens, const SDL_Event& event);

}  // namespace hostscreens
