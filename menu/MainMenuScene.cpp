/*
 * Builds the main menu and turns its buttons and the back key into matches, popups, host requests
 * or the online side bar. init resets the mode to Menu, starts the music if sound is on and lays
 * out the buttons, which share MenuCallback and are told apart by their ids. Popups are added
 * under fixed tags, by which onKeyReleased finds and closes them one at a time. inputLocked makes
 * the buttons deaf for a moment after an action that leaves the menu or opens a host screen.
 */
#include "menu/MainMenuScene.h"

#include "app/services/AppConstants.h"
#include "app/services/SceneTags.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/TorvanelScene.h"
#include "consent/PopupGDPRLayer.h"
#include "menu/GameExitLayer.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MenuConstants.h"
#include "menu/OptionLayer.h"
#include "more/MoreManager.h"
#include "more/MoreScene.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kUnlockKey = "MainMenuScene.delayButton";
}

eng::Scene* MainMenuScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    // If the layer cannot be made, the caller still gets a scene, only an empty one.
    if (MainMenuScene* layer = MainMenuScene::create()) scene->addChild(layer);
    return scene;
}

MainMenuScene::~MainMenuScene() = default;

bool MainMenuScene::init() {
    if (!eng::Layer::init()) return false;

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
    // The handler holds a plain pointer to this layer, so the listener must not outlive it;
    // cleanup stops it.
    keyListener_.listenWithFixedPriority(keys, menu::kKeyListenerPriority);

    inputLocked = false;
    hGamehandler::sharedInstand()->gameMode = GameMode::Menu;

    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->analytics_ScreenName(menu::kScreenMainMenu);
    bridge->JniMessage(HostMessage::PopupClosed, 0);

    hSound* sound = hSound::sharedInstand();
    if (sound->soundOn) sound->Sound_StartBg();

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    if (eng::Sprite* bg = eng::Sprite::create(menu::kPicMenuBackground)) {
        bg->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(bg);
    }
    if (eng::Sprite* title = eng::Sprite::create(menu::kPicTitle)) {
        title->setPosition(win.width * 0.5f, win.height * 0.81f);
        addChild(title);
    }
    // The word under the title is a separate picture for each language. If the one for
    // languageIndex cannot be loaded, the menu simply appears without it.
    const std::string word = ui::languagePicture(menu::kPicTitleWordStem, bridge->languageIndex);
    if (eng::Sprite* titleWord = eng::Sprite::create(word)) {
        titleWord->setPosition(win.width * 0.5f, win.height * 0.72f);
        addChild(titleWord);
    }

    MainMenu_UISet();
    sideBar();
    return true;
}

void MainMenuScene::onEnter() {
    eng::Layer::onEnter();
    // Reported from here and not from init, because init runs while the scene is still being put
    // together and the layer is not yet on the stage.
    hNetworkMessage::SharedInstance()->menuReached();
}

void MainMenuScene::cleanup() {
    // cleanup can run more than once (removal, then the scene's end): act only the first time.
    if (keyListener_.isListening()) {
        // isListening doubles as the first-time flag, and stop() clears it. Without that, a late
        // second cleanup could silence music that has been started since.
        hSound::sharedInstand()->Sound_StopBg();
        keyListener_.stop();
    }
    eng::Layer::cleanup();
}

