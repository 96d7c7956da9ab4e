#pragma once
// What a match shows, plays and emits after its first frames: the dice faces, the pieces' shadow,
// the snake's sound, and in survival the enemies, their dice, the items and the particle effects.
// The board loads them as it is built (a render device that draws from a picture's pixels decodes
// them then too) and holds the pictures for as long as it stands, so that no frame of a match
// looks for or reads a file, whatever the dice show first. Main thread only.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "state/GameMode.h"

class MatchAssets {
public:
    /// Loads what a match of `mode` needs; what is missing from the asset set is left out (the
    /// node that shows it is then not made, as without the preload).
    void load(GameMode mode);
    /// The pictures held.
    size_t pictureCount() const { return pictures_.size(); }

private:
    void picture(const std::string& path);
    void pictures(const std::vector<std::string>& paths);

    std::vector<eng::RefPtr<eng::Texture>> pictures_;
};
