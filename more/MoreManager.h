#pragma once
// The cross-promotion catalogue's gatekeeper. This build has no catalogue: it never downloads one
// and always answers that the catalogue cannot be shown, so callers take their store-page path.
#include "app/services/GamePart.h"
#include "engine/Engine.h"

class MoreManager : public eng::Ref {
public:
    /// The game's catalogue manager (app/services/GamePart.h); asserts that there is a game.
    static MoreManager* getInstance();

    /// Whether the catalogue may be shown now; answered at once. Always false here.
    bool isMoreViewOk() const { return false; }

private:
    friend class GamePart<MoreManager>;
    MoreManager() = default;
    ~MoreManager() override = default;
};
