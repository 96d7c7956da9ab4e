/*
 * Assembles the claims of operators, accounts and users as JSON and signs them through one path,
 * sign(), which fills in the issuer, the time and the id. verify() goes the other way: it takes a
 * token apart and checks it against the key its own "iss" names. The functions are static and keep
 * no state, so times, limits and revocations come from the caller on each call.
 */
#include "services/matchd/Jwt.h"

#include <sodium.h>

#include <memory>

#include "host/online/PlayerIdentity.h"

namespace matchd {

using online::Nkey;

namespace {

// Empty indentation puts everything on one line. JsonCpp keeps object members sorted by name, so
// equal claims give equal text and therefore an equal digest in sign().
std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

Json::Value strings(const std::vector<std::string>& list) {
    Json::Value out(Json::arrayValue);
    for (const std::string& s : list) out.append(s);
    return out;
}

// JSON that is not an object, such as an array or a number, counts as a failure, because verify()
// looks members up by name.
std::optional<Json::Value> parse(const std::string& text) {
    Json::CharReaderBuilder b;
    const std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    Json::Value v;
    if (!reader->parse(text.data(), text.data() + text.size(), &v, nullptr) || !v.isObject())
        return std::nullopt;
    return v;
}

constexpr const char* kHeader = R"({"typ":"JWT","alg":"ed25519-nkey"})";

}  // namespace

std::string Jwt::sign(Json::Value claims, const Nkey& signer, int64_t issuedAt) {
    // Issuer and time are set before the digest is taken, so the same claims signed by another key
    // or at another second get another id.
    claims["iss"] = signer.publicKey();
    claims["iat"] = Json::Int64(issuedAt);
    claims["jti"] = "";
    // The id is a digest of the claims without it.
    const std::string body = compact(claims);
    std::vector<uint8_t> digest(crypto_hash_sha256_BYTES);
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(body.data()), body.size());
    claims["jti"] = Nkey::base32(digest);
    // The signature covers the encoded text, not the JSON, so the very string that was signed has
    // to go into the result.
    const std::string signedPart = Nkey::base64url(kHeader) + "." + Nkey::base64url(compact(claims));
    const std::vector<uint8_t> signature = signer.sign(signedPart);
    return signedPart + "." +
           Nkey::base64url(
               std::string_view(reinterpret_cast<const char*>(signature.data()), signature.size()));
}

std::optional<Json::Value> Jwt::verify(const std::string& jwt) {
    const size_t first = jwt.find('.');
    // The npos is passed on rather than incremented, since npos + 1 wraps to 0. In "ab.cd.ef" the
    // dots are at 2 and 5: the header is substr(0, 2), the claims substr(3, 2) and the signature
    // starts at 6.
    const size_t second = first == std::string::npos ? first : jwt.find('.', first + 1);
    if (second == std::string::npos) return std::nullopt;
    const auto header = Nkey::fromBase64url(std::string_view(jwt).substr(0, first));
    const auto body = Nkey::fromBase64url(std::string_view(jwt).substr(first + 1, second - first - 1));
    const auto signature = Nkey::fromBase64url(std::string_view(jwt).substr(second + 1));
    if (!header || !body || !signature) return std::nullopt;
    const auto h = parse(*header);
    auto claims = parse(*body);
    if (!h || !claims || (*h)["alg"].asString() != "ed25519-nkey" || !(*claims)["iss"].isString())
        return std::nullopt;
    // Success proves that the key in "iss" signed the token, not that it is the expected issuer;
    // that comparison and any check of times are left to the caller.
    if (!Nkey::verify((*claims)["iss"].asString(), std::string_view(jwt).substr(0, second),
                      std::vector<uint8_t>(signature->begin(), signature->end())))
        return std::nullopt;
    return claims;
}

std::string Jwt::user(const Nkey& signer, const User& u, int64_t issuedAt) {
    const UserRights& rights = u.rights;
    Json::Value claims;
    claims["sub"] = u.key;
    claims["name"] = u.name;
    Json::Value& nats = claims["nats"];
    // An empty list leaves the member out altogether, which the broker reads as no restriction.
    if (!rights.publish.empty()) nats["pub"]["allow"] = strings(rights.publish);
    if (!rights.subscribe.empty()) nats["sub"]["allow"] = strings(rights.subscribe);
    if (rights.responses) nats["resp"]["max"] = 1;
    nats["subs"] = Json::Int64(rights.subscriptions);
    nats["data"] = -1;
    nats["payload"] = Json::Int64(rights.payload);
    // "iss" already names the account when it signs with its own key. A signing key does not tell
    // which account it acts for, so the account is named here.
    if (signer.publicKey() != u.account) nats["issuer_account"] = u.account;
    nats["type"] = "user";
    nats["version"] = 2;
    return sign(claims, signer, issuedAt);
}

std::string Jwt::account(const Nkey& operatorKey, const Nkey& accountKey, const std::string& name,
                         const std::vector<std::string>& signingKeys, const AccountLimits& limits,
                         const std::vector<std::string>& revoked, int64_t issuedAt,
                         const Services& services) {
    Json::Value claims;
    claims["sub"] = accountKey.publicKey();
    claims["name"] = name;
    Json::Value& nats = claims["nats"];
    Json::Value& l = nats["limits"];
    l["conn"] = Json::Int64(limits.connections);
    l["subs"] = Json::Int64(limits.subscriptions);
    l["payload"] = Json::Int64(limits.payload);
    l["data"] = -1;
    l["imports"] = -1;
    l["exports"] = -1;
    l["wildcards"] = true;
    l["leaf"] = -1;
    // -1 means unlimited and 0 means none, so an account without jetStream can store nothing.
    const int js = limits.jetStream ? -1 : 0;
    for (const char* key : {"mem_storage", "disk_storage", "streams", "consumer"}) l[key] = js;
    if (!signingKeys.empty()) nats["signing_keys"] = strings(signingKeys);
    // Signing the account again moves the time of each listed revocation forward to the new
    // issuedAt. Entries are members named by user key, so a key listed twice appears once.
    for (const std::string& user : revoked) nats["revocations"][user] = Json::Int64(issuedAt);
    for (const std::string& subject : services.exports) {
        Json::Value e;
        e["name"] = subject;
        e["subject"] = subject;
        e["type"] = "service";
        // append() turns the null member into an array on first use, so an account without exports
        // has no "exports" at all.
        nats["exports"].append(e);
    }
    for (const Services::Import& import : services.imports) {
        Json::Value i;
        i["name"] = import.subject;
        i["subject"] = import.subject;
        i["account"] = import.account;
        i["type"] = "service";
        nats["imports"].append(i);
    }
    nats["type"] = "account";
    nats["version"] = 2;
    return sign(claims, operatorKey, issuedAt);
}

std::string Jwt::operatorJwt(const Nkey& operatorKey, const std::string& systemAccount, int64_t issuedAt) {
    Json::Value claims;
    // Subject and issuer are the same key: the operator signs itself, as the root of the chain.
    claims["sub"] = operatorKey.publicKey();
    claims["name"] = "torvanel";
    claims["nats"]["system_account"] = systemAccount;
    claims["nats"]["type"] = "operator";
    claims["nats"]["version"] = 2;
    return sign(claims, operatorKey, issuedAt);
}

std::string Jwt::credentials(const std::string& jwt, const std::string& seed) {
    return online::PlayerIdentity::credentialsText(jwt, seed);
}

}  // namespace matchd
