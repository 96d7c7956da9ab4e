#include "app/AppMain.h"

#include <memory>

#include "app/AppDelegate.h"
#include "board/TorvanelScene.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "engine/Engine.h"
#include "more/MoreManager.h"

namespace {

std::unique_ptr<AppDelegate>& applicationOwner() {
    static std::unique_ptr<AppDelegate> owner;
    return owner;
}

}  // namespace

void torvanelLibraryLoaded() {
    eng::platformLog("main", "torvanel library loaded");
    // The old object goes first: the engine knows one application at a time.
    applicationOwner().reset();
    applicationOwner() = std::make_unique<AppDelegate>();
}

void torvanelDestroyApplication() { applicationOwner().reset(); }

AppDelegate* torvanelApplication() { return applicationOwner().get(); }

void releaseGameSingletons() {
    TorvanelScene::releaseInstance();
    AgreeManager::releaseInstance();
    GdprManager::purgeGdprManager();
    MoreManager::releaseInstance();
}
