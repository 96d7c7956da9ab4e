#pragma once
// A new player's registration with the match service, driven from the frame loop: an nkey of its
// own (host/online/KeyMaker.h), the guest's connection, the public key asked on "tv.register", and
// the answer, a player id and a user JWT, kept in the writable directory (PlayerIdentity) with
// the seed, which never leaves this machine. Nothing here waits: poll() takes what arrived.
#include <cstdint>
#include <optional>
#include <string>

#include "host/online/KeyMaker.h"
#include "host/online/Transport.h"

namespace online {

class Registration {
public:
    enum class State { IDLE, ASKING, DONE, FAILED };

    /// `guest` connects as the guest user; `dir` is the writable directory; `keys` makes the
    /// player's key. None is owned.
    Registration(Transport& guest, std::string dir, KeyMaker& keys, double timeout = 15);
    /// Makes the key and starts connecting; FAILED at once when either cannot be done.
    void start(double now);
    /// What arrived; DONE once the credentials are kept, FAILED on a refusal or after `timeout`.
    void poll(double now);

    State state() const { return state_; }
    /// DONE: the id the service gave.
    uint64_t player() const { return player_; }
    /// FAILED: why, for the log.
    const std::string& error() const { return error_; }

private:
    void fail(const std::string& why);

    Transport& guest_;
    std::string dir_;
    KeyMaker& keys_;
    double timeout_;
    double until_ = 0;
    State state_ = State::IDLE;
    std::optional<UserKey> key_;
    std::string inbox_;
    uint64_t player_ = 0;
    std::string error_;
};

}  // namespace online
