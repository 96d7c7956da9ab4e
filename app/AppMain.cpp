#include "app/AppMain.h"

#include <memory>

#include "app/AppDelegate.h"
#include "app/services/AppConstants.h"
#include "engine/Engine.h"

namespace {

std::unique_ptr<AppDelegate>& applicationOwner() {
    static std::unique_ptr<AppDelegate> owner;
    return owner;
}

}  // namespace

void torvanelLibraryLoaded() {
    eng::platformLog(app::kLogTag, "torvanel library loaded");
    // The old object goes first: the engine knows one application at a time.
    applicationOwner().reset();
    applicationOwner() = std::make_unique<AppDelegate>();
}

void torvanelDestroyApplication() {
    applicationOwner().reset();
}

AppDelegate* torvanelApplication() {
    return applicationOwner().get();
}
