#include "menu/MainMenuScene.h"

#include "app/services/AppConstants.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/TorvanelScene.h"
#include "consent/PopupGDPRLayer.h"
#include "menu/GameExitLayer.h"
#include "menu/GoogleSidebarLayer.h"
#include "menu/MenuButtons.h"
#include "menu/MenuConstants.h"
#include "menu/OptionLayer.h"
#include "more/MoreManager.h"
#include "more/MoreScene.h"
#include "state/hGamehandler.h"

namespace {
constexpr const char* kUnlockKey = "MainMenuScene.delayButton";
}

eng::Scene* MainMenuScene::scene() {
    eng::Scene* scene = eng::Scene::create();
    if (MainMenuScene* layer = MainMenuScene::create()) scene->addChild(layer);
    return scene;
}

MainMenuScene::~MainMenuScene() = default;

bool MainMenuScene::init() {
    if (!eng::Layer::init()) return false;

    keyListener_.listen(menu::kKeyListenerPriority,
                        [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); });

    inputLocked = false;
    hGamehandler::sharedInstand()->gameMode = GameMode::Menu;

    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->analytics_ScreenName(menu::kScreenMainMenu);
    bridge->JniMessage(app::kMsgPopupClosed, 0);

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
    const std::string word = MenuButtons::languagePicture(menu::kPicTitleWordStem, bridge->languageIndex);
    if (eng::Sprite* titleWord = eng::Sprite::create(word)) {
        titleWord->setPosition(win.width * 0.5f, win.height * 0.72f);
        addChild(titleWord);
    }

    MainMenu_UISet();
    sideBar();
    return true;
}

void MainMenuScene::cleanup() {
    // cleanup can run more than once (removal, then the scene's end): act only the first time.
    if (keyListener_.isListening()) {
        hSound::sharedInstand()->Sound_StopBg();
        keyListener_.stop();
    }
    eng::Layer::cleanup();
}

void MainMenuScene::MainMenu_UISet() {
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    auto cb = [this](eng::Ref* sender) { MenuCallback(sender); };
    using MB = MenuButtons;

    if (auto* exit = MB::picture(menu::kPicExit, menu::kBtnExit, cb))
        addChild(MB::single(exit, {win.width * 0.1f, win.height - menu::kTopButtonsFromTop}));
    if (auto* options = MB::picture(menu::kPicOptions, menu::kBtnOptions, cb))
        addChild(MB::single(options, {win.width * 0.9f, win.height - menu::kTopButtonsFromTop}));

    auto row = [&](eng::MenuItem* left, eng::MenuItem* right, float y) {
        if (!left || !right) {
            if (left || right) addChild(MB::single(left ? left : right, {win.width * 0.5f, y}));
            return;
        }
        eng::Menu* menu = eng::Menu::create(left, right);
        menu->alignItemsHorizontallyWithPadding(menu::kRowGap);
        menu->setPosition(win.width * 0.5f, y);
        addChild(menu);
    };
    row(MB::picture(menu::kPicComputer, menu::kBtnComputer, cb),
        MB::picture(menu::kPicLocal, menu::kBtnLocal, cb), win.height * 0.59f);
    if (auto* survival = MB::picture(menu::kPicSurvival, menu::kBtnSurvival, cb))
        addChild(MB::single(survival, {win.width * 0.5f, win.height * 0.41f}));
    row(MB::picture(menu::kPicAchievements, menu::kBtnAchievements, cb),
        MB::picture(menu::kPicLeaderboards, menu::kBtnLeaderboards, cb), win.height * 0.26f);

    // The more-games button's pressed look is a second sprite of the normal sprite's texture.
    if (eng::Sprite* normal = eng::Sprite::create(menu::kPicMoreGames)) {
        eng::Sprite* pressed = eng::Sprite::createWithTexture(normal->getTexture());
        pressed->setColor(eng::Color3B::GRAY);
        if (auto* more = eng::MenuItemSprite::create(normal, pressed, cb)) {
            more->setUserValue(menu::kBtnMoreGames);
            addChild(MB::single(more, {win.width * 0.5f, win.height * 0.145f}));
        }
    }
}

