#pragma once
// The one place the game plays audio through: preloads everything on first use, plays effects
// and the single menu music track only while the player's sound switch is on. The switch is
// loaded, changed and saved by the record store (hGamehandler), which tells the game object.
// Main thread only.
#include <string>

#include "engine/core/Ref.h"

class hSound : public eng::Ref {
public:
    static hSound* sharedInstand();
    /// Drops the singleton (the application's end, tests); the next sharedInstand starts fresh.
    static void releaseInstance();

    bool init();

    /// Plays `path` (relative to the asset root) once, if the sound is on. The handle is not kept.
    void Sound_Effect(const std::string& path);
    /// Starts the looped menu music if the sound is on and it is not playing already; with the
    /// sound off it makes sure the music is stopped.
    void Sound_StartBg();
    /// Stops the music (its data stays loaded), whatever the switch says.
    void Sound_StopBg();
    /// Loads what a match plays beyond the start's preloads (the snake's sound), as its board is
    /// built: no frame of a match then reads a sound file.
    void preloadForMatch();

    /// The player's sound switch. Starts on; the record file may turn it off.
    bool soundOn = true;

protected:
    hSound() = default;
    ~hSound() override = default;
};
