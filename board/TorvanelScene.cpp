/*
 * Runs the board of a match: lays out the cells, sets up the pieces for the chosen mode and
 * carries a turn from throw to landing. A throw stores diceValue and, after a delay, ponMove
 * starts the walk; nextMove is then called back after each hop until cellIndex meets targetCell. A
 * landing may lead on to a ride or a mystery box, and turnOverEvent then settles shared cells or
 * survival meetings and hands turnIndex on. The phase in the shared game handler gates these
 * steps: the dice button works only in WaitThrow, and Over keeps late callbacks from passing the
 * turn.
 */
#include "board/TorvanelScene.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/BoardTables.h"
#include "hud/DiceThrowLayer.h"
#include "hud/HudConstants.h"
#include "hud/MyColonNumberLayer.h"
#include "state/hGamehandler.h"
#include "ui/UiKit.h"

TorvanelScene* TorvanelScene::instance_ = nullptr;

namespace {

hGamehandler* state() {
    return hGamehandler::sharedInstand();
}
void play(const char* path) {
    hSound::sharedInstand()->Sound_Effect(path);
}

}  // namespace

TorvanelScene* TorvanelScene::sharedInstand() {
    if (!instance_) {
        auto* s = new TorvanelScene();
        setInstance(s);  // the HUD's set-up may already ask for the board
        // On failure the pointer is cleared before the release, so nobody can fetch a half-built
        // board and the next call tries again.
        if (!s->init()) {
            setInstance(nullptr);
            s->release();
            return nullptr;
        }
    }
    return instance_;
}

// Keeps the board's own pointer and the current match board in step; both must change together.
void TorvanelScene::setInstance(TorvanelScene* board) {
    instance_ = board;
    setCurrent(board);
}

eng::Scene* TorvanelScene::scene() {
    eng::Scene* sc = eng::Scene::create();
    if (TorvanelScene* board = sharedInstand()) sc->addChild(board);
    return sc;
}

void TorvanelScene::releaseInstance() {
    if (TorvanelScene* s = instance_) {
        // Cleared first, so code that runs during the release no longer finds this board. The
        // release gives back the reference taken by new in sharedInstand.
        setInstance(nullptr);
        s->release();
    }
}

bool TorvanelScene::init() {
    if (!GameUI::init()) return false;
    hSound::sharedInstand()->Sound_StopBg();
    assets.load(state()->gameMode);

    throwAnimation.reset(eng::Animation::createWithFiles(
        ui::numberedPaths(Board::kThrowFrame, Match::kThrowFrames), Match::kThrowFrameDelay));

    state()->enterPhase(TurnPhase::Built);
    turnIndex = 0;

    eng::Size win = ui::winSize();
    const double winW = win.width, winH = win.height;
    for (int n = 0; n < Board::kCellCount; ++n) {
        CellInfo* cell = CellInfo::create();
        // Cell 0 is the start square outside the grid, so cells 1 to 100 keep their printed
        // numbers as indices.
        if (n == 0) {
            cell->position =
                eng::Vec2(float(winW / 2 + Board::kStartOffsetX), float(winH / 2 + Board::kStartOffsetY));
        } else {
            const int r = (n - 1) / 10, c = (n - 1) % 10;
            // k counts columns from the middle and turns round on odd rows. Cell 10 (r 0, c 9) and
            // cell 11 (r 1, c 0) both get k = 5, so 11 lies straight above 10.
            const int k = (r % 2 == 0) ? c - 4 : 5 - c;
            const double lift = (r == 9) ? Board::kTopRowLift : Board::kRowLift;
            cell->position = eng::Vec2(float(winW / 2 + Board::kCellOffsetX + k * Board::kCellStepX),
                                       float(winH / 2 + (r - 5) * Board::kCellStepY + lift));
        }
        cells[size_t(n)].reset(cell);
    }

    eng::Sprite* normal = eng::Sprite::create(Board::kDiceButton);
    eng::Sprite* pressed = eng::Sprite::create(Board::kDiceButton);
    if (normal && pressed) {
        normal->setAnchorPoint(eng::Vec2(0.f, 0.f));
        pressed->setAnchorPoint(eng::Vec2(0.f, 0.f));
        eng::MenuItemSprite* dice =
            eng::MenuItemSprite::create(normal, pressed, [this](eng::Ref* s) { ButtonCallback(s); });
        eng::Size pic = normal->getContentSize();
        dice->setUserValue(HudId::Dice);
        dice->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        // A finger a little above or below the dice still throws.
        dice->setContentSize(eng::Size(pic.width, pic.height * Board::kDiceButtonTouchHeight));
        addChild(ui::menuAt(eng::Vec2(float(winW / 2), Board::kDiceButtonY), {dice}), BoardDepth::DiceButton);
    }
    // The host's messages reach the online board through its per-frame network update.
    if (online()) online_.startNetworkUpdate();
    return true;
}

