#pragma once
// A broker and a match service of their own for one test: nats-server on a free loopback port
// with a generated configuration (the service's user, the system account for its notices, and one
// user per player, each allowed only its own subjects, with fresh random passwords), then matchd
// with short time limits. Everything lives in the test's own directory and stops with the cluster.
//
// Players are named by id before the start; playerUrl() is what a host connects with. A program
// that keeps its id in a writable directory (torvanel-sim, the desktop game) is given the same id
// with writeIdentity().
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "online/ChildProcess.h"

namespace relay {

class RelayCluster {
public:
    struct Limits {
        double awayAfter = 0.8;
        double reconnectGrace = 1.2;
        double backgroundForfeit = 3;
        double searchTimeout = 1.5;
        double invitationLife = 3;
        double resendAfter = 0.3;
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

    std::string playerUrl(uint64_t player) const;
    int port() const { return port_; }
    const std::string& error() const { return error_; }
    /// What the broker and the service printed, for a failure's message.
    std::string logs();
    ChildProcess& service() { return service_; }

    /// Writes `player` as the id a desktop host keeps in `dir`.
    static bool writeIdentity(const std::string& dir, uint64_t player);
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
    std::map<uint64_t, std::string> passwords_;
    std::string servicePassword_, systemPassword_;
    ChildProcess broker_, service_;
    std::string error_;
};

}  // namespace relay
