/*
 * Drives what the player sees and touches during a match, from the start to the result.
 * retryStandby() cleans the board and starts the chosen mode; the start message leads through
 * gameStart() to whoTurnPlayer(), whose blinking cursor ends in stateChange(), where the turn's
 * phase opens and the dice are hinted at or thrown. The phase in hGamehandler is the shared gate:
 * once it is Over, late cursor and watchdog callbacks do nothing. Overlays are found and replaced
 * by tag, timers by key, so what is added under a tag or key must be removed under the same one.
 */
#include "hud/GameUI.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/services/AppConstants.h"
#include "app/services/SceneTags.h"
#include "app/services/ScreenFlow.h"
#include "app/services/Sounds.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "hud/GameTipLayer.h"
#include "hud/HudConstants.h"
#include "hud/MatchConstants.h"
#include "hud/MyColonNumberLayer.h"
#include "hud/PauseLayer.h"
#include "hud/ResultLayer.h"
#include "hud/RouletteLayer.h"
#include "state/GameMode.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

namespace {
// Timers are cancelled by these keys, so schedule and unschedule must be given the same one.
constexpr const char* kRetryKey = "retryStandby";
constexpr const char* kTimeOverKey = "delayTimeOver";
constexpr const char* kLimitKey = "multiGameLimitTime";
}  // namespace

bool GameUI::init() {
    if (!eng::Layer::init()) return false;
    registerKeys();

    hGamehandler* state = hGamehandler::sharedInstand();
    // A new board starts its score from zero; survivalPanel() later builds the counter from this
    // value.
    state->survivalPoint = 0;
    eng::Size win = ui::winSize();

    if (eng::Sprite* bg = eng::Sprite::create(Hud::kBackground)) {
        bg->setPosition(win.width * 0.5f, win.height * 0.5f);
        addChild(bg, Hud::kDepthBackground);
    }
    if (eng::MenuItemSprite* pause =
            ui::pictureButton(Hud::kPauseButton, HudId::Pause, [this](eng::Ref* s) { MenuCallback(s); })) {
        addChild(ui::menuAt(eng::Vec2(win.width * Hud::kPauseX, win.height * Hud::kPauseY), {pause}),
                 Hud::kDepthHudButton);
    }
    if (state->gameMode != GameMode::Survival) {
        if (eng::Sprite* goal = eng::Sprite::create(Hud::kGoal)) {
            goal->setPosition(win.width * Hud::kGoalX, win.height * Hud::kGoalY);
            addChild(goal, Hud::kDepthBackground);
        }
    }

    if (state->gameMode == GameMode::Online) {
        retryStandby(0.f);  // the opponent is waiting: no delay
        hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
        bridge->JniGooglePlayMsgInt(HostMessage::OwnPoints, bridge->meInfo->point);
        bridge->JniMessage(HostMessage::BoardBuilt, 0);
    } else if (state->gameMode == GameMode::Survival && state->survivalPlayCount < Hud::kSurvivalTipShows) {
        // No start is scheduled in this branch. The match waits for the tip, whose OK button, or
        // the back key in onKeyReleased(), calls retryStandby().
        if (GameTipLayer* tip = GameTipLayer::create()) addChild(tip, Hud::kDepthTip, BoardTag::SurvivalTip);
    } else {
        scheduleOnce([this](float dt) { retryStandby(dt); }, Hud::kRetryDelay, kRetryKey);
    }
    return true;
}

void GameUI::registerKeys() {
    // Both init() and onEnter() come through here. Without this test a second listener would be
    // registered and one key release handled twice.
    if (keyListener.isListening()) return;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode k, eng::Event* e) { onKeyReleased(int(k), e); };
    keyListener.listenWithFixedPriority(keys, 1);
}

void GameUI::onEnter() {
    eng::Layer::onEnter();
    registerKeys();
}

void GameUI::onExit() {
    // A board that leaves the screen never comes back; its key listener goes with it.
    keyListener.stop();
    eng::Layer::onExit();
}

// Ends both online timers: the countdown of the player's own turn and the watchdog that waits for
// the other side.
void GameUI::stopMatchTimers() {
    unschedule(kTimeOverKey);
    unschedule(kLimitKey);
}

// Stops the countdown and leaves the watchdog running, unlike stopMatchTimers().
void GameUI::stopTurnLimit() {
    unschedule(kLimitKey);
}

// Takes down what StandbyPannel() put up. Its watchdog has to go too, or delayTimeOver() would
// report a wait to the host after the match has begun.
void GameUI::multiModeStart() {
    removeAllChildrenByTag(BoardTag::OnlineStandby);
    unschedule(kTimeOverKey);
}

// The bottom panel, the turn cursor and the player select are not in this list. bottomUI() and
// whoTurnPlayer() remove their own old parts before they build new ones.
void GameUI::clearOverlays() {
    stopAllActions();
    removeChildByTag(BoardTag::SlotMachine);
    removeChildByTag(BoardTag::Roulette);
    for (int tag : {BoardTag::PlayerDice, BoardTag::DiceHint, BoardTag::DiceHintArrow, BoardTag::SleepEffect,
                    BoardTag::Shield, BoardTag::EnemyDice})
        removeAllChildrenByTag(tag);
}

