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
//
// Players of different instances meet through the shared store (Meetings.cpp): a searcher with
// nobody to meet here, or an invitation to a name nobody here has, is an offer "meet.<player>"
// that any instance may take for one of its own players with a revision-checked update that
// carries the taker's whole record. The taker then lives in the offer's shard for the rest of
// its session (its home shard keeps a pointer to it), so a match and both its players are served
// by one instance, as any match is.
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
    /// Instances tell each other here that the meeting offers changed, so that they look at once
    /// instead of at their next look. Only the service's user may publish there, and what it
    /// says is taken for nothing but a reason to look at the store.
    static constexpr const char* kMeetingsChanged = "tv.svc.meet";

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
        uint64_t movedIn = 0;        // players of other instances who took an offer of this one
        uint64_t movedOut = 0;       // players of this one who took another instance's offer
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
    /// A player's heartbeats are acknowledged at most this often.
    static constexpr double kHeartbeatAnswerEvery = 2.0;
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
        std::vector<uint64_t> recent;  // the awards last added to it (with a store), newest last
    };
    /// The totals this instance knows (tests).
    const std::map<uint64_t, Standing>& standings() const { return standings_; }

    /// Each line the service has to say (pairings, starts, ends and why).
    void setLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
    uint32_t epoch() const { return epoch_; }
    const Counters& counters() const { return counters_; }
    size_t players() const { return players_.size(); }
    size_t matches() const { return matches_.size(); }
    /// Whether `player` is one this instance serves now (tests).
    bool serves(uint64_t player) const;

