// matchd: the online match service. One command, on a running broker:
//
//   matchd [--config FILE] [--url URL] [--system-url URL] [--ca FILE] [--set KEY=VALUE]...
//   matchd --make-keys DIR        the keys and files of a new deployment (services/matchd/Authority.h)
//   matchd --revoke ID --keys DIR  refuses a player: its users go into the account's JWT in
//                                  DIR/broker.conf, which the broker then reloads (SIGHUP)
//
// The file holds "key = value" lines (services/matchd/ServiceSettings.h); options override it.
// It says where it serves on standard output, then one line per pairing, start and end, and
// runs until SIGINT or SIGTERM. With `keys_dir` it also registers new players.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "host/online/NatsTransport.h"
#include "host/online/Protocol.h"
#include "services/matchd/Authority.h"
#include "services/matchd/MatchService.h"
#include "services/matchd/NatsKeyValue.h"
#include "services/matchd/Registrar.h"
#include "services/matchd/ShardLeases.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
extern "C" void requestStop(int) {
    g_stop = 1;
}

// How long a start waits for the broker to come up, and how often it asks.
constexpr double kConnectWaitSeconds = 10;
constexpr double kConnectRetrySeconds = 0.25;
// How long a start waits for the shared store when it must have one.
constexpr double kStoreWaitSeconds = 25;
// The longest the loop waits for the transports with no timer due, so a stop request is seen soon.
constexpr double kMaxWaitSeconds = 0.1;

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int usage(int rc) {
    (rc == 0 ? std::cout : std::cerr)
        << "usage: matchd [--config FILE] [--url URL] [--system-url URL] [--ca FILE] [--set KEY=VALUE]...\n"
           "       matchd --make-keys DIR | matchd --revoke ID --keys DIR\n"
           "  keys: url system_url ca_file credentials system_credentials keys_dir register_rate\n"
           "        register_burst away_after reconnect_grace background_forfeit search_timeout\n"
           "        invitation_life resend_after forget_after shards seed store store_replicas\n"
           "        lease_renew lease_life\n";
    return rc;
}

bool connectWithin(online::NatsTransport& t, double seconds) {
    const double until = now() + seconds;
    while (true) {
        if (t.connect() && t.waitUntilConnected(std::max(0.0, until - now()))) return true;
        t.close();
        if (now() > until || g_stop) return false;
        t.drain();  // the failure's report: the wait below is a pause before the next try
        t.waitForEvent(kConnectRetrySeconds);
    }
}

int serve(const matchd::ServiceSettings& settings) {
    // Both connections ring one doorbell: the loop wakes for whatever arrives on either.
    auto doorbell = std::make_shared<online::Doorbell>();
    online::NatsTransport::Options main;
    main.doorbell = doorbell;
    main.url = settings.url;
    main.name = "matchd";
    main.sendAsap = false;  // thousands of frames a second: written in batches
    main.caFile = settings.caFile;
    main.credentialsFile = settings.credentials;
    online::NatsTransport transport(main);
    if (!connectWithin(transport, kConnectWaitSeconds)) {
        std::cerr << "matchd: cannot reach " << online::NatsTransport::displayUrl(settings.url) << ": "
                  << transport.lastError() << "\n";
        return 1;
    }
    std::unique_ptr<online::NatsTransport> system;
    if (!settings.systemUrl.empty()) {
        online::NatsTransport::Options sys = main;
        sys.url = settings.systemUrl;
        sys.name = "matchd-notices";
        sys.credentialsFile = settings.systemCredentials;
        system = std::make_unique<online::NatsTransport>(sys);
        if (!connectWithin(*system, kConnectWaitSeconds)) {
            std::cerr << "matchd: no broker notices (" << system->lastError()
                      << "); away players are told by their silence\n";
            system.reset();
        }
    }
    // Registration on a connection of its own: a flood of guests waits behind nobody's frames.
    std::optional<matchd::Authority> authority;
    std::unique_ptr<online::NatsTransport> guests;
    std::unique_ptr<matchd::Registrar> registrar;
    if (!settings.keysDir.empty()) {
        eng::Result<matchd::Authority> loaded = matchd::Authority::load(settings.keysDir);
        if (!loaded) {
            std::cerr << "matchd: " << loaded.error() << "\n";
            return 1;
        }
        authority = std::move(*loaded);
        online::NatsTransport::Options reg = main;
        reg.name = "matchd-register";
        guests = std::make_unique<online::NatsTransport>(reg);
        if (!connectWithin(*guests, kConnectWaitSeconds)) {
            std::cerr << "matchd: cannot reach the broker for registrations: " << guests->lastError() << "\n";
            return 1;
        }
        registrar = std::make_unique<matchd::Registrar>(
            *guests, *authority, matchd::Registrar::Limits{settings.registerRate, settings.registerBurst});
        const std::string dir = settings.keysDir;
        registrar->setOnRegistered([dir](uint64_t player, const std::string& key) {
            matchd::Authority::recordPlayer(dir, player, key);
            std::cout << "matchd: registered " << online::playerIdText(player) << std::endl;
        });
        if (!registrar->start()) {
            std::cerr << "matchd: cannot subscribe for registrations\n";
            return 1;
        }
    }
    matchd::MatchService service(transport, system.get(), settings);
    service.setLog([](const std::string& line) { std::cout << "matchd: " << line << std::endl; });
    // The shared store, where the broker has one: the leases of the shards and the records.
    std::unique_ptr<matchd::NatsKeyValue> leaseStore, recordStore;
    std::unique_ptr<matchd::ShardLeases> leases;
    if (settings.store != "none") {
        std::string error;
        matchd::NatsKeyValue::Options o;
        o.replicas = static_cast<int>(settings.storeReplicas);
        // A cluster that has just come up may take a while to elect who keeps the store: asked
        // for it, the store is waited for; found by chance, it is asked once.
        const double until = now() + (settings.store == "jetstream" ? kStoreWaitSeconds : 0);
        for (;;) {
            o.bucket = "tv_leases";
            o.ttl = settings.leaseLife * 4;  // a dead instance's leases leave the store by themselves
            // A lease's answer that does not come within a renewal's time comes too late anyway.
            o.timeoutMs = static_cast<int>(std::min(2.0, settings.leaseRenew * 2) * 1000);
            auto leasesOpened = matchd::NatsKeyValue::open(transport.handle(), o);
            error = leasesOpened.error();
            leaseStore = std::move(leasesOpened).value_or(nullptr);
            o.bucket = "tv_records";
            o.ttl = 0;
            o.timeoutMs = 2000;
            o.doorbell = doorbell;  // a batch of records stored: what waited for it goes out
            if (leaseStore) {
                auto recordsOpened = matchd::NatsKeyValue::open(transport.handle(), o);
                error = recordsOpened.error();
                recordStore = std::move(recordsOpened).value_or(nullptr);
            }
            if (recordStore || now() > until || g_stop) break;
            transport.waitForEvent(kConnectRetrySeconds);
        }
        if (!recordStore) {
            if (settings.store == "jetstream") {
                std::cerr << "matchd: no shared store: " << error << "\n";
                return 1;
            }
            std::cout << "matchd: no shared store (" << error << "): this instance serves every player alone"
                      << std::endl;
            leaseStore.reset();
        } else {
            matchd::ShardLeases::Settings ls;
            ls.shards = settings.shards;
            ls.renewEvery = settings.leaseRenew;
            ls.lifetime = settings.leaseLife;
            ls.validFor = settings.leaseLife - settings.leaseRenew;
            std::random_device device;
            const uint64_t instance = (uint64_t(device()) << 32 | device()) | 1;
            leases = std::make_unique<matchd::ShardLeases>(*leaseStore, instance, ls);
            service.share(*leases, *recordStore);
        }
    }
    if (!service.start()) {
        std::cerr << "matchd: cannot subscribe\n";
        return 1;
    }
    service.poll(now());  // the first look at the leases
    char epoch[16];
    std::snprintf(epoch, sizeof epoch, "%08x", service.epoch());
    std::cout << "matchd: serving on " << online::NatsTransport::displayUrl(settings.url) << " (epoch "
              << epoch << (system ? ", broker notices on" : ", no broker notices");
    if (leases)
        std::cout << ", instance " << online::playerIdText(leases->instance()) << ", " << leases->held()
                  << " of " << settings.shards << " shards";
    std::cout << ")" << std::endl;
    while (!g_stop) {
        const double t = now();
        double wait = kMaxWaitSeconds;
        if (auto next = service.nextDeadline()) wait = std::max(0.0, std::min(wait, *next - t));
        doorbell->wait(wait);
        service.poll(now());
        if (registrar) registrar->poll(now());
    }
    service.stop();
    std::cout << "matchd: stopped" << std::endl;
    return 0;
}

}  // namespace

