/*
 * Builds the end-of-match screen for the mode that was just played and carries out its buttons.
 * init quiets the board, lays out the frame and the button row, then hands over to one mode
 * routine, which reads the pieces from the current MatchBoard, shows the outcome and saves it
 * through hGamehandler. It therefore has to run while that board and its game mode are still in
 * place. Button presses and the back key meet in MenuCallback, which either resets the board and
 * removes this layer, or notifies the host and leaves through delayEventAction after a short
 * delay. Once leaving_ is set, only sharing still works.
 */
#include "hud/ResultLayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/services/AppConstants.h"
#include "app/services/ScreenFlow.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "hud/HudConstants.h"
#include "hud/MatchBoard.h"
#include "hud/MatchConstants.h"
#include "hud/MyColonNumberLayer.h"
#include "state/GameMode.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
constexpr const char* kSelectBg = "mainmenu/mainmenu_img_selectbg.png";
constexpr const char* kMenuButton = "game/result/game_btn_menu.png";
constexpr const char* kRetryButton = "game/result/game_btn_retry.png";
constexpr const char* kShareButton = "game/result/result_btn_share.png";
constexpr const char* kWin = "game/result/game_img_win.png";
constexpr const char* kLose = "game/result/game_img_lose.png";
constexpr const char* kRankPiece = "game/game_unit_pon%d.png";
constexpr const char* kRankPanel = "game/result/game_bg_pannel.png";
constexpr const char* kComPanel = "game/result/game_bg_companel.png";
constexpr const char* kSurvivalTitle = "game/result/game_ttf_result.png";
constexpr const char* kNewMark = "game/result/game_text_new.png";
constexpr const char* kTopMark = "game/result/game_text_top.png";
constexpr const char* kScoreText = "game/game_text_score.png";
constexpr const char* kTotalText = "game/game_text_total.png";
constexpr eng::Color4B kBarColour{98, 66, 49, 255};

/// The opponent's points total with `points` more: the host reports any total, so the sum stays
/// in range rather than overflow.
void addToOpponent(int points) {
    int32_t& total = hNetworkMessage::SharedInstance()->enemyInfo->point;
    // The sum is taken in 64 bits because a 32-bit addition past the limit would be undefined.
    // With a total of 2147483600 and 100 more points, the sum 2147483700 is stored as 2147483647.
    const int64_t sum = int64_t{total} + points;
    total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// Does nothing when no board is current. The constructor and init both call it, so stopMatchTimers
// has to accept being called twice in a row.
void stopBoardTimers() {
    if (MatchBoard* board = MatchBoard::current()) board->stopMatchTimers();
}
}  // namespace

ResultLayer::ResultLayer() {
    stopBoardTimers();
}

ResultLayer* ResultLayer::createWithMultiResult(int kind) {
    auto* layer = new ResultLayer();
    // The kind must be set before init, which chooses the button row and the online outcome by it.
    // That is why the layer is put together by hand here.
    layer->resultKind = kind;
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    // The caller gets an autoreleased layer and has to add it to a parent or retain it. When init
    // fails, the only reference has been released above and the caller gets null.
    layer->autorelease();
    return layer;
}

bool ResultLayer::init() {
    if (!eng::Layer::init()) return false;
    MatchBoard* board = MatchBoard::current();
    // Retry is the button that switches the key handling on again; the ways back to the main menu
    // leave it off.
    if (board) board->setKeyHandling(false);
    stopBoardTimers();

    ui::addBackdrops(this);
    // Must exist before the first addPicture call, which adds to it without a check. The share
    // menu and the confetti are children of this layer itself instead.
    contentLayer = eng::Layer::create();
    addChild(contentLayer);

    eng::Size win = ui::winSize();
    const float winW = win.width, winH = win.height;
    if (eng::Sprite* bg = addPicture(kSelectBg, eng::Vec2(winW * 0.5f, winH * 0.5f)))
        bg->setScale(Result::kBgScale);
    if (eng::LayerColor* bar = eng::LayerColor::create(kBarColour, Result::kBarWidth, Result::kBarHeight)) {
        bar->setPosition(winW * 0.5f - Result::kBarLeft, winH * 0.5f - Result::kBarBelow);
        contentLayer->addChild(bar);
    }

    auto cb = [this](eng::Ref* s) { MenuCallback(s); };
    std::vector<eng::MenuItem*> buttons;
    // An online match that was broken off offers no retry. Its single button carries the result
    // kind as its id, so MenuCallback takes the branch for that kind and not the ordinary Menu
    // one.
    if (resultKind == ResultId::TimeOver || resultKind == ResultId::OpponentLost) {
        buttons.push_back(ui::pictureButton(kMenuButton, resultKind, cb));
        if (board) board->setKeyHandling(false);
    } else {
        buttons.push_back(ui::pictureButton(kMenuButton, ResultId::Menu, cb));
        buttons.push_back(ui::pictureButton(kRetryButton, ResultId::Retry, cb));
    }
    eng::Menu* menu = ui::menuAt(eng::Vec2(winW * 0.5f, winH * Result::kButtonsY), buttons);
    menu->alignItemsHorizontallyWithPadding(Result::kButtonGap);
    contentLayer->addChild(menu);

    // Read while it still names the finished match: MenuCallback sets it to Menu on the way out.
    const GameMode mode = hGamehandler::sharedInstand()->gameMode;
    if (isLocalMatch(mode))
        setVsModeUI();
    else if (mode == GameMode::Computer)
        setComputerModeUI();
    else if (mode == GameMode::Survival)
        setSurvivalModeUI();
    else if (mode == GameMode::Online)
        setMultiModeUI();
    // Other codes show the frame only.
    return true;
}

