#include "online/RelayCluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"

namespace relay {

namespace {

// A port the kernel has free on the loopback address right now.
int freePort() {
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

std::string password() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string s;
    for (int i = 0; i < 24; ++i) s += kLetters[device() % (sizeof kLetters - 1)];
    return s;
}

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
    : dir_(std::move(dir)), players_(std::move(players)), limits_(limits) {
    servicePassword_ = password();
    systemPassword_ = password();
    for (uint64_t p : players_) passwords_[p] = password();
}

RelayCluster::~RelayCluster() {
    service_.stop();
    broker_.stop();
}

bool RelayCluster::writeConfig() {
    std::ofstream conf(dir_ + "nats.conf");
    conf << "listen: 127.0.0.1:" << port_ << "\n"
         << "accounts {\n"
         << "  SYS { users = [ {user: sys, password: \"" << systemPassword_ << "\"} ] }\n"
         << "  TV {\n    users = [\n"
         << "      {user: matchd, password: \"" << servicePassword_
         << "\", permissions: {publish: {allow: [\"tv.p.>\"]}, subscribe: {allow: [\"tv.in.*.>\"]}}}\n";
    for (uint64_t p : players_) {
        const std::string id = online::playerIdText(p);
        conf << "      {user: \"" << id << "\", password: \"" << passwords_[p]
             << "\", permissions: {publish: {allow: [\"" << online::playerPublishes(p)
             << "\"]}, subscribe: {allow: [\"" << online::playerReads(p) << "\"]}}}\n";
    }
    conf << "    ]\n  }\n}\nsystem_account: SYS\n";
    std::ofstream settings(dir_ + "matchd.conf");
    const std::string at = "@127.0.0.1:" + std::to_string(port_);
    settings << "url = nats://matchd:" << servicePassword_ << at << "\n"
             << "system_url = nats://sys:" << systemPassword_ << at << "\n"
             << "away_after = " << limits_.awayAfter << "\n"
             << "reconnect_grace = " << limits_.reconnectGrace << "\n"
             << "background_forfeit = " << limits_.backgroundForfeit << "\n"
             << "search_timeout = " << limits_.searchTimeout << "\n"
             << "invitation_life = " << limits_.invitationLife << "\n"
             << "resend_after = " << limits_.resendAfter << "\n";
    return bool(conf) && bool(settings);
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

bool RelayCluster::restartBroker() {
    broker_.kill();
    return startBroker();
}

std::string RelayCluster::playerUrl(uint64_t player) const {
    auto it = passwords_.find(player);
    const std::string pw = it == passwords_.end() ? "none" : it->second;
    return "nats://" + online::playerIdText(player) + ":" + pw + "@127.0.0.1:" + std::to_string(port_);
}

std::string RelayCluster::logs() {
    broker_.drain();
    service_.drain();
    return "--- broker\n" + broker_.output() + "--- matchd\n" + service_.output();
}

bool RelayCluster::writeIdentity(const std::string& dir, uint64_t player) {
    std::ofstream out(dir + online::PlayerIdentity::kIdFile);
    out << online::playerIdText(player) << "\n";
    return bool(out);
}

}  // namespace relay
