#pragma once
// Online play on the in-memory broker, on a virtual clock: the match service and players' hosts,
// each recording what its game is told as short words ("g1", "w", "c0", "m3", "t", "o",
// "name Ben", "nation kr", "points 40"). run() moves time in steps and polls everyone.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/HostMessage.h"
#include "host/online/FakeBroker.h"
#include "host/online/FakeTransport.h"
#include "host/online/OnlineHost.h"
#include "services/matchd/MatchService.h"

namespace onlinetest {

/// Short time limits, in seconds, so that tests of presence run in a few virtual seconds.
inline matchd::ServiceSettings shortSettings() {
    matchd::ServiceSettings s;
    s.awayAfter = 2;
    s.reconnectGrace = 3;
    s.backgroundForfeit = 6;
    s.searchTimeout = 5;
    s.invitationLife = 4;
    s.resendAfter = 0.5;
    s.forgetAfter = 30;
    s.seed = 7;
    return s;
}

struct Player {
    /// `nonce` tells its run from another of the same player (0: one made of the id).
    Player(online::FakeBroker& broker, uint64_t id, const std::string& name, const std::string& nation,
           online::OnlineHost::Settings settings, uint32_t nonce = 0)
        : transport(broker, online::playerIdText(id)),
          host(transport,
               online::OnlineHost::Identity{id, name, nation, nonce ? nonce : static_cast<uint32_t>(id)},
               callbacks(), settings) {}

    online::OnlineHost::GameCallbacks callbacks() {
        online::OnlineHost::GameCallbacks c;
        c.message = [this](const std::vector<uint8_t>& bytes) {
            std::string word(1, static_cast<char>(bytes.at(0)));
            for (size_t i = 1; i < bytes.size(); ++i) word += std::to_string(bytes[i]);
            toldWords.push_back(word);
        };
        c.enemyName = [this](const std::string& n) { toldWords.push_back("name " + n); };
        c.enemyNation = [this](const std::string& n) { toldWords.push_back("nation " + n); };
        c.enemyPoint = [this](int32_t v) { toldWords.push_back("points " + std::to_string(v)); };
        return c;
    }

    /// Whether the game was told `word` since the last take().
    bool told(const std::string& word) const {
        return std::find(toldWords.begin(), toldWords.end(), word) != toldWords.end();
    }
    /// What the game was told since the last call.
    std::vector<std::string> take() { return std::exchange(toldWords, {}); }
    /// Only the one-byte-kind messages (no callbacks), since the last call.
    std::vector<std::string> takeMessages() {
        std::vector<std::string> out;
        for (const std::string& w : take())
            if (w.find(' ') == std::string::npos) out.push_back(w);
        return out;
    }

    void code(HostMessage c, int32_t arg = 0) { host.hostMessage(static_cast<int32_t>(c), arg); }

    online::FakeTransport transport;
    online::OnlineHost host;
    std::vector<std::string> toldWords;
    bool frozen = false;  // its host is not polled (a stopped process)
};

class World {
public:
    explicit World(matchd::ServiceSettings settings = shortSettings(),
                   online::OnlineHost::Settings hostSettings = hostDefaults())
        : serviceTransport_(broker, "matchd"),
          systemTransport_(broker, "matchd-notices"),
          service(serviceTransport_, &systemTransport_, std::move(settings)),
          hostSettings_(hostSettings) {
        serviceTransport_.connect();
        systemTransport_.connect();
        service.start();
    }

    static online::OnlineHost::Settings hostDefaults() {
        online::OnlineHost::Settings s;
        s.heartbeat = 0.5;
        s.resendAfter = 0.5;
        s.linkLost = 6;
        return s;
    }

    Player& add(uint64_t id, const std::string& name, const std::string& nation = "kr") {
        players.push_back(std::make_unique<Player>(broker, id, name, nation, hostSettings_));
        return *players.back();
    }

    /// Moves the clock by `seconds` in steps of `step`, polling the service and every player.
    void run(double seconds, double step = 0.05) {
        const double until = now + seconds;
        while (now < until - 1e-9) {
            now += step;
            pollAll();
        }
    }
    /// run() until `done` holds, `limit` seconds at most; whether it came to hold. `done` is asked
    /// once after each step.
    template <class Pred>
    bool runUntil(Pred done, double limit, double step = 0.05) {
        const double until = now + limit;
        bool ok = false;
        while (!(ok = done()) && now < until - 1e-9) {
            now += step;
            pollAll();
        }
        return ok;
    }
    void pollAll() {
        service.poll(now);
        for (auto& p : players)
            if (!p->frozen) p->host.poll(now);
        service.poll(now);
    }

    /// Signs both in, pairs them by quick match and starts the game with these points; returns
    /// the one who opens. What the games were told is taken.
    Player& start(Player& a, Player& b, int32_t pointsA = 0, int32_t pointsB = 0) {
        for (Player* p : {&a, &b}) p->code(HostMessage::SignIn);
        run(0.2);
        for (Player* p : {&a, &b}) p->code(HostMessage::QuickMatch);
        run(0.2);
        a.code(HostMessage::OwnPoints, pointsA);
        a.code(HostMessage::BoardBuilt);
        b.code(HostMessage::OwnPoints, pointsB);
        b.code(HostMessage::BoardBuilt);
        run(0.2);
        const std::vector<std::string> toldA = a.takeMessages();
        b.take();
        return toldA.empty() || toldA.back() == "c0" ? a : b;
    }

    online::FakeBroker broker;  // first: the transports detach from it as they go

private:
    online::FakeTransport serviceTransport_;
    online::FakeTransport systemTransport_;

public:
    matchd::MatchService service;
    std::vector<std::unique_ptr<Player>> players;
    double now = 0;

private:
    online::OnlineHost::Settings hostSettings_;
};

}  // namespace onlinetest
