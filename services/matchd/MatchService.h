#pragma once
// The match service: sessions, quick match, invitations, presence, the referee and the rematch
// barrier, over a broker transport (host/online/Protocol.h says what goes where). One thread:
// poll(now) drains the transports, handles every frame in arrival order and runs the timers.
// Time is passed in, so tests run it on a virtual clock over the in-memory broker.
//
// Presence: a player counts as away after `awayAfter` of silence, or at once when the broker
// says its connection went. During a game an away player has `reconnectGrace` to come back;
// then, or after `backgroundForfeit` in the background, the game is forfeited (the peer gets
// LEFT during the game, the player FAILURE). After the service's own broker outage everyone's
// clock starts again, so the outage forfeits nobody.
//
// Several instances share the players through shard leases (ShardLeases.h): a player belongs to
// shard shardOf(id), a match to its first player's shard, and an instance answers only for the
// shards it holds (another instance's players hear nothing from it, not even a reset). With a
// record store, every player's and match's state that another instance needs to carry on (the
// session, both numberings, whose turn, the referee, the points) is written there before anything
// that depends on it leaves: what a poll changed is stored, then what it sends goes out. An
// instance that gains a shard reads its records and carries on; the players see a pause.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/online/Frame.h"
#include "host/online/PlayerNotice.h"
#include "host/online/Protocol.h"
#include "host/online/ReliableChannel.h"
#include "host/online/ServiceRequest.h"
#include "host/online/Transport.h"
#include "services/matchd/KeyValue.h"
#include "services/matchd/Referee.h"
#include "services/matchd/ServiceSettings.h"
#include "services/matchd/ShardLeases.h"
#include "services/matchd/TokenBucket.h"

namespace matchd {

class MatchService {
public:
    /// The broker's notices that a client went (on the system account).
    static constexpr const char* kDisconnectNotices = "$SYS.ACCOUNT.*.DISCONNECT";

    struct Counters {
        uint64_t matchesStarted = 0;
        uint64_t framesRelayed = 0;
        uint64_t violations = 0;
        uint64_t forfeits = 0;
        uint64_t dropped = 0;        // frames that decode to nothing, or name no session or match
        uint64_t overLimit = 0;      // frames over their sender's limit (or from one cut off)
        uint64_t cutOff = 0;         // players cut off for going over again and again
        uint64_t unconfirmed = 0;    // sign-ins forgotten with their welcome never confirmed
        uint64_t elsewhere = 0;      // frames of players of shards another instance serves
        uint64_t storeFailures = 0;  // polls whose records the store may not have taken
    };

    /// `system` may be null (no notices: silence alone tells). Neither is owned.
    MatchService(online::Transport& transport, online::Transport* system, ServiceSettings settings);
    MatchService(const MatchService&) = delete;
    MatchService& operator=(const MatchService&) = delete;

    /// Shares the players with other instances: only the shards `leases` holds are served, and
    /// each player's and match's record is kept in `records`. Before start(); neither is owned.
    void share(ShardLeases& leases, KeyValue& records);
    /// Subscribes to what the service reads; false when the transport is not connected.
    bool start();
    /// A clean stop: the records stored, the leases given back for the others to take at once.
    void stop();
    /// The shard of a player, of `shards`.
    static uint32_t shardOf(uint64_t player, uint32_t shards);
    void poll(double now);
    /// When poll() next has a timer to run: no later than the earliest one, never before the next
    /// sweep. Kept from the last sweep and lowered by each timer set since, so asking is cheap.
    std::optional<double> nextDeadline() const;
    /// Timers run at most this often, however many frames arrive.
    static constexpr double kSweepInterval = 0.02;
    /// A welcome is sent this many times (once, then resent) before its sign-in is forgotten.
    static constexpr int kWelcomeSends = 4;
    /// How many of the best a ranking answer lists.
    static constexpr size_t kRankingTop = 20;
    /// With a store, its ranking is read again at most this often, however many ask: between
    /// reads an answer comes from the last read and what this instance added since.
    static constexpr double kRankingReread = 10.0;
    /// What a won game and the peer's leaving give (a loser gets its piece's cell).
    static constexpr uint32_t kWinPoints = 200;

    /// A player's total of online points, as the ranking keeps it.
    struct Standing {
        std::string name;
        uint32_t points = 0;
    };
    /// The totals this instance knows (tests).
    const std::map<uint64_t, Standing>& standings() const { return standings_; }

    /// Each line the service has to say (pairings, starts, ends and why).
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    uint32_t epoch() const { return epoch_; }
    const Counters& counters() const { return counters_; }
    size_t players() const { return players_.size(); }
    size_t matches() const { return matches_.size(); }

private:
    enum class Phase { PAIRED, PLAYING, FINISHED };

    struct Player {
        uint64_t id = 0;
        uint32_t shard = 0;
        uint32_t nonce = 0;
        uint32_t session = 0;
        uint32_t epoch = 0;  // of the instance that opened the session: its control frames carry it
        std::string name, nation;
        online::ReliableChannel control;
        double lastHeard = 0;
        bool away = false;
        double awaySince = 0;
        bool background = false;
        double backgroundSince = 0;
        uint32_t match = 0;
        bool queued = false;
        double queuedAt = 0;
        uint64_t invitedBy = 0;  // the latest inviter of this player
        double invitedAt = 0;
        uint64_t inviting = 0;   // whom this player invited and waits for
        bool confirmed = false;  // a frame of its session came: the welcome arrived
        double welcomedAt = 0;
        TokenBucket controlFrames, gameFrames;
        uint32_t strikes = 0;  // frames over the limit, since the last quiet spell
        double lastStrike = 0;
    };

