#pragma once
// The library's entry points: what the host's load hook, the programs and the test fixtures call
// to create and destroy the one application object.
class AppDelegate;

/// The host loaded the library: one line to the platform log, then a new application object with
/// its game object (replacing and destroying any previous one). It reads no file: the launch does.
void torvanelLibraryLoaded();
/// Destroys the application object, if any, and with it the game object and its objects. Whoever made
/// the engine calls it before the engine goes: nothing does at the process's exit.
void torvanelDestroyApplication();
/// The application object, or nullptr before the library was loaded or after it was destroyed.
AppDelegate* torvanelApplication();