int makeKeys(const std::string& dir) {
    const auto authority = matchd::Authority::fresh();
    if (!authority) {
        std::cerr << "matchd: no key source\n";
        return 1;
    }
    if (const eng::Result<void> written = authority->write(dir); !written) {
        std::cerr << "matchd: " << written.error() << "\n";
        return 1;
    }
    std::cout << "matchd: keys of account " << authority->accountKey() << " in " << dir << std::endl;
    return 0;
}

int revoke(const std::string& player, const std::string& dir) {
    const auto id = online::parsePlayerId(player);
    if (!id) {
        std::cerr << "matchd: not a player id: " << player << "\n";
        return 1;
    }
    eng::Result<matchd::Authority> authority = matchd::Authority::load(dir);
    eng::Result<void> done = authority ? authority->revokePlayer(dir, *id) : eng::Failure{authority.error()};
    if (done) done = authority->writeBrokerConfig(dir);
    if (!done) {
        std::cerr << "matchd: " << done.error() << "\n";
        return 1;
    }
    std::cout << "matchd: player " << online::playerIdText(*id) << " revoked; reload the broker" << std::endl;
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--make-keys") return makeKeys(argv[2]);
    if (argc == 5 && std::string(argv[1]) == "--revoke" && std::string(argv[3]) == "--keys")
        return revoke(argv[2], argv[4]);
    matchd::ServiceSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--config" && hasValue) {
            auto read = matchd::ServiceSettings::fromFile(argv[++i]);
            if (!read.settings) {
                std::cerr << "matchd: " << read.error << "\n";
                return 2;
            }
            settings = *read.settings;
        } else if ((arg == "--url" || arg == "--system-url" || arg == "--ca") && hasValue) {
            const char* key = arg == "--url" ? "url" : arg == "--system-url" ? "system_url" : "ca_file";
            settings.set(key, argv[++i]);
        } else if (arg == "--set" && hasValue) {
            const std::string kv = argv[++i];
            const size_t eq = kv.find('=');
            if (eq == std::string::npos || !settings.set(kv.substr(0, eq), kv.substr(eq + 1))) {
                std::cerr << "matchd: cannot use " << kv << "\n";
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            return usage(0);
        } else {
            return usage(2);
        }
    }
    if (settings.leaseLife < 2 * settings.leaseRenew) {
        std::cerr << "matchd: lease_life must be at least twice lease_renew\n";
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    const int rc = serve(settings);
    online::NatsTransport::shutdownLibrary();
    return rc;
}
