#pragma once
// What the match service is told: where the broker is, and every time limit of presence and
// matchmaking (tests shorten them). Read from a file of "key = value" lines (a line starting
// with '#' is a comment), so that a password in a broker URL lives in a setting and never in code or on a
// command line.
#include <cstdint>
#include <optional>
#include <string>

namespace matchd {

struct ServiceSettings {
    /// The broker, as the service's own user ("nats://matchd:secret@127.0.0.1:4222").
    std::string url = "nats://127.0.0.1:4222";
    /// The broker's system account, for its notices that a client went away; none: silence
    /// alone tells.
    std::string systemUrl;
    /// PEM authorities for a tls:// broker.
    std::string caFile;
    /// The .creds files of the service's user and of the system account's user (an
    /// operator-mode broker); empty: the URLs say who connects.
    std::string credentials;
    std::string systemCredentials;
    /// The deployment's keys (services/matchd/Authority.h): with them the service registers new
    /// players on "tv.register", at most `registerRate` a second (`registerBurst` at once).
    std::string keysDir;
    double registerRate = 20;
    double registerBurst = 40;

    double awayAfter = 5;           // seconds of silence before a player counts as away
    double reconnectGrace = 10;     // an away player's game waits this long, then is forfeited
    double backgroundForfeit = 60;  // in the background longer than this during a game forfeits
    double searchTimeout = 25;      // a quick match search gives up (before the game's own 30 s)
    double invitationLife = 60;     // an invitation can be accepted this long
    double resendAfter = 1;         // an unacknowledged frame goes again after this
    double forgetAfter = 120;       // an away player with no match is forgotten after this
    // Limits on abuse. Each player's control frames and game frames each pass a token bucket of
    // `frameRate` a second, `frameBurst` at once; what goes over is dropped and counted, and a
    // player over it `cutOffAfter` times (with no 10 s between) is cut off: its match ends as
    // a broken rule and its frames are dropped unanswered for `cutOffFor`. Frames naming no
    // session get at most `resetRate` answers a second, all players together.
    double frameRate = 30;
    double frameBurst = 60;
    uint32_t cutOffAfter = 200;
    double cutOffFor = 30;
    double resetRate = 50;

    uint32_t shards = 1;  // players are shared among instances by shards of them

    /// Where instances keep their shard leases and match records: "auto" (the broker's JetStream
    /// when it has one, else none), "jetstream" (it must be there) or "none" (this instance
    /// serves every shard alone and keeps its records in memory).
    std::string store = "auto";
    uint32_t storeReplicas = 1;  // copies of the store on a cluster (3 on three nodes)
    double leaseRenew = 1;       // an instance renews its leases this often
    double leaseLife = 4;        // a lease not renewed this long is taken by another instance
    /// Seeds the openers, sessions and match ids; none: a fresh seed each run.
    std::optional<uint32_t> seed;

    struct Read;
    /// The settings of a file; what it does not name keeps its default.
    static Read fromFile(const std::string& path);
    /// One "key = value" line; false for an unknown key or a value that does not fit it.
    bool set(const std::string& key, const std::string& value);
};

struct ServiceSettings::Read {
    std::optional<ServiceSettings> settings;  // nullopt: `error` says why
    std::string error;
};

}  // namespace matchd
