#pragma once
// The host side of online play: what the phone's game service did for the game, done over the
// broker with the match service (services/matchd). It takes the game's online host codes
// (host/HostMessage.h), speaks the service's protocol (host/online/Protocol.h) with numbered,
// acknowledged and resent frames, and hands the game the bytes and callbacks it expects:
//
//   50 sign in / 51 sign out      -> "g" 1 once the service took the hello ("g" 0 when it cannot)
//   52 quick match                -> the opponent's name and nation, then "w"
//   54 points, 53 board built     -> the opponent's name, nation and points, then "c" + side
//   55 v / 56 (to the peer)       -> the peer gets "m" v / "t", once each, in order
//   57 forfeit, 58 rematch, 59 / 84 leave, 123 cancel, 64 accept, 66 status
//   the service's notices         -> "o" / "x" (opponent left), "e", "b", "i", "l"
//
// It never sends "d" or "z" (a rematch starts with a fresh "c"). A 53 with no match behind it
// (a "w" that crossed a 123) starts a new search. After `linkLost` seconds without hearing from
// the service during a search or a match the game gets "e".
//
// Main thread only. Time is passed in: poll(now) once a frame drains the transport, runs the
// resends and heartbeats, and only then calls the game back, in arrival order; hostMessage()
// never calls the game, and never waits for the broker: a sign-in starts the transport's
// connection, and the hello goes out from poll() once the link is up.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/online/Frame.h"
#include "host/online/Protocol.h"
#include "host/online/ReliableChannel.h"
#include "host/online/Transport.h"

namespace online {

class PlayerNotice;
class ServiceRequest;

class OnlineHost {
public:
    struct Identity {
        uint64_t player = 0;
        std::string name;    // shown to the opponent (cut to what a hello carries)
        std::string nation;  // two lower-case letters, "" for none
        /// Tells a new process from a repeated hello; any value, one per run.
        uint32_t nonce = 1;
    };

    struct Settings {
        double heartbeat = 1.0;    // a heartbeat this often while signed in
        double resendAfter = 1.0;  // an unacknowledged frame goes again after this
        double linkLost = 15.0;    // the game gets "e" after this long without the service
    };

    /// What the game is told; each may be empty. `message` is doneGooPlayMessage's bytes.
    struct GameCallbacks {
        std::function<void(const std::vector<uint8_t>&)> message;
        std::function<void(const std::string&)> enemyName;
        std::function<void(const std::string&)> enemyNation;
        std::function<void(int32_t)> enemyPoint;
    };

    /// The ranking of online points as the service keeps it from its referee's results.
    struct Ranking {
        struct Entry {
            uint32_t rank = 0;  // players of equal points share one
            std::string name;
            int32_t points = 0;
        };
        std::vector<Entry> top;  // the best first
        uint32_t ownRank = 0;    // 0: no points yet
        int32_t ownPoints = 0;
    };

    OnlineHost(Transport& transport, Identity identity, GameCallbacks callbacks, Settings settings);
    OnlineHost(Transport& transport, Identity identity, GameCallbacks callbacks)
        : OnlineHost(transport, std::move(identity), std::move(callbacks), Settings()) {}
    ~OnlineHost();
    OnlineHost(const OnlineHost&) = delete;
    OnlineHost& operator=(const OnlineHost&) = delete;

    /// Whether a host code is online play's (what the phone's game service took).
    static bool handles(int32_t code);
    /// A host code the game sent (doJniMessage or doJniMessageInt: code, argument). Codes that
    /// are not online play's are ignored.
    void hostMessage(int32_t code, int32_t arg);
    /// Asks the service to invite the player of that name (the phone's game service had a screen
    /// of its own for it; no host code asks for it).
    /// The inviter waits as in a search, which "l" and "w" end, or "b" when nobody of that name
    /// is there to be invited.
    void invite(const std::string& name);
    /// Asks the service for the ranking; `onRanking` hears the answer from poll(). Asked before
    /// the sign-in is done, it goes once the session is open.
    void askRanking() { request(ToService::RANKING); }
    void setRankingCallback(std::function<void(const Ranking&)> onRanking) {
        onRanking_ = std::move(onRanking);
    }
    /// The application went to the background or came back (the heartbeats say so).
    void setBackground(bool background) { background_ = background; }
    /// Once a frame: what arrived, the timers, then the game's callbacks.
    void poll(double now);
    /// When poll() next has a timer to run (for a loop that waits on the transport).
    std::optional<double> nextDeadline() const;

    bool signedIn() const { return session_ != 0; }
    bool inMatch() const { return match_.has_value(); }
    uint32_t matchId() const { return match_ ? match_->id : 0; }
    const Identity& identity() const { return identity_; }

private:
    struct Match {
        uint32_t id = 0;
        uint32_t shard = 0;
        bool started = false;
        std::string nation, name;
        ReliableChannel channel;
    };

    void signIn();
    /// The sign-in came to nothing: the game hears "g" 0 if it asked.
    void signInFailed();
    void sendHello();
    /// A request of this player's, of that kind.
    ServiceRequest ownRequest(ToService kind) const;
    void request(ToService kind, int32_t points = 0, const std::string& name = {});
    void transmitControl(uint32_t sequence, const std::vector<uint8_t>& payload);
    void transmitGame(uint32_t sequence, const std::vector<uint8_t>& payload);
    void sendMove(GameMove move, uint8_t value);
    void sendHeartbeat();
    void onEvent(const TransportEvent& event);
    void onFrame(const Frame& frame);
    void onNotice(const PlayerNotice& notice);
    void onMove(const std::vector<uint8_t>& payload);
    void leaveMatchState();
    void dropSession();
    void tell(std::vector<uint8_t> bytes);
    void tellByte(char c) { tell({static_cast<uint8_t>(c)}); }

    Transport& transport_;
    Identity identity_;
    std::string inbox_;   // playerInbox(identity_.player), where everything for this player comes
    std::string outbox_;  // serviceSubject(identity_.player), where its control frames go
    GameCallbacks callbacks_;
    Settings settings_;
    double now_ = 0;

    bool connecting_ = false;   // the transport is connecting, and says how it went
    bool signInAsked_ = false;  // the game waits for "g"
    bool helloPending_ = false;
    double nextHello_ = 0;
    uint32_t session_ = 0;
    uint32_t epoch_ = 0;
    ReliableChannel control_;
    std::vector<std::vector<uint8_t>> beforeWelcome_;  // requests made while no session was open
    double nextHeartbeat_ = 0;
    double lastHeard_ = 0;
    bool linkReported_ = false;
    bool background_ = false;

    bool searching_ = false;
    bool readyOwed_ = false;  // a board was built with no match behind it
    int32_t points_ = 0;
    std::optional<Match> match_;

    std::vector<std::function<void()>> calls_;  // the game's callbacks, delivered by poll()
    std::function<void(const Ranking&)> onRanking_;
    Ranking ranking_;  // the answer being received: the top's entries so far
};

}  // namespace online
