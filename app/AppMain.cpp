#include "app/AppMain.h"

#include <utility>

#include "app/AppDelegate.h"
#include "app/services/AppConstants.h"
#include "engine/Engine.h"

namespace {

// Owned here, and destroyed only when asked: never by the process's exit, when the engine it runs
// on may be gone already (whoever made the engine ends the application before it).
AppDelegate* g_application = nullptr;

}  // namespace

void torvanelLibraryLoaded() {
    eng::platformLog(app::kLogTag, "torvanel library loaded");
    // The old object goes first: the engine knows one application at a time.
    torvanelDestroyApplication();
    g_application = new AppDelegate();
}

void torvanelDestroyApplication() {
    delete std::exchange(g_application, nullptr);
}

AppDelegate* torvanelApplication() {
    return g_application;
}