// Returns null and adds nothing when the picture cannot be loaded, so a missing file leaves a gap
// while the rest of the screen is still built. A caller that uses the result has to check it.
eng::Sprite* ResultLayer::addPicture(const char* path, eng::Vec2 at) {
    eng::Sprite* s = eng::Sprite::create(path);
    if (!s) return nullptr;
    s->setPosition(at);
    contentLayer->addChild(s);
    return s;
}

eng::Sprite* ResultLayer::markBefore(const char* path, const MyColonNumberLayer& number, float gap) {
    // The mark ends `gap` before the number's first digit, centred on the digits' height.
    eng::Sprite* mark = eng::Sprite::create(path);
    if (!mark) return nullptr;
    const eng::Vec2 at = number.getPosition();
    // Anchored at the middle of its right edge, so the position below is where the mark ends. The
    // number's digits run left and up from its own position: for a number at (300, 500), drawn 80
    // wide and 40 high, a gap of 10 puts the mark's right edge at x 210 and its centre at y 520.
    mark->setAnchorPoint(eng::Vec2(1.f, 0.5f));
    mark->setPosition(at.x - number.getDrawnWidth() - gap, at.y + number.getDrawnHeight() * 0.5f);
    contentLayer->addChild(mark);
    return mark;
}

void ResultLayer::addShareButton() {
    eng::Size win = ui::winSize();
    if (eng::MenuItemSprite* share =
            ui::pictureButton(kShareButton, ResultId::Share, [this](eng::Ref* s) { MenuCallback(s); })) {
        // shareMenu is set only here, so it stays null for outcomes without a share button and
        // when the button's picture fails to load.
        shareMenu = ui::menuAt(eng::Vec2(win.width * Result::kShareX, win.height * Result::kShareY), {share});
        shareMenu->alignItemsHorizontallyWithPadding(Result::kShareGap);
        addChild(shareMenu);
        // The two moves cancel out, so the button is back at its starting height after each round
        // and does not drift however long the screen stays open.
        shareMenu->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(Result::kShareBobTime, eng::Vec2(0.f, Result::kShareBob)),
            eng::MoveBy::create(Result::kShareBobTime, eng::Vec2(0.f, -Result::kShareBob)))));
    }
    // Reported even if the button could not be made, but only for outcomes that call this method:
    // a lost computer match and an online match do not.
    hNetworkMessage::SharedInstance()->analytics_Event("RESULT", "VIEW", "RESULT_VIEW");
}