// The common way into a first start and a restart, reached from the timer in init(), the tip and
// the back key. It clears what an earlier run left before handing over to the mode's own start; a
// mode without a branch below starts nothing.
void GameUI::retryStandby(float) {
    unschedule(kRetryKey);  // a retry from the pause before the first start: one start only
    clearOverlays();
    haltMatch();

    const GameMode mode = hGamehandler::sharedInstand()->gameMode;
    // The comparison takes the modes from LocalUnchosen to Local4 to be neighbours in the
    // enumeration; a mode inserted between them would be treated as a local match.
    if (mode >= GameMode::LocalUnchosen && mode <= GameMode::Local4) {
        // A selection still on the board is kept, so a retry does not lay a second one over it.
        if (!getChildByTag(BoardTag::PlayerSelect)) {
            ScreenFlow* flow = ScreenFlow::current();
            if (eng::Layer* select = flow ? flow->playerSelectLayer() : nullptr)
                addChild(select, BoardDepth::PlayerSelect, BoardTag::PlayerSelect);
        }
    } else if (mode == GameMode::Computer) {
        comModeStart();
    } else if (mode == GameMode::Survival) {
        survivalModeStart();
    } else if (mode == GameMode::Online) {
        StandbyPannel();
    }
}

void GameUI::StandbyPannel() {
    const eng::Size win = ui::winSize();
    if (eng::LayerColor* band = eng::LayerColor::create(eng::Color4B(0, 0, 0, OnlineHud::kBandOpacity),
                                                        win.width, OnlineHud::kBandHeight)) {
        band->setPosition(0.f, win.height * 0.5f - OnlineHud::kBandHeight * 0.5f);
        addChild(band, BoardDepth::OnlineStandby, BoardTag::OnlineStandby);
    }
    // The text and the turning picture after it are centred together; a text too long for the
    // band beside the picture wraps and is drawn smaller, never past the screen's edges.
    eng::Sprite* loading = eng::Sprite::create(OnlineHud::kLoading);
    // The gap is measured from the end of the text to the picture's centre, so half the picture's
    // width is what it adds to the block.
    const float pictureHalf = loading ? loading->getContentSize().width * 0.5f : 0.f;
    const float widest = win.width - 2 * OnlineHud::kBandMargin - OnlineHud::kLoadingGap - pictureHalf;
    float textWidth = 0;
    const char* waiting = hGamehandler::sharedInstand()->getNationWord(eNationWord_EnemyWaiting);
    eng::Label* text = eng::Label::createWithSystemFont(waiting, "Helvetica", OnlineHud::kTextSize);
    if (text && text->getContentSize().width > widest) {
        text->setDimensions(widest, OnlineHud::kBandHeight - 2 * OnlineHud::kBandPadding);
        text->setAlignment(eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
        text->setOverflow(eng::TextOverflow::SHRINK);
    }
    // A label with dimensions reports its box as its size, although the wrapped text in it may be
    // narrower. Taking the smaller width keeps the visible text and picture centred.
    if (text) textWidth = std::min(text->getContentSize().width, text->getTextLayout().textSize.width);
    // For example, in a window 480 wide a text of 200, a gap of 30 and a half picture of 20 make a
    // block of 250. It starts at 115, the picture's centre is at 345 and its right edge at 365,
    // which leaves 115 on that side too.
    const float left = (win.width - (textWidth + OnlineHud::kLoadingGap + pictureHalf)) * 0.5f;
    if (text) {
        text->setTextColor(eng::Color4B(255, 255, 255, 255));
        text->setPosition(left + textWidth * 0.5f, win.height * 0.5f);
        addChild(text, BoardDepth::OnlineStandby, BoardTag::OnlineStandby);
    }
    if (loading) {
        loading->setPosition(left + textWidth + OnlineHud::kLoadingGap, win.height * 0.5f);
        addChild(loading, BoardDepth::OnlineStandby, BoardTag::OnlineStandby);
        // The rotation takes no time and follows a pause, so the picture turns in steps rather
        // than smoothly.
        loading->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(OnlineHud::kLoadingStep),
                                  eng::RotateBy::create(0.f, OnlineHud::kLoadingTurn))));
    }
    // A watchdog already running starts over: the wait is counted from this panel.
    unschedule(kTimeOverKey);
    scheduleOnce([this](float dt) { delayTimeOver(dt); }, OnlineHud::kStandbyWatchdog, kTimeOverKey);
}

// Serves both the wait for an opponent and the opponent's turn. It reports to the host and leaves
// the phase alone, so the match is not ended here.
void GameUI::delayTimeOver(float) {
    if (hGamehandler::sharedInstand()->turnPhase == TurnPhase::Over) return;
    hNetworkMessage::SharedInstance()->JniMessage(HostMessage::WaitWatchdog, 0);
}

void GameUI::multiGameLimitTime(float) {
    // The time-out comes at -1, not at 0: a count of 2 goes through 1 and 0 before it fires on the
    // third tick. A turn therefore lasts kTurnSeconds + 1 ticks.
    limitCount -= 1;
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    if (limitCount == OnlineHud::kWarnAt) {
        bridge->setToastMsg(hGamehandler::sharedInstand()->getNationWord(eNationWord_TimeOver));
    } else if (limitCount >= 1 && limitCount <= OnlineHud::kCountdownFrom) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", limitCount);
        bridge->setToastMsg(text);
    } else if (limitCount < 0) {
        // This timer repeats, so it must be stopped, or the next tick would give up again. The
        // phase becomes Over before the result opens, which turns a cursor callback still under
        // way into a no-op.
        stopMatchTimers();
        hGamehandler::sharedInstand()->enterPhase(TurnPhase::Over);
        // The result screen of a time-out tells the host once more (57) as it opens.
        bridge->JniMessage(HostMessage::GiveUp, 0);
        showResultLayer(ResultId::TimeOver);
    }
}

void GameUI::showResultLayer(int kind) {
    removeAllChildrenByTag(BoardTag::PausePopup);
    removeAllChildrenByTag(BoardTag::NoticePopup);
    // The first result stays. A later call with another kind clears the popups above and changes
    // nothing else.
    if (getChildByTag(BoardTag::Result)) return;
    if (ResultLayer* result = ResultLayer::createWithMultiResult(kind))
        addChild(result, BoardDepth::Result, BoardTag::Result);
}

