/*
 * Sets up brokers and match services as child processes on loopback ports, with their keys,
 * settings and logs in one directory. start() fixes the order: all ports are chosen, then the
 * configuration that names them is written, then the brokers come up, then the services that
 * connect to them. The later calls work by index on those same ports and files, and find a
 * player's credentials by a file name built from the id.
 */
#include "online/RelayCluster.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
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
    // Port 0 lets the kernel choose; getsockname() below then reads which port it was. If either
    // call fails the result stays 0, which start() treats as a failure. The socket is closed
    // before returning so that a broker can listen there.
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

RelayCluster::RelayCluster(std::string dir, std::vector<uint64_t> players, Limits limits, Shape shape)
    : dir_(std::move(dir)), players_(std::move(players)), limits_(limits), shape_(shape) {
    // The process objects exist from here on but run nothing yet. A restart reuses the same
    // object, so a reference from broker() or service() stays valid for the cluster's life.
    for (int i = 0; i < shape_.brokers; ++i) brokers_.push_back(std::make_unique<ChildProcess>());
    for (int i = 0; i < shape_.services; ++i) services_.push_back(std::make_unique<ChildProcess>());
}

RelayCluster::~RelayCluster() {
    // Services go first, so that they end while their brokers are still running.
    for (auto& s : services_) s->stop();
    for (auto& b : brokers_) b->stop();
}

// Needs ports_ and routePorts_ filled. The authority comes first because mintPlayer() issues the
// players' users with it.
bool RelayCluster::writeConfig() {
    authority_ = matchd::Authority::fresh();
    if (!authority_) {
        error_ = "no keys: ";
        return false;
    }
    if (const eng::Result<void> written = authority_->write(dir_); !written) {
        error_ = "no keys: " + written.error();
        return false;
    }
    for (uint64_t p : players_)
        if (mintPlayer(p).empty()) return false;
    bool ok = true;
    for (int b = 0; b < shape_.brokers; ++b) {
        const std::string n = std::to_string(b);
        std::ofstream conf(dir_ + "nats" + n + ".conf");
        conf << "listen: 127.0.0.1:" << ports_[size_t(b)] << "\n"
             << "include ./broker.conf\n";
        // Brokers of a cluster need distinct server names, and each lists the routes of the others
        // but not its own: with three, broker 1 names the route ports of 0 and 2. The JetStream
        // directory carries the broker's number too, as servers cannot share one.
        if (shape_.brokers > 1) {
            conf << "server_name: n" << n
                 << "\ncluster {\n  name: tv\n  listen: 127.0.0.1:" << routePorts_[size_t(b)]
                 << "\n  routes: [";
            const char* comma = "";
            for (int i = 0; i < shape_.brokers; ++i)
                if (i != b) {
                    conf << comma << " nats-route://127.0.0.1:" << routePorts_[size_t(i)];
                    comma = ",";
                }
            conf << " ]\n}\n";
        }
        if (shape_.store)
            conf << "jetstream {\n  store_dir: \"" << dir_ << "js" << n
                 << "\"\n  max_memory_store: 256MB\n  max_file_store: 1GB\n}\n";
        ok = ok && bool(conf);
    }
    // The store gets as many replicas as there are brokers, up to three: two brokers give 2, five
    // give 3. The shard count written here is repeated as kShards in MeetingTest.cpp, so the two
    // must change together.
    for (int i = 0; i < shape_.services; ++i) {
        std::ofstream settings(dir_ + "matchd" + std::to_string(i) + ".conf");
        // With one broker, a list of servers whose first has nobody listening: the service takes
        // the next.
        const std::string dead =
            shape_.brokers == 1 ? "nats://127.0.0.1:" + std::to_string(freePort()) + "," : "";
        settings << "url = " << dead << serviceUrl(i) << "\n"
                 << "credentials = " << dir_ << "matchd.creds\n"
                 << "system_url = " << serviceUrl(i) << "\n"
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
        // The services renew their leases every second, serve 5 s past the last renewal the store took
        // and take a lease over after 6 s unchanged: a store that elects new leaders for a few
        // seconds (a node gone, a loaded machine) interrupts nobody.
        if (shape_.store)
            settings << "store = jetstream\nstore_replicas = " << std::min(shape_.brokers, 3)
                     << "\nshards = 8\nlease_renew = 1\nlease_life = 6\n";
        else
            settings << "store = none\n";
        ok = ok && bool(settings);
    }
    return ok;
}

// Makes a new key pair, has the authority issue a JWT for its public key, and writes the JWT with
// the seed into the player's .creds file. Works once writeConfig() has set authority_, also while
// the cluster runs; returns an empty string on failure.
std::string RelayCluster::mintPlayer(uint64_t player) {
    const auto key = online::Nkey::generate(online::Nkey::Kind::USER);
    // login() builds this same path from the id, so the two must agree.
    std::string path = dir_ + online::playerIdText(player) + ".creds";
    if (!authority_ || !key) return "";
    const std::string jwt = authority_->playerJwt(player, key->publicKey(), matchd::Authority::unixNow());
    if (!online::writeSecretFile(path, online::PlayerIdentity::credentialsText(jwt, key->seed())) ||
        !matchd::Authority::recordPlayer(dir_, player, key->publicKey()))
        return "";
    return path;
}

