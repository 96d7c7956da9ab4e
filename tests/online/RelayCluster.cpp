#include "online/RelayCluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "host/online/Nkeys.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"
#include "host/online/SecretFile.h"

namespace relay {

namespace {}  // namespace

int RelayCluster::freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

namespace {

// Longer than what it bounds: matchd itself gives the broker 10 s to come up.
constexpr double kStartSeconds = 30;

}  // namespace

const char* RelayCluster::natsServer() {
    return TORVANEL_NATS_SERVER;
}

const char* RelayCluster::matchd() {
    return TORVANEL_MATCHD;
}

const char* RelayCluster::simulator() {
    return TORVANEL_SIM;
}

RelayCluster::RelayCluster(std::string dir, std::vector<uint64_t> players, Limits limits)
    : dir_(std::move(dir)), players_(std::move(players)), limits_(limits) {}

RelayCluster::~RelayCluster() {
    service_.stop();
    broker_.stop();
}

bool RelayCluster::writeConfig() {
    authority_ = matchd::Authority::fresh();
    std::string error;
    if (!authority_ || !authority_->write(dir_, error)) {
        error_ = "no keys: " + error;
        return false;
    }
    for (uint64_t p : players_)
        if (mintPlayer(p).empty()) return false;
    std::ofstream conf(dir_ + "nats.conf");
    conf << "listen: 127.0.0.1:" << port_ << "\n"
         << "include ./broker.conf\n";
    std::ofstream settings(dir_ + "matchd.conf");
    // A list of servers whose first has nobody listening: the service takes the next.
    settings << "url = nats://127.0.0.1:" << freePort() << "," << url() << "\n"
             << "credentials = " << dir_ << "matchd.creds\n"
             << "system_url = " << url() << "\n"
             << "system_credentials = " << dir_ << "notices.creds\n"
             << "keys_dir = " << dir_ << "\n"
             << "away_after = " << limits_.awayAfter << "\n"
             << "reconnect_grace = " << limits_.reconnectGrace << "\n"
             << "background_forfeit = " << limits_.backgroundForfeit << "\n"
             << "search_timeout = " << limits_.searchTimeout << "\n"
             << "invitation_life = " << limits_.invitationLife << "\n"
             << "resend_after = " << limits_.resendAfter << "\n"
             << "frame_rate = " << limits_.frameRate << "\n"
             << "frame_burst = " << limits_.frameBurst << "\n";
    return bool(conf) && bool(settings);
}

std::string RelayCluster::mintPlayer(uint64_t player) {
    const auto key = online::Nkey::generate(online::Nkey::Kind::USER);
    std::string path = dir_ + online::playerIdText(player) + ".creds";
    if (!authority_ || !key) return "";
    const std::string jwt = authority_->playerJwt(player, key->publicKey(), matchd::Authority::unixNow());
    if (!online::writeSecretFile(path, online::PlayerIdentity::credentialsText(jwt, key->seed())) ||
        !matchd::Authority::recordPlayer(dir_, player, key->publicKey()))
        return "";
    return path;
}

bool RelayCluster::startBroker() {
    if (!broker_.start({natsServer(), "-c", dir_ + "nats.conf"}, dir_ + "nats.log")) {
        error_ = std::string("cannot start ") + natsServer();
        return false;
    }
    if (!broker_.waitForOutput("Server is ready", kStartSeconds)) {
        error_ = "the broker did not come up:\n" + broker_.output();
        return false;
    }
    return true;
}

bool RelayCluster::start() {
    port_ = freePort();
    if (port_ == 0 || !writeConfig()) {
        error_ = "no port or no configuration";
        return false;
    }
    if (!startBroker()) return false;
    if (!service_.start({matchd(), "--config", dir_ + "matchd.conf"}, dir_ + "matchd.log") ||
        !service_.waitForOutput("matchd: serving on", kStartSeconds)) {
        error_ = "the match service did not come up:\n" + service_.output();
        return false;
    }
    return true;
}

bool RelayCluster::revoke(uint64_t player) {
    ChildProcess tool;
    if (!tool.start({matchd(), "--revoke", online::playerIdText(player), "--keys", dir_},
                    dir_ + "revoke.log") ||
        !tool.waitForExit(kStartSeconds) || tool.exitCode() != 0) {
        error_ = "matchd --revoke failed:\n" + tool.output();
        return false;
    }
    broker_.drain();
    broker_.signal(SIGHUP);
    return broker_.waitForOutput("Reloaded: accounts", kStartSeconds);
}

bool RelayCluster::restartBroker() {
    broker_.kill();
    return startBroker();
}

std::string RelayCluster::url() const {
    return "nats://127.0.0.1:" + std::to_string(port_);
}

Login RelayCluster::login(uint64_t player) const {
    return {url(), dir_ + online::playerIdText(player) + ".creds"};
}

std::string RelayCluster::logs() {
    broker_.drain();
    service_.drain();
    return "--- broker\n" + broker_.output() + "--- matchd\n" + service_.output();
}

bool RelayCluster::writeIdentity(const std::string& dir, uint64_t player) const {
    const auto creds = online::readWholeFile(login(player).credentials);
    return creds && online::writeSecretFile(dir + online::PlayerIdentity::kCredentialsFile, *creds) &&
           online::writeSecretFile(dir + online::PlayerIdentity::kIdFile,
                                   online::playerIdText(player) + "\n");
}

}  // namespace relay
