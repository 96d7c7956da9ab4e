#pragma once
// A broker and a match service of their own for one test: nats-server in operator mode on a free
// loopback port, with a deployment's fresh keys (matchd --make-keys: the operator, the game's
// account and its signing key, the system account for the broker's notices, the guest), then
// matchd with short time limits, registering new players. Everything lives in the test's own
// directory and stops with the cluster.
//
// Players named by id before the start get users of their own, minted as the service mints them
// (each allowed only its own subjects); login() is what a host connects with. A program that keeps
// its credentials in a writable directory (torvanel-sim, the desktop game) is given them with
// writeIdentity().
//
// A Shape makes it a cluster of brokers (routes between them, JetStream on each, the services'
// shared store replicated on up to three) with several match services, service i connected to
// broker i modulo their number.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/ChildProcess.h"
#include "services/matchd/Authority.h"

namespace relay {

/// Where and as whom a player's host connects.
struct Login {
    std::string url;
    std::string credentials;  // a .creds file
};

class RelayCluster {
public:
    struct Limits {
        double awayAfter = 0.8;
        double reconnectGrace = 1.2;
        double backgroundForfeit = 3;
        double searchTimeout = 1.5;
        double invitationLife = 3;
        double resendAfter = 0.3;
        // Ten times the service's own: the programs play at ten times the wall clock, and the
        // in-test games as fast as the round trip.
        double frameRate = 300;
        double frameBurst = 600;
    };

    struct Shape {
        int brokers = 1;
        int services = 1;
        bool store = false;  // JetStream, and the services share the players through it
    };

    /// `dir` ends with '/'; `players` are the ids that may connect.
    RelayCluster(std::string dir, std::vector<uint64_t> players, Limits limits, Shape shape);
    RelayCluster(std::string dir, std::vector<uint64_t> players, Limits limits)
        : RelayCluster(std::move(dir), std::move(players), limits, Shape()) {}
    RelayCluster(std::string dir, std::vector<uint64_t> players)
        : RelayCluster(std::move(dir), std::move(players), Limits()) {}
    ~RelayCluster();
    RelayCluster(const RelayCluster&) = delete;
    RelayCluster& operator=(const RelayCluster&) = delete;

    /// The broker, then the service; false (with why in error()) when either does not come up.
    bool start();
    /// The broker is killed and started again on the same port.
    bool restartBroker(int broker = 0);
    void stopBroker(int broker = 0) { brokers_[size_t(broker)]->kill(); }
    bool startBroker(int broker = 0);

    Login login(uint64_t player) const;
    /// Every broker's URL, the first first, separated by commas.
    std::string url() const;
    /// Where service `index` connects: its own broker first.
    std::string serviceUrl(int index) const;
    /// A login that may speak for any player (the service's own user), for load generators.
    Login loadLogin() const { return {url(), dir_ + "matchd.creds"}; }
    /// The guest's credentials, with which a new player registers.
    std::string guestCredentials() const { return dir_ + "guest.creds"; }
    /// Mints a user for `player` into a .creds file of the test's directory (a player of the
    /// list has one from the start); its path.
    std::string mintPlayer(uint64_t player);
    /// The directory of the deployment's keys and files.
    const std::string& keysDir() const { return dir_; }
    int port(int broker = 0) const { return ports_[size_t(broker)]; }
    const std::string& error() const { return error_; }
    /// What the broker and the service printed, for a failure's message.
    std::string logs();
    ChildProcess& service(int index = 0) { return *services_[size_t(index)]; }
    ChildProcess& broker(int index = 0) { return *brokers_[size_t(index)]; }
    int services() const { return shape_.services; }
    /// The broker service `index` connects to.
    int brokerOf(int index) const { return index % shape_.brokers; }
    /// Revokes `player` as an operator does (matchd --revoke, then the broker reloads); whether
    /// the broker said it reloaded its accounts.
    bool revoke(uint64_t player);

    /// Writes `player`'s id and credentials as a desktop host keeps them in `dir`.
    bool writeIdentity(const std::string& dir, uint64_t player) const;
    /// A port the kernel has free on the loopback address right now; 0 for none.
    static int freePort();
    /// The programs, as the build found them.
    static const char* natsServer();
    static const char* matchd();
    static const char* simulator();

private:
    bool writeConfig();

    std::string dir_;
    std::vector<uint64_t> players_;
    Limits limits_;
    Shape shape_;
    std::vector<int> ports_, routePorts_;
    std::optional<matchd::Authority> authority_;
    std::vector<std::unique_ptr<ChildProcess>> brokers_, services_;
    std::string error_;
};

}  // namespace relay