TorvanelScene::~TorvanelScene() {
    // A board already taken out by releaseInstance must not clear the pointer of a successor.
    if (instance_ == this) setInstance(nullptr);
}

// Gives nullptr for an index out of range as well as for an empty slot, so callers need one test
// to learn whether a piece is there.
PlayerInfo* TorvanelScene::pieceAt(int index) const {
    if (index < 0 || index >= int(pons.size())) return nullptr;
    return pons[size_t(index)].get();
}

void TorvanelScene::leaveMatch() {
    releaseInstance();
}

eng::Animation* TorvanelScene::diceRollAnimation() const {
    return throwAnimation.get();
}

std::optional<MatchBoard::PieceState> TorvanelScene::pieceState(int slot) const {
    const PlayerInfo* p = pieceAt(slot);
    if (!p) return std::nullopt;
    return PieceState{p->playerIndex, p->cellIndex, p->autoPlay, p->sleepState, p->shieldTurns};
}

void TorvanelScene::setAutoPlay(int slot, bool on) {
    if (PlayerInfo* p = pieceAt(slot)) p->autoPlay = on;
}

// Compares addresses, not player numbers. The -1 tells a late animation callback that its piece
// has left the match.
int TorvanelScene::indexOf(const PlayerInfo* p) const {
    for (size_t i = 0; i < pons.size(); ++i)
        if (pons[i].get() == p) return int(i);
    return -1;
}

bool TorvanelScene::survival() const {
    return state()->gameMode == GameMode::Survival;
}

bool TorvanelScene::online() const {
    return state()->gameMode == GameMode::Online;
}

void TorvanelScene::addSurvivalScore(int points) {
    // With a counter on screen the points go through it; without one they are added straight to
    // the running score.
    if (scoreCounter)
        scoreCounter->setScore(points);
    else
        state()->survivalPoint += points;
}

void TorvanelScene::awardLanding(int points) {
    // The landing points are also tallied apart from the total, and survivalModeStart clears that
    // tally.
    scoreParts_.landings += points;
    addSurvivalScore(points);
}

bool TorvanelScene::smallPieces() const {
    // Relies on the order of the enum: Computer and the modes after it use the small pieces, the
    // local modes the large ones.
    return state()->gameMode >= GameMode::Computer;
}
float TorvanelScene::pieceScale() const {
    return smallPieces() ? Board::kScaleSmall : Board::kScaleLocal;
}
eng::Vec2 TorvanelScene::shadowRest(const eng::Sprite* pic) const {
    // In the picture's own coordinates, because the shadow is a child of the piece.
    return eng::Vec2(pic->getContentSize().width / 2,
                     smallPieces() ? Board::kShadowYSmall : Board::kShadowYLocal);
}

// ---- modes ------------------------------------------------------------------------------------

void TorvanelScene::removePieces() {
    for (auto& slot : pons) {
        if (!slot) continue;
        if (eng::Sprite* pic = slot->ponSprite) pic->removeFromParent(true);
        // A callback may still hold this PlayerInfo after the slot is emptied; with no sprite it
        // has nothing left to move.
        slot->ponSprite = nullptr;
        slot.reset();
    }
}

