#pragma once
// The broker's JWTs (version 2 of its decentralised authentication): claims as JSON, signed with
// an nkey (host/online/Nkeys.h, ed25519 from libsodium): "header.claims.signature", each part
// base64url. An operator signs accounts, an account (or one of its signing keys) signs users.
#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/online/Nkeys.h"

namespace matchd {

class Jwt {
public:
    /// `claims` with "iss" (the signer's public key), "iat" (`issuedAt`, Unix seconds) and "jti"
    /// (a digest of the claims) set, signed by `signer`.
    static std::string sign(Json::Value claims, const online::Nkey& signer, int64_t issuedAt);
    /// The claims of a JWT whose signature is its "iss"'s; nullopt for anything else.
    static std::optional<Json::Value> verify(const std::string& jwt);

    /// What a user may do: subjects to publish and to subscribe to (empty: anything), whether it
    /// may answer the requests it gets, and its own limits (-1: none).
    struct UserRights {
        std::vector<std::string> publish, subscribe;
        bool responses = false;
        int64_t subscriptions = -1;
        int64_t payload = -1;
    };
    /// Who a user is: the account it belongs to (the account's public key), its own public key,
    /// its name, and what it may do.
    struct User {
        std::string account;
        std::string key;
        std::string name;
        UserRights rights;
    };
    /// The JWT of `u`, signed by its account or one of the account's signing keys.
    static std::string user(const online::Nkey& signer, const User& u, int64_t issuedAt);

    /// An account's limits (-1: none).
    struct AccountLimits {
        int64_t connections = -1;
        int64_t subscriptions = -1;
        int64_t payload = -1;
        bool jetStream = false;  // may keep streams and key-value stores
    };
    /// Services one account answers for others: it exports subjects, another imports them.
    struct Services {
        std::vector<std::string> exports;  // subjects this account answers requests on
        struct Import {
            std::string subject;
            std::string account;  // the exporter's public key
        };
        std::vector<Import> imports;
    };
    /// An account, signed by the operator; `revoked` are users' public keys whose JWTs issued
    /// up to `issuedAt` the broker refuses.
    static std::string account(const online::Nkey& operatorKey, const online::Nkey& accountKey,
                               const std::string& name, const std::vector<std::string>& signingKeys,
                               const AccountLimits& limits, const std::vector<std::string>& revoked,
                               int64_t issuedAt, const Services& services = {});
    /// The operator's own JWT, naming its system account.
    static std::string operatorJwt(const online::Nkey& operatorKey, const std::string& systemAccount,
                                   int64_t issuedAt);

    /// The text of a .creds file: the user's JWT and its seed, as libnats and the broker's tools
    /// read them.
    static std::string credentials(const std::string& jwt, const std::string& seed);
};

}  // namespace matchd
