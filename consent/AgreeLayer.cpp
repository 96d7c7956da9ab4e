/*
 * Builds the agreement screen in init() and sends every menu item through one handler,
 * cb_button_touched(), which tells them apart by tag. The two check flags hold the state;
 * updateOk() derives the visible marks and the OK button's enabled state from them, so it has to
 * run after each flag change. Links and the acceptance itself are passed to AgreeManager. An
 * accepted OK stores first and then replaces the scene, by the GDPR screen if that check is on and
 * otherwise by the intro, while the back key ends the application.
 */
#include "consent/AgreeLayer.h"

#include "app/services/SceneTags.h"
#include "app/services/ScreenFlow.h"
#include "consent/AgreeManager.h"
#include "consent/ConsentConstants.h"
#include "consent/GdprManager.h"
#include "consent/GdprScene.h"

eng::Scene* AgreeLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    // A screen before the menu: online messages wait until it has gone.
    if (AgreeLayer* layer = AgreeLayer::create()) scene->addChild(layer, 0, SceneTag::BeforeMenuScreen);
    return scene;
}

bool AgreeLayer::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 centre{win.width * 0.5f, win.height * 0.5f};
    auto cb = [this](eng::Ref* sender) { cb_button_touched(sender); };

    if (eng::Sprite* board = eng::Sprite::create(consent::kPicBoard)) {
        board->setPosition(centre);
        addChild(board);
        // The inner picture is a child of the board, so its position is in the board's own
        // coordinates: half the board's size, not the screen centre.
        if (eng::Sprite* inner = eng::Sprite::create(consent::kPicInBoard)) {
            const eng::Size size = board->getContentSize();
            inner->setPosition(size.width * 0.5f, size.height * 0.5f);
            board->addChild(inner);
        }
    }

    // Two rows, one above the other: the check-box picture, an invisible tap area over it, the
    // link to the page on the right; the check mark sits on the box at the row's left end.
    struct Row {
        const char* picture;
        int boxTag;
        int linkTag;
        float y;
        eng::Sprite** mark;
    };
    // Each row carries the address of its mark member, so the loop below can fill serviceMark_ and
    // privacyMark_ without knowing which row it builds.
    const Row rows[] = {
        {consent::kPicServiceRow, consent::kTagServiceBox, consent::kTagServiceLink, 0.58f, &serviceMark_},
        {consent::kPicPrivacyRow, consent::kTagPrivacyBox, consent::kTagPrivacyLink, 0.44f, &privacyMark_}};
    eng::Menu* buttons = eng::Menu::create();
    buttons->setPosition(0.f, 0.f);
    for (const Row& row : rows) {
        const eng::Vec2 at{win.width * 0.42f, win.height * row.y};
        // The fallback edge serves when the row picture fails to load, so the tap area and the
        // mark still line up. With a visible width of 1000 the row centre is 420, and a picture
        // 400 wide puts the left edge at 220.
        float left = at.x - consent::kCheckRowSize.width * 0.5f;  // the row's left edge, with the box
        if (eng::Sprite* picture = eng::Sprite::create(row.picture)) {
            picture->setPosition(at);
            addChild(picture);
            left = at.x - picture->getContentSize().width * 0.5f;
        }
        eng::MenuItem* area = eng::MenuItem::create(cb);
        area->setContentSize(consent::kCheckRowSize);
        // Anchored at its left middle, so the area starts exactly at the row's left edge and
        // extends right, whatever the picture's width.
        area->setAnchorPoint({0.f, 0.5f});
        area->setPosition(left, at.y);
        area->setTag(row.boxTag);
        buttons->addItem(area);

        // Two sprites of the same picture, because the item takes a separate node for each of its
        // states and a node can have only one parent.
        eng::Sprite* link = eng::Sprite::create(consent::kPicLink);
        eng::Sprite* linkPressed = eng::Sprite::create(consent::kPicLink);
        if (link && linkPressed) {
            eng::MenuItemSprite* item = eng::MenuItemSprite::create(link, linkPressed, cb);
            item->setPosition(win.width * 0.82f, win.height * row.y);
            item->setTag(row.linkTag);
            buttons->addItem(item);
        }

        // Hidden to match the flags, which start as false. Order 2 draws the mark above the menu,
        // which is added at 1.
        if (eng::Sprite* mark = eng::Sprite::create(consent::kPicCheck)) {
            mark->setPosition(left + consent::kCheckMarkInset + mark->getContentSize().width * 0.5f, at.y);
            mark->setVisible(false);
            addChild(mark, 2);
            *row.mark = mark;
        }
    }

    eng::Sprite* ok = eng::Sprite::create(consent::kPicOk);
    eng::Sprite* okPressed = eng::Sprite::create(consent::kPicOk);
    eng::Sprite* okDisabled = eng::Sprite::create(consent::kPicOk);
    if (ok && okPressed && okDisabled) {
        okDisabled->setColor(consent::kOkDisabledTint);
        auto* item = eng::MenuItemSprite::create(ok, okPressed, okDisabled, cb);
        item->setPosition(centre.x, win.height * 0.27f);
        item->setTag(consent::kTagOk);
        item->setEnabled(false);
        buttons->addItem(item);
        okButton_ = item;
    }
    addChild(buttons, 1);

    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
    keyListener_.listenWithSceneGraphPriority(keys, this);
    return true;
}

// Marks and button may be null if a picture failed to load, hence the checks. With only the
// service flag set, its mark shows and OK stays disabled.
void AgreeLayer::updateOk() {
    if (serviceMark_) serviceMark_->setVisible(serviceChecked);
    if (privacyMark_) privacyMark_->setVisible(privacyChecked);
    if (okButton_) okButton_->setEnabled(serviceChecked && privacyChecked);
}

void AgreeLayer::cb_button_touched(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    AgreeManager* manager = AgreeManager::getInstance();
    switch (node->getTag()) {
        case consent::kTagServiceBox:
            serviceChecked = !serviceChecked;
            updateOk();
            break;
        case consent::kTagPrivacyBox:
            privacyChecked = !privacyChecked;
            updateOk();
            break;
        case consent::kTagServiceLink:
            manager->click_service_policy();
            break;
        case consent::kTagPrivacyLink:
            manager->click_personal_policy();
            break;
        case consent::kTagOk:
            // Only reachable while both boxes are ticked (the button is disabled otherwise).
            if (!serviceChecked || !privacyChecked) break;
            // The back key and the button go dead before anything is stored, so neither a quit nor
            // a second tap can interfere with the change of scene.
            keyListener_.stop();
            if (okButton_) okButton_->setEnabled(false);
            manager->cdn_data_save();
            if (GdprManager::getInstance()->checkGdprOn())
                eng::Director::getInstance()->replaceScene(GdprScene::scene());
            else if (ScreenFlow* flow = ScreenFlow::current())
                eng::Director::getInstance()->replaceScene(flow->introScene());
            break;
        default:
            break;
    }
}

void AgreeLayer::onKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::BACK) return;
    // Stopped first, so that another release of the key cannot request the end twice.
    keyListener_.stop();
    eng::Director::getInstance()->end();
}
