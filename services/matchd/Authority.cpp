/*
 * Creates or reloads five nkeys kept as seed files in one directory, and derives from them the
 * broker's configuration, the credentials files and the JWTs of single players. write() stores the
 * seeds first, then runs writeBrokerConfig() and writeUsers(), which sign with the keys held in
 * memory. Registrations go to a ledger file, where revokePlayer() looks up a player's keys to add
 * them to the revoked list. That list reaches a broker through the next accountJwt(), so a
 * revocation needs a new writeBrokerConfig() after it.
 */
#include "services/matchd/Authority.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "host/online/Protocol.h"
#include "host/online/SecretFile.h"

namespace matchd {

using online::Nkey;

namespace {

// The order matters: load() assigns keys[0] to keys[4] to roles by position, and write() pairs
// these names with its own array of seeds. A name moved here has to move in both, or a seed ends
// up in another role.
constexpr const char* kSeedFiles[] = {"operator.nk", "account.nk", "signing.nk", "system.nk", "guests.nk"};

// The account's defaults: room for many players, frames are small.
Jwt::AccountLimits defaultLimits() {
    Jwt::AccountLimits l;
    l.connections = 200000;
    l.payload = 64 * 1024;
    l.jetStream = true;
    return l;
}

// Text with nothing but whitespace gives an empty string. For " ab\n" first is 1 and last is 2, so
// substr(1, 2) returns "ab".
std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r\n");
    const size_t last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

}  // namespace

// Members are initialised in the order the class declares them, so account_ is ready when
// accountPublic_ is derived from it. Keep accountPublic_ declared after the keys.
Authority::Authority(const Keys& keys)
    : limits(defaultLimits()),
      operator_(keys.op),
      account_(keys.account),
      signing_(keys.signing),
      system_(keys.system),
      guests_(keys.guests),
      accountPublic_(account_.publicKey()) {}

int64_t Authority::unixNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Authority> Authority::fresh() {
    auto op = Nkey::generate(Nkey::Kind::OPERATOR);
    auto account = Nkey::generate(Nkey::Kind::ACCOUNT);
    auto signing = Nkey::generate(Nkey::Kind::ACCOUNT);
    auto system = Nkey::generate(Nkey::Kind::ACCOUNT);
    auto guests = Nkey::generate(Nkey::Kind::ACCOUNT);
    // One failed generation gives up the whole set, so an Authority is never built with a key
    // lacking.
    if (!op || !account || !signing || !system || !guests) return std::nullopt;
    return Authority(
        Keys{.op = *op, .account = *account, .signing = *signing, .system = *system, .guests = *guests});
}

eng::Result<Authority> Authority::load(const std::string& dir) {
    std::vector<Nkey> keys;
    for (const char* name : kSeedFiles) {
        const auto text = online::readWholeFile(dir + "/" + name);
        // A file that cannot be read and a seed that does not parse both end in the failure below.
        // The trimming takes off the newline write() puts after each seed.
        const auto key = text ? Nkey::fromSeed(trimmed(*text)) : std::nullopt;
        if (!key) return eng::Failure{std::string("no key in ") + dir + "/" + name};
        keys.push_back(*key);
    }
    Authority a(
        Keys{.op = keys[0], .account = keys[1], .signing = keys[2], .system = keys[3], .guests = keys[4]});
    // A file that does not open yields no words, so a deployment without revocations loads with an
    // empty list.
    std::ifstream revoked(dir + "/revoked");
    for (std::string key; revoked >> key;) a.revoked.push_back(key);
    return a;
}

bool Authority::recordPlayer(const std::string& dir, uint64_t player, const std::string& userKey) {
    // Appending keeps earlier registrations: a player registered twice has two lines, and
    // revokePlayer() collects both keys.
    std::ofstream ledger(dir + "/players", std::ios::app);
    ledger << online::playerIdText(player) << " " << userKey << "\n";
    // Without the flush, a failed write might show only when the stream is destroyed, after the
    // result had been returned.
    ledger.flush();
    return bool(ledger);
}

eng::Result<void> Authority::revokePlayer(const std::string& dir, uint64_t player) {
    std::ifstream ledger(dir + "/players");
    const std::string id = online::playerIdText(player);
    std::vector<std::string> keys;
    for (std::string who, key; ledger >> who >> key;)
        if (who == id) keys.push_back(key);
    if (keys.empty()) return eng::Failure{"no player " + id + " in " + dir + "/players"};
    std::ofstream out(dir + "/revoked", std::ios::app);
    for (const std::string& key : keys) {
        // The list in memory grows before the outcome of the file is known, so after a write
        // failure this object still holds the keys as revoked. Revoking a player again adds its
        // keys again; Jwt::account() folds duplicates into one entry.
        revoked.push_back(key);
        out << key << "\n";
    }
    out.flush();
    if (!out) return eng::Failure{"cannot write " + dir + "/revoked"};
    return {};
}

Jwt::UserRights Authority::playerRights(uint64_t player) {
    Jwt::UserRights r;
    r.publish = {online::playerPublishes(player)};
    r.subscribe = {online::playerReads(player)};
    r.subscriptions = 4;
    r.payload = 256;
    return r;
}

// Signed with signing_ rather than account_, so the issuer is not the account itself and
// Jwt::user() adds the account's key as "issuer_account". The broker accepts this because
// accountJwt() lists the same signing key.
std::string Authority::playerJwt(uint64_t player, const std::string& userKey, int64_t issuedAt) const {
    return Jwt::user(signing_,
                     {.account = accountPublic_,
                      .key = userKey,
                      .name = online::playerIdText(player),
                      .rights = playerRights(player)},
                     issuedAt);
}

// Takes limits and revoked as they are at the call, so change them before it. issuedAt also
// becomes the time of each revocation.
std::string Authority::accountJwt(int64_t issuedAt) const {
    Jwt::Services services;
    services.exports = {online::kRegisterSubject};
    return Jwt::account(operator_, account_, "TV", {signing_.publicKey()}, limits, revoked, issuedAt,
                        services);
}

std::string Authority::guestsJwt(int64_t issuedAt) const {
    // Guests only ask for credentials: few connections at once, small payloads, no storage,
    // and none of it counted against the players' account.
    Jwt::AccountLimits l;
    l.connections = 2000;
    l.subscriptions = 4000;
    l.payload = 256;
    Jwt::Services services;
    // The subject and the account key have to match what accountJwt() exports, or the broker
    // cannot link the import to the service.
    services.imports = {{online::kRegisterSubject, accountPublic_}};
    return Jwt::account(operator_, guests_, "GUESTS", {}, l, {}, issuedAt, services);
}

eng::Result<void> Authority::write(const std::string& dir) const {
    const Nkey* seeds[] = {&operator_, &account_, &signing_, &system_, &guests_};
    for (size_t i = 0; i < 5; ++i)
        if (!online::writeSecretFile(dir + "/" + kSeedFiles[i], seeds[i]->seed() + "\n"))
            return eng::Failure{"cannot write " + dir + "/" + kSeedFiles[i]};
    // A new operator: its JWTs are made afresh.
    std::remove((dir + "/operator.jwt").c_str());
    std::remove((dir + "/system.jwt").c_str());
    // With both JWT files removed, this finds nothing kept and signs a new pair with the current
    // operator key.
    if (eng::Result<void> broker = writeBrokerConfig(dir); !broker) return broker;
    return writeUsers(dir);
}

eng::Result<void> Authority::writeBrokerConfig(const std::string& dir) const {
    const int64_t now = unixNow();
    // The operator's and the system account's JWTs are made once: a broker reloads its accounts
    // only under the same operator.
    std::string operatorJwt, systemJwt;
    if (auto kept = online::readWholeFile(dir + "/operator.jwt")) operatorJwt = trimmed(*kept);
    if (auto kept = online::readWholeFile(dir + "/system.jwt")) systemJwt = trimmed(*kept);
    // The two are kept or remade as a pair: if either is missing or blank, both are signed again.
    if (operatorJwt.empty() || systemJwt.empty()) {
        operatorJwt = Jwt::operatorJwt(operator_, system_.publicKey(), now);
        systemJwt = Jwt::account(operator_, system_, "SYS", {}, Jwt::AccountLimits(), {}, now);
        if (!online::writeSecretFile(dir + "/operator.jwt", operatorJwt + "\n") ||
            !online::writeSecretFile(dir + "/system.jwt", systemJwt + "\n"))
            return eng::Failure{"cannot write " + dir + "/operator.jwt"};
    }
    std::ostringstream broker;
    // The two accounts' JWTs are signed anew on each call, unlike the kept pair, which is how
    // changed limits and revocations get into the configuration.
    broker << "operator: " << operatorJwt << "\n"
           << "system_account: " << system_.publicKey() << "\n"
           << "resolver: MEMORY\n"
           << "resolver_preload: {\n"
           << "  " << accountPublic_ << ": " << accountJwt(now) << "\n"
           << "  " << guests_.publicKey() << ": " << guestsJwt(now) << "\n"
           << "  " << system_.publicKey() << ": " << systemJwt << "\n"
           << "}\n";
    if (!online::writeSecretFile(dir + "/broker.conf", broker.str()))
        return eng::Failure{"cannot write " + dir + "/broker.conf"};
    return {};
}

eng::Result<void> Authority::writeUsers(const std::string& dir) const {
    const int64_t now = unixNow();
    // One row for each credentials file. The signer points to a key of this object, and account is
    // the public key of the account the user belongs to. For matchd the two differ, since signing_
    // signs on behalf of account_.
    struct User {
        const char* file;
        const char* name;
        const Nkey* signer;
        std::string account;
        Jwt::UserRights rights;
    };
    // The service: every subject of the account, the guests' answers included, with no list of
    // permissions at all. A list, even one allowing ">", makes the broker check each publish
    // against it through a cache of a hundred-odd subjects; the service publishes to every
    // player's inbox in turn, so at tens of thousands of players that check missed every time
    // and was most of the broker's work on the service's connection (its round trips grew to
    // seconds at 20,000 matches).
    const Jwt::UserRights service;
    Jwt::UserRights notices;
    notices.publish = {"_INBOX.>"};
    // The "*" matches exactly one token, here the account's key, so disconnects are heard
    // whichever account they happen in.
    notices.subscribe = {"$SYS.ACCOUNT.*.DISCONNECT"};
    Jwt::UserRights guest;
    // A guest sends its request on the registration subject and hears the answer on an inbox,
    // hence one pattern in each direction.
    guest.publish = {online::kRegisterSubject};
    guest.subscribe = {"_INBOX.>"};
    guest.subscriptions = 2;
    guest.payload = 256;
    const User users[] = {
        {"matchd.creds", "matchd", &signing_, accountPublic_, service},
        {"notices.creds", "notices", &system_, system_.publicKey(), notices},
        {"guest.creds", "guest", &guests_, guests_.publicKey(), guest},
    };
    for (const User& u : users) {
        // User keys are made anew on each call and stored only in the credentials file, so another
        // write() gives each of these users a new identity.
        const auto key = Nkey::generate(Nkey::Kind::USER);
        if (!key) return eng::Failure{"no key source"};
        const std::string jwt = Jwt::user(
            *u.signer, {.account = u.account, .key = key->publicKey(), .name = u.name, .rights = u.rights},
            now);
        if (!online::writeSecretFile(dir + "/" + u.file, Jwt::credentials(jwt, key->seed())))
            return eng::Failure{"cannot write " + dir + "/" + u.file};
    }
    return {};
}

}  // namespace matchd