void GameUI::gameStartMsg() {
    hSound::sharedInstand()->Sound_Effect(Sounds::StartGame);
    eng::Size win = ui::winSize();
    eng::Vec2 centre(win.width * 0.5f, win.height * 0.5f);
    if (eng::Sprite* bg = eng::Sprite::create(Hud::kStartBg)) {
        bg->setPosition(centre);
        addChild(bg, Hud::kDepthStartBg, BoardTag::StartMsg);
    }
    eng::Sprite* text = eng::Sprite::create(Hud::kStartText);
    if (!text) {
        // Without its picture the message cannot blink; the match still opens on time.
        text = eng::Sprite::create();
    }
    text->setPosition(centre);
    addChild(text, Hud::kDepthStartText, BoardTag::StartMsg);
    // The start of play hangs on this sequence: gameStart() is called from its last step, after
    // the blinking, and not from a timer.
    text->runAction(eng::Sequence::create(eng::Blink::create(Hud::kStartBlink, Hud::kStartBlinks),
                                          eng::CallFunc::create([this] { gameStart(); })));
}

// Opens the turn of whoever turnIndex names; the index is not set here and must be right before
// the message ends.
void GameUI::gameStart() {
    removeAllChildrenByTag(BoardTag::StartMsg);
    whoTurnPlayer();
}

void GameUI::bottomUI() {
    removeAllChildrenByTag(BoardTag::BottomPanel);
    // The survival parts are panel parts too: a rebuild replaces them rather than stacking more.
    scoreCounter = topScoreCounter = nullptr;
    // The nodes behind these pointers were removed with the panel's tag. They must be null in
    // modes without a roulette, because setRouletteAni(), setRoulettePer() and resetRoulettePer()
    // test them before use.
    rouletteButton = nullptr;
    rouletteTimer = nullptr;
    eng::Size win = ui::winSize();
    const float y = win.height * Hud::kPanelY;
    if (eng::Sprite* bar = eng::Sprite::create(Hud::kInfoBar)) {
        bar->setPosition(win.width * 0.5f, y);
        addChild(bar, Hud::kDepthPanel, BoardTag::BottomPanel);
    }
    // Defaults for four local places. The branches for the other modes overwrite the entries they
    // use, and whoTurnPlayer() places its cursor by them.
    for (int i = 0; i < 4; ++i) cursorX[i] = win.width * Hud::kCursorXLocal[i];

    auto addPicture = [&](const std::string& path, eng::Vec2 at) -> eng::Sprite* {
        eng::Sprite* s = eng::Sprite::create(path);
        if (!s) return nullptr;
        s->setPosition(at);
        addChild(s, Hud::kDepthPanel, BoardTag::BottomPanel);
        return s;
    };

    const GameMode mode = hGamehandler::sharedInstand()->gameMode;
    if (isLocalMatch(mode)) {
        for (int i = 0; i < 4; ++i) {
            // With two local players, places 0 and 1 get auto buttons, and 2 and 3 the picture of
            // an empty seat. The place is added to the button's id, and MenuCallback() subtracts
            // it again to find the piece.
            if (i < localPlayers(mode))
                setAutoImg(ui::pathf(Hud::kLocalAuto, i + 1), HudId::AutoFirst + i, eng::Vec2(cursorX[i], y));
            else
                addPicture(Hud::kNonPlayer, eng::Vec2(cursorX[i], y));
        }
    } else if (mode == GameMode::Computer) {
        cursorX[0] = win.width * Hud::kCursorXComputer[0];
        cursorX[1] = win.width * Hud::kCursorXComputer[1];
        const char* texts[2] = {Hud::kPanelMe, Hud::kPanelCom};
        for (int i = 0; i < 2; ++i) {
            eng::Sprite* panel = addPicture(Hud::kComPanel, eng::Vec2(win.width * Hud::kComPanelX[i], y));
            if (!panel) continue;
            if (eng::Sprite* text = eng::Sprite::create(texts[i])) {
                eng::Size ps = panel->getContentSize();
                text->setPosition(ps.width * 0.5f, ps.height * 0.5f);
                panel->addChild(text);
            }
        }
        // Tagged like the other panel parts so that a new match replaces it instead of stacking a
        // second button on it.
        setAutoImg(Match::kHumanPiece, HudId::AutoFirst, eng::Vec2(cursorX[0], y));
        addPicture(Match::kComputerPiece, eng::Vec2(cursorX[1], y));
    } else if (mode == GameMode::Survival) {
        survivalPanel(y);
    } else if (mode == GameMode::Online) {
        onlinePanel(y);
    }
}

