/*
 * Offers the rating prompt on a new main menu and takes the player from stars to the store or to
 * an apology. `offerOn` decides whether the prompt appears, and `init` builds it with the rate
 * button disabled. A touch on a star goes through `onTouchBegan`, which records `starRating` and
 * enables the button; `ButtonCallback` then reads that rating to choose the way on. `showApology`
 * reuses the same panel, swapping the message and the button by their tags. Everything visible
 * apart from the backdrops hangs on `background_`, so that pointer must be set before the other
 * methods run.
 */
#include "menu/ReviewLayer.h"

#include "app/services/AppConstants.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

eng::Scene* ReviewLayer::returnToMainMenu() {
    eng::Scene* scene = MainMenuScene::scene();
    eng::Director::getInstance()->replaceScene(scene);
    // The prompt becomes a child of the new scene, so it goes when that scene goes.
    offerOn(scene);
    return scene;
}

bool ReviewLayer::isDue() {
    const hGamehandler* state = hGamehandler::sharedInstand();
    return !state->reviewDone && state->gameStartCount >= menu::kLaunchesBeforeReview;
}

bool ReviewLayer::offerOn(eng::Scene* menuScene) {
    // The tag check stops a second prompt on the same scene even while `isDue` still says yes.
    if (!menuScene || !isDue() || menuScene->getChildByTag(menu::kTagReviewPrompt)) return false;
    ReviewLayer* prompt = ReviewLayer::create();
    if (!prompt) return false;
    menuScene->addChild(prompt, menu::kZReviewPrompt, menu::kTagReviewPrompt);
    return true;
}

// Builds the text for both the question and the apology, so the two share one place and style and
// differ in text and font size. Reads `background_` unchecked, so the panel must exist. May return
// nullptr, which both callers test.
eng::Label* ReviewLayer::messageLabel(const char* text, float fontSize) const {
    const eng::Size bg = background_->getContentSize();
    // The box is a share of the panel: on one 400 high it is 140 high, with its position set at
    // 300.
    eng::Label* label = eng::Label::createWithSystemFont(
        text, "Arial", fontSize, eng::Size(bg.width * 0.85f, bg.height * 0.35f), eng::TextHAlignment::LEFT,
        eng::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setLineSpacing(menu::kReviewLineSpacing);
    label->setAdditionalKerning(menu::kReviewLetterSpacing);
    // A text too long for the box is drawn smaller until it fits, never cut.
    label->setOverflow(eng::TextOverflow::SHRINK);
    label->setBalanced(true);
    label->setTextColor(eng::Color4B(0, 0, 0, 255));
    label->setPosition(bg.width * 0.5f, bg.height * 0.75f);
    return label;
}

bool ReviewLayer::init() {
    if (!eng::Layer::init()) return false;
    // Without its panel the prompt cannot be built; nothing is sent or saved then, so it is
    // offered again next time.
    background_ = eng::Scale9Sprite::create(menu::kPicReviewPanel, menu::kPanelSource, menu::kPanelCentre);
    if (!background_) return false;
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupOpened, 0);
    hGamehandler* state = hGamehandler::sharedInstand();

    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touchListener_.listenWithSceneGraphPriority(touches, this);

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    // The backdrops go in at z-order -1 and the panel at 1, which keeps the panel in front.
    ui::addBackdrops(this, -1, eng::Size{win.width, win.height * 1.2f});

    background_->setPreferredSize(menu::kReviewPanelSize);
    background_->setPosition(win.width * 0.5f, win.height / 3.f + 15.f - 75.f);
    addChild(background_, 1);
    const eng::Size bg = background_->getContentSize();

    if (eng::Label* message =
            messageLabel(state->getNationWord(eNationWord_Review), menu::kReviewMessageFontSize))
        background_->addChild(message, 0, menu::kTagReviewMessage);

    for (int i = 0; i < menu::kStarCount; ++i) {
        stars_[i] = eng::Sprite::create(menu::kPicStarOff);
        if (!stars_[i]) continue;
        stars_[i]->setPosition(bg.width * menu::kStarX[i], bg.height * menu::kStarY);
        background_->addChild(stars_[i]);
    }

    auto cb = [this](eng::Ref* sender) { ButtonCallback(sender); };
    if (auto* close = ui::pictureButton(menu::kPicReviewClose, menu::kReviewClose, cb))
        background_->addChild(ui::menuAt({bg.width * 0.98f, bg.height * 0.98f}, {close}));

    rateButton_ = ui::pictureButton(menu::kPicReviewOk, menu::kReviewRate, cb, menu::kDimmed);
    if (rateButton_) {
        caption_ = eng::Label::createWithSystemFont(state->getNationWord(eNationWord_Appraisal), "Arial",
                                                    menu::kReviewCaptionFontSize);
        if (caption_) {
            const eng::Size button = rateButton_->getContentSize();
            // The caption is a child of the button, so it is placed in the button's own
            // coordinates, with the middle at half its content size.
            ui::centreByInk(caption_, eng::Vec2(button.width * 0.5f, button.height * 0.5f));
            rateButton_->addChild(caption_, 1);
        }
    }
    background_->addChild(ui::menuAt({bg.width * 0.5f, bg.height * 0.18f}, {rateButton_}), 0,
                          menu::kTagReviewRateMenu);
    // No star is chosen yet, so the button starts dimmed and cannot be tapped; the first star
    // touched enables it.
    setRateEnabled(false);

    // Shown counts as done, whatever the player does next.
    state->gameData_Save(_saveGameDataKind::ReviewShown, 1);
    return true;
}