bool RelayCluster::startBroker(int broker) {
    ChildProcess& b = *brokers_[size_t(broker)];
    const std::string n = std::to_string(broker);
    if (!b.start({natsServer(), "-c", dir_ + "nats" + n + ".conf"}, dir_ + "nats" + n + ".log")) {
        error_ = std::string("cannot start ") + natsServer();
        return false;
    }
    // Returning only after this line lets callers connect at once.
    if (!b.waitForOutput("Server is ready", kStartSeconds)) {
        error_ = "the broker did not come up:\n" + b.output();
        return false;
    }
    return true;
}

bool RelayCluster::start() {
    for (int i = 0; i < shape_.brokers; ++i) {
        ports_.push_back(freePort());
        routePorts_.push_back(freePort());
    }
    // A single 0 among the ports stops here, before writeConfig() could put it into a file.
    if (std::count(ports_.begin(), ports_.end(), 0) ||
        std::count(routePorts_.begin(), routePorts_.end(), 0) || !writeConfig()) {
        error_ = "no port or no configuration";
        return false;
    }
    // Broker 0 is ready before the peers it has routes to exist; nats-server keeps retrying
    // routes, so the brokers can start one by one.
    for (int i = 0; i < shape_.brokers; ++i)
        if (!startBroker(i)) return false;
    // Each service must be serving before the next starts. MeetingTest relies on this: service 0
    // first holds all shards, then service 1 takes its half.
    for (int i = 0; i < shape_.services; ++i) {
        const std::string n = std::to_string(i);
        ChildProcess& s = *services_[size_t(i)];
        // With the store, once the cluster's JetStream answers (matchd waits 25 s for it).
        if (!s.start({matchd(), "--config", dir_ + "matchd" + n + ".conf"}, dir_ + "matchd" + n + ".log") ||
            !s.waitForOutput("matchd: serving on", kStartSeconds)) {
            error_ = "the match service did not come up:\n" + s.output();
            return false;
        }
    }
    return true;
}

// The tool changes the files in the keys directory, and must have exited with 0 before the brokers
// are told to read them again; SIGHUP makes nats-server reload its configuration.
bool RelayCluster::revoke(uint64_t player) {
    ChildProcess tool;
    if (!tool.start({matchd(), "--revoke", online::playerIdText(player), "--keys", dir_},
                    dir_ + "revoke.log") ||
        !tool.waitForExit(kStartSeconds) || tool.exitCode() != 0) {
        error_ = "matchd --revoke failed:\n" + tool.output();
        return false;
    }
    bool reloaded = true;
    for (auto& b : brokers_) {
        b->drain();
        b->signal(SIGHUP);
        // The wait stands left of `&&`, so a broker is still signalled and waited for when an
        // earlier one did not answer.
        reloaded = b->waitForOutput("Reloaded: accounts", kStartSeconds) && reloaded;
    }
    return reloaded;
}

// The configuration file and ports_ stay as they were, so URLs handed out earlier still lead to
// this broker.
bool RelayCluster::restartBroker(int broker) {
    brokers_[size_t(broker)]->kill();
    return startBroker(broker);
}

std::string RelayCluster::url() const {
    std::string list;
    for (int port : ports_)
        list += (list.empty() ? "" : ",") + std::string("nats://127.0.0.1:") + std::to_string(port);
    return list;
}

// The other brokers follow in index order: with three, service 1 gets the ports of brokers 1, 0,
// 2, and so does service 4. Valid once start() has chosen the ports.
std::string RelayCluster::serviceUrl(int index) const {
    std::string list = "nats://127.0.0.1:" + std::to_string(ports_[size_t(brokerOf(index))]);
    for (int i = 0; i < shape_.brokers; ++i)
        if (i != brokerOf(index)) list += ",nats://127.0.0.1:" + std::to_string(ports_[size_t(i)]);
    return list;
}

// Does not check that the file exists: the player must have been minted before.
Login RelayCluster::login(uint64_t player) const {
    return {url(), dir_ + online::playerIdText(player) + ".creds"};
}

std::string RelayCluster::logs() {
    std::string out;
    for (size_t i = 0; i < brokers_.size(); ++i) {
        // Draining first brings in what the process has printed up to now.
        brokers_[i]->drain();
        out += "--- broker " + std::to_string(i) + "\n" + brokers_[i]->output();
    }
    for (size_t i = 0; i < services_.size(); ++i) {
        services_[i]->drain();
        out += "--- matchd " + std::to_string(i) + "\n" + services_[i]->output();
    }
    return out;
}

// Copies the player's existing credentials, so mintPlayer() must come first. The names are
// appended to `dir` directly, which therefore has to end with '/'. The steps stop at the first
// failure: without readable credentials nothing is written, and the id is written last.
bool RelayCluster::writeIdentity(const std::string& dir, uint64_t player) const {
    const auto creds = online::readWholeFile(login(player).credentials);
    return creds && online::writeSecretFile(dir + online::PlayerIdentity::kCredentialsFile, *creds) &&
           online::writeSecretFile(dir + online::PlayerIdentity::kIdFile,
                                   online::playerIdText(player) + "\n");
}

}  // namespace relay
