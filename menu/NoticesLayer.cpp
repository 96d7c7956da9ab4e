#include "menu/NoticesLayer.h"

#include <algorithm>

#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/TorvanelScene.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "menu/NetworkWaitScene.h"
#include "ui/UiKit.h"

namespace {

hNetworkMessage* bridge() {
    return hNetworkMessage::SharedInstance();
}

/// The questions have a close button; the other notices only OK.
bool isQuestion(int mode) {
    return mode == eNationWord_GiveupNowGame || mode == eNationWord_MultiInvited;
}

/// Leaves whatever runs for `scene`, releasing the board scene (the next match builds a fresh one).
void replaceWith(eng::Scene* scene) {
    eng::Director::getInstance()->replaceScene(scene);
    TorvanelScene::releaseInstance();
}

}  // namespace

NoticesLayer* NoticesLayer::createWithNoticesMode(_nationWord mode) {
    auto* layer = new NoticesLayer();
    if (!layer->initWithNoticesMode(mode)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

NoticesLayer::~NoticesLayer() {
    bridge()->JniMessage(HostMessage::PopupClosed, 0);
}

bool NoticesLayer::initWithNoticesMode(_nationWord mode) {
    if (!eng::Layer::init()) return false;
    bridge()->JniMessage(HostMessage::PopupOpened, 0);

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    ui::addBackdrops(this);
    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };

    if (isQuestion(mode))
        if (eng::MenuItemSprite* close = ui::pictureButton(menu::kPicPopupClose, menu::kNoticeClose, cb))
            addChild(ui::menuAt(
                {win.width * menu::kNoticeCloseX, win.height * menu::kNoticeCloseY - menu::kNoticeCloseDrop},
                {close}));

    const eng::Vec2 panelAt(win.width * 0.5f, win.height / 3.f - menu::kNoticeLift);
    if (auto* panel =
            eng::Scale9Sprite::create(menu::kPicPopupPanel, menu::kPanelSource, menu::kPanelCentre)) {
        panel->setPreferredSize(menu::kNoticePanelSize);
        panel->setPosition(panelAt);
        addChild(panel);
    }
    const eng::Vec2 okAt(win.width * 0.5f, win.height * menu::kNoticeOkY - menu::kNoticeLift);
    float textBottom = okAt.y;
    if (eng::MenuItemSprite* ok = ui::pictureButton(menu::kPicNoticeOk, mode, cb)) {
        addChild(ui::menuAt(okAt, {ok}));
        textBottom += ok->getContentSize().height * 0.5f;
    }

    // The message fills the panel's inside above OK: wrapped to its width, smaller where it must.
    const eng::Rect inner = ui::panelInner(menu::kNoticePanelSize, menu::kPanelCentre.origin);
    const float panelBottom = panelAt.y - menu::kNoticePanelSize.height * 0.5f;
    const float textTop = panelBottom + inner.getMaxY();
    textBottom = std::max(textBottom + menu::kNoticeTextGap, panelBottom + inner.getMinY());
    const char* text = hGamehandler::sharedInstand()->getNationWord(mode);
    if (eng::Label* label = ui::fittedText(text, menu::kNoticeFontSize,
                                           eng::Size(inner.size.width, std::max(0.f, textTop - textBottom)),
                                           eng::Color4B(0, 0, 0, 255))) {
        label->setPosition(win.width * 0.5f, (textTop + textBottom) * 0.5f);
        addChild(label);
    }
    return true;
}

void NoticesLayer::ButtonCallback(eng::Ref* sender) {
    hSound* sound = hSound::sharedInstand();
    sound->Sound_Effect(Sounds::Button);
    if (leaving_) return;  // on its way to the main menu already
    hNetworkMessage* b = bridge();
    // Removing the popup or the scene under it may destroy it; keep it until this handler is done.
    eng::RefPtr<NoticesLayer> self(this);
    switch (ui::idOf(sender)) {
        case eNationWord_NetworkError:
            b->JniMessage(HostMessage::PopupClosed, 0);
            sound->Sound_StopBg();
            replaceWith(MainMenuScene::scene());
            break;
        case eNationWord_GiveupNowGame:
            sound->Sound_StopBg();
            b->JniMessage(HostMessage::PopupClosed, 0);
            b->JniMessage(HostMessage::BackToMenu, 0);
            b->JniMessage(HostMessage::GiveUp, 0);
            leaveLater(1);
            break;
        case eNationWord_EnemyExitNotice:
            sound->Sound_StopBg();
            b->JniMessage(HostMessage::PopupClosed, 0);
            b->JniMessage(HostMessage::BackToMenu, 0);
            leaveLater(3);
            break;
        case eNationWord_MultiInvited:
            b->JniMessage(HostMessage::PopupClosed, 0);
            sound->Sound_StopBg();
            replaceWith(NetworkWaitScene::scene());
            b->JniMessage(HostMessage::AcceptInvitation, 0);
            break;
        default:  // close: for an invitation, the host is told nothing more
            b->JniMessage(HostMessage::PopupClosed, 0);
            removeFromParent();
            break;
    }
}

void NoticesLayer::leaveLater(int step) {
    leaving_ = true;
    // Nothing of the match may act during the wait: the back key, and what would end it and take
    // this popup with it (a piece reaching the goal, the time limit, the opponent's messages).
    if (TorvanelScene* board = TorvanelScene::current()) board->onlineMatch().leave();
    runAction(eng::Sequence::create(
        eng::DelayTime::create(menu::kNoticeLeaveDelay),
        eng::CallFuncN::create([this, step](eng::Node* n) { delayEventAction(n, step); })));
}

void NoticesLayer::delayEventAction(eng::Node*, int step) {
    if (step < 1 || step > 3) return;
    hSound::sharedInstand()->Sound_StopBg();
    bridge()->JniMessage(HostMessage::PopupClosed, 0);
    eng::RefPtr<NoticesLayer> self(this);
    replaceWith(MainMenuScene::scene());
}