void TorvanelScene::haltMatch() {
    // Whatever the old match had under way (a throw waiting for its move, a cursor about to open a
    // turn, pieces in mid-hop) must not act on the next one.
    unschedule(Board::kDiceDelayKey);
    removeAllChildrenByTag(BoardTag::TurnCursor);
    removeAllChildrenByTag(BoardTag::StartMsg);
    // A survival match's enemy turn, item and effects under way end with it, and so do the boxes,
    // which a new start places again (one bursting now would open a slot machine on the next).
    unschedule(Board::kEnemyThrowKey);
    unschedule(Board::kEnemyMoveKey);
    unschedule(Board::kTurnOverKey);
    for (int tag :
         {BoardTag::EnemyDice, BoardTag::SurvivalEffect, BoardTag::TurnPanel, BoardTag::SleepEffect})
        removeAllChildrenByTag(tag);
    removeChildByTag(BoardTag::SlotMachine);
    removeChildByTag(BoardTag::Roulette);
    items_.removeMysteryBoxes();
    // Stopping the actions also drops the callbacks at their end, so no hop of the old match can
    // call nextMove.
    for (auto& slot : pons)
        if (slot && slot->ponSprite) slot->ponSprite->stopAllActions();
    // A finished match stays Over here, which keeps its turns closed until beginMatch sets the
    // phase itself.
    if (state()->turnPhase != TurnPhase::Over) state()->enterPhase(TurnPhase::Built);
}

// The order matters: the old match is halted and its pieces removed before prepare resets mode
// values, and bottomUI comes after that because it reads them. The caller adds its pieces
// afterwards.
void TorvanelScene::beginMatch(const std::function<void()>& prepare) {
    turnIndex = 0;
    diceValue = 0;
    haltMatch();
    state()->enterPhase(TurnPhase::Built);
    removePieces();
    if (prepare) prepare();
    gameStartMsg();
    bottomUI();
}

void TorvanelScene::addPiece(int slot, int playerIndex, const std::string& picture, float scale) {
    PlayerInfo* p = PlayerInfo::create();
    p->playerIndex = playerIndex;
    // Cell 0 marks a piece that has not entered yet; ponMove fades it in there on its first move.
    p->cellIndex = 0;
    p->targetCell = 0;
    p->cellSlot = 0;
    p->shieldTurns = 0;
    pons[size_t(slot)].reset(p);
    eng::Sprite* pic = eng::Sprite::create(picture);
    if (!pic) pic = eng::Sprite::create();  // an invisible piece still plays its part
    pic->setPosition(cells[0]->position);
    // Anchored at the bottom centre, so the piece stands on its cell position and the squash in
    // hopTo presses it down towards that point.
    pic->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    // Invisible until createPon fades it in.
    pic->setOpacity(0);
    pic->setScale(scale);
    addChild(pic, BoardDepth::Piece);
    p->ponSprite = pic;
}

void TorvanelScene::vsModeStart() {
    beginMatch();
    // The players chosen; one piece before the count is (a retry from the selection).
    const int n = std::clamp(static_cast<int>(state()->gameMode), 1, 4);
    for (int i = 0; i < n; ++i) addPiece(i, i, ui::pathf(Board::kLocalPiece, i + 1), Board::kScaleLocal);
}

void TorvanelScene::comModeStart() {
    beginMatch();
    addPiece(Match::kHumanSlot, 0, Match::kHumanPiece, Board::kScaleSmall);
    addPiece(Match::kComputerSlot, Board::kComputerPlayerIndex, Match::kComputerPiece, Board::kScaleSmall);
}

void TorvanelScene::survivalModeStart() {
    // The bottom panel's score counter starts from the running score: it is reset first.
    beginMatch([this] {
        state()->survivalPoint = 0;
        scoreParts_ = ScoreParts{};
    });
    addPiece(Survival::kPlayerSlot, 0, Match::kHumanPiece, Board::kScaleSmall);
    pons[Survival::kPlayerSlot]->sleepState = Board::Item::kAwake;
    items_.setMysteryBox();
    resetRoulettePer();
}

