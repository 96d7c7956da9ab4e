#include "board/OnlineProtocol.h"

#include "app/services/ScreenFlow.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "board/BoardConstants.h"
#include "board/TorvanelScene.h"
#include "state/hGamehandler.h"

namespace {

hNetworkMessage* bridge() {
    return hNetworkMessage::SharedInstance();
}
hGamehandler* state() {
    return hGamehandler::sharedInstand();
}
bool onlineMode() {
    return state()->gameMode == GameMode::Online;
}
/// A leaving or error event overtakes everything queued before it.
void queueAlone(OnlineEvent event) {
    bridge()->clearEventQueue();
    bridge()->queueEvent(event);
}

// ---- what each kind does at once ----------------------------------------------------------------

void searchEnded(uint8_t) {
    bridge()->matchCancelled = true;
}

void matchStarts(uint8_t side) {
    hNetworkMessage* b = bridge();
    // Second byte 0: this player opens.
    b->meInfo->startSide = side != 0 ? MultiPlayerInfo::kSecondSide : MultiPlayerInfo::kFirstSide;
    b->enemyInfo->startSide = side != 0 ? MultiPlayerInfo::kFirstSide : MultiPlayerInfo::kSecondSide;
    b->queueEvent(OnlineEvent::Start);
}

void opponentGone(uint8_t) {
    if (onlineMode()) bridge()->clearEventQueue();
    bridge()->queueEvent(inMatch(state()->turnPhase) ? OnlineEvent::OpponentLeft
                                                     : OnlineEvent::ConnectionLost);
}

void networkFailed(uint8_t) {
    queueAlone(OnlineEvent::NetworkError);
}

void nothing(uint8_t) {}

void signedIn(uint8_t flag) {
    bridge()->signedIn = flag != 0;
    if (flag == 0) bridge()->dropKeptMessage();  // an invitation kept for the menu went with the session
}

void leaveOnlineScreens(uint8_t) {
    if (onlineMode()) {
        if (ScreenFlow* flow = ScreenFlow::current())
            eng::Director::getInstance()->replaceScene(flow->mainMenuScene());
        TorvanelScene::releaseInstance();
    }
    hSound::sharedInstand()->Sound_StopBg();
}

void invited(uint8_t) {
    if (onlineMode()) return;  // no invitation interrupts an online match
    bridge()->startInvitationTimer();
}

void toWaitingScreen(uint8_t) {
    state()->gameMode = GameMode::Online;
    hSound::sharedInstand()->Sound_StopBg();
    if (ScreenFlow* flow = ScreenFlow::current())
        eng::Director::getInstance()->replaceScene(flow->matchWaitingScene());
    TorvanelScene::releaseInstance();
}

void opponentThrew(uint8_t raw) {
    // The byte is a signed 8-bit value; only a face of the dice can be played (0 would never end
    // the move, a negative one would walk the piece off towards the goal).
    const int value = raw < 128 ? raw : raw - 256;
    if (value < 1 || value > Board::kDiceFaces) return;
    bridge()->queueEvent(OnlineEvent::OpponentThrew, value);
}

void opponentLeft(uint8_t) {
    queueAlone(OnlineEvent::OpponentLeft);
}

void opponentTurnOver(uint8_t) {
    bridge()->queueEvent(OnlineEvent::OpponentTurnOver);
}

void matchReady(uint8_t) {
    bridge()->matchReady = true;
}

void connectionLost(uint8_t) {
    queueAlone(OnlineEvent::ConnectionLost);
}

void rematchAsked(uint8_t) {
    bridge()->queueEvent(OnlineEvent::RematchAsked);
}

using Held = OnlineProtocol::Held;
constexpr OnlineProtocol::Message kMessageTable[] = {
    {'b', 1, searchEnded, Held::Ends},         // the search ended without a match
    {'c', 2, matchStarts, Held::Acts},         // + start side: 0, this player opens
    {'d', 1, opponentGone, Held::Ends},        // the opponent left: during a match or outside one
    {'e', 1, networkFailed, Held::Ends},       //
    {'f', 1, nothing, Held::Acts},             //
    {'g', 2, signedIn, Held::Acts},            // + flag
    {'h', 1, leaveOnlineScreens, Held::Ends},  //
    {'i', 1, invited, Held::ForMenu},          // an invitation arrived
    {'l', 1, toWaitingScreen, Held::ForMenu},  // the invitation sent was accepted
    {'m', 2, opponentThrew, Held::Acts},       // + the throw
    {'o', 1, opponentLeft, Held::Ends},        // the opponent left during the match
    {'q', 1, nothing, Held::Acts},             //
    {'t', 1, opponentTurnOver, Held::Acts},    //
    {'w', 1, matchReady, Held::Acts},          // the room is ready
    {'x', 1, connectionLost, Held::Ends},      // the opponent left outside a match
    {'z', 1, rematchAsked, Held::Acts},        //
};

}  // namespace

std::span<const OnlineProtocol::Message> OnlineProtocol::table() {
    return kMessageTable;
}

const OnlineProtocol::Message* OnlineProtocol::find(uint8_t kind) {
    for (const Message& m : kMessageTable)
        if (m.kind == kind) return &m;
    return nullptr;
}

void OnlineProtocol::RiceiveGooglePlayMsg(const uint8_t* bytes, size_t length) {
    if (!bytes || length == 0) return;
    const Message* message = find(bytes[0]);
    if (!message || length < message->length) return;
    hNetworkMessage* b = bridge();
    if (message->held == Held::ForMenu && b->beforeMenuRunning()) {
        b->keepForMenu(bytes, message->length);
        return;
    }
    if (message->held == Held::Ends) b->dropKeptMessage();
    message->act(message->length > 1 ? bytes[1] : 0);
}
