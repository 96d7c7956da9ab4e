/*
 * Runs a player's host inside the test process and records what the game would be told as words.
 * The host's callbacks append to told_, which take() empties, so whichever caller takes a word
 * first is the one that sees it. pumpUntil() polls the clients, and ScriptedGame::step() turns the
 * recorded words into board moves and answers through the client's code().
 */
#include "online/RelayClient.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace relay {

double wallClock() {
    using namespace std::chrono;
    // The clock's zero point is arbitrary: only differences between two readings mean anything,
    // and setting the system time does not disturb a wait.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RelayClient::RelayClient(const Login& login, uint64_t id, const std::string& name, const std::string& nation,
                         online::OnlineHost::Settings settings, bool sharedDelivery,
                         std::shared_ptr<online::Doorbell> doorbell) {
    online::NatsTransport::Options o;
    o.url = login.url;
    o.credentialsFile = login.credentials;
    o.name = online::playerIdText(id);
    o.reconnectWaitMs = 100;
    o.sharedDelivery = sharedDelivery;
    o.doorbell = std::move(doorbell);
    // The transport must exist before the host, which is built on it; as a later member, host_ is
    // also destroyed first.
    transport_ = std::make_unique<online::NatsTransport>(o);
    online::OnlineHost::GameCallbacks c;
    c.message = [this](const std::vector<uint8_t>& bytes) {
        // The first byte is the kind as a letter, the rest are appended as decimal numbers: the
        // bytes 'm', 3 become "m3". An empty message makes at(0) throw.
        std::string word(1, static_cast<char>(bytes.at(0)));
        for (size_t i = 1; i < bytes.size(); ++i) word += std::to_string(bytes[i]);
        told_.push_back(word);
        history_.push_back(word);
    };
    c.enemyName = [this](const std::string& n) { told_.push_back("name " + n); };
    c.enemyNation = [this](const std::string& n) { told_.push_back("nation " + n); };
    c.enemyPoint = [this](int32_t v) { told_.push_back("points " + std::to_string(v)); };
    host_ = std::make_unique<online::OnlineHost>(
        *transport_,
        online::OnlineHost::Identity{id, name, nation, static_cast<uint32_t>(wallClock() * 1000)}, c,
        settings);
}

Words RelayClient::take() {
    return std::exchange(told_, {});
}

Words RelayClient::takeMessages() {
    Words out;
    // Message words hold a letter and digits, callback words a space after their label, so the
    // space tells them apart. The callback words are dropped here, not kept for a later take().
    for (const std::string& w : take())
        if (w.find(' ') == std::string::npos) out.push_back(w);
    return out;
}

bool RelayClient::told(const std::string& word) const {
    return std::find(told_.begin(), told_.end(), word) != told_.end();
}

bool pumpUntil(const std::vector<RelayClient*>& clients, const std::function<bool()>& done, double seconds,
               const std::function<void()>& each) {
    const double until = wallClock() + seconds;
    while (true) {
        for (RelayClient* c : clients)
            if (!c->frozen) c->poll();
        // Runs after the polls and before `done`, so the condition already sees the reactions to
        // this round's words. The time limit is tested last: even with `seconds` at 0, `done` is
        // asked once.
        if (each) each();
        if (done()) return true;
        if (wallClock() > until) return false;
        // Waits on the first live client's link: what comes for it wakes the loop at once, the
        // others are polled within a few milliseconds.
        for (RelayClient* c : clients)
            if (!c->frozen) {
                c->transport().waitForEvent(0.003);
                break;
            }
    }
}

void ScriptedGame::step() {
    // take() returns the list by value, so words recorded while myTurn() sends wait for the next
    // step().
    for (const std::string& w : client_.take()) {
        if (w.rfind("points ", 0) == 0) {
            peerPoints_ = std::stoi(w.substr(7));
            continue;
        }
        // Once a game is over only a "c" counts, so a late "o" cannot turn "won" into "opponent
        // left".
        if (w.find(' ') != std::string::npos || (over_ && w[0] != 'c')) continue;
        switch (w[0]) {
            case 'c':
                // A rematch starts the same way, with its own fresh "c".
                ++starts_;
                over_ = false;
                result_.clear();
                opened_ = w == "c0";
                board_.start(opened_ ? 0 : 1);
                peerMoves_.clear();
                ownMoves_.clear();
                if (board_.toMove() == 0) myTurn();
                break;
            case 'm': {
                peerMoves_.push_back(w);
                // After MOVED nothing happens yet: the peer still owes its "t". PASSED gives the
                // turn back without one.
                const auto v = board_.onThrow(1, std::stoi(w.substr(1)));
                if (v == matchd::Referee::Verdict::GOAL) {
                    over_ = true;
                    result_ = "lost";
                } else if (v == matchd::Referee::Verdict::PASSED) {
                    myTurn();
                } else if (v == matchd::Referee::Verdict::VIOLATION) {
                    over_ = true;
                    result_ = "out of the rules: " + w;
                }
                break;
            }
            case 't':
                peerMoves_.push_back(w);
                if (board_.onTurnOver(1) == matchd::Referee::Verdict::VIOLATION) {
                    over_ = true;
                    result_ = "a turn over out of turn";
                } else {
                    myTurn();
                }
                break;
            case 'o':
                over_ = true;
                result_ = "opponent left";
                break;
            case 'e':
                over_ = true;
                result_ = "failure";
                break;
            default:
                break;
        }
    }
}

void ScriptedGame::myTurn() {
    // The dice repeat in a cycle: {2, 5} throws 2, 5, 2 and so on. next_ is not reset by a
    // rematch, which goes on where the last game stopped.
    const int v = dice_.empty() ? 1 : dice_[next_++ % dice_.size()];
    client_.code(HostMessage::OwnThrow, v);
    ownMoves_.push_back("m" + std::to_string(v));
    const auto verdict = board_.onThrow(0, v);
    if (verdict == matchd::Referee::Verdict::GOAL) {
        over_ = true;
        result_ = "won";
    } else if (verdict == matchd::Referee::Verdict::MOVED) {
        // Only a MOVED throw needs a turn over; after a goal there is no next turn, and after
        // PASSED the throw itself has ended it.
        board_.onTurnOver(0);
        client_.code(HostMessage::OwnTurnOver);
        ownMoves_.push_back("t");
    }
}

}  // namespace relay
