#pragma once
// The one place the game plays audio through: preloads the music and the effects at the launch,
// plays effects and the single menu music track only while the player's sound switch is on. The
// switch is loaded, changed and saved by the record store (hGamehandler). Main thread only.
#include <string>

#include "app/services/GamePart.h"
#include "engine/core/Ref.h"

class hSound : public eng::Ref {
public:
    /// The game's sound manager (app/services/GamePart.h); asserts that there is a game.
    static hSound* sharedInstand();

    /// Preloads the menu music and the effects of sound/ (Sounds::kPreloaded, in that order): the
    /// launch sequence calls it once the host has set the asset path. The switch stays as it is.
    void preload();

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

private:
    friend class GamePart<hSound>;
    hSound() = default;
    ~hSound() override = default;
};
