#pragma once
// A player's host on the real broker, in the test's process: the game's host codes go in, and
// what the game would be told is recorded as short words ("g1", "w", "c0", "m3", "t", "o",
// "name Ben", "points 40"). ScriptedGame plays the game's part on top of it by the board's rules,
// with dice of its own. pumpUntil() runs clients on the wall clock, waiting on their transports.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/HostMessage.h"
#include "host/online/NatsTransport.h"
#include "host/online/OnlineHost.h"
#include "online/RelayCluster.h"
#include "services/matchd/Referee.h"

namespace relay {

using Words = std::vector<std::string>;

/// Seconds on a steady clock.
double wallClock();

class RelayClient {
public:
    /// `sharedDelivery`: see NatsTransport::Options (many clients in one process).
    RelayClient(const Login& login, uint64_t id, const std::string& name, const std::string& nation,
                online::OnlineHost::Settings settings, bool sharedDelivery = false,
                std::shared_ptr<online::Doorbell> doorbell = nullptr);
    RelayClient(const RelayClient&) = delete;
    RelayClient& operator=(const RelayClient&) = delete;

    void code(HostMessage c, int32_t arg = 0) { host_->hostMessage(static_cast<int32_t>(c), arg); }
    void poll() { host_->poll(wallClock()); }
    /// Everything told since the last take(); the one-byte kinds only, without the callbacks.
    Words take();
    Words takeMessages();
    bool told(const std::string& word) const;
    /// Every message word told, ever (never taken).
    const Words& history() const { return history_; }

    /// The process dies: the connection goes without a goodbye.
    void kill() { transport_->close(); }
    /// Not polled: nothing is heard from this host while the connection stays up.
    bool frozen = false;

    online::NatsTransport& transport() { return *transport_; }
    online::OnlineHost& host() { return *host_; }

private:
    std::unique_ptr<online::NatsTransport> transport_;
    std::unique_ptr<online::OnlineHost> host_;
    Words told_;
    Words history_;
};

/// How long a wait for something the service must say (a sign-in answer, a pairing, a start, a
/// notice) may take before the test fails: generous, for a loaded two-core machine. A wait ends as
/// soon as what it waits for comes, so a passing test never spends it.
constexpr double kSignalBound = 30;

/// Polls every client that is not frozen (and `each`, when given) until `done` holds or
/// `seconds` pass; whether it came to hold.
bool pumpUntil(const std::vector<RelayClient*>& clients, const std::function<bool()>& done, double seconds,
               const std::function<void()>& each = {});

/// The game's part of an online match, by the board's rules: after "c" the opener throws, a
/// throw ends with a turn over unless it reaches the goal or lands on the other piece, and the
/// peer's "m" and "t" move its piece and give the turn back.
class ScriptedGame {
public:
    ScriptedGame(RelayClient& client, std::vector<int> dice) : client_(client), dice_(std::move(dice)) {}
    /// Reacts to what the client was told since the last step.
    void step();
    bool over() const { return over_; }
    /// "won", "lost", "opponent left", "failure", "" while playing.
    const std::string& result() const { return result_; }
    int cell(int who) const { return board_.cell(who); }
    const Words& peerMoves() const { return peerMoves_; }  // "m3", "t" as received
    const Words& ownMoves() const { return ownMoves_; }    // as sent
    int32_t peerPoints() const { return peerPoints_; }
    int starts() const { return starts_; }
    /// Whether this side opened the latest game ("c0").
    bool opened() const { return opened_; }

private:
    void myTurn();
    RelayClient& client_;
    std::vector<int> dice_;
    size_t next_ = 0;
    matchd::Referee board_;  // 0: this player, 1: the peer
    bool over_ = false;
    std::string result_;
    Words peerMoves_, ownMoves_;
    int32_t peerPoints_ = -1;
    int starts_ = 0;
    bool opened_ = false;
};

}  // namespace relay
