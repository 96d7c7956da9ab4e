/*
 * Builds the bar once, parked to the right of the screen, and then only moves it: sliding in or
 * out toggles the backdrop and runs one tagged move on the panel that carries all the buttons.
 * Every button and the backdrop report to ButtonCallback, which mostly passes requests to the host
 * through the bridge. Sign-in state flows the other way: the bridge's flag is polled, and the sign
 * button is replaced when the flag changes.
 */
#include "menu/GoogleSidebarLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "menu/MenuConstants.h"
#include "menu/NetworkWaitScene.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kPollKey = "GoogleSidebarLayer.signChecker";
constexpr int kSlideActionTag = 7001;
}  // namespace

bool GoogleSidebarLayer::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };

    // Two dark layers dim the menu; the transparent one only takes taps. All three hide the bar.
    const eng::Color4B shades[] = {ui::kBackdropColour, ui::kBackdropColour, {0, 0, 0, 0}};
    // Its visibility is also the record of whether the bar is open: isSidebar reads nothing else,
    // so show and hide it only together with a slide.
    backdrop_ = eng::Menu::create();
    for (const eng::Color4B& shade : shades) {
        auto* item =
            eng::MenuItemSprite::create(eng::LayerColor::create(shade, win.width, win.height), nullptr, cb);
        // All the shades carry the same id, so a tap closes the bar whichever of them takes it.
        item->setUserValue(menu::kSideBackdrop);
        item->setPosition(0.f, 0.f);
        backdrop_->addItem(item);
    }
    backdrop_->setPosition(win.width * 0.5f, win.height * 0.5f);
    backdrop_->setVisible(false);
    addChild(backdrop_);

    panel_ = eng::Layer::create();
    addChild(panel_, 1);

    // The panel picture is itself the quick-match button: taps on the panel outside its other
    // buttons start a match.
    if (auto* picture = ui::plainButton(menu::kPicSidebarPanel, menu::kSideQuickMatch, cb)) {
        // Puts the picture's right edge on the screen's right edge once the panel is at x = 0: on
        // a screen 320 wide, a picture 200 wide is centred at 220 and spans 120 to 320.
        const float halfWidth = picture->getContentSize().width * 0.5f;
        panel_->addChild(
            ui::menuAt({win.width - halfWidth, win.height * 0.5f + menu::kSidebarPictureRaise}, {picture}));
    }

    const int language = hNetworkMessage::SharedInstance()->languageIndex;
    achievements_ = ui::pictureButton(ui::languagePicture(menu::kPicSlideAchieveStem, language),
                                      menu::kSideAchievements, cb);
    leaderboards_ = ui::pictureButton(ui::languagePicture(menu::kPicSlideLeaderStem, language),
                                      menu::kSideLeaderboards, cb);
    eng::Menu* column = eng::Menu::create();
    if (achievements_) column->addItem(achievements_);
    if (leaderboards_) column->addItem(leaderboards_);
    column->alignItemsVerticallyWithPadding(win.width * 0.15f);
    column->setPosition(win.width * 0.65f, win.height * 0.6f);
    panel_->addChild(column);

    addSignButton(hNetworkMessage::SharedInstance()->signedIn);

    // The children are placed for a panel at x = 0, so this offset of one screen width moves them
    // all out of sight together.
    panel_->setPosition(win.width, 0.f);
    // An interval of 0 runs the check every frame, also while the bar is hidden, so the right
    // button is already there when it slides in.
    schedule([this](float dt) { signChecker(dt); }, 0.f, kPollKey);
    return true;
}

void GoogleSidebarLayer::cleanup() {
    unschedule(kPollKey);
    eng::Layer::cleanup();
}