// Starts the same mode afresh. The local modes, computer and survival rebuild their pieces here,
// while an online match leaves the restart to the online board.
void TorvanelScene::resetGame() {
    clearOverlays();  // as the pause popup's retry does through retryStandby
    turnIndex = 0;
    removePieces();
    const GameMode mode = state()->gameMode;
    if (mode >= GameMode::LocalUnchosen && mode <= GameMode::Local4)
        vsModeStart();
    else if (mode == GameMode::Computer)
        comModeStart();
    else if (mode == GameMode::Survival) {
        // An existing counter is reset before the new match sets the running score to 0.
        if (scoreCounter) scoreCounter->resetScore();
        survivalModeStart();
    } else if (mode == GameMode::Online) {
        online_.rematch();
    }
}

void TorvanelScene::multiModeStart() {
    online_.multiModeStart();
}

// ---- turn cycle -------------------------------------------------------------------------------

void TorvanelScene::ButtonCallback(eng::Ref* sender) {
    auto* item = dynamic_cast<eng::Node*>(sender);
    // Presses outside WaitThrow are dropped, so a second tap during a throw or a move changes
    // nothing.
    if (!item || item->getUserValue() != HudId::Dice || state()->turnPhase != TurnPhase::WaitThrow) return;
    if (!pieceAt(turnIndex)) return;

    removeAllChildrenByTag(BoardTag::DiceHint);
    removeAllChildrenByTag(BoardTag::DiceHintArrow);
    diceValue = eng::Random::next() % Board::kDiceFaces + 1;
    setRouletteAni(false);
    removeAllChildrenByTag(BoardTag::PlayerDice);
    if (DiceThrowLayer* dice = DiceThrowLayer::createWithThrowDice(diceValue)) {
        eng::Size win = ui::winSize();
        dice->setPosition(win.width * 0.5f, win.height * Board::kDiceLayerY);
        addChild(dice, BoardDepth::Dice, BoardTag::PlayerDice);
    }
    // The move waits while the dice roll is shown. The key lets haltMatch cancel it, and the
    // Thrown phase below shuts the button meanwhile.
    scheduleOnce([this](float dt) { diceDrowDelayTime(dt); }, Board::kThrowToMove, Board::kDiceDelayKey);
    state()->enterPhase(TurnPhase::Thrown);
    if (online()) online_.localThrew(diceValue);
}

void TorvanelScene::diceDrowDelayTime(float) {
    // During the delay the piece may have been removed or the match may have ended.
    if (!pieceAt(turnIndex) || state()->turnPhase == TurnPhase::Over) return;
    ponMove(turnIndex, diceValue);
    // The throw also feeds the roulette gauge: a 4 adds four times kGaugePerPip.
    if (survival()) setRoulettePer(Survival::kGaugePerPip * diceValue);
}

// Plays a number from the roulette as if it had been thrown, without dice or delay. It counts only
// on the player's own survival turn, and a number outside the dice is clamped to its nearest face.
void TorvanelScene::rouletteThrow(int number) {
    if (!survival() || state()->turnPhase == TurnPhase::Over || turnIndex != Survival::kPlayerSlot) return;
    diceValue = std::clamp(number, 1, Board::kDiceFaces);
    diceDrowDelayTime(0.f);
}

void TorvanelScene::setSlotItemEffect(int item) {
    if (survival()) items_.setSlotItemEffect(item);
}

void TorvanelScene::itemuse_DestroySleep() {
    if (survival()) items_.itemuse_DestroySleep();
}

// Builds one hop for the caller to run but starts the shadow's jump at once, so the returned
// action must be run straight away to keep the two in step.
eng::FiniteTimeAction* TorvanelScene::hopTo(PlayerInfo* p, eng::Vec2 to, float height) {
    const float s = pieceScale();
    if (eng::Node* shadow = p->ponSprite->getChildByTag(BoardTag::PieceShadow)) {
        // The last frame of the previous hop may not have reached the shadow yet: a jump in place
        // that started from there would leave it a little lower after every hop.
        shadow->stopActionByTag(Board::kShadowHopAction);
        shadow->setPosition(shadowRest(p->ponSprite));
        eng::FiniteTimeAction* jump =
            eng::JumpBy::create(Board::kHop, eng::Vec2(0.f, 0.f),
                                smallPieces() ? Board::kShadowHopSmall : Board::kShadowHopLocal, 1);
        jump->setTag(Board::kShadowHopAction);
        shadow->runAction(jump);
    }
    // The jump and the squash play together. Scaling ends at s, the piece's normal scale, so
    // repeated hops don't change its size.
    return eng::Spawn::create(
        eng::JumpTo::create(Board::kHop, to, height, 1),
        eng::Sequence::create(eng::ScaleTo::create(Board::kSquashHalf, s, Board::kSquashY * s),
                              eng::ScaleTo::create(Board::kSquashHalf, s)));
}