namespace {

/// The flag picture of a nation code as the host reports it. The code becomes part of a path, so
/// only a plain code of letters, digits, '-' and '_' is looked up; anything else, or a code
/// without a picture, shows the flag of no nation.
std::string flagPicture(const std::string& nation) {
    const bool plain =
        !nation.empty() && nation.size() <= 16 && std::all_of(nation.begin(), nation.end(), [](char c) {
            // isalnum() is undefined for negative values, which a plain char above 127 can have;
            // hence the cast.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    if (!plain) return OnlineHud::kNoFlag;
    char path[64];
    // A code has at most 16 characters, which leaves 47 of the 63 usable ones for the rest of the
    // path. A longer result would be cut, not written past the buffer.
    std::snprintf(path, sizeof path, OnlineHud::kFlag, nation.c_str());
    return eng::FileUtils::getInstance()->isFileExist(path) ? std::string(path) : OnlineHud::kNoFlag;
}

}  // namespace

void GameUI::onlinePanel(float y) {
    const eng::Size win = ui::winSize();
    // Entry 0 is the local player and entry 1 the opponent, as whoTurnPlayer() expects. The inset
    // has opposite signs, so one constant shifts both cursors by the same amount in opposite
    // directions.
    cursorX[0] = win.width * OnlineHud::kCursorXLocal + OnlineHud::kCursorInset;
    cursorX[1] = win.width * OnlineHud::kCursorXOpponent - OnlineHud::kCursorInset;
    hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
    // Both infos are dereferenced without a test, so the bridge must hold them before an online
    // panel is built.
    onlineSide(0, *bridge->meInfo, y);
    onlineSide(1, *bridge->enemyInfo, y);
    onlineAutoButton(eng::Vec2(win.width * OnlineHud::kAutoX, win.height * OnlineHud::kAutoY));
    if (eng::Sprite* opponent = eng::Sprite::create(OnlineHud::kOpponentPiece)) {
        opponent->setScale(OnlineHud::kPieceScale);
        opponent->setPosition(win.width * OnlineHud::kOpponentX, win.height * OnlineHud::kOpponentY);
        addChild(opponent, Hud::kDepthPanel, BoardTag::BottomPanel);
    }
}

// Draws one player's part of the panel; side picks the place and must be a valid index of kPanelX
// (the callers pass 0 and 1). The parts are guarded one by one, so a missing picture does not take
// the name or the points with it.
void GameUI::onlineSide(int side, const MultiPlayerInfo& who, float y) {
    const eng::Size win = ui::winSize();
    const eng::Vec2 centre(win.width * OnlineHud::kPanelX[side], y);
    if (eng::Sprite* panel = eng::Sprite::create(Hud::kComPanel)) {
        panel->setScale(OnlineHud::kPanelScale);
        panel->setPosition(centre);
        addChild(panel, Hud::kDepthPanel, BoardTag::BottomPanel);
    }
    if (eng::Sprite* flag = eng::Sprite::create(flagPicture(who.nation))) {
        flag->setScale(OnlineHud::kFlagScale);
        flag->setPosition(centre + OnlineHud::kFlagAt);
        addChild(flag, Hud::kDepthPanelButton, BoardTag::BottomPanel);
    }
    if (eng::Label* name = ui::fittedText(who.name, OnlineHud::kNameSize, OnlineHud::kNameBox,
                                          eng::Color4B(255, 255, 255, 255))) {
        name->setPosition(centre + OnlineHud::kNameAt);
        addChild(name, Hud::kDepthPanelButton, BoardTag::BottomPanel);
    }
    MyColonNumberLayer* points =
        MyColonNumberLayer::createWithResultLayer(who.point, Counter::kStrip, OnlineHud::kPointsScale);
    if (points) {
        points->setPosition(centre + OnlineHud::kPointsAt);
        addChild(points, Hud::kDepthPanelButton, BoardTag::BottomPanel);
    }
    if (eng::Sprite* mark = eng::Sprite::create(OnlineHud::kPointsMark)) {
        mark->setScale(OnlineHud::kPointsScale);
        mark->setAnchorPoint(eng::Vec2(0.f, 0.f));
        mark->setPosition(centre + OnlineHud::kPointsAt);
        addChild(mark, Hud::kDepthPanelButton, BoardTag::BottomPanel);
    }
}

void GameUI::onlineAutoButton(eng::Vec2 at) {
    // Used to measure the piece; it is not added to the board. Without the picture there is no
    // button.
    eng::Sprite* probe = eng::Sprite::create(OnlineHud::kLocalPiece);
    if (!probe) return;
    // The button takes touches over twice the picture's size; the picture and its auto mark stay
    // in its middle, pressed a little larger.
    const eng::Size size = probe->getContentSize();
    const eng::Size touch(size.width * OnlineHud::kAutoTouch, size.height * OnlineHud::kAutoTouch);
    // Builds the picture for one button state. Both states get an area of the same size, so the
    // touch box does not change while the button is pressed.
    auto image = [&](const char* mark, float scale, int markTag) -> eng::Node* {
        eng::Node* area = eng::Node::create();
        area->setContentSize(touch);
        const eng::Vec2 middle(touch.width * 0.5f, touch.height * 0.5f);
        for (const char* path : {OnlineHud::kLocalPiece, mark}) {
            eng::Sprite* picture = eng::Sprite::create(path);
            if (!picture) continue;
            // The mark hangs under the piece, its top on the piece's lower edge.
            const float drop =
                path == mark ? (size.height + picture->getContentSize().height) * 0.5f * scale : 0.f;
            // With a piece 40 high and a mark 20 high at scale 1, the drop is 30. The mark's
            // centre then lies 30 below the middle and its top 20 below, just where the piece
            // ends.
            picture->setPosition(middle - eng::Vec2(0.f, drop));
            picture->setScale(scale);
            // The tag is how MenuCallback() finds the mark in the normal picture to tint it; the
            // piece and the pressed picture's mark go without one. The test compares pointers,
            // which works because the list holds mark itself.
            area->addChild(picture, 0, path == mark ? markTag : -1);
        }
        return area;
    };
    // The item is scaled by kPieceScale below, so the pressed picture is divided by it first. With
    // scales of 0.5 and 0.6, for example, the inner scale is 1.2, and 1.2 * 0.5 shows it at 0.6.
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(
        image(Hud::kAutoOff, 1.f, BoardTag::AutoPicture),
        image(Hud::kAutoOn, OnlineHud::kPieceSelectedScale / OnlineHud::kPieceScale, -1),
        [this](eng::Ref* s) { MenuCallback(s); });
    if (!item) return;
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    item->setScale(OnlineHud::kPieceScale);
    item->setUserValue(HudId::AutoFirst);
    addChild(ui::menuAt(at, {item}), Hud::kDepthPanelButton, BoardTag::BottomPanel);
}

void GameUI::survivalPanel(float y) {
    eng::Size win = ui::winSize();
    cursorX[0] = win.width * SurvivalHud::kCursorX;
    const eng::Vec2 roulette(win.width * SurvivalHud::kRouletteX, y);
    rouletteButton = ui::pictureButton(ui::pathf(SurvivalHud::kRouletteButton, 0), HudId::Roulette,
                                       [this](eng::Ref* s) { MenuCallback(s); });
    if (rouletteButton) {
        // Tagged with the panel (not bare): the retry of a survival match builds the panel again.
        addChild(ui::menuAt(roulette, {rouletteButton}), Hud::kDepthPanelButton, BoardTag::BottomPanel);
        // The cover is the button's own picture tinted grey and drawn as a radial sweep over it.
        // The less is left in the gauge, the more of the button shows through.
        eng::Sprite* cover = eng::Sprite::create(ui::pathf(SurvivalHud::kRouletteButton, 0));
        if ((rouletteTimer = eng::ProgressTimer::create(cover))) {
            cover->setColor(eng::Color3B::kGray);
            rouletteTimer->setType(eng::ProgressTimer::Type::RADIAL);
            rouletteTimer->setReverseDirection(true);
            // The gauge value serves directly as the percentage. Taking the current one lets a
            // rebuilt panel show the same progress as before.
            rouletteTimer->setPercentage(float(rouletteGauge));
            rouletteTimer->setPosition(roulette);
            addChild(rouletteTimer, Hud::kDepthPanelButton, BoardTag::BottomPanel);
        }
    }
    setAutoImg(Match::kHumanPiece, HudId::AutoFirst, eng::Vec2(cursorX[0], y));
    if (eng::Sprite* panel = eng::Sprite::create(SurvivalHud::kScorePanel)) {
        panel->setPosition(win.width * SurvivalHud::kScorePanelX, win.height * SurvivalHud::kScorePanelY);
        addChild(panel, Hud::kDepthPanel, BoardTag::BottomPanel);
    }
    hGamehandler* state = hGamehandler::sharedInstand();
    // Read from the stored score, so a rebuilt panel goes on with the points already made.
    scoreCounter = MyColonNumberLayer::createWithResultLayer(state->survivalPoint, Counter::kStrip,
                                                             SurvivalHud::kScoreScale);
    if (scoreCounter) {
        scoreCounter->setPosition(win.width * SurvivalHud::kScoreX, win.height * SurvivalHud::kScoreY);
        addChild(scoreCounter, Hud::kDepthPanel, BoardTag::BottomPanel);
    }
    topScoreCounter = MyColonNumberLayer::createWithResultLayer(state->survivalTopPoint, Counter::kStrip,
                                                                SurvivalHud::kTopScale);
    if (topScoreCounter) {
        topScoreCounter->setPosition(win.width * SurvivalHud::kTopX, win.height * SurvivalHud::kTopY);
        addChild(topScoreCounter, Hud::kDepthPanel, BoardTag::BottomPanel);
    }
}

void GameUI::setAutoImg(const std::string& picture, int id, eng::Vec2 position) {
    // Two sprites of the same picture are needed because the button holds a normal and a pressed
    // image, each with its own mark and scale.
    eng::Sprite* normal = eng::Sprite::create(picture);
    eng::Sprite* pressed = eng::Sprite::create(picture);
    if (!normal || !pressed) return;
    eng::Size size = normal->getContentSize();
    normal->setAnchorPoint(eng::Vec2(0.f, 0.f));
    normal->setPosition(0.f, 0.f);
    // The pressed image grows about its centre.
    pressed->setAnchorPoint(eng::Vec2(0.f, 0.f));
    pressed->setScale(Hud::kAutoSelectedScale);
    // For a picture 100 wide at a scale of 1.2 the offset is -10. It then spans -10 to 110, whose
    // middle is still 50.
    pressed->setPosition(-size.width * (Hud::kAutoSelectedScale - 1.f) * 0.5f,
                         -size.height * (Hud::kAutoSelectedScale - 1.f) * 0.5f);
    if (eng::Sprite* off = eng::Sprite::create(Hud::kAutoOff)) {
        off->setPosition(size.width * 0.5f, size.height * 0.5f);
        // This mark is the tagged one, since MenuCallback() tints the normal image to show that
        // automatic play is on.
        normal->addChild(off, 0, BoardTag::AutoPicture);
    }
    if (eng::Sprite* on = eng::Sprite::create(Hud::kAutoOn)) {
        on->setPosition(size.width * 0.5f, size.height * 0.5f);
        pressed->addChild(on);
    }
    eng::MenuItemSprite* item =
        eng::MenuItemSprite::create(normal, pressed, [this](eng::Ref* s) { MenuCallback(s); });
    if (!item) return;
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    item->setUserValue(id);
    addChild(ui::menuAt(position, {item}), Hud::kDepthPanelButton, BoardTag::BottomPanel);
}

void GameUI::whoTurnPlayer() {
    removeAllChildrenByTag(BoardTag::TurnCursor);
    const bool survival = hGamehandler::sharedInstand()->gameMode == GameMode::Survival;
    bool asleep = false;
    if (survival) {
        // On an enemy's turn in survival the banner is all that is shown: no cursor is placed and
        // no phase is opened from here.
        if (turnIndex != Survival::kPlayerSlot) {
            whoTurnPannel(1);
            return;
        }
        whoTurnPannel(0);
        const std::optional<PieceState> player = pieceState(Survival::kPlayerSlot);
        // A sleepState of 0 is what counts as asleep. A missing piece is taken as awake.
        asleep = player && player->sleepState == 0;
    }
    eng::Size win = ui::winSize();
    if (hGamehandler::sharedInstand()->gameMode == GameMode::Online) {
        eng::Sprite* cursor = eng::Sprite::create(OnlineHud::kTurnCursor);
        if (!cursor) cursor = eng::Sprite::create();
        cursor->setScale(OnlineHud::kCursorScaleX, OnlineHud::kCursorScaleY);
        cursor->setOpacity(OnlineHud::kCursorOpacity);
        // In an online match index 0 is the player at this device; any other index is handled as
        // the opponent.
        const bool mine = turnIndex == 0;
        cursor->setPosition(cursorX[mine ? 0 : 1], win.height * Hud::kCursorY);
        addChild(cursor, Hud::kDepthCursor, BoardTag::TurnCursor);
        const TurnPhase next = mine ? TurnPhase::WaitThrow : TurnPhase::OpponentThrow;
        cursor->runAction(eng::Sequence::create(
            eng::Blink::create(Hud::kCursorBlink, Hud::kCursorBlinks),
            eng::CallFuncN::create([this, next](eng::Node* n) { stateChange(n, next); })));
        // Timers scheduled again keep their elapsed time: each turn's starts from nothing.
        stopMatchTimers();
        // The timer starts together with the cursor, not after it, so the blinking counts against
        // the player's time. On the opponent's turn a single watchdog runs instead, and it reports
        // to the host.
        if (mine) {
            limitCount = OnlineHud::kTurnSeconds;
            schedule([this](float dt) { multiGameLimitTime(dt); }, OnlineHud::kTick, kLimitKey);
        } else {
            scheduleOnce([this](float dt) { delayTimeOver(dt); }, OnlineHud::kOpponentWatchdog, kTimeOverKey);
        }
        return;
    }
    eng::Sprite* cursor = eng::Sprite::create(Hud::kTurnCursor);
    if (!cursor) cursor = eng::Sprite::create();  // the turn must open even without the picture
    cursor->setScale(Hud::kCursorScale);
    // An index outside 0 to 3 falls back to the first place, which keeps the read of cursorX
    // within its four entries.
    const int at = (turnIndex >= 0 && turnIndex < 4) ? turnIndex : 0;
    cursor->setPosition(cursorX[at], win.height * Hud::kCursorY);
    addChild(cursor, Hud::kDepthCursor, BoardTag::TurnCursor);
    // A sleeping survival player loses the turn: no throw is opened.
    const TurnPhase next = asleep ? TurnPhase::Sleeping : TurnPhase::WaitThrow;
    // stateChange() is the last step, so the throw stays closed while the cursor blinks and waits.
    // A sleeping player gets a different wait before the turn is lost.
    cursor->runAction(
        eng::Sequence::create(eng::Blink::create(Hud::kCursorBlink, Hud::kCursorBlinks),
                              eng::DelayTime::create(asleep ? SurvivalHud::kSleepWait : Hud::kCursorWait),
                              eng::CallFuncN::create([this, next](eng::Node* n) { stateChange(n, next); })));
}

// Slides a banner across the board for the survival turn; 0 stands for the player and other values
// for the enemy side.
void GameUI::whoTurnPannel(int who) {
    // A match that is over gets neither the sound nor the banner.
    if (hGamehandler::sharedInstand()->turnPhase == TurnPhase::Over) return;
    hSound::sharedInstand()->Sound_Effect(Sounds::TurnOver);
    const eng::Size win = ui::winSize();
    addChild(ui::backdrop(eng::Color4B(0, 0, 0, SurvivalHud::kCoverOpacity)), BoardDepth::TurnPanel,
             BoardTag::TurnPanel);
    const float bandHeight = win.height * SurvivalHud::kBandHeight;
    if (eng::LayerColor* band = eng::LayerColor::create(eng::Color4B(0, 0, 0, SurvivalHud::kBandOpacity),
                                                        win.width, bandHeight)) {
        band->setPosition(0.f, (win.height - bandHeight) * 0.5f);
        addChild(band, BoardDepth::TurnPanel, BoardTag::TurnPanel);
    }
    eng::Sprite* text = eng::Sprite::create(who == 0 ? SurvivalHud::kMyTurn : SurvivalHud::kEnemyTurn);
    if (!text) text = eng::Sprite::create();  // the banner still ends on time
    const float half = text->getContentSize().width * 0.5f;
    // Half the banner's width puts it just past the edge. In a window 480 wide, a banner of 200
    // starts with its centre at 580 and leaves at -100, out of sight both times.
    text->setPosition(win.width + half, win.height * 0.5f);
    addChild(text, BoardDepth::TurnPanel, BoardTag::TurnPanel);
    if (eng::Sprite* icon = eng::Sprite::create(who == 0 ? Match::kHumanPiece : Survival::kEnemyCalmFrame)) {
        icon->setScale(who == 0 ? SurvivalHud::kMyIconScale : SurvivalHud::kEnemyIconScale);
        icon->setPosition(SurvivalHud::kBannerIcon);
        // As a child of the text, the icon travels with it and is removed with it.
        text->addChild(icon);
    }
    text->runAction(eng::Sequence::create(
        eng::MoveTo::create(SurvivalHud::kBannerIn, eng::Vec2(win.width * 0.5f, win.height * 0.5f)),
        eng::DelayTime::create(SurvivalHud::kBannerStay),
        eng::MoveTo::create(SurvivalHud::kBannerOut, eng::Vec2(-half, win.height * 0.5f)),
        eng::CallFunc::create([this] { removeTurnPannel(); })));
}

// The cover, the band and the text carry the same tag, so one call clears the whole banner.
void GameUI::removeTurnPannel() {
    removeAllChildrenByTag(BoardTag::TurnPanel);
}

void GameUI::stateChange(eng::Node*, TurnPhase type) {
    hGamehandler* state = hGamehandler::sharedInstand();
    // A turn whose cursor was still blinking when the match ended opens nothing (an online match
    // ends whenever the opponent leaves or the network goes).
    if (state->turnPhase == TurnPhase::Over) return;
    // A sleeping player's turn does not enter a phase here; itemuse_DestroySleep() takes over, and
    // no throw is opened.
    if (type == TurnPhase::Sleeping) {
        itemuse_DestroySleep();
        return;
    }
    state->enterPhase(type);
    // The phase is entered for the opponent's turn as well, but the hints, the roulette and
    // automatic throws below belong to a turn that waits for a throw on this device.
    if (type != TurnPhase::WaitThrow) return;

    const std::optional<PieceState> current = pieceState(turnIndex);
    const bool automatic = current && current->autoPlay;
    // With no dice or hint on the board, the animated hint is shown. If one is still there, an
    // arrow points to it instead, and an arrow already present is left alone. An automatic piece
    // throws in place of either hint.
    if (!getChildByTag(BoardTag::PlayerDice) && !getChildByTag(BoardTag::DiceHint) &&
        !getChildByTag(BoardTag::EnemyDice)) {
        if (automatic) {
            throwAtOnce();
        } else {
            eng::Animation* anim = eng::Animation::createWithFiles(
                ui::numberedPaths(Hud::kHintFrameFile, Hud::kHintFrames), Hud::kHintFrame);
            // Created without a picture; the animation supplies its frames.
            eng::Sprite* hint = eng::Sprite::create();
            eng::Size win = ui::winSize();
            hint->setPosition(win.width * 0.5f, win.height * Hud::kHintY);
            addChild(hint, Hud::kDepthHint, BoardTag::DiceHint);
            if (anim && !anim->getFrames().empty())
                hint->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
        }
    } else if (!getChildByTag(BoardTag::DiceHintArrow)) {
        if (automatic)
            throwAtOnce();
        else
            dicedrowHelpArrayAni();
    }

    // An empty gauge means the roulette has been earned. It is lit here, once the phase is
    // WaitThrow, because openRoulette() refuses any other phase.
    if (state->gameMode == GameMode::Survival && rouletteGauge == 0) {
        hSound::sharedInstand()->Sound_Effect(Sounds::RouletteActive);
        setRouletteAni(true);
    }
    // One throw a turn: a computer piece marked automatic has thrown already (phase 4).
    if (state->gameMode == GameMode::Computer && turnIndex == Match::kComputerSlot &&
        state->turnPhase == TurnPhase::WaitThrow) {
        throwAtOnce();
    }
}

void GameUI::dicedrowHelpArrayAni() {
    eng::Sprite* arrow = eng::Sprite::create(Hud::kHintArrow);
    if (!arrow) return;
    eng::Size win = ui::winSize();
    eng::Vec2 at(win.width * 0.5f, win.height * Hud::kArrowY);
    arrow->setPosition(at);
    addChild(arrow, Hud::kDepthArrow, BoardTag::DiceHintArrow);
    // The target is absolute and the arrow is put back above its starting point. With a start at
    // 200 and a drop of 10, the first round goes from 200 to 190 and later ones from 210 to 190.
    arrow->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::MoveTo::create(Hud::kArrowTime, at - eng::Vec2(0.f, Hud::kArrowDrop)),
                              eng::Place::create(at + eng::Vec2(0.f, Hud::kArrowDrop)))));
}