void GoogleSidebarLayer::addSignButton(bool signedIn) {
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };
    eng::MenuItem* button = signedIn ? ui::pictureButton(menu::kPicSignOut, menu::kSideSignOut, cb)
                                     : ui::pictureButton(menu::kPicSignIn, menu::kSideSignIn, cb);
    if (!button) return;
    // The tag goes on the menu around the button, a direct child of the panel, and is how
    // signChecker learns which of the two buttons is present.
    panel_->addChild(ui::menuAt({win.width * 0.65f, win.height * 0.2f}, {button}), 0,
                     signedIn ? menu::kTagSignOut : menu::kTagSignIn);
}

// Compares the flag with the tags on the panel, so no copy of the last state is kept. When the
// flag turns true, `wanted` is the sign-out tag, which is not found, so the sign-in menu is
// removed and a sign-out one added; the next frame finds it and returns at once.
void GoogleSidebarLayer::signChecker(float) {
    const bool signedIn = hNetworkMessage::SharedInstance()->signedIn;
    const int wanted = signedIn ? menu::kTagSignOut : menu::kTagSignIn;
    const int stale = signedIn ? menu::kTagSignIn : menu::kTagSignOut;
    if (panel_->getChildByTag(wanted)) return;
    eng::Node* old = panel_->getChildByTag(stale);
    // With neither button present, as when its picture could not be made, the check gives up here
    // and does not try to build one every frame.
    if (!old) return;
    panel_->removeChild(old);
    addSignButton(signedIn);
}

void GoogleSidebarLayer::slideTo(eng::Vec2 position) {
    // A new slide takes over from one still running, so the bar always ends where it was sent.
    panel_->stopActionByTag(kSlideActionTag);
    eng::Action* move = eng::EaseExponentialIn::create(eng::MoveTo::create(menu::kSlideSeconds, position));
    move->setTag(kSlideActionTag);
    panel_->runAction(move);
}

void GoogleSidebarLayer::sidebar_SlideIn() {
    backdrop_->setVisible(true);
    slideTo({0.f, 0.f});
}

void GoogleSidebarLayer::sidebar_SlideOut() {
    // isSidebar is false from this moment, while the panel is still on its way out.
    backdrop_->setVisible(false);
    slideTo({eng::Director::getInstance()->getVisibleSize().width, 0.f});
}

bool GoogleSidebarLayer::isSidebar() const {
    return backdrop_->isVisible();
}

void GoogleSidebarLayer::ButtonCallback(eng::Ref* sender) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    switch (ui::idOf(sender)) {
        case menu::kSideQuickMatch:
            // Without a sign-in the tap only asks the host for one. No match is remembered, so the
            // player has to tap again afterwards.
            if (!bridge->signedIn) {
                bridge->JniMessage(HostMessage::SignIn, 0);
                break;
            }
            bridge->analytics_ScreenName(menu::kScreenMultiplay);
            bridge->analytics_Event(menu::kEventSidebar, menu::kActionSelect, menu::kEventSideMultiplay);
            hGamehandler::sharedInstand()->gameMode = GameMode::Online;
            hSound::sharedInstand()->Sound_StopBg();
            eng::Director::getInstance()->replaceScene(NetworkWaitScene::scene());
            bridge->JniMessage(HostMessage::QuickMatch, 0);
            break;
        case menu::kSideAchievements:
            bridge->analytics_Event(menu::kEventSidebar, menu::kActionSelect, "SIDE_ACHIEVEMENTS");
            bridge->JniMessage(HostMessage::ShowAchievements, 0);
            break;
        case menu::kSideLeaderboards:
            bridge->analytics_Event(menu::kEventSidebar, menu::kActionSelect, "SIDE_LEADERBOARDS");
            bridge->JniMessage(HostMessage::ShowLeaderboards, 0);
            break;
        // Both sign requests leave the button as it is; signChecker swaps it once the bridge's
        // flag really changes, so a refused or cancelled sign-in needs no undoing.
        case menu::kSideSignIn:
            bridge->JniMessage(HostMessage::SignIn, 0);
            break;
        case menu::kSideSignOut:
            bridge->JniMessage(HostMessage::SignOut, 0);
            break;
        case menu::kSideBackdrop:
            sidebar_SlideOut();
            break;
        default:
            break;
    }
}
