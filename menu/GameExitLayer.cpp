/*
 * Asks whether to quit, over backdrops laid on the menu. init builds the panel, the text and a row
 * of buttons that share one handler; ButtonCallback tells them apart by the id stored in the
 * tapped item. The host is told when the popup opens and when a button closes it, except on yes,
 * which ends the application without either a message or a removal.
 */
#include "menu/GameExitLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "menu/MenuConstants.h"
#include "more/MoreManager.h"
#include "more/MoreScene.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

bool GameExitLayer::init() {
    if (!eng::Layer::init()) return false;
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupOpened, 0);

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    ui::addBackdrops(this, 0, win);

    if (auto* panel =
            eng::Scale9Sprite::create(menu::kPicPopupPanel, menu::kPanelSource, menu::kPanelCentre)) {
        panel->setPreferredSize(menu::kExitPanelSize);
        // Measured from the bottom edge: at a height of 480 the centre lies at 160 - 15 - 50 = 95.
        panel->setPosition(win.width * 0.5f, win.height / 3.f - 15.f - 50.f);
        addChild(panel);
    }

    const char* question = hGamehandler::sharedInstand()->getNationWord(eNationWord_Exit);
    if (eng::Label* label =
            eng::Label::createWithSystemFont(question, "Helvetica", menu::kExitQuestionFontSize)) {
        label->setTextColor(eng::Color4B(0, 0, 0, 255));
        label->setPosition(win.width * 0.5f, win.height * 0.32f - 15.f);
        addChild(label);
    }

    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };
    eng::MenuItem* yes = ui::pictureButton(menu::kPicExitYes, menu::kExitYes, cb);
    eng::MenuItem* more = ui::pictureButton(menu::kPicExitMoreGames, menu::kExitMoreGames, cb);
    eng::MenuItem* no = ui::pictureButton(menu::kPicExitNo, menu::kExitNo, cb);
    eng::Menu* row = eng::Menu::create();
    // A null button is left out, and the row is aligned with those that remain.
    for (eng::MenuItem* item : {yes, more, no})
        if (item) row->addItem(item);
    row->alignItemsHorizontallyWithPadding(menu::kExitRowGap);
    row->setPosition(win.width * 0.5f, win.height * 0.15f - 15.f);
    addChild(row);
    return true;
}

void GameExitLayer::ButtonCallback(eng::Ref* sender) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    // Removing the popup may destroy it; keep it until this handler is done.
    eng::RefPtr<GameExitLayer> self(this);
    switch (ui::idOf(sender)) {
        case menu::kExitYes:
            eng::Director::getInstance()->end();
            break;
        case menu::kExitMoreGames:
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            // With a catalogue ready the whole scene is replaced; otherwise the menu scene stays,
            // the choice is logged and the host is asked for the store page. The popup is removed
            // after either.
            if (MoreManager::getInstance()->isMoreViewOk()) {
                eng::Director::getInstance()->replaceScene(MoreScene::scene());
                bridge->JniMessage(HostMessage::CatalogueShown, 0);
            } else {
                bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, "GBRELVOXLINK");
                bridge->JniMessage(HostMessage::StorePage, 0);
            }
            removeFromParent();
            break;
        default:
            // The answer no comes here too, so a sender without a known id can only close the
            // popup, not quit.
            removeFromParent();
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            break;
    }
}