void MainMenuScene::MainMenu_UISet() {
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    auto cb = [this](eng::Ref* sender) { MenuCallback(sender); };

    // Each button is added only if it could be made, so a missing picture costs that one button
    // and not the menu.
    if (auto* exit = ui::pictureButton(menu::kPicExit, menu::kBtnExit, cb))
        addChild(ui::menuAt({win.width * 0.1f, win.height - menu::kTopButtonsFromTop}, {exit}));
    if (auto* options = ui::pictureButton(menu::kPicOptions, menu::kBtnOptions, cb))
        addChild(ui::menuAt({win.width * 0.9f, win.height - menu::kTopButtonsFromTop}, {options}));

    // Places two buttons side by side around the middle of the screen. If only one could be made
    // it is centred alone, and with neither no menu is added.
    auto row = [&](eng::MenuItem* left, eng::MenuItem* right, float y) {
        if (!left || !right) {
            if (left || right) addChild(ui::menuAt({win.width * 0.5f, y}, {left ? left : right}));
            return;
        }
        eng::Menu* menu = eng::Menu::create(left, right);
        menu->alignItemsHorizontallyWithPadding(menu::kRowGap);
        menu->setPosition(win.width * 0.5f, y);
        addChild(menu);
    };
    row(ui::pictureButton(menu::kPicComputer, menu::kBtnComputer, cb),
        ui::pictureButton(menu::kPicLocal, menu::kBtnLocal, cb), win.height * 0.59f);
    if (auto* survival = ui::pictureButton(menu::kPicSurvival, menu::kBtnSurvival, cb))
        addChild(ui::menuAt({win.width * 0.5f, win.height * 0.41f}, {survival}));
    row(ui::pictureButton(menu::kPicAchievements, menu::kBtnAchievements, cb),
        ui::pictureButton(menu::kPicLeaderboards, menu::kBtnLeaderboards, cb), win.height * 0.26f);

    // The more-games button's pressed look is a second sprite of the normal sprite's texture.
    if (eng::Sprite* normal = eng::Sprite::create(menu::kPicMoreGames)) {
        eng::Sprite* pressed = eng::Sprite::createWithTexture(normal->getTexture());
        pressed->setColor(eng::Color3B::kGray);
        if (auto* more = eng::MenuItemSprite::create(normal, pressed, cb)) {
            // This item is not made by ui::pictureButton, so its id has to be set by hand;
            // MenuCallback could not recognise it otherwise.
            more->setUserValue(menu::kBtnMoreGames);
            addChild(ui::menuAt({win.width * 0.5f, win.height * 0.145f}, {more}));
        }
    }
}

void MainMenuScene::sideBar() {
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    auto cb = [this](eng::Ref* sender) { MenuCallback(sender); };

    if (eng::Sprite* bar = eng::Sprite::create(menu::kPicBottomBar)) {
        bar->setScaleY(menu::kBottomBarStretchY);
        bar->setPosition(win.width * 0.5f, bar->getContentSize().height * 0.5f);
        addChild(bar);
    }
    if (auto* more = ui::pictureButton(menu::kPicMoreGamesBar, menu::kBtnMoreGamesBar, cb))
        addChild(ui::menuAt({win.width * 0.1f, 32.f}, {more}));
    if (auto* share = ui::pictureButton(menu::kPicShare, menu::kBtnShare, cb))
        addChild(ui::menuAt({win.width * 0.36f, 33.f}, {share}));

    // The video and the social button take turns, one menu after the other, for the whole run.
    hGamehandler* state = hGamehandler::sharedInstand();
    // The flag lives in the game state object and so outlasts this scene. While it is false the
    // social button is shown and the flag becomes true; the next menu then shows the video button
    // and sets it back. It flips even if the picture is missing.
    const bool video = state->sideBarToggle;
    state->sideBarToggle = !video;
    if (auto* link = video ? ui::pictureButton(menu::kPicVideo, menu::kBtnVideo, cb)
                           : ui::pictureButton(menu::kPicSocial, menu::kBtnSocial, cb))
        addChild(ui::menuAt({win.width * 0.64f, 32.f}, {link}));

    if (auto* control = ui::pictureButton(menu::kPicSidebarButton, menu::kBtnSidebar, cb))
        addChild(ui::menuAt({win.width * 0.9f, 33.f}, {control}), menu::kZSidebarButtonMenu,
                 menu::kTagSidebarButtonMenu);

    if (GoogleSidebarLayer* bar = GoogleSidebarLayer::create()) {
        // Kept for the side bar button and the back key. Both check it, since it is set only if
        // the bar could be created.
        sideBar_ = bar;
        addChild(bar, menu::kZSidebar);
    }
}

void MainMenuScene::MenuCallback(eng::Ref* sender) {
    // A tap during the lock is dropped before the click sound, so nothing suggests that it was
    // taken.
    if (inputLocked) return;
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    auto event = [bridge](const char* label) {
        bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, label);
    };

    switch (ui::idOf(sender)) {
        case menu::kBtnExit:
            if (GameExitLayer* popup = GameExitLayer::create())
                addChild(popup, menu::kZPopup, menu::kTagExitPopup);
            break;
        case menu::kBtnOptions:
            if (OptionLayer* popup = OptionLayer::create())
                addChild(popup, menu::kZPopup, menu::kTagOptionPopup);
            break;
        case menu::kBtnComputer:
            startMatch(menu::kScreenComputer, GameMode::Computer);
            break;
        case menu::kBtnLocal:
            startMatch(menu::kScreenLocal, GameMode::LocalUnchosen);
            break;
        case menu::kBtnSurvival:
            startMatch(menu::kScreenSurvival, GameMode::Survival);
            break;
        case menu::kBtnAchievements:
            event("MAIN_ACHIEVEMENTS");
            bridge->JniMessage(HostMessage::ShowAchievements, 0);
            // The host's screen may take a moment to appear; the lock keeps a second tap from
            // requesting it again. The leaderboards below do the same.
            lockInput();
            break;
        case menu::kBtnLeaderboards:
            event("MAIN_LEADERBOARDS");
            bridge->JniMessage(HostMessage::ShowLeaderboards, 0);
            lockInput();
            break;
        case menu::kBtnMoreGames:
            moreGames("GBRELVOXLINK");
            break;
        case menu::kBtnMoreGamesBar:
            moreGames("MAIN_MOREGAME");
            break;
        case menu::kBtnShare:
            event("SHARED");
            bridge->JniMessage(HostMessage::Share, 0);
            break;
        case menu::kBtnVideo:
            bridge->JniMessage(HostMessage::VideoChannel, 0);
            event("YOUTUBE");
            break;
        case menu::kBtnSocial:
            event("FACEBOOK");
            bridge->JniMessage(HostMessage::SocialPage, 0);
            break;
        case menu::kBtnSidebar:
            event("GOOGLEGAME");
            if (sideBar_) sideBar_->sidebar_SlideIn();
            break;
        default:
            break;
    }
}

