/*
 * Plays the far side of an online match by feeding bytes to the driver and watching the turn phase
 * change. startOnline opens the board and hands over the opponent's details before the start
 * message. After that localTurn and opponentTurnAndOver can alternate, and each returns false at
 * once if the phase it starts from is not open. The other methods read back what the match caused:
 * queued events, host calls and pictures.
 */
#include "support/OnlineFixture.h"

namespace support {

void OnlineFixture::message(std::initializer_list<int> bytes) {
    std::vector<uint8_t> raw;
    // Characters and numbers both end as one byte: {'m', 5} becomes 109 and 5.
    for (int b : bytes) raw.push_back(static_cast<uint8_t>(b));
    driver().onlineMessage(raw);
}

void OnlineFixture::openBoard() {
    state()->gameMode = GameMode::Online;
    // The bridge is a shared instance, so events from an earlier match would otherwise still be
    // queued for the new board.
    bridge()->clearEventQueue();
    if (runningScene())
        director()->replaceScene(TorvanelScene::scene());
    else
        director()->runWithScene(TorvanelScene::scene());
    frames(1);
}

void OnlineFixture::startOnline(bool localOpens) {
    openBoard();
    driver().hostCallback("doneGooPlayEnemyName", "Ben");
    driver().hostCallback("doneGooPlayEnemyNation", "kr");
    driver().hostCallback("doneGooPlayEnemyPoint", "350");
    // The second byte is 0 when the local side opens and 1 when the opponent does.
    message({'c', localOpens ? 0 : 1});
    frames(1);
    ASSERT_TRUE(untilPhase(localOpens ? TurnPhase::WaitThrow : TurnPhase::OpponentThrow, 5.0));
}

bool OnlineFixture::untilPhase(TurnPhase p, double limit) {
    return until([this, p] { return phase() == p; }, limit);
}

bool OnlineFixture::localTurn(int face, TurnPhase stop) {
    if (phase() != TurnPhase::WaitThrow) return false;
    queueDice({face});
    tapDice();
    return untilPhase(stop);
}

bool OnlineFixture::opponentTurn(int face) {
    if (phase() != TurnPhase::OpponentThrow) return false;
    message({'m', face});
    return until(
        [this] {
            // A move can also hand the turn straight to the local side or end the match, so
            // waiting for OpponentMoved alone could time out.
            return phase() == TurnPhase::OpponentMoved || phase() == TurnPhase::WaitThrow ||
                   phase() == TurnPhase::Over;
        },
        30.0);
}

bool OnlineFixture::opponentTurnAndOver(int face) {
    if (!opponentTurn(face)) return false;
    // When the phase is already WaitThrow the turn has passed without a turn-over message, so none
    // is sent.
    if (phase() == TurnPhase::OpponentMoved) message('t');
    return untilPhase(TurnPhase::WaitThrow);
}

std::vector<int> OnlineFixture::queued() const {
    std::vector<int> out;
    for (const auto& e : bridge()->eventQueue) out.push_back(e->eventCode);
    return out;
}

std::vector<std::pair<int, int>> OnlineFixture::intMessages() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& c : callsOf(host::method::doJniMessageInt))
        if (c.args.size() >= 2) out.emplace_back(std::get<int32_t>(c.args[0]), std::get<int32_t>(c.args[1]));
    return out;
}

std::vector<std::string> OnlineFixture::toasts() const {
    std::vector<std::string> out;
    for (const auto& c : callsOf(host::method::doMsgToast))
        if (!c.args.empty()) out.push_back(std::get<std::string>(c.args[0]));
    return out;
}

int OnlineFixture::count(HostMessage code) const {
    int n = 0;
    for (HostMessage m : jniMessages()) n += m == code;
    return n;
}

std::string OnlineFixture::picture(const eng::Node* n) {
    auto* s = dynamic_cast<const eng::Sprite*>(n);
    return s && s->getTexture() ? s->getTexture()->getPath() : std::string();
}

bool OnlineFixture::shows(const std::string& path, eng::Node* root) const {
    for (eng::Node* n : allNodes(root ? root : board()))
        if (picture(n) == path) return true;
    return false;
}

}  // namespace support
