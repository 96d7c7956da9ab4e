/*
 * Encodes, decodes, generates and checks ed25519 keys in the broker's text form, and signs and
 * verifies with them. Writing a key goes from raw bytes through appendCrc() to base32(); reading
 * goes back through fromBase32() and checked(), so a mistyped key fails its check before its
 * prefix is looked at. generate() and fromSeed() start libsodium first and derive the public and
 * signing keys from the 32 seed bytes.
 */
#include "host/online/Nkeys.h"

#include <sodium.h>

#include <cstring>

namespace online {

namespace {

constexpr char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
// Base32 makes the first letter from the top five bits of the first byte: 18 << 3 is 144, whose
// top five bits are 18, the index of S in kBase32. The low three bits stay free for the start of
// the kind.
constexpr uint8_t kSeedPrefix = 18 << 3;  // "S"

// CRC-16/XMODEM, the check the broker's keys end with (two bytes, little-endian).
uint16_t crc16(const uint8_t* data, size_t size) {
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = static_cast<uint16_t>(crc ^ (uint16_t(data[i]) << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc =
                (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

void appendCrc(std::vector<uint8_t>& raw) {
    const uint16_t crc = crc16(raw.data(), raw.size());
    raw.push_back(static_cast<uint8_t>(crc & 0xff));
    raw.push_back(static_cast<uint8_t>(crc >> 8));
}

// The bytes before the check, when the check holds.
std::optional<std::vector<uint8_t>> checked(std::string_view text) {
    auto raw = Nkey::fromBase32(text);
    // At least one byte must stand before the two check bytes; this also keeps the subtraction
    // below from wrapping around.
    if (!raw || raw->size() < 3) return std::nullopt;
    const size_t n = raw->size() - 2;
    const uint16_t crc = static_cast<uint16_t>((*raw)[n] | ((*raw)[n + 1] << 8));
    if (crc != crc16(raw->data(), n)) return std::nullopt;
    raw->resize(n);
    return raw;
}

bool sodiumReady() {
    // sodium_init() returns 1 when the library was already started, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool knownKind(uint8_t prefix) {
    return prefix == uint8_t(Nkey::Kind::OPERATOR) || prefix == uint8_t(Nkey::Kind::ACCOUNT) ||
           prefix == uint8_t(Nkey::Kind::USER);
}

}  // namespace

std::string Nkey::base32(const std::vector<uint8_t>& bytes) {
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (uint8_t b : bytes) {
        // Bits already written are not masked out: they drift up and fall off the unsigned buffer,
        // while at most the 12 lowest still count.
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 5) {
            out += kBase32[(buffer >> (bits - 5)) & 31];
            bits -= 5;
        }
    }
    // The rest is filled up with zero bits on the right: the single byte 255 gives 31 ('7'), then
    // its last three bits become 28 ('4'), so "74".
    if (bits > 0) out += kBase32[(buffer << (5 - bits)) & 31];
    return out;
}

std::optional<std::vector<uint8_t>> Nkey::fromBase32(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const char* at = std::strchr(kBase32, c);
        // strchr() also finds the terminator of kBase32, so a zero character needs its own test.
        if (c == '\0' || !at) return std::nullopt;
        buffer = (buffer << 5) | uint32_t(at - kBase32);
        bits += 5;
        if (bits >= 8) {
            out.push_back(static_cast<uint8_t>((buffer >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return out;
}

std::string Nkey::base64url(std::string_view bytes) {
    const size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    std::string out(size, '\0');
    sodium_bin2base64(out.data(), size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::optional<std::string> Nkey::fromBase64url(std::string_view text) {
    std::string out(text.size(), '\0');
    size_t length = 0;
    // With no end pointer passed, libsodium fails unless it could read the whole text, so trailing
    // characters are refused too.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

std::optional<Nkey> Nkey::generate(Kind kind) {
    if (!sodiumReady()) return std::nullopt;
    Nkey k;
    k.kind_ = kind;
    randombytes_buf(k.seed_.data(), k.seed_.size());
    crypto_sign_seed_keypair(k.public_.data(), k.secret_.data(), k.seed_.data());
    return k;
}

std::optional<Nkey> Nkey::fromSeed(std::string_view seed) {
    if (!sodiumReady()) return std::nullopt;
    const auto raw = checked(seed);
    if (!raw || raw->size() != 34 || ((*raw)[0] & 0xf8) != kSeedPrefix) return std::nullopt;
    // The kind is spread over two bytes, 3 bits and 5: USER is 160, stored by seed() as 149 and 0,
    // and (149 & 7) << 5 gives 160 again.
    const uint8_t kind = static_cast<uint8_t>((((*raw)[0] & 7) << 5) | (((*raw)[1] & 0xf8) >> 3));
    if (!knownKind(kind)) return std::nullopt;
    Nkey k;
    k.kind_ = static_cast<Kind>(kind);
    std::memcpy(k.seed_.data(), raw->data() + 2, 32);
    crypto_sign_seed_keypair(k.public_.data(), k.secret_.data(), k.seed_.data());
    return k;
}

bool Nkey::isPublicKey(std::string_view key, Kind kind) {
    const auto raw = checked(key);
    return raw && raw->size() == 33 && (*raw)[0] == uint8_t(kind);
}

std::string Nkey::seed() const {
    const auto kind = uint8_t(kind_);
    std::vector<uint8_t> raw{static_cast<uint8_t>(kSeedPrefix | (kind >> 5)),
                             static_cast<uint8_t>((kind & 31) << 3)};
    raw.insert(raw.end(), seed_.begin(), seed_.end());
    appendCrc(raw);
    return base32(raw);
}

std::string Nkey::publicKey() const {
    std::vector<uint8_t> raw{uint8_t(kind_)};
    raw.insert(raw.end(), public_.begin(), public_.end());
    appendCrc(raw);
    return base32(raw);
}

std::vector<uint8_t> Nkey::sign(std::string_view message) const {
    std::vector<uint8_t> signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_.data());
    return signature;
}

bool Nkey::verify(std::string_view publicKey, std::string_view message,
                  const std::vector<uint8_t>& signature) {
    const auto raw = checked(publicKey);
    // The lengths are settled first, since libsodium reads 64 signature bytes and 32 key bytes
    // without being told their sizes.
    if (!sodiumReady() || !raw || raw->size() != 33 || !knownKind((*raw)[0]) ||
        signature.size() != crypto_sign_BYTES)
        return false;
    return crypto_sign_verify_detached(signature.data(),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       raw->data() + 1) == 0;
}

std::optional<UserKey> SodiumKeyMaker::newUser() {
    const std::optional<Nkey> key = Nkey::generate(Nkey::Kind::USER);
    if (!key) return std::nullopt;
    return UserKey{key->seed(), key->publicKey()};
}

std::string SodiumKeyMaker::randomToken(size_t bytes) {
    // Empty when libsodium cannot start; otherwise the text is longer than `bytes`: 16 bytes give
    // 26 characters.
    if (!sodiumReady()) return {};
    std::vector<uint8_t> random(bytes);
    randombytes_buf(random.data(), random.size());
    return Nkey::base32(random);
}

}  // namespace online
