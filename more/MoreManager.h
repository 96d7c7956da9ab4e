#pragma once
// The cross-promotion catalogue's gatekeeper. This build has no catalogue: it never downloads one
// and always answers that the catalogue cannot be shown, so callers take their store-page path.
#include "engine/Engine.h"

class MoreManager : public eng::Ref {
public:
    static MoreManager* getInstance();
    static void releaseInstance();

    /// Whether the catalogue may be shown now; answered at once. Always false here.
    bool isMoreViewOk() const { return false; }

private:
    MoreManager() = default;
    static MoreManager* instance_;
};
