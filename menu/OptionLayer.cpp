/*
 * Builds the options popup as a modal layer: backdrops first, then a panel that holds the close
 * button, a column of option buttons and the version text. The buttons share one handler,
 * ButtonCallback(), which tells them apart by the id stored in the tapped item. The sound switch
 * is a single button whose picture and id change together, so its id doubles as the state it
 * shows. The host is told when the popup opens in init() and when it goes in cleanup().
 */
#include "menu/OptionLayer.h"

#include <string>

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "consent/GdprManager.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

bool OptionLayer::init() {
    if (!eng::Layer::init()) return false;
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->JniMessage(HostMessage::PopupOpened, 0);

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    ui::addBackdrops(this, 0, win);

    eng::Scale9Sprite* panel =
        eng::Scale9Sprite::create(menu::kPicPopupPanel, menu::kPanelSource, menu::kPanelCentre);
    if (!panel) return true;  // nothing to hold the buttons; the backdrops still keep the menu modal
    panel->setPreferredSize(menu::kOptionPanelSize);
    panel->setPosition(win.width * 0.5f, win.height * 0.25f);
    addChild(panel);
    // The panel's children are placed by fractions of its own size, not the window's: with a width
    // of 400, the close button's 0.98 gives x = 392.
    const eng::Size bg = panel->getContentSize();
    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };

    if (auto* close = ui::pictureButton(menu::kPicPopupClose, menu::kOptClose, cb))
        panel->addChild(ui::menuAt({bg.width * 0.98f, bg.height * 0.98f}, {close}));

    const bool soundOn = hSound::sharedInstand()->soundOn;
    soundButton_ = ui::plainButton(soundOn ? menu::kPicSoundOn : menu::kPicSoundOff,
                                   soundOn ? menu::kOptSoundOn : menu::kOptSoundOff, cb);
    eng::MenuItem* review = ui::pictureButton(menu::kPicReview, menu::kOptReview, cb);
    eng::MenuItem* social = ui::pictureButton(menu::kPicLongSocial, menu::kOptSocial, cb);
    if (GdprManager::getInstance()->getGdprCheckOn())
        privacyButton_ = ui::pictureButton(menu::kPicPrivacy, menu::kOptPrivacy, cb);

    eng::Menu* column = eng::Menu::create();
    // The cast gives the braced list a single element type, without which it would not compile.
    // Items that are nullptr are skipped, so the column closes up around a missing button.
    for (eng::MenuItem* item : {static_cast<eng::MenuItem*>(soundButton_), review, social, privacyButton_})
        if (item) column->addItem(item);
    // Four buttons have to share the height that three otherwise fill, hence a gap of 12 instead
    // of 28.
    column->alignItemsVerticallyWithPadding(privacyButton_ ? menu::kOptionGapWithPrivacy
                                                           : menu::kOptionGapWithoutPrivacy);
    column->setPosition(bg.width * 0.5f, bg.height * 0.52f);
    panel->addChild(column);

    if (bridge->versionName) {
        const std::string text = "Ver " + *bridge->versionName;
        if (eng::Label* version =
                eng::Label::createWithSystemFont(text, "Helvetica", menu::kVersionFontSize)) {
            version->setTextColor(eng::Color4B(0, 0, 0, 255));
            const eng::Size size = version->getContentSize();
            // Derived from the label's own size, so a longer version text moves further right.
            version->setPosition(size.width, size.height);
            panel->addChild(version);
        }
    }
    return true;
}

void OptionLayer::cleanup() {
    // A repeated cleanup sends the message only the first time; the base class cleanup still runs
    // on each call.
    if (!closed_) {
        closed_ = true;
        hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
    }
    eng::Layer::cleanup();
}

// Changes only how the button looks and what its next tap means; storing the setting is left to
// ButtonCallback().
void OptionLayer::showSoundState(bool on) {
    if (!soundButton_) return;
    const char* picture = on ? menu::kPicSoundOn : menu::kPicSoundOff;
    eng::Sprite* normal = eng::Sprite::create(picture);
    // Leaves before anything is touched, so the old picture and the old id still belong together.
    if (!normal) return;
    soundButton_->setNormalImage(normal);
    soundButton_->setSelectedImage(eng::Sprite::createWithTexture(normal->getTexture()));
    // The id must follow the picture, because the next tap is dispatched by it.
    soundButton_->setUserValue(on ? menu::kOptSoundOn : menu::kOptSoundOff);
}

void OptionLayer::ButtonCallback(eng::Ref* sender) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    eng::RefPtr<OptionLayer> self(this);  // removal below may otherwise destroy the popup mid-call
    switch (ui::idOf(sender)) {
        // The id names the state shown before the tap: id 0 shows "on", so the tap turns the
        // button to "off" with id 1 and saves 0. The next tap then lands in the case below.
        case menu::kOptSoundOn:
            showSoundState(false);
            hGamehandler::sharedInstand()->gameData_Save(_saveGameDataKind::SoundSwitch, 0);
            break;
        case menu::kOptSoundOff:
            showSoundState(true);
            hGamehandler::sharedInstand()->gameData_Save(_saveGameDataKind::SoundSwitch, 1);
            break;
        case menu::kOptReview:
            bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, "REVIEW");
            bridge->JniMessage(HostMessage::RateInStore, 0);
            removeFromParent();
            break;
        case menu::kOptSocial:
            bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, "FACEBOOK");
            bridge->JniMessage(HostMessage::SocialPage, 0);
            removeFromParent();
            break;
        case menu::kOptClose:
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            removeFromParent();
            break;
        case menu::kOptPrivacy:
            // Works only while the popup is a direct child of the main menu; under another parent
            // the cast yields nullptr and nothing opens. The options popup itself stays open.
            if (auto* mainMenu = dynamic_cast<MainMenuScene*>(getParent())) mainMenu->viewPopupGDPR();
            hSound::sharedInstand()->Sound_Effect(Sounds::Button);
            break;
        default:
            break;
    }
}
