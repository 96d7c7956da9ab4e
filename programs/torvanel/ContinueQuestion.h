#pragma once
// The question of an interrupted match, asked at launch before the game begins: "continue the
// match?" on the game's popup panel over the sky of its menu, the game's yes and no buttons under
// it (their pictures need no words), the back key for no. A scene of its own, run on the driver's
// loop until it is answered; the session then starts from a fresh engine.
#include <functional>

#include "engine/Engine.h"

namespace continuequestion {

/// Where the yes and no buttons' centres stand, in design coordinates.
inline constexpr eng::Vec2 kYesAt{350.f, 315.f};
inline constexpr eng::Vec2 kNoAt{130.f, 315.f};

/// The question's scene in `language` (the game's order; any other reads as English). `answered`
/// is called with true for yes, with false for no or the back key.
eng::Scene* scene(int language, std::function<void(bool)> answered);

}  // namespace continuequestion
