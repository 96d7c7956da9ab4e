#pragma once
// The keys of one deployment of online play and what they sign: the operator, the game's account
// "TV" with the signing key the service mints players' users with, the broker's system account
// for its notices, and the guests' account "GUESTS", whose only subject is the registration the
// game's account exports to it (so that a flood of guests counts against no player's limits).
// write() puts into a directory of its own everything a broker in operator mode (a memory
// resolver holding the accounts) and the service start with:
//
//   operator.nk account.nk signing.nk system.nk guests.nk   the seeds (mode 0600)
//   operator.jwt system.jwt   made once, so that the broker can reload the accounts
//   broker.conf     operator, system account and resolver lines for nats-server's configuration
//   matchd.creds    the service's user: every subject of the account
//   notices.creds   the system account's user that reads the broker's disconnect notices
//   guest.creds     the anonymous guest (of GUESTS): it may only ask on "tv.register"
//
// A player's user may publish only under "tv.in.<player>." and read only "tv.p.<player>.", with
// a few subscriptions and small payloads; the account limits connections and payloads.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "host/online/Nkeys.h"
#include "services/matchd/Jwt.h"

namespace matchd {

class Authority {
public:
    /// Fresh keys; nullopt when libsodium cannot start.
    static std::optional<Authority> fresh();
    /// The keys write() kept in `dir`, or why not when one is missing or bad.
    static eng::Result<Authority> load(const std::string& dir);
    /// Writes the keys and the files above into `dir` (which must exist), or says why not.
    eng::Result<void> write(const std::string& dir) const;
    /// Writes broker.conf alone again (after a revocation: the broker then reloads it).
    eng::Result<void> writeBrokerConfig(const std::string& dir) const;

    /// The ledger of registrations in `dir` ("players": one "<id> <user key>" line each).
    static bool recordPlayer(const std::string& dir, uint64_t player, const std::string& userKey);
    /// Revokes every user registered for `player`: into `revoked`, and into the file "revoked"
    /// in `dir` that load() reads back. A failure when the ledger has no such player.
    eng::Result<void> revokePlayer(const std::string& dir, uint64_t player);

    /// What a player's user may do.
    static Jwt::UserRights playerRights(uint64_t player);
    /// A player's user JWT for its public key ("U...").
    std::string playerJwt(uint64_t player, const std::string& userKey, int64_t issuedAt) const;
    /// The account's JWT as the broker's resolver holds it.
    std::string accountJwt(int64_t issuedAt) const;
    /// The guests' account: it imports "tv.register" from the game's account, and nothing else.
    std::string guestsJwt(int64_t issuedAt) const;
    const std::string& accountKey() const { return accountPublic_; }

    /// The account's limits (written into its JWT).
    Jwt::AccountLimits limits;
    /// Users' public keys the broker refuses (written into the account's JWT).
    std::vector<std::string> revoked;

    /// Seconds since the Unix epoch, for "iat".
    static int64_t unixNow();

private:
    eng::Result<void> writeUsers(const std::string& dir) const;
    /// The five keys, each by its role.
    struct Keys {
        online::Nkey op, account, signing, system, guests;
    };
    explicit Authority(const Keys& keys);
    online::Nkey operator_, account_, signing_, system_, guests_;
    std::string accountPublic_;
};

}  // namespace matchd
