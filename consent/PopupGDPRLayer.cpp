/*
 * Tells the host about itself from the constructor; init then makes the privacy call and starts a
 * one-shot keyed timer whose callback takes the layer out of its parent.
 */
#include "consent/PopupGDPRLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/hNetworkMessage.h"
#include "consent/ConsentConstants.h"
#include "consent/GdprManager.h"

namespace {
constexpr const char* kRemoveKey = "PopupGDPRLayer.removeMySelf";
}

PopupGDPRLayer::PopupGDPRLayer() {
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
}

bool PopupGDPRLayer::init() {
    // A failure here ends before the privacy call, though the constructor's message has already
    // gone out.
    if (!eng::Layer::init()) return false;
    viewPopupGDPR();
    return true;
}

void PopupGDPRLayer::viewPopupGDPR() {
    GdprManager::getInstance()->showPrivacyOptions();
    scheduleOnce([this](float dt) { removeMySelf(dt); }, consent::kPrivacyLayerSeconds, kRemoveKey);
}

void PopupGDPRLayer::removeMySelf(float) {
    eng::RefPtr<PopupGDPRLayer> self(this);  // the parent may hold the only reference
    removeFromParent();
}
