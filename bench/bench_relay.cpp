// The relay on loopback: a broker (nats-server) and matchd of their own, players' hosts speaking
// the host codes in this process. Prints
//   - the round trip between two hosts through matchd (a throw and turn over one way, the reply
//     the other way: two relayed hops), p50 and p99 over a run of back-to-back turns;
//   - how many concurrent matches, each playing one round trip a second, one matchd and one broker
//     carry with the round trip's p99 under 5 ms: the number of matches doubles until the p99
//     passes 5 ms or the cap is reached.
// Bounded in count and time: at most kMaxMatches matches, a few seconds a step.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "services/matchd/Referee.h"

namespace {

using relay::RelayClient;
using relay::wallClock;

constexpr int kRoundTrips = 2000;
constexpr int kMaxMatches = 512;
constexpr double kStepSeconds = 4;
constexpr double kLimitMs = 5;

// One side's game: by the board's rules, throwing 1 each turn; the pinger throws when its turn
// has come and its next second is due, the other side answers at once.
class BenchGame {
public:
    BenchGame(RelayClient& c, bool pinger, double period) : c_(c), pinger_(pinger), period_(period) {}

    void step(double now, std::vector<double>& rtts) {
        for (const std::string& w : c_.take()) {
            if (w.find(' ') != std::string::npos) continue;
            if (w[0] == 'c') {
                board_.start(w == "c0" ? 0 : 1);
                over_ = false;
                mine_ = board_.toMove() == 0;
            } else if (w[0] == 'm' && !over_) {
                if (pinger_ && sentAt_ > 0) {
                    rtts.push_back((now - sentAt_) * 1000);
                    sentAt_ = 0;
                }
                const auto v = board_.onThrow(1, std::stoi(w.substr(1)));
                if (v == matchd::Referee::Verdict::GOAL)
                    finish();
                else if (v == matchd::Referee::Verdict::PASSED)
                    mine_ = true;
            } else if (w[0] == 't' && !over_) {
                board_.onTurnOver(1);
                mine_ = true;
            }
        }
        if (mine_ && !over_ && (!pinger_ || now >= nextAt_)) {
            mine_ = false;
            if (pinger_) {
                sentAt_ = now;
                nextAt_ = now + period_;
            }
            c_.code(HostMessage::OwnThrow, 1);
            const auto v = board_.onThrow(0, 1);
            if (v == matchd::Referee::Verdict::GOAL) {
                sentAt_ = 0;
                finish();
            } else if (v == matchd::Referee::Verdict::MOVED) {
                board_.onTurnOver(0);
                c_.code(HostMessage::OwnTurnOver);
            }
        }
    }

private:
    void finish() {
        over_ = true;
        c_.code(HostMessage::Rematch);
    }
    RelayClient& c_;
    bool pinger_;
    double period_;
    matchd::Referee board_;
    bool mine_ = false, over_ = true;
    double sentAt_ = 0, nextAt_ = 0;
};

struct Match {
    std::unique_ptr<RelayClient> a, b;
    std::unique_ptr<BenchGame> ga, gb;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

online::OnlineHost::Settings hostSettings() {
    online::OnlineHost::Settings s;
    s.linkLost = 60;
    return s;
}

/// Signs in, pairs and starts `count` more matches; false when they do not all start in time.
bool addMatches(relay::RelayCluster& cluster, std::vector<Match>& matches, int count, uint64_t& nextId,
                double period) {
    std::vector<RelayClient*> fresh;
    const size_t first = matches.size();
    for (int i = 0; i < count; ++i) {
        Match m;
        const uint64_t a = nextId++, b = nextId++;
        m.a = std::make_unique<RelayClient>(cluster.playerUrl(a), a, "A", "kr", hostSettings(), true);
        m.b = std::make_unique<RelayClient>(cluster.playerUrl(b), b, "B", "fr", hostSettings(), true);
        m.ga = std::make_unique<BenchGame>(*m.a, true, period);
        m.gb = std::make_unique<BenchGame>(*m.b, false, period);
        matches.push_back(std::move(m));
    }
    for (size_t i = first; i < matches.size(); ++i)
        for (RelayClient* c : {matches[i].a.get(), matches[i].b.get()}) {
            c->code(HostMessage::SignIn);
            fresh.push_back(c);
        }
    auto all = [&](const char* word) {
        return [&fresh, word] {
            return std::all_of(fresh.begin(), fresh.end(), [word](RelayClient* c) {
                return std::find(c->history().begin(), c->history().end(), word) != c->history().end();
            });
        };
    };
    if (!relay::pumpUntil(fresh, all("g1"), 20)) return false;
    // Two at a time, so that the queue pairs each match's own two.
    for (size_t i = first; i < matches.size(); ++i) {
        matches[i].a->code(HostMessage::QuickMatch);
        matches[i].b->code(HostMessage::QuickMatch);
        if (!relay::pumpUntil(
                {matches[i].a.get(), matches[i].b.get()},
                [&] { return matches[i].a->told("w") && matches[i].b->told("w"); }, 5))
            return false;
        matches[i].a->code(HostMessage::BoardBuilt);
        matches[i].b->code(HostMessage::BoardBuilt);
    }
    return relay::pumpUntil(
        fresh,
        [&] {
            return std::all_of(fresh.begin(), fresh.end(), [](RelayClient* c) {
                for (const std::string& w : c->history())
                    if (w[0] == 'c') return true;
                return false;
            });
        },
        20);
}

/// Runs every match for `seconds`, busy (no waits: the loop's own delay stays out of the figures
/// as far as it can); the round trips measured.
std::vector<double> run(std::vector<Match>& matches, double seconds) {
    std::vector<double> rtts;
    const double until = wallClock() + seconds;
    while (wallClock() < until) {
        for (Match& m : matches) {
            m.a->poll();
            m.b->poll();
            const double now = wallClock();
            m.ga->step(now, rtts);
            m.gb->step(now, rtts);
        }
    }
    return rtts;
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-relay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string dir = pattern + "/";
    std::vector<uint64_t> ids;
    for (uint64_t i = 1; i <= 2 * kMaxMatches + 2; ++i) ids.push_back(0x1000 + i);
    relay::RelayCluster::Limits limits;
    limits.awayAfter = 30;  // a busy benchmark loop is never away
    limits.reconnectGrace = 30;
    limits.searchTimeout = 30;
    relay::RelayCluster cluster(dir, ids, limits);
    if (!cluster.start()) {
        std::fprintf(stderr, "bench_relay: %s\n", cluster.error().c_str());
        return 1;
    }
    uint64_t nextId = 0x1001;

    // Back-to-back turns in one match: the round trip alone.
    {
        std::vector<Match> one;
        if (!addMatches(cluster, one, 1, nextId, 0)) {
            std::fprintf(stderr, "bench_relay: the first match did not start\n%s", cluster.logs().c_str());
            return 1;
        }
        std::vector<double> rtts;
        const double until = wallClock() + 30;
        while (rtts.size() < size_t(kRoundTrips) && wallClock() < until) {
            one[0].a->poll();
            one[0].b->poll();
            const double now = wallClock();
            one[0].ga->step(now, rtts);
            one[0].gb->step(now, rtts);
        }
        std::printf(
            "relay round trip through matchd (throw and turn over each way), %zu round trips: "
            "p50 %.3f ms, p99 %.3f ms\n",
            rtts.size(), percentile(rtts, 0.5), percentile(rtts, 0.99));
    }

    // Concurrent matches at one round trip a second each.
    std::vector<Match> matches;
    int carried = 0;
    for (int target = 16; target <= kMaxMatches; target *= 2) {
        if (!addMatches(cluster, matches, target - int(matches.size()), nextId, 1.0)) {
            std::printf("%d matches: could not start them all\n", target);
            break;
        }
        run(matches, 1);  // settle
        const std::vector<double> rtts = run(matches, kStepSeconds);
        const double p50 = percentile(rtts, 0.5), p99 = percentile(rtts, 0.99);
        std::printf("%4d concurrent matches (%4d hosts): %6zu round trips, p50 %.3f ms, p99 %.3f ms\n",
                    target, 2 * target, rtts.size(), p50, p99);
        if (p99 >= kLimitMs) break;
        carried = target;
    }
    std::printf("one matchd and one broker carried %d concurrent matches at p99 under %.0f ms%s\n", carried,
                kLimitMs,
                carried == kMaxMatches ? " (the benchmark's cap; the simulated hosts share one thread)" : "");
    matches.clear();
    cluster.service().stop();
    online::NatsTransport::shutdownLibrary();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