void ResultLayer::setVsModeUI() {
    eng::Size win = ui::winSize();
    const float winW = win.width, winH = win.height;
    addPicture(kWin, eng::Vec2(0.7f * winW, 0.6f * winH));

    MatchBoard* board = MatchBoard::current();
    // Without a board there is no ranking to show. The win picture stays alone, and the share
    // button is not added either.
    if (!board) return;
    const int n = localPlayers(hGamehandler::sharedInstand()->gameMode);
    // Slots without a piece are left out, so the list may be shorter than n or empty. The loops
    // below compare with pass + 1 because size() - 1 would wrap round for an empty list. Example:
    // players 0, 1 and 2 on cells 12, 30 and 30 come out as 1, 2, 0.
    std::vector<MatchBoard::PieceState> rank;
    for (int i = 0; i < n; ++i)
        if (std::optional<MatchBoard::PieceState> p = board->pieceState(i)) rank.push_back(*p);
    // Only a strictly higher cell moves a player up, so players on one cell keep their order.
    for (size_t pass = 0; pass + 1 < rank.size(); ++pass)
        for (size_t j = 0; j + 1 < rank.size() - pass; ++j)
            if (rank[j + 1].cellIndex > rank[j].cellIndex) std::swap(rank[j], rank[j + 1]);

    for (size_t r = 0; r < rank.size(); ++r) {
        // The piece pictures are numbered one above playerIndex: index 0 uses game_unit_pon1.png.
        const int number = rank[r].playerIndex + 1;
        if (r == 0) {
            if (eng::Sprite* first =
                    addPicture(ui::pathf(kRankPiece, number).c_str(), eng::Vec2(0.3f * winW, 0.61f * winH)))
                first->runAction(eng::RepeatForever::create(
                    eng::Sequence::create(eng::ScaleTo::create(Result::kPulseTime, Result::kPulseBig),
                                          eng::ScaleTo::create(Result::kPulseTime, Result::kPulseSmall))));
            continue;
        }
        // The players behind the winner stand at equal steps from the left: r = 1 at one step, r =
        // 2 at two, r = 3 at three. r is unsigned, and r - 1 cannot wrap because r = 0 has already
        // left through the continue above.
        eng::Vec2 at(Result::kRankStepX * winW + Result::kRankStepX * winW * float(r - 1), 0.5f * winH);
        addPicture(ui::pathf(kRankPiece, number).c_str(), at);
        eng::Vec2 panelAt = at - eng::Vec2(0.f, Result::kPanelDrop);
        addPicture(kRankPanel, panelAt);
        // Room for the longest 32-bit number, eleven characters with its sign, and the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%d", rank[r].cellIndex);
        if (eng::Label* cell = eng::Label::createWithSystemFont(text, "Helvetica", Result::kCellFontSize)) {
            cell->setTextColor(eng::Color4B(255, 255, 255, 255));
            cell->setPosition(panelAt);
            contentLayer->addChild(cell);
        }
    }
    addShareButton();
}

void ResultLayer::setComputerModeUI() {
    eng::Size win = ui::winSize();
    const float winW = win.width, winH = win.height;
    hGamehandler* state = hGamehandler::sharedInstand();
    MatchBoard* board = MatchBoard::current();
    const std::optional<MatchBoard::PieceState> human =
        board ? board->pieceState(Match::kHumanSlot) : std::nullopt;
    // A win means standing exactly on the goal cell. Any other cell, a missing piece and a missing
    // board all count as a loss and are saved as one.
    if (human && human->cellIndex == Match::kGoalCell) {
        addPicture(kWin, eng::Vec2(0.5f * winW, 0.6f * winH));
        state->gameData_Save(_saveGameDataKind::Win, 0);
        addShareButton();
    } else {
        addPicture(kLose, eng::Vec2(0.5f * winW, 0.6f * winH));
        state->gameData_Save(_saveGameDataKind::Lose, 0);
    }
    addPicture(kComPanel, eng::Vec2(0.5f * winW, 0.5f * winH));
    const float xs[2] = {Result::kWinCounterX, Result::kLoseCounterX};
    // Read after the save above, so that whatever the save changes in the two counts is already
    // shown. Each run of this method saves one result, so it must run once per match.
    const int counts[2] = {state->winCount, state->loseCount};
    for (int i = 0; i < 2; ++i) {
        MyColonNumberLayer* counter =
            MyColonNumberLayer::createWithResultLayer(counts[i], Counter::kStrip, Result::kCounterScale);
        if (!counter) continue;
        // The digits end at the counter's position, so half its width is added to centre it. For a
        // target x of 200 and a width of 60 the position is 230, and the digits run from 170 to
        // 230.
        counter->setPosition(xs[i] * winW + counter->getContentSize().width * 0.5f, Result::kCounterY * winH);
        contentLayer->addChild(counter);
    }
}

