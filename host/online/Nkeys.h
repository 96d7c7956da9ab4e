#pragma once
// The broker's keys (nkeys): ed25519 key pairs from libsodium, written as the broker reads them.
// A seed is "S" and the key's kind letter ("SU...", "SA...", "SO..."), a public key starts with
// the kind's letter ("U...", "A...", "O..."): base32 of a prefix byte, the 32 key bytes and a
// CRC-16 of them. Nothing of the signature scheme is ours: signing and key derivation are
// libsodium's.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/online/KeyMaker.h"

namespace online {

class Nkey {
public:
    /// The kind of key, as its prefix byte.
    enum class Kind : uint8_t {
        OPERATOR = 14 << 3,  // "O"
        ACCOUNT = 0,         // "A"
        USER = 20 << 3,      // "U"
    };

    /// A fresh key pair from libsodium's random source; nullopt when libsodium cannot start.
    static std::optional<Nkey> generate(Kind kind);
    /// The pair of an encoded seed; nullopt for anything that is not a whole, checked seed.
    static std::optional<Nkey> fromSeed(std::string_view seed);
    /// Whether `key` is a whole, checked public key of that kind.
    static bool isPublicKey(std::string_view key, Kind kind);

    Kind kind() const { return kind_; }
    /// "SU..." and so on: keep it secret.
    std::string seed() const;
    /// "U..." and so on.
    std::string publicKey() const;
    /// The detached ed25519 signature of `message`.
    std::vector<uint8_t> sign(std::string_view message) const;
    /// Whether `signature` is `publicKey`'s signature of `message`.
    static bool verify(std::string_view publicKey, std::string_view message,
                       const std::vector<uint8_t>& signature);

    /// RFC 4648 base32 without padding, as keys are written.
    static std::string base32(const std::vector<uint8_t>& bytes);
    static std::optional<std::vector<uint8_t>> fromBase32(std::string_view text);
    /// Base64url without padding, as JWTs are written.
    static std::string base64url(std::string_view bytes);
    static std::optional<std::string> fromBase64url(std::string_view text);

private:
    Nkey() = default;
    Kind kind_ = Kind::USER;
    std::array<uint8_t, 32> seed_{};
    std::array<uint8_t, 32> public_{};
    std::array<uint8_t, 64> secret_{};  // libsodium's signing key: the seed and the public key
};

/// A new player's keys from libsodium.
class SodiumKeyMaker : public KeyMaker {
public:
    std::optional<UserKey> newUser() override;
    std::string randomToken(size_t bytes) override;
};

}  // namespace online
