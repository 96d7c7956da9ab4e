#pragma once
// Registration: a new player's host, connected as the anonymous guest (which may only ask on
// "tv.register"), sends the public key of an nkey it made itself; the service answers with a
// fresh player id and a user JWT for that key, signed with the account's signing key, whose
// permissions hold that player to its own subjects. The seed never leaves the player's machine.
//
//   request  "<user public key>"                  (text, "U...")
//   answer   "ok <player id> <user JWT>" | "busy" | "bad"
//
// Registrations are rate limited for everyone together (a token bucket): over it the answer is
// "busy". Each one made is handed to `onRegistered` (the service keeps a ledger of them).
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "host/online/Transport.h"
#include "services/matchd/Authority.h"
#include "services/matchd/TokenBucket.h"

namespace matchd {

class Registrar {
public:
    struct Limits {
        double perSecond = 20;
        double burst = 40;
    };
    struct Counters {
        uint64_t registered = 0;
        uint64_t busy = 0;  // over the rate
        uint64_t bad = 0;   // no key, or no answer subject a guest reads
    };

    /// Neither is owned. `seed` seeds the ids (tests); none: a fresh seed.
    Registrar(online::Transport& transport, const Authority& authority, Limits limits,
              std::optional<uint32_t> seed = std::nullopt);
    /// Subscribes to "tv.register"; false when the transport is not connected.
    bool start();
    /// Answers what arrived.
    void poll(double now);

    void setOnRegistered(std::function<void(uint64_t player, const std::string& userKey)> f) {
        onRegistered_ = std::move(f);
    }
    const Counters& counters() const { return counters_; }

private:
    void answer(const std::string& reply, const std::string& text);

    online::Transport& transport_;
    const Authority& authority_;
    TokenBucket bucket_;
    std::mt19937_64 random_;
    Counters counters_;
    std::function<void(uint64_t, const std::string&)> onRegistered_;
};

}  // namespace matchd