// Both more-games buttons end here and differ only in their analytics label. The label is sent
// only when there is no catalogue and the store page is opened instead.
void MainMenuScene::moreGames(const char* analyticsLabel) {
    if (MoreManager::getInstance()->isMoreViewOk()) {
        eng::Director::getInstance()->replaceScene(MoreScene::scene());
        return;
    }
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, analyticsLabel);
    bridge->JniMessage(HostMessage::StorePage, 0);
}

void MainMenuScene::startMatch(const char* screenName, GameMode mode) {
    hNetworkMessage::SharedInstance()->analytics_ScreenName(screenName);
    // Set before TorvanelScene::scene() runs below, so that anything reading the mode while the
    // match is built finds the new one and not Menu.
    hGamehandler::sharedInstand()->gameMode = mode;
    hSound::sharedInstand()->Sound_StopBg();
    eng::Director::getInstance()->replaceScene(TorvanelScene::scene());
    // This menu can still receive taps until the new scene takes over; the lock keeps a second tap
    // from starting another match.
    lockInput();
}

void MainMenuScene::lockInput() {
    inputLocked = true;
    // The lock opens by itself after kInputLockSeconds, which matters for the host screens: this
    // same menu is still there when the player comes back. A newly built menu starts unlocked in
    // init.
    scheduleOnce([this](float dt) { delayButton(dt); }, menu::kInputLockSeconds, kUnlockKey);
}

void MainMenuScene::delayButton(float) {
    inputLocked = false;
}

void MainMenuScene::viewPopupGDPR() {
    // A second tap on the privacy button within the layer's tenth of a second asks the host once.
    if (getChildByTag(menu::kTagPrivacyPopup)) return;
    if (PopupGDPRLayer* popup = PopupGDPRLayer::create())
        addChild(popup, menu::kZPrivacyPopup, menu::kTagPrivacyPopup);
}

// Each press of the back key undoes one thing, the first that the chain below finds, and only with
// nothing open does it ask whether to quit. With the options popup over an open side bar, the
// first press closes the popup and the second slides the bar out.
void MainMenuScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::BACK) return;
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    // The review prompt and the invitation notice are children of the scene, not of this layer, so
    // they are looked up there. Without a parent both checks are skipped.
    eng::Node* scene = getParent();

    if (eng::Node* privacy = getChildByTag(menu::kTagPrivacyPopup)) {
        removeChild(privacy);
    } else if (eng::Node* review = scene ? scene->getChildByTag(menu::kTagReviewPrompt) : nullptr) {
        scene->removeChild(review);
    } else if (eng::Node* notice = scene ? scene->getChildByTag(SceneTag::InvitationNotice) : nullptr) {
        scene->removeChild(notice);
        hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
    } else if (eng::Node* exit = getChildByTag(menu::kTagExitPopup)) {
        // Removing the popup this way bypasses its own button handler, so the PopupClosed that its
        // no button would send has to follow here.
        removeChild(exit);
        hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
    } else if (eng::Node* options = getChildByTag(menu::kTagOptionPopup)) {
        removeChild(options);
    } else if (sideBar_ && sideBar_->isSidebar()) {
        sideBar_->sidebar_SlideOut();
    } else if (GameExitLayer* popup = GameExitLayer::create()) {
        // The tag lets the next back press find this popup and close it, so repeated presses open
        // and close the question and do not stack copies.
        addChild(popup, menu::kZPopup, menu::kTagExitPopup);
    }
}