// Imitates a press of the dice button with an item that is not on the board, so automatic throws
// go through ButtonCallback() with the same id as a press would carry.
void GameUI::throwAtOnce() {
    eng::MenuItem* dice = eng::MenuItem::create();
    dice->setUserValue(HudId::Dice);
    ButtonCallback(dice);
}

void GameUI::openPause() {
    // The pause button and the back key both lead here; the test keeps a second popup from being
    // laid over the first.
    if (getChildByTag(BoardTag::PausePopup)) return;
    if (PauseLayer* pause = PauseLayer::create())
        addChild(pause, BoardDepth::PausePopup, BoardTag::PausePopup);
}

void GameUI::MenuCallback(eng::Ref* sender) {
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    auto* item = dynamic_cast<eng::MenuItem*>(sender);
    if (!item) return;
    const int id = item->getUserValue();
    if (id >= HudId::AutoFirst && id <= HudId::AutoLast) {
        const int index = id - HudId::AutoFirst;
        const std::optional<PieceState> piece = pieceState(index);
        // A button whose place has no piece on the board clicks but changes nothing.
        if (!piece) return;
        eng::Node* picture = nullptr;
        if (auto* button = dynamic_cast<eng::MenuItemSprite*>(item))
            if (eng::Node* normal = button->getNormalImage())
                picture = normal->getChildByTag(BoardTag::AutoPicture);
        hGamehandler* state = hGamehandler::sharedInstand();
        if (piece->autoPlay) {
            setAutoPlay(index, false);
            if (picture) picture->setColor(eng::Color3B::kWhite);
        } else {
            setAutoPlay(index, true);
            if (picture) picture->setColor(eng::Color3B::kGray);
            // stateChange() looks at autoPlay once, when the turn opens. If automatic play is
            // switched on after that, during the piece's own open turn, the throw has to be made
            // here or the turn would go on waiting for a touch.
            if (state->turnPhase == TurnPhase::WaitThrow && index == turnIndex) {
                state->enterPhase(TurnPhase::WaitThrow);
                throwAtOnce();
            }
        }
    } else if (id == HudId::Pause) {
        openPause();
    } else if (id == HudId::Roulette) {
        openRoulette();
    }
}