// `closed_` keeps a second cleanup from telling the host again that the popup has closed.
void ReviewLayer::cleanup() {
    if (!closed_) {
        closed_ = true;
        hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
    }
    eng::Layer::cleanup();
}

// Tints the picture and the caption together, since the caption is a separate node with its own
// colour. Does nothing without a rate button, as is the case once the apology is shown.
void ReviewLayer::setRateEnabled(bool on) {
    if (!rateButton_) return;
    const eng::Color3B tint = on ? eng::Color3B::kWhite : menu::kDimmed;
    if (eng::Node* normal = rateButton_->getNormalImage()) normal->setColor(tint);
    if (caption_) caption_->setColor(tint);
    rateButton_->setEnabled(on);
}

bool ReviewLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    if (!background_) return false;
    // The stars are children of the panel and their bounding boxes are in its space, so the touch
    // is converted to that space first.
    const eng::Vec2 point = background_->convertToNodeSpace(touch->getLocation());
    int chosen = 0;
    // The search stops at the first star hit, and 0 means none. A touch on the third star finds i
    // = 2 and gives a rating of 3.
    for (int i = 0; i < menu::kStarCount && chosen == 0; ++i)
        if (stars_[i] && stars_[i]->getBoundingBox().containsPoint(point)) chosen = i + 1;
    if (chosen == 0) return false;

    starRating = chosen;
    // Old lit stars go before the new ones are added. Going from five stars to two would otherwise
    // leave five lit, and repeated touches would pile up copies.
    for (eng::Sprite* star : stars_)
        if (star) star->removeAllChildrenByTag(menu::kTagLitStar);
    for (int i = 0; i < chosen; ++i) {
        if (!stars_[i]) continue;
        if (eng::Sprite* lit = eng::Sprite::create(menu::kPicStarOn)) {
            const eng::Size size = stars_[i]->getContentSize();
            lit->setPosition(size.width * 0.5f, size.height * 0.5f);
            stars_[i]->addChild(lit, 1, menu::kTagLitStar);
        }
    }
    setRateEnabled(true);
    // Not taken: no move or end events follow for this touch.
    return false;
}

void ReviewLayer::showApology() {
    // With the listener stopped, a touch on the stars, which stay on the panel, can no longer
    // change the rating.
    touchListener_.stop();
    background_->removeChildByTag(menu::kTagReviewMessage);
    const char* apology = hGamehandler::sharedInstand()->getNationWord(eNationWord_Apologize);
    if (eng::Label* message = messageLabel(apology, menu::kReviewApologyFontSize))
        background_->addChild(message, 0, menu::kTagReviewMessage);

    background_->removeChildByTag(menu::kTagReviewRateMenu);
    // The rate menu just removed held the button and its caption, so both pointers are cleared
    // before anything can reach through them.
    rateButton_ = nullptr;
    caption_ = nullptr;
    const eng::Size bg = background_->getContentSize();
    // The new button carries the close id, so tapping it reaches the last line of `ButtonCallback`
    // and removes the prompt.
    auto* check = ui::pictureButton(
        menu::kPicReviewOk, menu::kReviewClose, [this](eng::Ref* sender) { ButtonCallback(sender); },
        menu::kDimmed);
    if (check) {
        if (eng::Sprite* mark = eng::Sprite::create(menu::kPicReviewCheck)) {
            const eng::Size button = check->getContentSize();
            mark->setPosition(button.width * 0.5f, button.height * 0.5f);
            check->addChild(mark, 1);
        }
    }
    background_->addChild(ui::menuAt({bg.width * 0.5f, bg.height * 0.18f}, {check}), 0,
                          menu::kTagReviewRateMenu);
}

void ReviewLayer::ButtonCallback(eng::Ref* sender) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    eng::RefPtr<ReviewLayer> self(this);  // removal below may otherwise destroy the prompt mid-call
    if (ui::idOf(sender) == menu::kReviewRate) {
        // The rating picks the way: from `kStoreRatingFrom` up the host is asked for the store
        // page and the prompt goes, a lower one brings the apology and keeps the prompt open, and
        // 0 does nothing.
        if (starRating >= menu::kStoreRatingFrom) {
            hNetworkMessage::SharedInstance()->JniMessage(HostMessage::RateInStore, 0);
            removeFromParent();
        } else if (starRating > 0) {
            showApology();
        }
        return;
    }
    removeFromParent();
}
