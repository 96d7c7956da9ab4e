#pragma once
// The library's entry points: what the host's load hook, the programs and the test fixtures call
// to create and destroy the one application object.
class AppDelegate;

/// The host loaded the library: one line to the platform log, then a new application object
/// (replacing and destroying any previous one).
void torvanelLibraryLoaded();
/// Destroys the application object, if any; its destructor releases the game's singletons.
void torvanelDestroyApplication();
/// The application object, or nullptr before the library was loaded or after it was destroyed.
AppDelegate* torvanelApplication();
/// Releases every game singleton that exists (bridge, game state, sound, board scene, terms,
/// consent and catalogue managers). Safe to call when none exists.
void releaseGameSingletons();