void ResultLayer::setSurvivalModeUI() {
    eng::Size win = ui::winSize();
    const float winW = win.width, winH = win.height;
    addPicture(kSurvivalTitle, eng::Vec2(0.5f * winW, 0.6f * winH));

    hGamehandler* state = hGamehandler::sharedInstand();
    const int s = state->survivalPoint;
    int t = state->survivalTopPoint;
    // Raising t along with the save makes the top line show the new record and lets the single
    // test s == t below decide about the mark. Score 40 against top 35 saves 40 and shows the
    // mark; 35 against 35 shows it without saving; 20 against 35 does neither.
    if (s > t) {
        state->gameData_Save(_saveGameDataKind::SurvivalTop, s);
        t = s;
    }
    auto counter = [&](int value, float scale, float y) -> MyColonNumberLayer* {
        MyColonNumberLayer* c = MyColonNumberLayer::createWithResultLayer(value, Counter::kStrip, scale);
        if (!c) return nullptr;
        c->setPosition(0.5f * winW + c->getContentSize().width * 0.5f, y * winH);
        contentLayer->addChild(c);
        return c;
    };
    if (MyColonNumberLayer* score = counter(s, Result::kScoreScale, Result::kScoreY); score && s == t) {
        // A new top score, or one that only equals it: the mark and the confetti, nothing written.
        if (eng::Sprite* mark = markBefore(kNewMark, *score, Result::kNewGap))
            mark->runAction(eng::RepeatForever::create(eng::Blink::create(Result::kNewBlink, 1)));
        if (eng::ParticleSystem* confetti = eng::ParticleSystem::create(Result::kNewTopEffect)) {
            confetti->setPosition(0.5f * winW, winH);
            // Added to this layer and not to contentLayer, because onExit looks for the tag among
            // this layer's own children.
            addChild(confetti, BoardDepth::ResultParticles, BoardTag::ResultParticles);
        }
    }
    if (MyColonNumberLayer* top = counter(t, Result::kTopScale, Result::kTopY)) {
        markBefore(kTopMark, *top, Result::kTopGap);
    }
    addShareButton();
}

void ResultLayer::setMultiModeUI() {
    eng::Size win = ui::winSize();
    const float winW = win.width, winH = win.height;
    hGamehandler* state = hGamehandler::sharedInstand();
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    // The cells the two pieces stand on; -1 for a piece that is not there.
    auto cellOf = [](int slot) {
        MatchBoard* board = MatchBoard::current();
        const std::optional<MatchBoard::PieceState> piece = board ? board->pieceState(slot) : std::nullopt;
        return piece ? piece->cellIndex : -1;
    };
    const int own = cellOf(Online::kLocalSlot);
    const int opponent = cellOf(Online::kOpponentSlot);
    const eng::Vec2 title(0.5f * winW, 0.6f * winH);

    // Stays 0 after a time-out, and after a lost opponent when the own piece is missing. Neither
    // case saves any points.
    int gained = 0;
    // The result kind is tested before the cells, so a match that was broken off is decided by its
    // kind wherever the pieces stand.
    if (resultKind == ResultId::TimeOver) {
        addPicture(kLose, title);
        bridge->JniMessage(HostMessage::GiveUp, 0);
    } else if (resultKind == ResultId::OpponentLost) {
        addPicture(kWin, title);
        if (own >= 0) {
            // The player is credited with the cell reached: a piece on cell 37 gains 37 points.
            // The opponent's total is left alone here.
            gained = own;
            state->gameData_Save(_saveGameDataKind::MultiPoint, gained);
        }
    } else if (own == Match::kGoalCell) {
        addPicture(kWin, title);
        // Each side earns the fixed goal points for winning or its own cell for losing. The
        // opponent's share is added only to the total kept in enemyInfo, while the player's own
        // goes through gameData_Save.
        if (opponent >= 0) addToOpponent(opponent);
        gained = Online::kGoalPoints;
        state->gameData_Save(_saveGameDataKind::MultiPoint, gained);
    } else {
        addPicture(kLose, title);
        // A missing own piece is reported as -1 and must count as 0, or the loser would be saved a
        // negative gain.
        gained = std::max(own, 0);
        addToOpponent(Online::kGoalPoints);
        state->gameData_Save(_saveGameDataKind::MultiPoint, gained);
    }

    addPicture(kScoreText, eng::Vec2(Result::kOnlineTextX * winW, Result::kOnlineGainedY * winH));
    addPicture(kTotalText, eng::Vec2(Result::kOnlineTextX * winW, Result::kOnlineTotalTextY * winH));
    if (eng::LabelAtlas* plus = addPlusTTF(gained)) {
        // Both figures are anchored at their lower right corner and share one x, so their last
        // digits line up whatever their lengths.
        plus->setAnchorPoint(eng::Vec2(1.f, 0.f));
        plus->setPosition(Result::kOnlineFigureX * winW, Result::kOnlineGainedY * winH);
        contentLayer->addChild(plus);
    }
    // The total is read after the branches above have saved, so a change they make to
    // meInfo->point is in the figure.
    if (MyColonNumberLayer* total = MyColonNumberLayer::createWithResultLayer(
            bridge->meInfo->point, Counter::kStrip, Result::kCounterScale)) {
        total->setAnchorPoint(eng::Vec2(1.f, 0.f));
        total->setPosition(Result::kOnlineFigureX * winW, Result::kOnlineTotalY * winH);
        contentLayer->addChild(total);
    }
}

