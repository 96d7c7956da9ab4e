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
#include <cstdint>
#include <map>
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

    /// `dir` ends with '/'; `players` are the ids that may connect.
    RelayCluster(std::string dir, std::vector<uint64_t> players, Limits limits);
    RelayCluster(std::string dir, std::vector<uint64_t> players)
        : RelayCluster(std::move(dir), std::move(players), Limits()) {}
    ~RelayCluster();
    RelayCluster(const RelayCluster&) = delete;
    RelayCluster& operator=(const RelayCluster&) = delete;

    /// The broker, then the service; false (with why in error()) when either does not come up.
    bool start();
    /// The broker is killed and started again on the same port.
    bool restartBroker();
    void stopBroker() { broker_.kill(); }
    bool startBroker();

    Login login(uint64_t player) const;
    std::string url() const;
    /// The guest's credentials, with which a new player registers.
    std::string guestCredentials() const { return dir_ + "guest.creds"; }
    /// Mints a user for `player` into a .creds file of the test's directory (a player of the
    /// list has one from the start); its path.
    std::string mintPlayer(uint64_t player);
    /// The directory of the deployment's keys and files.
    const std::string& keysDir() const { return dir_; }
    int port() const { return port_; }
    const std::string& error() const { return error_; }
    /// What the broker and the service printed, for a failure's message.
    std::string logs();
    ChildProcess& service() { return service_; }
    ChildProcess& broker() { return broker_; }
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
    int port_ = 0;
    std::optional<matchd::Authority> authority_;
    ChildProcess broker_, service_;
    std::string error_;
};

}  // namespace relay