// Starts a move and returns at once; the end of the animation calls nextMove, which walks the
// rest. The target is counted from the piece whose turn it is, so index is expected to be that
// piece.
void TorvanelScene::ponMove(int index, int steps) {
    PlayerInfo* p = pieceAt(index);
    PlayerInfo* q = pieceAt(turnIndex);
    if (!p || !q || !p->ponSprite) return;
    state()->enterPhase(TurnPhase::Moving);

    if (p->cellIndex == 0) {
        createPon(index, 0);
        // A first throw of 4 fades the piece in on cell 0 with target 4, and nextMove then makes
        // all four hops. The target is set before the fade can end.
        p->targetCell = q->cellIndex + steps;
        return;
    }
    p->targetCell = q->cellIndex + steps;
    // A step of -1 with small pieces goes back one cell. Target and cellIndex then both drop by
    // one, so nextMove sees the landing after a single hop.
    const int dir = (steps == -1 && smallPieces()) ? -1 : 1;
    const int next = std::clamp(q->cellIndex + dir, 0, Match::kGoalCell);
    // The callback holds its own reference, so the PlayerInfo stays valid even if the piece is
    // removed during the hop.
    eng::RefPtr<PlayerInfo> keep(p);
    p->ponSprite->runAction(eng::Sequence::create(
        hopTo(p, cells[size_t(next)]->position, Board::kFirstHopHeight),
        eng::CallFuncN::create([this, keep](eng::Node* n) { nextMove(n, keep.get()); })));
    // Must run before cellIndex changes below, because it looks for the pieces that share the cell
    // being left.
    samePosJudge_Start();
    if (survival()) items_.setMysteryBox();
    // cellIndex runs one hop ahead of the picture. From 7 with a 3 it is 8 during this first hop,
    // and nextMove adds two more to reach 10.
    p->cellIndex += dir;
}

// Puts a piece on a cell and fades it in with its shadow. The end of the fade calls nextMove, so
// targetCell must be right by then: equal to the cell it counts as a landing, otherwise the piece
// walks on.
void TorvanelScene::createPon(int index, int cell) {
    PlayerInfo* p = pieceAt(index);
    if (!p || !p->ponSprite || cell < 0 || cell > Match::kGoalCell) return;
    p->cellIndex = cell;
    eng::Sprite* pic = p->ponSprite;
    pic->setPosition(cells[size_t(cell)]->position);
    eng::RefPtr<PlayerInfo> keep(p);
    pic->runAction(eng::Sequence::create(
        eng::FadeIn::create(Board::kFadeIn),
        eng::CallFuncN::create([this, keep](eng::Node* n) { nextMove(n, keep.get()); })));
    addShadow(pic);
}

void TorvanelScene::addShadow(eng::Sprite* pic) {
    if (eng::Sprite* shadow = eng::Sprite::create(Board::kShadowPicture)) {
        shadow->setOpacity(Board::kShadowOpacity);
        shadow->setPosition(shadowRest(pic));
        shadow->setScale(smallPieces() ? Board::kShadowScaleSmall : 1.f);
        pic->addChild(shadow, BoardDepth::PieceShadow, BoardTag::PieceShadow);
        shadow->runAction(eng::FadeTo::create(Board::kFadeIn, Board::kShadowOpacity));
    }
}