void GameUI::openRoulette() {
    hGamehandler* state = hGamehandler::sharedInstand();
    const std::optional<PieceState> player = pieceState(Survival::kPlayerSlot);
    // The roulette needs an empty gauge, a player who is present and awake, and a throw still
    // open. It takes the place of that throw, so it cannot be opened once the dice are away.
    if (rouletteGauge != 0 || !player || player->sleepState == 0 ||
        state->turnPhase != TurnPhase::WaitThrow || getChildByTag(BoardTag::Roulette))
        return;
    setRouletteAni(false);
    if (RouletteLayer* roulette = RouletteLayer::create())
        addChild(roulette, BoardDepth::Roulette, BoardTag::Roulette);
    // Leaving WaitThrow closes this method to a second press and keeps the auto button from
    // throwing while the roulette is up.
    state->enterPhase(TurnPhase::Thrown);
    // The gauge goes back to full, so the next roulette has to be earned again through
    // setRoulettePer().
    resetRoulettePer();
    removeAllChildrenByTag(BoardTag::DiceHintArrow);
}

// The back key acts on one thing per press, tested in a fixed order: invitation, result, pause,
// tip, player select. With none of them up it opens the pause.
void GameUI::onKeyReleased(int key, eng::Event*) {
    // The result screen closes itself through the same path as its menu button, even while the
    // rest of the board takes no keys; with key handling off a key does nothing, not even click,
    // and so does every key once the result screen is on its way out.
    auto* result = dynamic_cast<ResultLayer*>(getChildByTag(BoardTag::Result));
    // While the pause popup is up, the result does not take the key.
    const bool toResult = result && !result->isLeaving() && !getChildByTag(BoardTag::PausePopup);
    if (!keyHandling_ && !toResult) return;
    hSound::sharedInstand()->Sound_Effect(Sounds::Button);
    // Other keys get the click sound and nothing more.
    if (key != Hud::kBackKey) return;

    // The invitation notice lies on the running scene above every overlay of the board.
    eng::Director* director = eng::Director::getInstance();
    if (eng::Scene* running = director->getRunningScene()) {
        if (eng::Node* invite = running->getChildByTag(SceneTag::InvitationNotice)) {
            invite->removeFromParent();
            hNetworkMessage::SharedInstance()->JniMessage(HostMessage::PopupClosed, 0);
            return;
        }
    }
    if (toResult) {
        result->destroyResultLayer();
        return;
    }
    if (eng::Node* pause = getChildByTag(BoardTag::PausePopup)) {
        pause->removeFromParent();
        director->resume();
        return;
    }
    if (eng::Node* tip = getChildByTag(BoardTag::SurvivalTip)) {
        // The same steps as the tip's OK button: remove it, save the dismissal, start the match. A
        // change to one path belongs in the other as well.
        tip->removeFromParent();
        hGamehandler::sharedInstand()->gameData_Save(_saveGameDataKind::SurvivalTip, 0);
        retryStandby(0.f);
        return;
    }
    if (getChildByTag(BoardTag::PlayerSelect)) {
        // Switched off first, so that another back key during the change of scene does not leave
        // the match a second time.
        keyHandling_ = false;
        if (ScreenFlow* flow = ScreenFlow::current()) director->replaceScene(flow->mainMenuScene());
        hNetworkMessage* bridge = hNetworkMessage::SharedInstance();
        bridge->JniMessage(HostMessage::PopupClosed, 0);
        bridge->JniMessage(HostMessage::BackToMenu, 0);
        hGamehandler::sharedInstand()->gameMode = GameMode::Menu;
        leaveMatch();
        return;
    }
    openPause();
}

