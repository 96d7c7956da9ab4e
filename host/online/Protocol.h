#pragma once
// The vocabulary of online play between a player's host and the match service: the subjects, and
// the first payload byte of each frame (host/online/Frame.h).
//
//   player -> service   "tv.in.<player>.c"                  control and ack frames (ServiceRequest)
//   player -> service   "tv.in.<player>.g.<shard>.<match>"  the player's game and ack frames
//   service -> player   "tv.p.<player>.s"                   everything for that player
//   guest -> service    "tv.register"                       a request for a player's credentials
//
// The broker lets a player publish only under "tv.in.<player>." and read only "tv.p.<player>.":
// its user's permissions say so, and the service signed them. So the sender of a frame is the
// subject's player token, which the broker proved; no payload names its sender. Only the service
// publishes to inboxes. A player id is 64 bits, written as 16 lower-case hex digits in subjects.
#include <cstdint>
#include <optional>
#include <string>

namespace online {

/// Everything players send the service.
inline constexpr const char* kPlayerSubjects = "tv.in.*.>";
/// Where a guest asks for credentials of its own.
inline constexpr const char* kRegisterSubject = "tv.register";

/// What a player asks of the service (control frames on its "tv.in.<player>.c").
enum class ToService : uint8_t {
    HELLO = 1,      // nonce, nation, name: opens a session (sequence 0, repeated until welcomed)
    HEARTBEAT = 2,  // background flag (sequence 0, every second)
    BYE = 3,        // signed out
    QUICK = 4,      // join the quick-match queue
    CANCEL = 5,     // give up the search, or the pairing before the start
    READY = 6,      // points: the board is built
    REMATCH = 7,
    FORFEIT = 8,   // give up (idempotent)
    LEAVE = 9,     // leave the match: the peer gets "o" during a game, else "x"
    STATUS = 10,   // the wait watchdog fired; ends nothing
    INVITE = 11,   // name: invite that player
    ACCEPT = 12,   // accept the invitation kept for this player
    ACK = 13,      // an ack frame of the control channel
    RANKING = 14,  // the ranking of online points: RANKED for each of the top, then OWN_RANK
};

/// What the service tells a player (control frames on "tv.p.<player>.s").
enum class ToPlayer : uint8_t {
    WELCOME = 1,       // session: the hello was taken (the first frame of the session)
    RESET = 2,         // the session is unknown (the service started again): say hello again
    PAIRED = 3,        // match, shard, nation, name: the opponent found
    LOBBY = 4,         // the invited player accepted: go to the waiting screen
    START = 5,         // match, side, points: the match starts; side 0: this player opens
    LEFT = 6,          // match, during: the opponent left (during a game or outside one)
    FAILURE = 7,       // this player broke a rule or lost the link: network failure
    SEARCH_ENDED = 8,  // the search gave up without a match
    INVITED = 9,       // name: an invitation is kept for this player
    RANKED = 10,       // rank, points, name: one of the top of the ranking, best first
    OWN_RANK = 11,     // rank (0: no points yet), points, count: this player's, after the top's count
};

/// The first byte of an ack frame's payload from the service: whose numbering it acknowledges.
enum class AckOf : uint8_t {
    GAME = 1,     // the match's game frames
    CONTROL = 2,  // the player's control frames
};

/// A game frame's payload, either way.
enum class GameMove : uint8_t {
    THROW = 1,      // value 1..6
    TURN_OVER = 2,  //
};

/// "tv.p.<player>.s".
std::string playerInbox(uint64_t player);
/// "tv.in.<player>.c".
std::string serviceSubject(uint64_t player);
/// "tv.in.<player>.g.<shard>.<match>".
std::string matchSubject(uint32_t shard, uint32_t match, uint64_t player);
/// What a publish allowed to `player` may go to ("tv.in.<player>.>") and what it may read
/// ("tv.p.<player>.>"): the permissions of its user.
std::string playerPublishes(uint64_t player);
std::string playerReads(uint64_t player);

/// A subject under "tv.in.", read back: whose it is and what it carries.
struct SenderSubject {
    uint64_t player = 0;
    bool game = false;   // "g.<shard>.<match>"; else "c"
    uint32_t shard = 0;  // game only
    uint32_t match = 0;  // game only
    /// nullopt for a subject of any other shape.
    static std::optional<SenderSubject> parse(const std::string& subject);
};

/// 16 lower-case hex digits.
std::string playerIdText(uint64_t player);
/// The id of 1 to 16 hex digits; nullopt for anything else.
std::optional<uint64_t> parsePlayerId(const std::string& text);

}  // namespace online