// Background and dice share one tag, so they have to be cleared with removeAllChildrenByTag;
// removing a single child would leave the other.
void TorvanelScene::placeEnemyDice(int cell, int value, const Board::DicePlacement& at) {
    const eng::Vec2 p = cells[size_t(std::clamp(cell, 0, Match::kGoalCell))]->position;
    if (eng::Sprite* bg = eng::Sprite::create(Board::kEnemyDiceBg)) {
        bg->setPosition(p + at.bgOffset);
        bg->setScale(at.bgScale);
        addChild(bg, BoardDepth::EnemyDice, BoardTag::EnemyDice);
    }
    if (DiceThrowLayer* dice = DiceThrowLayer::createWithThrowDice(value)) {
        dice->setPosition(p + at.diceOffset);
        dice->setScale(at.diceScale);
        addChild(dice, BoardDepth::EnemyDice, BoardTag::EnemyDice);
    }
}

void TorvanelScene::showResult() {
    // Several paths can report the end of the match; the result already on the board makes later
    // calls do nothing.
    if (getChildByTag(BoardTag::Result)) return;
    play(Sounds::MatchEnd);
    state()->enterPhase(TurnPhase::Over);
    stopTurnLimit();
    delayResult();
}

void TorvanelScene::survivalGoal() {
    if (getChildByTag(BoardTag::Result)) return;
    // Enemies on the player's cell go before the result appears. The test above repeats
    // showResult's so that this isn't done twice.
    if (PlayerInfo* player = pieceAt(Survival::kPlayerSlot)) enemies_.destroyEnemiesOn(player->cellIndex);
    showResult();
}

void TorvanelScene::nextMove(eng::Node*, PlayerInfo* p) {
    // A late callback can arrive for a piece that has left pons; it must not walk or end a turn of
    // the new match.
    if (!p || !p->ponSprite || indexOf(p) < 0) return;
    // Tested before the target, which may lie beyond the board: from 98 with a 5 the target is
    // 103, and the walk stops at 100 after two hops.
    if (p->cellIndex >= Match::kGoalCell) {
        // The goal needs no exact throw: whatever is left of the move is not walked.
        if (survival())
            survivalGoal();
        else
            showResult();
        return;
    }
    if (p->cellIndex == p->targetCell) {
        play(Sounds::CursorMove);
        // A ride moves the piece itself and ends the turn through specialMoveDelay, so nothing
        // more may happen here.
        if (checkSpecialMove(p)) return;
        if (survival()) {
            // A box's item adds the landing score itself.
            if (items_.isMysteryBox(p->cellIndex)) return;
            // The cell number is the score: landing on 37 gives 37 points.
            if (PlayerInfo* player = pieceAt(Survival::kPlayerSlot)) awardLanding(player->cellIndex);
        }
        turnOverEvent(nullptr, p);
        return;
    }
    play(Sounds::CursorMove);
    PlayerInfo* q = pieceAt(turnIndex);
    if (!q) return;
    // The next cell is read from the piece whose turn it is and must be taken before cellIndex
    // goes up below.
    const int next = std::clamp(q->cellIndex + 1, 0, Match::kGoalCell);
    eng::RefPtr<PlayerInfo> keep(p);
    p->ponSprite->runAction(eng::Sequence::create(
        hopTo(p, cells[size_t(next)]->position,
              smallPieces() ? Board::kHopHeightSmall : Board::kHopHeightLocal),
        eng::CallFuncN::create([this, keep](eng::Node* n) { nextMove(n, keep.get()); })));
    p->cellIndex += 1;
}

