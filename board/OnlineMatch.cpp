#include "board/OnlineMatch.h"

#include "app/services/ScreenFlow.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/TorvanelScene.h"
#include "hud/HudConstants.h"
#include "state/hGamehandler.h"

namespace {

using namespace Board::Opponent;

constexpr const char* kNetworkKey = "networkUpdate";

hGamehandler* state() {
    return hGamehandler::sharedInstand();
}
hNetworkMessage* bridge() {
    return hNetworkMessage::SharedInstance();
}
TurnPhase phase() {
    return state()->turnPhase;
}
void play(const char* path) {
    hSound::sharedInstand()->Sound_Effect(path);
}

}  // namespace

void OnlineMatch::startNetworkUpdate() {
    scene_.schedule([this](float dt) { networkUpdate(dt); }, 0.f, kNetworkKey);
}

void OnlineMatch::stopNetworkUpdate() {
    scene_.unschedule(kNetworkKey);
}

// ---- the events ---------------------------------------------------------------------------------

void OnlineMatch::networkUpdate(float) {
    std::vector<eng::RefPtr<MessageStack>>& queue = bridge()->eventQueue;
    if (queue.empty()) return;
    const eng::RefPtr<MessageStack> event = queue.front();
    if (!handle(*event)) return;  // it waits at the head, and everything behind it
    // Leaving and error events empty the queue themselves.
    if (!queue.empty() && queue.front() == event) queue.erase(queue.begin());
}

bool OnlineMatch::handle(MessageStack& event) {
    switch (static_cast<OnlineEvent>(event.eventCode)) {
        case OnlineEvent::Start:
            multiModeStart();
            return true;
        case OnlineEvent::RematchAsked:
            if (phase() == TurnPhase::Rematch) {
                multiModeStart();
            } else {
                state()->enterPhase(TurnPhase::OpponentRematch);
            }
            return true;
        case OnlineEvent::OpponentThrew:
            // One throw a turn: a second one waits for the opponent's next turn, also while its
            // move is under way (the phase stays 6 until the move ends).
            if (phase() != TurnPhase::OpponentThrow || scene_.turnIndex != Online::kOpponentSlot ||
                opponentThrew_)
                return false;
            if (event.eventValue >= 1 && event.eventValue <= Board::kDiceFaces) {
                opponentThrew_ = true;
                multiEnemyDiceDrow(nullptr, event.eventValue);
            }
            return true;
        case OnlineEvent::OpponentTurnOver:
            if (phase() != TurnPhase::OpponentMoved) return false;
            scene_.whoTurnPlayer();  // the local player's turn
            return true;
        case OnlineEvent::OpponentLeft:
            opponentLeft();
            return true;
        case OnlineEvent::NetworkError:
            networkError();
            return true;
        case OnlineEvent::ConnectionLost:
            return connectionLost();
        case OnlineEvent::Unused:
        default:
            return false;
    }
}

void OnlineMatch::stopWaiting() {
    scene_.stopMatchTimers();
    scene_.removeAllChildrenByTag(BoardTag::PausePopup);
}

void OnlineMatch::addNotice(int mode) {
    ScreenFlow* flow = ScreenFlow::current();
    if (eng::Layer* notice = flow ? flow->noticesLayer(mode) : nullptr)
        scene_.addChild(notice, BoardDepth::NoticeLost, BoardTag::NoticePopup);
}

void OnlineMatch::opponentLeft() {
    scene_.stopMatchTimers();
    state()->enterPhase(TurnPhase::Over);
    // A match that has already shown its result keeps it: one result screen, one record written.
    scene_.showResultLayer(ResultId::OpponentLost);
    bridge()->clearEventQueue();
}

void OnlineMatch::networkError() {
    stopWaiting();
    if (!scene_.getChildByTag(BoardTag::NoticePopup)) addNotice(eNationWord_NetworkError);
    bridge()->clearEventQueue();
    scene_.setKeyHandling(false);
}

bool OnlineMatch::connectionLost() {
    stopWaiting();  // also while the event waits: the wait timers stay stopped
    // Before the first start (phase 1) too: nothing else could follow it there, and waiting would
    // hold the board, and every event behind this one, for ever.
    if (inMatch(phase())) return false;
    // A start message still blinking would open a turn under the notice.
    scene_.haltMatch();
    addNotice(eNationWord_EnemyExitNotice);
    bridge()->clearEventQueue();
    scene_.setKeyHandling(false);
    return true;
}

// ---- the match ----------------------------------------------------------------------------------

void OnlineMatch::multiModeStart() {
    // A start during a running match starts it over: nothing of the old one may act on the new.
    scene_.beginMatch([this] {
        scene_.stopMatchTimers();
        for (int tag : {BoardTag::PlayerDice, BoardTag::DiceHint, BoardTag::DiceHintArrow})
            scene_.removeAllChildrenByTag(tag);
        opponentThrew_ = false;
        // The participant on start side 0 moves first.
        scene_.turnIndex = bridge()->meInfo->startSide != MultiPlayerInfo::kFirstSide ? Online::kOpponentSlot
                                                                                      : Online::kLocalSlot;
        scene_.GameUI::multiModeStart();
    });
    scene_.addPiece(Online::kLocalSlot, 0, Match::kHumanPiece, Board::kScaleSmall);
    scene_.addPiece(Online::kOpponentSlot, kPlayerIndex, Match::kComputerPiece, Board::kScaleSmall);
}