void MainMenuScene::sideBar() {
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    auto cb = [this](eng::Ref* sender) { MenuCallback(sender); };
    using MB = MenuButtons;

    if (eng::Sprite* bar = eng::Sprite::create(menu::kPicBottomBar)) {
        bar->setScaleY(menu::kBottomBarStretchY);
        bar->setPosition(win.width * 0.5f, bar->getContentSize().height * 0.5f);
        addChild(bar);
    }
    if (auto* more = MB::picture(menu::kPicMoreGamesBar, menu::kBtnMoreGamesBar, cb))
        addChild(MB::single(more, {win.width * 0.1f, 32.f}));
    if (auto* share = MB::picture(menu::kPicShare, menu::kBtnShare, cb))
        addChild(MB::single(share, {win.width * 0.36f, 33.f}));

    // The video and the social button take turns, one menu after the other, for the whole run.
    hGamehandler* state = hGamehandler::sharedInstand();
    const bool video = state->sideBarToggle;
    state->sideBarToggle = !video;
    if (auto* link = video ? MB::picture(menu::kPicVideo, menu::kBtnVideo, cb)
                           : MB::picture(menu::kPicSocial, menu::kBtnSocial, cb))
        addChild(MB::single(link, {win.width * 0.64f, 32.f}));

    if (auto* control = MB::picture(menu::kPicSidebarButton, menu::kBtnSidebar, cb))
        addChild(MB::single(control, {win.width * 0.9f, 33.f}), menu::kZSidebarButtonMenu,
                 menu::kTagSidebarButtonMenu);

    if (GoogleSidebarLayer* bar = GoogleSidebarLayer::create()) {
        sideBar_ = bar;
        addChild(bar, menu::kZSidebar);
    }
}

void MainMenuScene::MenuCallback(eng::Ref* sender) {
    if (inputLocked) return;
    hSound::sharedInstand()->Sound_Effect(app::kButtonSound);
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    auto event = [bridge](const char* label) {
        bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, label);
    };

    switch (MenuButtons::idOf(sender)) {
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
            bridge->JniMessage(app::kMsgShowAchievements, 0);
            lockInput();
            break;
        case menu::kBtnLeaderboards:
            event("MAIN_LEADERBOARDS");
            bridge->JniMessage(app::kMsgShowLeaderboards, 0);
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
            bridge->JniMessage(app::kMsgShare, 0);
            break;
        case menu::kBtnVideo:
            bridge->JniMessage(app::kMsgVideoChannel, 0);
            event("YOUTUBE");
            break;
        case menu::kBtnSocial:
            event("FACEBOOK");
            bridge->JniMessage(app::kMsgSocialPage, 0);
            break;
        case menu::kBtnSidebar:
            event("GOOGLEGAME");
            if (sideBar_) sideBar_->sidebar_SlideIn();
            break;
        default:
            break;
    }
}

void MainMenuScene::moreGames(const char* analyticsLabel) {
    if (MoreManager::getInstance()->isMoreViewOk()) {
        eng::Director::getInstance()->replaceScene(MoreScene::scene());
        return;
    }
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, analyticsLabel);
    bridge->JniMessage(app::kMsgStorePage, 0);
}

void MainMenuScene::startMatch(const char* screenName, GameMode mode) {
    hNetworkMessage::SharedInstance()->analytics_ScreenName(screenName);
    hGamehandler::sharedInstand()->gameMode = mode;
    hSound::sharedInstand()->Sound_StopBg();
    eng::Director::getInstance()->replaceScene(TorvanelScene::scene());
    lockInput();
}

void MainMenuScene::lockInput() {
    inputLocked = true;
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

void MainMenuScene::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::BACK) return;
    hSound::sharedInstand()->Sound_Effect(app::kButtonSound);
    eng::Node* scene = getParent();

    if (eng::Node* privacy = getChildByTag(menu::kTagPrivacyPopup)) {
        removeChild(privacy);
    } else if (eng::Node* review = scene ? scene->getChildByTag(menu::kTagReviewPrompt) : nullptr) {
        scene->removeChild(review);
    } else if (eng::Node* notice = scene ? scene->getChildByTag(menu::kTagInvitationNotice) : nullptr) {
        scene->removeChild(notice);
        hNetworkMessage::SharedInstance()->JniMessage(app::kMsgPopupClosed, 0);
    } else if (eng::Node* exit = getChildByTag(menu::kTagExitPopup)) {
        removeChild(exit);
        hNetworkMessage::SharedInstance()->JniMessage(app::kMsgPopupClosed, 0);
    } else if (eng::Node* options = getChildByTag(menu::kTagOptionPopup)) {
        removeChild(options);
    } else if (sideBar_ && sideBar_->isSidebar()) {
        sideBar_->sidebar_SlideOut();
    } else if (GameExitLayer* popup = GameExitLayer::create()) {
        addChild(popup, menu::kZPopup, menu::kTagExitPopup);
    }
}