// Starts the ride if the cell is the foot of a ladder or the head of a snake, and returns true
// when it did. The end of a ride is not tested for another ride or a box.
bool TorvanelScene::checkSpecialMove(PlayerInfo* p) {
    const int c = p->cellIndex;
    eng::RefPtr<PlayerInfo> keep(p);
    for (int i = 0; i < kLadderCount; ++i) {
        if (ladderFrom[i] != c) continue;
        play(Sounds::UpLevel);
        std::vector<eng::FiniteTimeAction*> steps;
        // A path ends at the first point whose x is below 1, or at kLadderPathMax when the row is
        // full.
        for (int k = 0; k < kLadderPathMax && ladderPath[i][k][0] >= 1.f; ++k) {
            steps.push_back(eng::CallFuncN::create([this](eng::Node* n) { soundEffect(n, 1); }));
            steps.push_back(eng::JumpTo::create(Board::kLadderStep,
                                                eng::Vec2(ladderPath[i][k][0], ladderPath[i][k][1]),
                                                Board::kLadderHopHeight, 1));
        }
        steps.push_back(eng::JumpTo::create(Board::kLadderStep, cells[size_t(ladderTo[i])]->position,
                                            Board::kLadderHopHeight, 1));
        steps.push_back(
            eng::CallFuncN::create([this, keep](eng::Node* n) { specialMoveDelay(n, keep.get()); }));
        // The piece counts as standing at the far end from now on, although the picture is still
        // on its way. specialMoveDelay sets targetCell again when it arrives.
        p->cellIndex = ladderTo[i];
        p->targetCell = 0;
        p->ponSprite->runAction(eng::Sequence::create(steps));
        return true;
    }
    for (int i = 0; i < kSnakeCount; ++i) {
        if (snakeFrom[i] != c) continue;
        play(Sounds::DownLevel);
        std::vector<eng::Vec2> points;
        for (int k = 0; k < kSnakePathMax && snakePath[i][k][0] >= 1.f; ++k)
            points.emplace_back(snakePath[i][k][0], snakePath[i][k][1]);
        // The path table holds just the points on the way; the snake's end cell closes the curve,
        // so the piece stops exactly on it.
        points.push_back(cells[size_t(snakeTo[i])]->position);
        p->cellIndex = snakeTo[i];
        p->targetCell = 0;
        p->ponSprite->runAction(eng::Sequence::create(
            eng::CatmullRomTo::create(Board::kSnakeRide, std::move(points)),
            eng::CallFuncN::create([this, keep](eng::Node* n) { specialMoveDelay(n, keep.get()); })));
        return true;
    }
    return false;
}

void TorvanelScene::specialMoveDelay(eng::Node*, PlayerInfo* p) {
    if (!p || indexOf(p) < 0) return;
    p->targetCell = p->cellIndex;
    // Landing points after a ride are for the player's turn alone; an enemy's ride scores nothing.
    if (survival() && turnIndex == Survival::kPlayerSlot)
        if (PlayerInfo* player = pieceAt(Survival::kPlayerSlot)) awardLanding(player->cellIndex);
    turnOverEvent(nullptr, p);
}

// Closes up the pieces left behind when the current one sets off. If one of three leaves, two stay
// and take the first two slots of the row for two.
void TorvanelScene::samePosJudge_Start() {
    PlayerInfo* cur = pieceAt(turnIndex);
    if (!cur) return;
    // The leaving piece gives up its slot, so a later spread compares against slot 0 and not
    // against its place on the old cell.
    cur->cellSlot = 0;
    std::vector<int> staying;
    for (int i = 0; i < int(pons.size()); ++i)
        if (i != turnIndex && pons[size_t(i)] && pons[size_t(i)]->cellIndex == cur->cellIndex)
            staying.push_back(i);
    if (staying.empty()) return;
    const size_t k = std::min<size_t>(staying.size(), Board::kSharedCellMax);
    // Pieces beyond kSharedCellMax share the last slot of the fullest row, which keeps both
    // indices inside the table.
    for (size_t j = 0; j < staying.size(); ++j)
        cellMove(staying[j], Board::kSharedSlots[k - 1][std::min(j, k - 1)], false);
}

// Spreads the pieces when the current one lands on an occupied cell. True means the passing of the
// turn is taken care of here, at once or after the hop; false leaves it to the caller.
bool TorvanelScene::samePosJudge() {
    PlayerInfo* cur = pieceAt(turnIndex);
    if (!cur) return false;
    std::vector<int> list;
    for (int i = 0; i < int(pons.size()); ++i)
        if (i != turnIndex && pons[size_t(i)] && pons[size_t(i)]->cellIndex == cur->cellIndex)
            list.push_back(i);
    if (list.empty()) return false;
    list.push_back(turnIndex);  // the piece that arrived last takes the last slot
    const size_t k = std::min<size_t>(list.size(), Board::kSharedCellMax);
    bool passes = false;
    for (size_t j = 0; j < list.size(); ++j) {
        const bool isCurrent = list[j] == turnIndex;
        const bool moved = cellMove(list[j], Board::kSharedSlots[k - 1][std::min(j, k - 1)], isCurrent);
        // Just the current piece's hop carries the turn, so it passes once however many pieces
        // move.
        if (isCurrent) passes = moved;
    }
    // A current piece already standing in its slot has no hop whose end could pass the turn.
    if (!passes) turnOverEvent_notCheck();
    return true;
}

