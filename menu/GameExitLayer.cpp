/*
 * Puts the quit question over the main menu and acts on the answer. init tells the host that a
 * popup is open, then places the panel and the button row before the question, because the room
 * for the text is measured from the top of the buttons. ButtonCallback ends the application, leads
 * to other games or closes the popup.
 */
#include "menu/GameExitLayer.h"

#include <algorithm>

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
    // Whatever closes the popup has to match this with PopupClosed. ButtonCallback does so for its
    // two closing branches; the menu's back key removes the popup directly and sends the message
    // itself.
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupOpened, 0);

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    ui::addBackdrops(this, 0, win);

    const eng::Vec2 panelAt(win.width * 0.5f, win.height / 3.f - 15.f - 50.f);
    if (auto* panel =
            eng::Scale9Sprite::create(menu::kPicPopupPanel, menu::kPanelSource, menu::kPanelCentre)) {
        panel->setPreferredSize(menu::kExitPanelSize);
        panel->setPosition(panelAt);
        addChild(panel);
    }

    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };
    eng::MenuItem* yes = ui::pictureButton(menu::kPicExitYes, menu::kExitYes, cb);
    eng::MenuItem* more = ui::pictureButton(menu::kPicExitMoreGames, menu::kExitMoreGames, cb);
    eng::MenuItem* no = ui::pictureButton(menu::kPicExitNo, menu::kExitNo, cb);
    eng::Menu* row = eng::Menu::create();
    // Starts at the row's centre line and rises to the top of the tallest button. On a screen 1000
    // high the centre is at 135, and a button 80 high lifts the value to 175.
    float buttonsTop = win.height * 0.15f - 15.f;
    for (eng::MenuItem* item : {yes, more, no})
        if (item) {
            row->addItem(item);
            buttonsTop =
                std::max(buttonsTop, win.height * 0.15f - 15.f + item->getContentSize().height * 0.5f);
        }
    row->alignItemsHorizontallyWithPadding(menu::kExitRowGap);
    row->setPosition(win.width * 0.5f, win.height * 0.15f - 15.f);
    addChild(row);

    // The question fills the panel's inside above the buttons: wrapped to its width, smaller where
    // it must.
    const eng::Rect inner = ui::panelInner(menu::kExitPanelSize, menu::kPanelCentre.origin);
    const float panelBottom = panelAt.y - menu::kExitPanelSize.height * 0.5f;
    const float textTop = panelBottom + inner.getMaxY();
    // The higher of two limits wins: the gap above the buttons or the panel's lower inner edge. If
    // that leaves no room, the height passed below is held at 0 and does not go negative.
    const float textBottom = std::max(buttonsTop + menu::kExitQuestionGap, panelBottom + inner.getMinY());
    const char* question = hGamehandler::sharedInstand()->getNationWord(eNationWord_Exit);
    if (eng::Label* label = ui::fittedText(question, menu::kExitQuestionFontSize,
                                           eng::Size(inner.size.width, std::max(0.f, textTop - textBottom)),
                                           eng::Color4B(0, 0, 0, 255))) {
        label->setPosition(win.width * 0.5f, (textTop + textBottom) * 0.5f);
        addChild(label);
    }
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
            // With a catalogue the whole scene is replaced; without one the menu stays and the
            // host opens the store page. The popup is removed in both cases.
            if (MoreManager::getInstance()->isMoreViewOk()) {
                eng::Director::getInstance()->replaceScene(MoreScene::scene());
                bridge->JniMessage(HostMessage::CatalogueShown, 0);
            } else {
                bridge->analytics_Event(menu::kEventMainMenu, menu::kActionSelect, "GBRELVOXLINK");
                bridge->JniMessage(HostMessage::StorePage, 0);
            }
            removeFromParent();
            break;
        // Takes the no button and any id not listed above, so an unexpected sender closes the
        // popup and does not quit.
        default:
            removeFromParent();
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            break;
    }
}