void ResultLayer::onExit() {
    // Confetti exists only after a survival score that reached the top; otherwise this finds
    // nothing to remove.
    removeAllChildrenByTag(BoardTag::ResultParticles);
    eng::Layer::onExit();
}

void ResultLayer::MenuCallback(eng::Ref* sender) {
    // No click of its own: the back key reaches this handler after the board's key handler has
    // clicked for it.
    auto* item = dynamic_cast<eng::Node*>(sender);
    // A null sender ends here too, since the cast of a null pointer gives null.
    if (!item) return;
    hGamehandler* state = hGamehandler::sharedInstand();
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    const int id = item->getUserValue();
    if (leaving_ && id != ResultId::Share) return;  // one way out is enough
    switch (id) {
        case ResultId::Menu:
            leaving_ = true;
            hSound::sharedInstand()->Sound_StopBg();
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            bridge->JniMessage(HostMessage::BackToMenu, 0);
            // The wait runs as an action of this layer, so the layer has to stay on the stage
            // until it is over. leaving_ keeps further presses from starting a second wait.
            runAction(eng::Sequence::create(
                eng::DelayTime::create(Popup::kLeaveDelay),
                eng::CallFuncN::create([this](eng::Node* n) { delayEventAction(n, 0); })));
            // Must come before the next line, which overwrites the mode. The other way round the
            // test would never hold and the host would not get this message.
            if (state->gameMode == GameMode::Online) bridge->JniMessage(HostMessage::LeaveFinishedMatch, 0);
            state->gameMode = GameMode::Menu;
            break;
        case ResultId::Retry: {
            leaving_ = true;
            // Removing the layer may drop its last reference while this handler is still running;
            // the extra one keeps it alive to the end of the case.
            eng::RefPtr<ResultLayer> keep(this);
            if (MatchBoard* board = MatchBoard::current()) {
                board->resetGame();
                board->setKeyHandling(true);
            }
            removeFromParent();
            break;
        }
        case ResultId::TimeOver:
        case ResultId::OpponentLost:
            // Unlike Menu, this branch neither stops the music nor sends LeaveFinishedMatch.
            leaving_ = true;
            bridge->JniMessage(HostMessage::PopupClosed, 0);
            bridge->JniMessage(HostMessage::BackToMenu, 0);
            runAction(eng::Sequence::create(
                eng::DelayTime::create(Popup::kLeaveDelay),
                eng::CallFuncN::create([this](eng::Node* n) { delayEventAction(n, 2); })));
            state->gameMode = GameMode::Menu;
            break;
        case ResultId::Share:
            bridge->JniMessage(HostMessage::Share, 0);
            bridge->analytics_Event("RESULT", "CLICK", "RESULT_SHARED");
            break;
        default:
            break;
    }
}

void ResultLayer::destroyResultLayer() {
    // A throwaway item carries the id that the visible menu button has for this result kind, so
    // the back key takes exactly the same path, including the check of leaving_. It is never added
    // to a menu.
    eng::MenuItem* item = eng::MenuItem::create();
    item->setUserValue((resultKind == ResultId::TimeOver || resultKind == ResultId::OpponentLost)
                           ? resultKind
                           : ResultId::Menu);
    MenuCallback(item);
}

void ResultLayer::delayEventAction(eng::Node*, int code) {
    if (code != 0 && code != 2) return;
    // Flow and board are looked up when the delay ends, not when the button was pressed, so either
    // may have gone in the meantime and is then skipped.
    if (ScreenFlow* flow = ScreenFlow::current()) flow->returnToMainMenu();
    if (MatchBoard* board = MatchBoard::current()) board->leaveMatch();
}
