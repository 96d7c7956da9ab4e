#pragma once
// An online match on the real board scene, headless, with the other phone played by the test: its
// messages go in as the host hands them over (the bridge's online message callback), and what this
// phone tells the host is read from the host calls. The board is opened as the waiting screen
// opens it once the room is ready; the dice faces of the local throws are queued as in any match.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/services/MessageStack.h"
#include "app/services/hNetworkMessage.h"
#include "support/MatchFixture.h"

namespace support {

class OnlineFixture : public MatchFixture {
protected:
    /// One message: a character stands for its byte, a number for a byte value ({'m', 5}).
    void message(std::initializer_list<int> bytes);
    /// The message of one byte.
    void message(char kind) { message({kind}); }

    /// The board of an online match in its standby, as a ready room opens it (phase 1).
    void openBoard();
    /// openBoard, the opponent's name, nation and points, then the start ('c' with the side) and
    /// the frames until the first turn is open: the local throw waits (phase 3) or the opponent's
    /// (phase 6).
    void startOnline(bool localOpens = true);
    /// Runs until the phase is `p`, at most `limit` seconds; false on time-out.
    bool untilPhase(TurnPhase p, double limit = 30.0);
    /// The local piece throws `face` (the dice button) and the frames run until its move is over
    /// and the opponent's turn is open (phase 6), or the phase `stop`.
    bool localTurn(int face, TurnPhase stop = TurnPhase::OpponentThrow);
    /// The opponent throws `face` and its move runs to its end here (phase 7; the local turn when
    /// it ends on the local piece).
    bool opponentTurn(int face);
    /// opponentTurn, then its turn-over message: the local throw waits again.
    bool opponentTurnAndOver(int face);

    hNetworkMessage* bridge() const { return hNetworkMessage::SharedInstance(); }
    /// The events waiting in the bridge's queue, oldest first.
    std::vector<int> queued() const;
    /// The online result screen shown, or nullptr.
    eng::Node* result() const { return board() ? board()->getChildByTag(BoardTag::Result) : nullptr; }
    size_t results() const { return countTag(BoardTag::Result); }
    /// The notices popup under tag 13 of the board, or nullptr.
    eng::Node* notice() const { return board() ? board()->getChildByTag(BoardTag::NoticePopup) : nullptr; }
    /// The doJniMessageInt calls since the last clearHostCalls, as (code, value).
    std::vector<std::pair<int, int>> intMessages() const;
    /// The toasts' texts since the last clearHostCalls.
    std::vector<std::string> toasts() const;
    /// How many times the host was sent `code`.
    int count(HostMessage code) const;
    /// The picture of a sprite, "" for anything else.
    static std::string picture(const eng::Node* n);
    /// Whether a sprite with this picture lies under `root` (the board by default).
    bool shows(const std::string& path, eng::Node* root = nullptr) const;
};

}  // namespace support