void GameUI::setRouletteAni(bool on) {
    if (!rouletteButton) return;  // only the survival match has the roulette
    rouletteButton->stopAllActions();
    auto* normal = dynamic_cast<eng::Sprite*>(rouletteButton->getNormalImage());
    if (normal) {
        normal->stopAllActions();
        // Puts the first frame back, since an animation stopped midway would leave whichever frame
        // it had reached.
        normal->setTexture(ui::pathf(SurvivalHud::kRouletteButton, 0));
    }
    if (on && normal) {
        // The animation is built when first lit and kept, so later turns reuse it instead of
        // loading the frames again.
        if (!rouletteLit_)
            rouletteLit_.reset(eng::Animation::createWithFiles(
                ui::numberedPaths(SurvivalHud::kRouletteButton, SurvivalHud::kRouletteFrames),
                SurvivalHud::kRouletteFrame));
        eng::Animation* lit = rouletteLit_.get();
        if (lit && !lit->getFrames().empty())
            normal->runAction(eng::RepeatForever::create(eng::Animate::create(lit)));
    }
    // Touches are accepted just while the button is lit, and openRoulette() checks the conditions
    // again when one arrives.
    rouletteButton->setEnabled(on);
}

void GameUI::setRoulettePer(int points) {
    const int before = rouletteGauge;
    // Points lower the gauge, and it stops at zero: 30 left and 50 scored gives 0, not -20. The
    // roulette is not lit here but in stateChange(), when a throw next opens.
    rouletteGauge = std::max(rouletteGauge - points, 0);
    if (!rouletteTimer) return;
    // A sweep still running would work against the new one. The new sweep starts from the gauge's
    // value before these points, which is where the previous one was heading.
    rouletteTimer->stopAllActions();
    rouletteTimer->runAction(eng::ProgressFromTo::create(
        SurvivalHud::kGaugeTime, {.from = float(before), .to = float(rouletteGauge)}));
}

void GameUI::resetRoulettePer() {
    rouletteGauge = Survival::kGaugeFull;
    if (rouletteTimer) {
        // A sweep in progress would go on setting its own percentage and undo the full gauge set
        // on the next line.
        rouletteTimer->stopAllActions();
        rouletteTimer->setPercentage(float(rouletteGauge));
    }
    // The button stays off until setRouletteAni(true) lights it again.
    if (rouletteButton) rouletteButton->setEnabled(false);
}
