/*
 * Shows the pause popup over a match and carries out the button pressed. Outside online play, init
 * stops the director, so each button that closes the popup or leaves the match has to resume it.
 * Retry and Continue remove the popup at once, while Menu halts the board, keeps the popup up for
 * a short delay and then changes screen through delayEventAction. Online, Menu puts a question
 * over the popup instead.
 */
#include "hud/PauseLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/ScreenFlow.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "hud/MatchBoard.h"
#include "hud/MatchConstants.h"
#include "state/GameMode.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kSoundOn = "game/popup/gamepopup_btn_soundon.png";
constexpr const char* kSoundOff = "game/popup/gamepopup_btn_soundoff.png";
constexpr const char* kMenu = "game/popup/gamepopup_btn_menu.png";
constexpr const char* kRetry = "game/popup/gamepopup_btn_retry.png";
constexpr const char* kContinue = "game/popup/gamepopup_btn_continue.png";
}  // namespace

bool PauseLayer::init() {
    if (!eng::Layer::init()) return false;
    hGamehandler* state = hGamehandler::sharedInstand();
    const bool online = state->gameMode == GameMode::Online;
    // An online match keeps running under the popup, as the director is stopped for the other
    // modes only.
    if (!online) eng::Director::getInstance()->pause();
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupOpened, 0);

    ui::addBackdrops(this);
    auto cb = [this](eng::Ref* s) { ButtonCallback(s); };
    const bool on = hSound::sharedInstand()->soundOn;
    // The button's id names the state it shows, not the one a press leads to: SoundOn means sound
    // is on, and pressing it switches it off.
    soundButton = ui::pictureButton(on ? kSoundOn : kSoundOff, on ? PauseId::SoundOn : PauseId::SoundOff, cb);
    std::vector<eng::MenuItem*> items{soundButton, ui::pictureButton(kMenu, PauseId::Menu, cb)};
    if (!online) items.push_back(ui::pictureButton(kRetry, PauseId::Retry, cb));
    items.push_back(ui::pictureButton(kContinue, PauseId::Continue, cb));

    eng::Size win = ui::winSize();
    eng::Menu* column = ui::menuAt(eng::Vec2(win.width * 0.5f, win.height * Popup::kPauseColumnY), items);
    // Online the column holds three buttons instead of four, as Retry is left out, so it has its
    // own gap.
    column->alignItemsVerticallyWithPadding(online ? Popup::kPauseGapOnline : Popup::kPauseGap);
    addChild(column);
    return true;
}

PauseLayer::~PauseLayer() {
    // Sent from the destructor, so the host also hears of the close when the board drops the popup
    // without a button press.
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
}

void PauseLayer::showSound(bool on) {
    if (!soundButton) return;
    const char* picture = on ? kSoundOn : kSoundOff;
    eng::Sprite* normal = eng::Sprite::create(picture);
    eng::Sprite* pressed = eng::Sprite::create(picture);
    // Both pictures must exist before the button is touched; otherwise it keeps its old look and
    // its old id together.
    if (!normal || !pressed) return;
    for (eng::Sprite* s : {normal, pressed}) s->setAnchorPoint(eng::Vec2(0.f, 0.f));
    // Switched on, the pressed look is grey again; switched off it stays an untinted copy.
    if (on) pressed->setColor(eng::Color3B::kGray);
    soundButton->setNormalImage(normal);
    soundButton->setSelectedImage(pressed);
    soundButton->setUserValue(on ? PauseId::SoundOn : PauseId::SoundOff);
}

void PauseLayer::ButtonCallback(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    // Once the way out to the menu has begun, further presses are ignored until the popup goes.
    if (!item || leaving_) return;
    hGamehandler* state = hGamehandler::sharedInstand();
    eng::Director* director = eng::Director::getInstance();
    switch (item->getUserValue()) {
        case PauseId::SoundOn:
            showSound(false);
            state->gameData_Save(_saveGameDataKind::SoundSwitch, 0);
            break;
        case PauseId::SoundOff:
            showSound(true);
            state->gameData_Save(_saveGameDataKind::SoundSwitch, 1);
            break;
        case PauseId::Menu: {
            if (state->gameMode == GameMode::Online) {
                // Leaving an online match asks first whether to give it up; the pause popup stays
                // under the question.
                ScreenFlow* flow = ScreenFlow::current();
                eng::Node* board = getParent();
                // The tag lookup keeps a second press from stacking another question. leaving_
                // stays false here, so the popup's buttons still work if the player stays.
                if (board && flow && !board->getChildByTag(BoardTag::NoticePopup))
                    if (eng::Layer* question = flow->noticesLayer(eNationWord_GiveupNowGame))
                        board->addChild(question, BoardDepth::NoticeGiveUp, BoardTag::NoticePopup);
                director->resume();
                break;
            }
            // Set before the delay starts: a Continue or Retry pressed meanwhile would remove this
            // layer, and the pending action that changes the screen would go with it.
            leaving_ = true;
            hSound::sharedInstand()->Sound_StopBg();
            hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            bridge->JniMessage(HostMessage::BackToMenu, 0);
            if (MatchBoard* board = MatchBoard::current()) {
                board->setKeyHandling(false);
                // The engine runs again for the way out: nothing of the match may move meanwhile
                // (a piece reaching the goal would end the match and drop this popup).
                board->haltMatch();
            }
            // The delay runs as an action of this layer and makes no progress while the director
            // is paused, so the resume below is what lets it finish.
            runAction(eng::Sequence::create(
                eng::DelayTime::create(Popup::kLeaveDelay),
                eng::CallFuncN::create([this](eng::Node* n) { delayEventAction(n, 3); })));
            director->resume();
            break;
        }
        case PauseId::Retry: {
            // retryStandby clears the board's overlays, which can include this popup. The extra
            // reference keeps the layer alive until the case ends, so removeFromParent still acts
            // on a valid object.
            eng::RefPtr<PauseLayer> keep(this);
            if (MatchBoard* board = MatchBoard::current()) board->retryStandby(0.f);
            director->resume();
            removeFromParent();
            break;
        }
        case PauseId::Continue: {
            eng::RefPtr<PauseLayer> keep(this);
            director->resume();
            removeFromParent();
            break;
        }
        default:
            break;
    }
}

// The second half of the Menu button, reached when the delay is over. The screen change is
// requested first, then the board is released; the scene showing the board keeps it alive until
// that scene is replaced.
void PauseLayer::delayEventAction(eng::Node*, int code) {
    if (code != PauseId::Menu) return;
    if (ScreenFlow* flow = ScreenFlow::current()) flow->returnToMainMenu();
    if (MatchBoard* board = MatchBoard::current()) board->leaveMatch();
}
