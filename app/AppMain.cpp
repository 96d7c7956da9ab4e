#include "app/AppMain.h"

#include <memory>

#include "app/AppConstants.h"
#include "app/AppDelegate.h"
#include "app/hNetworkMessage.h"
#include "app/hSound.h"
#include "board/TorvanelScene.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "engine/Engine.h"
#include "more/MoreManager.h"
#include "state/hGamehandler.h"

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

void releaseGameSingletons() {
    // The board scene first: it may still reach the bridge and the game state while it goes.
    TorvanelScene::releaseInstance();
    hNetworkMessage::releaseInstance();
    hGamehandler::releaseInstance();
    hSound::releaseInstance();
    AgreeManager::releaseInstance();
    GdprManager::purgeGdprManager();
    MoreManager::releaseInstance();
}
