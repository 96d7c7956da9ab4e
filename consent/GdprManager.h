#pragma once
// The privacy consent as the host runs it: this class only asks the host (the host::kGdprClass
// rows of host/HostMethods.h) and keeps nothing; the consent state is entirely the host's.
#include "app/services/GamePart.h"
#include "consent/ConsentConstants.h"
#include "engine/Engine.h"

class GdprManager : public eng::Ref {
public:
    /// The game's privacy consent manager (app/services/GamePart.h); asserts that there is a game.
    static GdprManager* getInstance();

    /// True when the consent scene must be shown: the host answers "consentRequest" with false.
    /// A host without the method means consent is not required.
    bool checkGdprOn();
    /// True when the host's consent process has ended; a missing method counts as ended.
    bool checkGdpr();
    /// True when the privacy options apply to this user; a missing method means they do not.
    bool getGdprCheckOn();
    /// Asks the host to show its privacy options; nothing happens without the method.
    void showPrivacyOptions();

private:
    friend class GamePart<GdprManager>;
    GdprManager() = default;
    ~GdprManager() override = default;
};
