#pragma once
// Where a new player's key comes from: a fresh user key pair of the broker's kind (an nkey), made
// on the player's machine by a library made for it, and random tokens nobody can guess. A desktop
// host's is libsodium's (SodiumKeyMaker, host/online/Nkeys.h); the browser's is the broker's
// JavaScript nkeys library (programs/torvanel-web).
#include <cstddef>
#include <optional>
#include <string>

namespace online {

struct UserKey {
    std::string seed;       // "SU...": it never leaves this machine
    std::string publicKey;  // "U..."
};

class KeyMaker {
public:
    virtual ~KeyMaker() = default;
    /// A fresh user key pair; nullopt when the key source cannot start.
    virtual std::optional<UserKey> newUser() = 0;
    /// `bytes` random bytes, written in capital letters and digits (a subject's token); "" when
    /// the source cannot start.
    virtual std::string randomToken(size_t bytes) = 0;
};

}  // namespace online
