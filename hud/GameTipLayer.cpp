/*
 * Shows the survival tip with its translated lines and an OK button, and holds the match back
 * until it is dismissed. The button saves the dismissal, removes the layer and then asks the
 * current board to start through retryStandby().
 */
#include "hud/GameTipLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "hud/MatchBoard.h"
#include "hud/MatchConstants.h"
#include "state/GameMode.h"
#include "state/NationWordTable.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kTip = "game/survival/survival_img_tip.png";
constexpr const char* kOk = "game/survival/survival_btn_ok.png";
}  // namespace

bool GameTipLayer::init() {
    if (!eng::Layer::init()) return false;
    ui::addBackdrops(this);
    eng::Size win = ui::winSize();
    if (eng::Sprite* tip = eng::Sprite::create(kTip)) {
        tip->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        tip->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(tip);
        // The sentences in the player's language, each beside its row's picture, left-aligned in
        // a box that wraps them and draws a long one smaller.
        const eng::Size size = tip->getContentSize();
        const float width = size.width - Popup::kTipTextLeft - Popup::kTipTextRightMargin;
        const hGamehandler* state = hGamehandler::sharedInstand();
        for (int line = 0; line < nationword::kTipLineCount; ++line) {
            eng::Label* text = ui::fittedText(state->getTipLine(line), Popup::kTipFontSize,
                                              eng::Size(width, Popup::kTipTextHeight), Popup::kTipTextColour);
            // A line without a label leaves its row empty; the others keep their places beside
            // their pictures.
            if (!text) continue;
            text->setAlignment(eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER);
            text->setPosition(Popup::kTipTextLeft + width * 0.5f,
                              size.height - (Popup::kTipRowMiddle + Popup::kTipRowStep * float(line)));
            tip->addChild(text);
        }
    }
    // Built outside the picture's block, so the tip can be dismissed even when its picture does
    // not load.
    eng::MenuItemSprite* ok = ui::pictureButton(kOk, 0, [this](eng::Ref* s) { ButtonCallback(s); });
    addChild(ui::menuAt(eng::Vec2(win.width * 0.5f, win.height * Popup::kTipOkY), {ok}));
    return true;
}

void GameTipLayer::ButtonCallback(eng::Ref*) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    hGamehandler::sharedInstand()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
    // Removal from the parent may drop the last reference to this layer, so one is held until the
    // method returns.
    eng::RefPtr<GameTipLayer> keep(this);
    removeFromParent();
    if (MatchBoard* board = MatchBoard::current()) board->retryStandby(0.f);
}