private:
    enum class Phase { PAIRED, PLAYING, FINISHED };

    /// A player's offer in the shared store, while it has one: a search, or an invitation to a
    /// name nobody here has. Not in the player's record: an instance that takes the shard over
    /// finds the offer in the store and adopts it.
    struct Offer {
        enum class Kind : uint8_t { NONE, QUICK, INVITE };
        Kind kind = Kind::NONE;
        uint64_t serial = 0;    // tells this offer from the player's earlier ones
        uint64_t revision = 0;  // its latest in the store, for the checked withdrawal
        double postedAt = 0;
        bool delivered = false;  // an instance told a player of that name
        std::string target;      // an invitation's name
    };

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
        uint64_t inviting = 0;       // whom this player invited and waits for
        bool invitedRemote = false;  // the inviter is another instance's, its offer `invitedSerial`
        uint64_t invitedSerial = 0;
        Offer offer;
        bool confirmed = false;  // a frame of its session came: the welcome arrived
        double welcomedAt = 0;
        double heartbeatAnswered = -1e9;  // when a heartbeat was last acknowledged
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

    // ---- meetings across instances (Meetings.cpp) ----
    struct OfferValue;
    /// Where a player who took another shard's offer went: its home shard's pointer.
    struct Moved {
        uint32_t shard = 0;
        uint32_t nonce = 0;
        uint32_t session = 0;
        uint64_t offerOwner = 0;
        double lastHeard = 0;
    };
    bool sharing() const { return leases_ && records_; }
    /// Looks at the offers (at most once a lease renewal, or at once when told they changed):
    /// takes, posts, withdraws and delivers.
    void meetTick(double now);
    /// Posts (or reposts) `p`'s offer; false when the store did not take it.
    bool postOffer(Player& p, Offer::Kind kind, const std::string& target, double now);
    /// Takes `p`'s offer back with a checked update. When another player took it meanwhile,
    /// `p` keeps its offer: the taker arrives at the next look, and meets `p` if it still wants to
    /// (else hears that the search ended). Else `p` has no offer after it.
    void withdrawOffer(Player& p);
    /// The same, for a player that no longer wants it.
    void dropOffer(Player& p) {
        withdrawOffer(p);
        p.offer = Offer{};
    }
    enum class TakeResult { TAKEN, REFUSED, UNKNOWN };
    /// `p` takes the offer `e`. TAKEN: it has gone to the offer's shard; UNKNOWN: the store did
    /// not answer, and it waits, served by nobody, until the store says; either way it is not
    /// one of this instance's players any more. REFUSED: it stays.
    TakeResult takeOffer(Player& p, const KeyValue::Entry& e, const OfferValue& v, double now);
    /// A player's clocks and limits start again, as when its shard or its session moves here.
    void restartClocks(Player& p, double now) const;
    /// The player who took an offer of this instance's arrives in the offer's shard; paired with
    /// the offer's owner when that one still wants it, else told the search ended.
    void arrive(const KeyValue::Entry& e, const OfferValue& v, double now);
    /// A player whose move may or may not have happened (the store did not answer the take):
    /// decided by what the store holds; nullopt while it cannot tell.
    std::optional<bool> movedAway(uint64_t player, uint32_t session, const Moved& where);
    /// Whether a frame of `sender` is for this instance; a hello of a new run at home ends a
    /// moved player's stay elsewhere.
    bool answersFor(uint64_t sender, const online::ServiceRequest& r, double now);
    void deliverInvitation(const KeyValue::Entry& e, const OfferValue& v, double now);
    /// `p` accepts the invitation of another instance's player: it takes its offer.
    void acceptRemote(Player& p, double now);
    static std::string offerKey(uint64_t player);
    static std::string movedKey(uint32_t home, uint64_t player);
    void announceMeetings();

    // ---- the ranking (MatchRecords.cpp) ----
    /// Adds points the referee's state proves to the total of `m`'s player `index`. With a store,
    /// the award is a record of the match's shard, written with the match's end (before anything
    /// about it goes out), so that it outlives this instance; it is added to the total later.
    void award(const Match& m, int index, uint32_t points);
    /// Adds the awards on record to the totals, each once: a total keeps the ids of the awards
    /// last added to it, so that an award found again (its instance stopped before erasing it)
    /// adds nothing. What the store does not take now is added at a later poll.
    void storeAwards();
    static std::string awardKey(uint32_t shard, uint64_t award);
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
    /// What this poll changed goes to the store, then what it sends goes out (MatchRecords.cpp).
    void commit();
    /// Once the store answered the batch in flight: what it held back goes out, or (refused) its
    /// records are written again with the next one. False while the answer has not come.
    bool settleBatch();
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
    std::vector<std::string> erasedLast_;  // erased after the records are written (taken offers)
    std::vector<std::pair<std::string, std::vector<uint8_t>>> outbox_;
    /// Records on their way to the store, with what waits for them to go out.
    struct Batch {
        std::vector<uint64_t> awards;  // their ids
        std::vector<std::string> erased, erasedLast;
        std::set<uint64_t> players;
        std::set<uint32_t> matches;
        std::set<uint32_t> shards;  // of its players and matches
        std::vector<std::pair<std::string, std::vector<uint8_t>>> outbox;
    };
    std::optional<Batch> inFlight_;
    double pollNow_ = 0;         // the time of the latest poll
    bool storeFailing_ = false;  // said once in the log until the store takes a commit again

    std::map<uint64_t, Standing> standings_;
    struct Award {
        uint64_t id = 0;
        uint64_t player = 0;
        std::string name;
        uint32_t points = 0;
        uint32_t shard = 0;
        bool recorded = false;  // its record is in the store
    };
    std::vector<Award> owed_;  // awards not added to the totals yet, oldest first
    std::optional<double> rankingReadAt_;

    std::map<uint64_t, Moved> moved_;  // players of served home shards who live in another shard
    struct Doubt {
        Moved where;
        std::vector<uint8_t> record;
    };
    std::map<uint64_t, Doubt> doubtful_;  // took an offer the store did not confirm nor refuse
    double nextMeet_ = 0;
    double meetBackoff_ = 0;
    double meetBlockedUntil_ = 0;  // after a list the store did not answer
    double nextDoubt_ = 0;         // after a question about a take the store did not answer
    bool meetDue_ = false;
    bool offersOut_ = false;  // at the last look, or posted since: an offer of this instance's waits
    double clock_ = 0;        // the time of the poll under way
};

}  // namespace matchd