    struct Match {
        uint32_t id = 0;
        uint32_t shard = 0;
        std::array<uint64_t, 2> players{};
        std::array<online::ReliableChannel, 2> channels;
        std::array<bool, 2> ready{};
        std::array<int32_t, 2> points{};
        std::array<bool, 2> rematch{};
        Phase phase = Phase::PAIRED;
        int opener = 0;
        bool played = false;  // a game has started, so the next opener alternates
        Referee referee;
    };

    enum class End { LEFT, CANCELLED, FORFEIT, VIOLATION, AWAY };

    /// Presence, searches and resends.
    void sweep(double now);
    /// The earliest of every player's and match's timers (a walk over all of them).
    std::optional<double> sweepDue() const;
    /// A timer set between sweeps: nextDeadline() is no later than `when`.
    void dueBy(double when);
    void onEvent(const online::TransportEvent& e, double now);
    /// Whether a frame of `sender`'s passes its limits; counts and cuts off when not.
    bool admit(uint64_t sender, bool game, double now);
    void cutOff(Player& p, double now);
    void onServiceFrame(uint64_t sender, const online::Frame& f, double now);
    void onMatchFrame(const online::SenderSubject& from, const online::Frame& f, double now);
    void onDisconnectNotice(const std::vector<uint8_t>& json, double now);
    void onHello(uint64_t sender, const online::ServiceRequest& r, double now);
    void onRequest(Player& p, const online::ServiceRequest& r, double now);
    void onMove(Match& m, int index, const std::vector<uint8_t>& payload, double now);

    void notify(Player& p, const online::PlayerNotice& n, double now);
    void sendControl(Player& p, uint32_t sequence, const std::vector<uint8_t>& payload);
    void relay(Match& m, int to, const std::vector<uint8_t>& payload, double now);
    void sendGame(Match& m, int to, uint32_t sequence, const std::vector<uint8_t>& payload);
    void ackControl(const Player& p);
    void ackGame(Match& m, int index);

    void enqueue(Player& p, double now);
    /// Out of the quick-match queue, if it was in it.
    void dequeue(Player& p);
    void pair(Player& a, Player& b, double now);
    void startGame(Match& m, double now);
    /// Ends `m` for `culprit` (an index, or -1), telling each side what it needs to hear.
    void endMatch(Match& m, int culprit, End why, double now);
    void heard(Player& p, double now);
    void markAway(Player& p, double now);
    void forget(uint64_t id, double now);
    /// The player's own invitation is off (it went on to something else): nothing is said.
    void withdrawInvitation(Player& inviter);

    // ---- the ranking (MatchRecords.cpp) ----
    /// Adds points the referee's state proves to a player's total (to the store at the next poll).
    void award(uint64_t player, const std::string& name, uint32_t points);
    /// Writes what award() owes the store; what it does not take now is written at a later poll.
    void storeAwards();
    void answerRanking(Player& p, double now);
    static std::string standingKey(uint64_t player);

    // ---- sharing (MatchRecords.cpp) ----
    bool servesShard(uint32_t shard, double now) const;
    /// Renews and takes leases; reads the records of a shard gained, forgets those of one lost.
    void shareTick(double now);
    /// False when the records cannot be read now.
    bool loadShard(uint32_t shard, double now);
    void dropShard(uint32_t shard);
    bool idle(uint32_t shard) const;
    void dirty(const Player& p);
    void dirty(const Match& m);
    void erased(const std::string& key);
    /// What this poll changed goes to the store, then what it sends goes out.
    void commit();
    /// Published at once without a store; with one, at the next commit().
    void send(const std::string& subject, std::vector<uint8_t> data);
    static std::string playerKey(const Player& p);
    static std::string matchKey(const Match& m);
    std::vector<uint8_t> encode(const Player& p) const;
    std::vector<uint8_t> encode(const Match& m) const;
    bool decode(const std::vector<uint8_t>& bytes, Player& p) const;
    bool decode(const std::vector<uint8_t>& bytes, Match& m) const;

    Player* findPlayer(uint64_t id);
    /// The name of its hello; "" for a player not here.
    std::string nameOf(uint64_t id);
    Match* findMatch(uint32_t id);
    int indexIn(const Match& m, uint64_t player) const;
    uint32_t freshId();
    void log(const std::string& line);

    online::Transport& transport_;
    online::Transport* system_;
    ServiceSettings settings_;
    std::mt19937 random_;
    uint32_t epoch_ = 0;
    std::map<uint64_t, Player> players_;
    std::map<uint32_t, Match> matches_;
    std::vector<uint64_t> queue_;        // quick match, oldest first
    std::map<uint64_t, double> cutOff_;  // players cut off, until when
    TokenBucket resets_;
    std::function<void(const std::string&)> log_;
    Counters counters_;
    double nextSweep_ = 0;
    std::optional<double> due_;  // no later than the earliest timer (sweepDue(), then dueBy())

    ShardLeases* leases_ = nullptr;
    KeyValue* records_ = nullptr;
    std::set<uint32_t> unloaded_;  // held, but their records not read yet
    double nextLoad_ = 0;
    double loadBackoff_ = 0;
    std::set<uint64_t> dirtyPlayers_;
    std::set<uint32_t> dirtyMatches_;
    std::vector<std::string> erasedKeys_;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> outbox_;
    bool storeFailing_ = false;  // said once in the log until the store takes a commit again

    std::map<uint64_t, Standing> standings_;
    struct Award {
        uint64_t player = 0;
        std::string name;
        uint32_t points = 0;
    };
    std::vector<Award> owed_;  // awards not in the store yet, oldest first
    std::optional<double> rankingReadAt_;
};

}  // namespace matchd
