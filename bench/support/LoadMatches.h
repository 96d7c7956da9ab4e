#pragma once
// A load generator for the match service: many matches' players in one process, over one broker
// connection whose user may speak for any player (a benchmark's own; no real deployment has one).
// Each player signs in, asks for a quick match, says it is ready and plays by the board's rules,
// throwing 1 every turn; heartbeats go every second. Frames are numbered and acknowledged as a
// host does, but nothing is resent: on loopback nothing is lost, and a match that stalls is
// counted. In each match the opener throws once every `period` seconds and measures the round
// trip to the peer's answering throw (the peer answers at once: two relayed moves each way).
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "host/online/NatsTransport.h"
#include "services/matchd/Referee.h"

namespace bench {

class LoadMatches {
public:
    struct Figures {
        std::vector<double> roundTripsMs;
        size_t stalled = 0;  // matches whose round trip did not come back within 5 s
    };

    /// Who plays: players `firstId`, `firstId` + 1, ... (`matches` * 2 of them), each throwing
    /// `period` seconds after its turn comes.
    struct Players {
        uint64_t firstId = 0;
        int matches = 0;
        double period = 1.0;
    };
    /// `players` over a connection as the user of `credentials` (a .creds file).
    LoadMatches(const std::string& url, const std::string& credentials, const Players& players);
    ~LoadMatches();
    LoadMatches(const LoadMatches&) = delete;
    LoadMatches& operator=(const LoadMatches&) = delete;

    /// Connects, signs everyone in and starts the matches; false (with why in error()) when more
    /// than one in a hundred players have not started within `seconds`.
    bool start(double seconds);
    /// Plays for `seconds`; the round trips measured meanwhile.
    Figures run(double seconds);
    const std::string& error() const { return error_; }

private:
    struct Player;
    void poll(double now);
    void onMessage(const online::TransportEvent& e, double now);
    void sendControl(Player& p, const std::vector<uint8_t>& payload, bool numbered);
    void sendGame(Player& p, const std::vector<uint8_t>& payload);
    void play(Player& p, double now);
    void onMove(Player& p, const std::vector<uint8_t>& payload, double now);
    Player* playerOf(const std::string& inbox);

    std::unique_ptr<online::NatsTransport> transport_;
    std::shared_ptr<online::Doorbell> doorbell_;
    uint64_t firstId_;
    std::vector<Player> players_;
    double period_;
    struct Due {
        double at;
        uint32_t player;
        bool heartbeat;
        bool operator>(const Due& o) const { return at > o.at; }
    };
    std::priority_queue<Due, std::vector<Due>, std::greater<>> due_;
    std::vector<double> rtts_;
    bool measuring_ = false;
    size_t started_ = 0;
    std::string error_;
};

}  // namespace bench