// Returns true only if a hop was started. A missing piece, a slot outside 0 to 4 or a piece
// already in its slot gives false, and then no callback will pass the turn.
bool TorvanelScene::cellMove(int index, int slot, bool passTurn) {
    PlayerInfo* p = pieceAt(index);
    if (!p || !p->ponSprite || slot < 0 || slot > 4) return false;
    if (p->cellSlot == slot) return false;
    play(Sounds::CursorMove);
    p->cellSlot = slot;
    eng::Vec2 to =
        cells[size_t(std::clamp(p->cellIndex, 0, Match::kGoalCell))]->position + Board::cellSlotOffset[slot];
    eng::FiniteTimeAction* hop = eng::JumpTo::create(Board::kSlotHop, to, Board::kSlotHopHeight, 1);
    if (passTurn)
        p->ponSprite->runAction(
            eng::Sequence::create(hop, eng::CallFunc::create([this] { turnOverEvent_notCheck(); })));
    else
        p->ponSprite->runAction(hop);
    return true;
}

void TorvanelScene::passTurn() {
    // Pieces must fill the slots from 0 without a gap, since the first empty one sends the turn
    // back to slot 0. With two pieces it runs 0, 1, 0.
    const int next = turnIndex + 1;
    if (turnIndex <= 5 && pons[size_t(next)])
        turnIndex = next;
    else
        turnIndex = 0;
    if (online() && turnIndex == Online::kOpponentSlot) online_.opponentTurnBegins();
}

// The common end of a walk or a ride. Survival hands over to the enemy logic, which differs for
// the player's and an enemy's landing; the other modes check for the goal, then for a shared cell,
// and pass the turn last.
void TorvanelScene::turnOverEvent(eng::Node*, PlayerInfo* p) {
    if (state()->turnPhase == TurnPhase::Over) return;
    if (survival()) {
        // Survival never spreads pieces on a cell: its meetings decide who stays.
        const PlayerInfo* player = pieceAt(Survival::kPlayerSlot);
        if (player && player->cellIndex >= Match::kGoalCell)
            survivalGoal();
        else if (turnIndex == Survival::kPlayerSlot)
            enemies_.playerTurnOver();
        else if (p)
            enemies_.enemyTurnOver(p);
        return;
    }
    PlayerInfo* cur = pieceAt(turnIndex);
    if (cur && cur->cellIndex >= Match::kGoalCell) {
        showResult();  // a ladder that ends on 100
        return;
    }
    // Pieces spread on a shared cell pass the turn when the spreading ends: in an online match
    // both phones see the same landing and pass it alike, without a message.
    if (samePosJudge()) return;
    passTurn();
    // When turnPassed returns false, the next turn is not opened from here.
    if (online() && !online_.turnPassed()) return;
    whoTurnPlayer();
}

// Passes the turn after a spread without looking at the cell again: the pieces still share it, so
// another samePosJudge would find them once more and the turn would never move on.
void TorvanelScene::turnOverEvent_notCheck() {
    if (state()->turnPhase == TurnPhase::Over) return;
    passTurn();
    whoTurnPlayer();
}

void TorvanelScene::delayResult() {
    showResultLayer();
}

// Takes a node so that it can stand as a step in an action sequence, as the ladder ride uses it
// with kind 1. An unknown kind stays silent.
void TorvanelScene::soundEffect(eng::Node*, int kind) {
    switch (kind) {
        case 1:
            play(Sounds::CursorMove);
            break;
        case 2:
            play(Sounds::Shield);
            break;
        case 3:
            play(Sounds::CrossAttack);
            break;
        default:
            break;
    }
}

void TorvanelScene::destroyImg(eng::Node* sender) {
    // Removal with cleanup also stops the actions still running on the node.
    if (sender) sender->removeFromParent(true);
}
