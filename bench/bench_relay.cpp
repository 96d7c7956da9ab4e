// The relay on loopback: a broker (nats-server) and matchd of their own, players' hosts speaking
// the host codes. Prints
//   - the round trip between two hosts through matchd (a throw and turn over one way, the reply
//     the other way: two relayed hops), p50 and p99 over a run of back-to-back turns, both hosts
//     in this process;
//   - how many concurrent matches, each playing one round trip a second, one matchd and one broker
//     carry with the round trip's p99 under 5 ms. The simulated hosts run in kWorkers processes of
//     this program (`bench_relay --worker FILE SECONDS`), so that their own loop is not what is
//     measured; the number of matches doubles until the p99 passes 5 ms or the cap is reached.
// Bounded in count and time: at most kMaxMatches matches, a few seconds a step.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/online/Frame.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"
#include "online/ChildProcess.h"
#include "online/RelayClient.h"
#include "online/RelayCluster.h"
#include "services/matchd/Referee.h"
#include "support/LoadMatches.h"

namespace {

using relay::RelayClient;
using relay::wallClock;

constexpr int kRoundTrips = 2000;
constexpr int kMaxMatches = 1024;
constexpr int kWorkers = 4;
constexpr double kStepSeconds = 8;
// A step over the limit is tried once more before it counts: the machine may be busy with others.
constexpr int kTries = 2;
constexpr double kSettleSeconds = 1;
constexpr double kLimitMs = 5;
// The scale figures: load worker processes, and the round trips a step measures at least.
constexpr int kLoadWorkers = 4;
constexpr int kMinRoundTrips = 10000;
constexpr double kFloodRate = 50000;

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
bool addMatches(const std::function<relay::Login(uint64_t)>& urlOf, std::vector<Match>& matches, int count,
                uint64_t& nextId, double period,
                const std::shared_ptr<online::Doorbell>& doorbell = nullptr) {
    std::vector<RelayClient*> fresh;
    const size_t first = matches.size();
    for (int i = 0; i < count; ++i) {
        Match m;
        const uint64_t a = nextId++, b = nextId++;
        m.a = std::make_unique<RelayClient>(urlOf(a), a, "A", "kr", hostSettings(), true, doorbell);
        m.b = std::make_unique<RelayClient>(urlOf(b), b, "B", "fr", hostSettings(), true, doorbell);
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
    if (!relay::pumpUntil(fresh, all("g1"), 20)) {
        int connected = 0, signedIn = 0;
        std::string why;
        for (RelayClient* c : fresh) {
            connected += c->transport().connected();
            signedIn += c->host().signedIn();
            if (!c->transport().connected() && why.empty()) why = c->transport().lastError();
        }
        std::printf("worker: %d of %zu hosts signed in, %d connected (%s)\n", signedIn, fresh.size(),
                    connected, why.c_str());
        return false;
    }
    // Two at a time, so that the queue pairs each match's own two.
    for (size_t i = first; i < matches.size(); ++i) {
        matches[i].a->code(HostMessage::QuickMatch);
        matches[i].b->code(HostMessage::QuickMatch);
        if (!relay::pumpUntil(
                {matches[i].a.get(), matches[i].b.get()},
                [&] { return matches[i].a->told("w") && matches[i].b->told("w"); }, 5)) {
            std::printf("worker: match %zu was not paired\n", i);
            return false;
        }
        matches[i].a->code(HostMessage::BoardBuilt);
        matches[i].b->code(HostMessage::BoardBuilt);
    }
    const bool allStarted = relay::pumpUntil(
        fresh,
        [&] {
            return std::all_of(fresh.begin(), fresh.end(), [](RelayClient* c) {
                for (const std::string& w : c->history())
                    if (w[0] == 'c') return true;
                return false;
            });
        },
        20);
    if (!allStarted) {
        int started = 0;
        for (RelayClient* c : fresh)
            for (const std::string& w : c->history())
                if (w[0] == 'c') {
                    ++started;
                    break;
                }
        std::printf("worker: %d of %zu hosts told \"c\"\n", started, fresh.size());
    }
    return allStarted;
}

/// Runs every match for `seconds`, busy (no waits: the loop's own delay stays out of the figures
/// as far as it can); the round trips measured.
std::vector<double> run(std::vector<Match>& matches, double seconds,
                        const std::shared_ptr<online::Doorbell>& doorbell = nullptr) {
    std::vector<double> rtts;
    const double until = wallClock() + seconds;
    while (wallClock() < until) {
        // Woken by whatever arrives for any host here, or at the next millisecond for the pings
        // that fall due; without a doorbell, busy.
        if (doorbell) doorbell->wait(0.001);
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

/// A worker: the matches of the players in FILE ("id url credentials" lines, two a match), set up one after
/// the other, then played for `seconds` after a settling second; prints "ready" once they all
/// started, then one "rtt MS" line a round trip.
int worker(const std::string& file, double seconds) {
    std::map<uint64_t, relay::Login> urls;
    std::vector<uint64_t> order;
    std::ifstream in(file);
    std::string idText, url, credentials;
    while (in >> idText >> url >> credentials) {
        const auto id = online::parsePlayerId(idText);
        if (!id) return 2;
        urls[*id] = {url, credentials};
        order.push_back(*id);
    }
    if (order.empty() || order.size() % 2) return 2;
    std::vector<Match> matches;
    uint64_t next = order.front();
    auto doorbell = std::make_shared<online::Doorbell>();
    if (!addMatches([&](uint64_t id) { return urls[id]; }, matches, int(order.size() / 2), next, 1.0,
                    doorbell)) {
        std::printf("worker: the matches did not all start\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    run(matches, kSettleSeconds, doorbell);
    for (double ms : run(matches, seconds, doorbell)) std::printf("rtt %.4f\n", ms);
    std::fflush(stdout);
    matches.clear();
    online::NatsTransport::shutdownLibrary();
    return 0;
}

}  // namespace

// ---- scale: many matches per service, one load generator connection per worker ----------------

/// A load worker: `matches` matches of players from `first` over `url` as the user of
/// `credentials`; prints "ready" once they
/// all started, then after a settling second plays `seconds` and prints "rtt MS" lines and
/// "stalled N".
int loadWorker(const std::string& url, const std::string& credentials, uint64_t first, int matches,
               double seconds) {
    bench::LoadMatches load(url, credentials, {.firstId = first, .matches = matches, .period = 1.0});
    if (!load.start(120)) {
        std::printf("worker: %s\n", load.error().c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    load.run(kSettleSeconds);
    const bench::LoadMatches::Figures f = load.run(seconds);
    std::string out;
    char line[32];
    for (double ms : f.roundTripsMs) {
        std::snprintf(line, sizeof line, "rtt %.4f\n", ms);
        out += line;
    }
    std::printf("%sstalled %zu\n", out.c_str(), f.stalled);
    std::fflush(stdout);
    return 0;
}

/// A flood from one player's account for `seconds`: `rate` frames a second under its own
/// subjects, hellos of ever new runs and garbage in turn (what its broker user may publish).
int floodWorker(const std::string& url, const std::string& credentials, double seconds, double rate) {
    online::NatsTransport::Options o;
    o.url = url;
    o.credentialsFile = credentials;
    o.name = "flood";
    o.sendAsap = false;
    online::NatsTransport t(o);
    if (!t.connect() || !t.waitUntilConnected(10)) return 1;
    constexpr uint64_t kFlooder = 0xf100d;
    const std::string control = online::serviceSubject(kFlooder);
    const std::string game = online::matchSubject(0, 1, kFlooder);
    std::printf("ready\n");
    std::fflush(stdout);
    const double start = wallClock();
    uint64_t sent = 0;
    while (wallClock() - start < seconds) {
        const double due = (wallClock() - start) * rate;
        for (; double(sent) < due; ++sent) {
            online::ServiceRequest hello;
            hello.kind = online::ToService::HELLO;
            hello.nonce = uint32_t(sent);
            hello.name = "F";
            if (sent % 2)
                t.publish(game, {'T', 'V', 9, 9, 9});
            else
                t.publish(control,
                          online::Frame{online::FrameType::CONTROL, 0, 0, 0, hello.encode()}.encode());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("flooded %llu\n", static_cast<unsigned long long>(sent));
    return 0;
}

struct ProcessUse {
    double cpuSeconds = 0;
    double rssMb = 0;
};

ProcessUse processUse(pid_t pid) {
    ProcessUse u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream rest(text.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::atof(field.c_str());
            if (i == 15) stime = std::atof(field.c_str());
        }
        u.cpuSeconds = (utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key)
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            u.rssMb = kb / 1024;
            break;
        }
    return u;
}

/// One step: a fresh broker and `services` matchd (with the shared store or without), `matches`
/// concurrent matches at one round trip a second from kLoadWorkers processes, long enough for
/// kMinRoundTrips round trips.
bool scaleStep(const char* self, int matches, int services, bool store, double flood = 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-relay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    const std::string dir = pattern + "/";
    relay::RelayCluster::Limits limits;
    limits.awayAfter = 30;
    limits.reconnectGrace = 30;
    limits.searchTimeout = 60;
    relay::RelayCluster::Shape shape;
    shape.services = services;
    shape.store = store;
    relay::RelayCluster cluster(dir, {}, limits, shape);
    bool ok = cluster.start();
    if (!ok) std::fprintf(stderr, "bench_relay: %s\n", cluster.error().c_str());
    // With several instances, the shards settle between them first (an idle shard is given back
    // at the owner's next renewal beyond its fair share).
    if (ok && services > 1) cluster.service(services - 1).waitForOutput("taken", 10);
    auto useOfServices = [&] {
        std::vector<ProcessUse> use;
        use.reserve(size_t(services));
        for (int i = 0; i < services; ++i) use.push_back(processUse(cluster.service(i).pid()));
        return use;
    };
    const std::vector<ProcessUse> before = useOfServices();
    double seconds = std::max(5.0, double(kMinRoundTrips) / matches + 2);
    if (const char* fixed = std::getenv("BENCH_RELAY_STEP_SECONDS"))
        seconds = std::atof(fixed);  // a quick look
    std::vector<std::unique_ptr<relay::ChildProcess>> workers;
    int loadWorkers = kLoadWorkers;
    if (const char* n = std::getenv("BENCH_RELAY_WORKERS")) loadWorkers = std::max(1, std::atoi(n));
    for (int w = 0; w < loadWorkers && ok; ++w) {
        const uint64_t first = 0x100000 + uint64_t(w) * 0x100000;
        workers.push_back(std::make_unique<relay::ChildProcess>());
        const relay::Login login = cluster.loadLogin();
        ok =
            workers.back()->start({self, "--load-worker", login.url, login.credentials, std::to_string(first),
                                   std::to_string(matches / loadWorkers), std::to_string(seconds)},
                                  dir + "worker" + std::to_string(w) + ".log");
    }
    relay::ChildProcess flooder;
    if (ok && flood > 0) {
        const relay::Login login = cluster.loadLogin();
        ok = flooder.start({self, "--flood-worker", login.url, login.credentials,
                            std::to_string(seconds + 120), std::to_string(flood)},
                           dir + "flood.log");
    }
    for (auto& w : workers)
        if (ok && !w->waitForOutput("ready", 150)) {
            std::fprintf(stderr, "bench_relay: a load worker did not start: %s\n",
                         w->output().substr(0, 300).c_str());
            ok = false;
        }
    const double started = wallClock();
    const std::vector<ProcessUse> atStart = useOfServices();
    std::vector<double> rtts;
    size_t stalled = 0;
    std::vector<ProcessUse> atEnd;
    for (auto& w : workers) {
        if (ok && (!w->waitForExit(seconds + 60) || w->exitCode() != 0)) ok = false;
        if (atEnd.empty()) atEnd = useOfServices();
        std::istringstream out(w->output());
        std::string word;
        double v = 0;
        while (out >> word)
            if (word == "rtt" && out >> v)
                rtts.push_back(v);
            else if (word == "stalled" && out >> v)
                stalled += size_t(v);
    }
    const double span = wallClock() - started;
    if (flood > 0) flooder.stop();
    if (ok) {
        double cpu = 0, rss = 0;
        for (int i = 0; i < services; ++i) {
            cpu += (atEnd[size_t(i)].cpuSeconds - atStart[size_t(i)].cpuSeconds) / span;
            rss += atEnd[size_t(i)].rssMb - before[size_t(i)].rssMb;
        }
        std::printf(
            "%6d matches, %d matchd%s%s: %7zu round trips, p50 %6.3f ms, p99 %7.3f ms, stalled %zu; matchd "
            "%.2f cores and %.1f MB in all, per 1,000 matches %.3f cores and %.2f MB\n",
            matches, services, store ? " (shared store)" : "", flood > 0 ? ", one account flooding" : "",
            rtts.size(), percentile(rtts, 0.5), percentile(rtts, 0.99), stalled, cpu, rss,
            cpu * 1000 / matches, rss * 1000 / matches);
    } else {
        std::printf("%6d matches, %d matchd%s: could not run them all\n", matches, services,
                    store ? " (shared store)" : "");
        std::fprintf(stderr, "%s", cluster.logs().substr(0, 4000).c_str());
    }
    std::fflush(stdout);
    workers.clear();
    for (int i = 0; i < services; ++i) cluster.service(i).stop();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return ok;
}

int scale(const char* self, const std::vector<int>& steps) {
    if (std::ifstream load("/proc/loadavg"); load) {
        std::string one;
        load >> one;
        std::printf("machine: %u cores, load average %s at the start\n", std::thread::hardware_concurrency(),
                    one.c_str());
    }
    struct Config {
        const char* name;
        int services;
        bool store;
    };
    // BENCH_RELAY_CONFIGS names the configurations to run ("alone,store,two,flood": all of them).
    const char* only = std::getenv("BENCH_RELAY_CONFIGS");
    auto wanted = [only](const char* name) {
        return !only ||
               ("," + std::string(only) + ",").find("," + std::string(name) + ",") != std::string::npos;
    };
    for (const Config c : {Config{"alone", 1, false}, Config{"store", 1, true}, Config{"two", 2, true}})
        if (wanted(c.name))
            for (int matches : steps) scaleStep(self, matches, c.services, c.store);
    // The flood's effect on honest matches: the smallest step again, one account sending
    // kFloodRate frames a second beside them.
    if (wanted("flood")) scaleStep(self, steps.front(), 1, false, kFloodRate);
    online::NatsTransport::shutdownLibrary();
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--worker") return worker(argv[2], std::atof(argv[3]));
    if (argc == 7 && std::string(argv[1]) == "--load-worker")
        return loadWorker(argv[2], argv[3], std::strtoull(argv[4], nullptr, 10), std::atoi(argv[5]),
                          std::atof(argv[6]));
    if (argc == 6 && std::string(argv[1]) == "--flood-worker")
        return floodWorker(argv[2], argv[3], std::atof(argv[4]), std::atof(argv[5]));
    if (argc >= 2 && std::string(argv[1]) == "--scale") {
        std::vector<int> steps;
        for (int i = 2; i < argc; ++i) steps.push_back(std::atoi(argv[i]));
        if (steps.empty()) steps = {1000, 10000, 50000};
        return scale(argv[0], steps);
    }

    std::string pattern = (std::filesystem::temp_directory_path() / "bench-relay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string dir = pattern + "/";
    std::vector<uint64_t> ids;
    for (uint64_t i = 1; i <= 6 * kMaxMatches + 2; ++i) ids.push_back(0x1000 + i);
    relay::RelayCluster::Limits limits;
    limits.awayAfter = 30;  // the simulated hosts' loops are busy: nobody is away
    limits.reconnectGrace = 30;
    limits.searchTimeout = 30;
    // The back-to-back round trips go far faster than a game: no frame limit in their way.
    limits.frameRate = 80000;
    limits.frameBurst = 80000;
    relay::RelayCluster cluster(dir, ids, limits);
    if (!cluster.start()) {
        std::fprintf(stderr, "bench_relay: %s\n", cluster.error().c_str());
        return 1;
    }
    uint64_t nextId = 0x1001;
    if (std::ifstream load("/proc/loadavg"); load) {
        std::string one;
        load >> one;
        std::printf("machine: %u cores, load average %s at the start\n", std::thread::hardware_concurrency(),
                    one.c_str());
    }

    // Back-to-back turns in one match: the round trip alone.
    {
        std::vector<Match> one;
        if (!addMatches([&](uint64_t id) { return cluster.login(id); }, one, 1, nextId, 0)) {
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

    // Concurrent matches at one round trip a second each, their hosts in worker processes.
    auto step = [&](int target) -> std::optional<std::vector<double>> {
        std::vector<std::unique_ptr<relay::ChildProcess>> workers;
        bool ok = true;
        for (int w = 0; w < kWorkers && ok; ++w) {
            const std::string file = dir + "worker-" + std::to_string(nextId);
            std::ofstream list(file);
            for (int m = 0; m < target / kWorkers; ++m)
                for (int side = 0; side < 2; ++side) {
                    const relay::Login login = cluster.login(nextId);
                    list << online::playerIdText(nextId) << " " << login.url << " " << login.credentials
                         << "\n";
                    ++nextId;
                }
            list.close();
            workers.push_back(std::make_unique<relay::ChildProcess>());
            // One worker's matches are paired before the next one's start, so that the queue pairs
            // each match's own two hosts; the later ones settle while the first ones already play.
            ok = workers.back()->start(
                     {argv[0], "--worker", file, std::to_string(kStepSeconds + (kWorkers - 1 - w) * 0.5)},
                     file + ".log") &&
                 workers.back()->waitForOutput("ready", 60);
        }
        std::vector<double> rtts;
        for (auto& w : workers) {
            if (!w->waitForExit(kStepSeconds + kWorkers + 30) || w->exitCode() != 0) {
                ok = false;
                std::fprintf(stderr, "bench_relay: a worker failed (%d): %s\n", w->exitCode(),
                             w->output().substr(0, 400).c_str());
            }
            std::istringstream out(w->output());
            std::string word;
            double ms = 0;
            while (out >> word)
                if (word == "rtt" && out >> ms) rtts.push_back(ms);
        }
        if (!ok) return std::nullopt;
        return rtts;
    };
    int carried = 0;
    for (int target = 16; target <= kMaxMatches; target *= 2) {
        double p99 = 0;
        for (int attempt = 1; attempt <= kTries; ++attempt) {
            if (nextId + 2 * uint64_t(target) > 0x1000 + ids.size()) break;  // no configured users left
            const auto rtts = step(target);
            if (!rtts) {
                std::printf("%d matches: could not start or run them all\n", target);
                if (std::getenv("BENCH_RELAY_LOGS")) std::fprintf(stderr, "%s", cluster.logs().c_str());
                p99 = kLimitMs;
                break;
            }
            p99 = percentile(*rtts, 0.99);
            std::printf(
                "%5d concurrent matches (%5d hosts in %d processes): %6zu round trips, p50 %.3f ms, "
                "p99 %.3f ms\n",
                target, 2 * target, kWorkers, rtts->size(), percentile(*rtts, 0.5), p99);
            if (p99 < kLimitMs) break;
        }
        if (p99 >= kLimitMs) break;
        carried = target;
    }
    std::printf("one matchd and one broker carried %d concurrent matches at p99 under %.0f ms%s\n", carried,
                kLimitMs, carried == kMaxMatches ? " (the benchmark's cap)" : "");
    cluster.service().stop();
    online::NatsTransport::shutdownLibrary();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return 0;
}
