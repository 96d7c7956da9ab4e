#pragma once
// The privacy consent as the host runs it: this class only asks the host (the host::kGdprClass
// rows of host/HostMethods.h) and keeps nothing; the consent state is entirely the host's.
#include "consent/ConsentConstants.h"
#include "engine/Engine.h"

class GdprManager : public eng::Ref {
public:
    static GdprManager* getInstance();
    /// Drops the singleton (the application's end).
    static void purgeGdprManager();
    /// Same as purgeGdprManager, under the name every game singleton offers.
    static void releaseInstance() { purgeGdprManager(); }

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
    GdprManager() = default;
    static GdprManager* instance_;
};