void OnlineMatch::multiEnemyDiceDrow(eng::Node*, int value) {
    PlayerInfo* p = scene_.pieceAt(Online::kOpponentSlot);
    if (!p || !p->ponSprite || phase() == TurnPhase::Over) return;
    if (p->targetCell == 0) {  // the piece has not entered the board yet
        multiEnemyCreatePon(value);
        return;
    }
    p->targetCell = p->cellIndex + value;
    scene_.placeEnemyDice(p->cellIndex, value, kDice);
    scene_.scheduleOnce([this](float dt) { enemyDiceDrowDelayTime(dt); }, Board::kThrowToMove,
                        Board::kEnemyMoveKey);
}

void OnlineMatch::multiEnemyCreatePon(int value) {
    PlayerInfo* p = scene_.pieceAt(Online::kOpponentSlot);
    if (!p || !p->ponSprite) return;
    p->cellIndex = 0;
    p->targetCell = value;
    eng::Sprite* pic = p->ponSprite;
    pic->setPosition(scene_.cells[0]->position);
    pic->runAction(eng::Sequence::create(
        eng::FadeIn::create(Board::kFadeIn),
        eng::CallFuncN::create([this, value](eng::Node* n) { multiEnemyDiceDrow(n, value); })));
    scene_.addShadow(pic);
}

void OnlineMatch::enemyDiceDrowDelayTime(float) {
    scene_.removeAllChildrenByTag(BoardTag::EnemyDice);
    if (phase() == TurnPhase::Over) return;
    nextEnemyMove(nullptr, scene_.pieceAt(Online::kOpponentSlot), false);
}

void OnlineMatch::nextEnemyMove(eng::Node*, PlayerInfo* p, bool stepped) {
    if (phase() == TurnPhase::Over) return;
    if (!p || !p->ponSprite || scene_.pieceAt(Online::kOpponentSlot) != p) return;
    if (p->cellIndex >= Match::kGoalCell) {
        // The goal needs no exact throw: what is left of the move is not walked.
        scene_.showResult();
        return;
    }
    if (p->cellIndex < p->targetCell) {
        if (const PlayerInfo* current = scene_.pieceAt(scene_.turnIndex); current && current->cellIndex != 0)
            scene_.samePosJudge_Start();
        if (stepped) play(Sounds::CursorMove);
        const int next = p->cellIndex + 1;
        const float s = Board::kScaleSmall;
        eng::RefPtr<PlayerInfo> keep(p);
        p->ponSprite->runAction(eng::Sequence::create(
            eng::Spawn::create(
                eng::Sequence::create(eng::ScaleTo::create(Board::kSquashHalf, s, Board::kSquashY * s),
                                      eng::ScaleTo::create(Board::kSquashHalf, s)),
                eng::JumpTo::create(Board::kHop, scene_.cells[size_t(next)]->position, kHopHeight, 1)),
            eng::CallFuncN::create([this, keep](eng::Node* n) { addEnemyMove(n, keep.get()); })));
        return;
    }
    play(Sounds::CursorMove);
    if (scene_.checkSpecialMove(p)) return;
    scene_.turnOverEvent(nullptr, p);
}

void OnlineMatch::addEnemyMove(eng::Node* sender, PlayerInfo* p) {
    if (!p || scene_.pieceAt(Online::kOpponentSlot) != p) return;
    p->cellIndex += 1;
    nextEnemyMove(sender, p, true);
}

// ---- the local side -----------------------------------------------------------------------------

void OnlineMatch::localThrew(int value) {
    bridge()->JniMessage(HostMessage::OwnThrow, value);
    scene_.stopTurnLimit();
}

bool OnlineMatch::turnPassed() {
    if (scene_.turnIndex == Online::kLocalSlot) {
        // The opponent's move is over here; the local turn begins with its turn-over message.
        state()->enterPhase(TurnPhase::OpponentMoved);
        return false;
    }
    bridge()->JniMessage(HostMessage::OwnTurnOver, 0);
    state()->enterPhase(TurnPhase::OpponentThrow);
    return true;
}

void OnlineMatch::rematch() {
    hNetworkMessage* b = bridge();
    b->JniMessage(HostMessage::Rematch, 0);
    if (phase() == TurnPhase::OpponentRematch) {
        multiModeStart();
        // For the next start, not this one.
        int32_t& side = b->meInfo->startSide;
        side =
            side == MultiPlayerInfo::kFirstSide ? MultiPlayerInfo::kSecondSide : MultiPlayerInfo::kFirstSide;
        return;
    }
    state()->enterPhase(TurnPhase::Rematch);
    scene_.StandbyPannel();
}

void OnlineMatch::leave() {
    scene_.haltMatch();
    scene_.stopMatchTimers();
    stopNetworkUpdate();
    scene_.setKeyHandling(false);
}
