// torvanel-sim: the headless scenario driver. Reads a script (a file, or standard input) and
// prints the trace of what the game does. See README.md for the script language.
//
// With --online URL the game's online host codes go to the match service through the broker, and
// game time follows the wall clock (--realtime sets the factor), so that two of them play each
// other.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "GameDriver.h"
#include "NatsNetwork.h"
#include "OnlineSession.h"
#include "ScriptRunner.h"
#include "host/Host.h"
#include "host/online/NatsTransport.h"

namespace {

int usage() {
    std::cerr
        << "usage: torvanel-sim [--writable DIR] [--assets DIR]\n"
           "                    [--online URL [--ca FILE] [--guest FILE] [--name NAME] [--invite NAME]]\n"
           "                    [--realtime SPEED] [SCRIPT]\n";
    return 2;
}

/// The game's online host codes go to the session; the call is traced as any other.
void routeOnlineCodes(OnlineSession& session) {
    for (const host::Method* m : {&host::method::doJniMessage, &host::method::doJniMessageInt}) {
        host::registerMethod(*m, [&session](const std::vector<host::Arg>& args) {
            const auto* code = args.size() > 1 ? std::get_if<int32_t>(&args[0]) : nullptr;
            const auto* arg = code ? std::get_if<int32_t>(&args[1]) : nullptr;
            if (code && arg && online::OnlineHost::handles(*code)) session.hostMessage(*code, *arg);
            return host::Result{};
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The trace is read line by line while the game runs (by a test that plays two games against
    // each other, by a person watching): it is buffered, and handed on whenever the run is about
    // to wait (for a frame's time, for HTTP replies, for the next line typed; std::cin is tied to
    // std::cout) and at the end.
    GameDriver::Options options;
    options.beforeWait = [] { std::cout.flush(); };
    // Scripts wait for HTTP replies, so that their traces do not depend on the network's speed.
    options.httpRepliesInNextFrame = true;
    std::string script;
    OnlineSession::Options online;
    std::string url, caFile;
    double realtime = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--writable" && hasValue) {
            options.writableDir = argv[++i];
        } else if (arg == "--assets" && hasValue) {
            options.searchPaths = {argv[++i]};
        } else if (arg == "--online" && hasValue) {
            url = argv[++i];
        } else if (arg == "--ca" && hasValue) {
            caFile = argv[++i];
        } else if (arg == "--guest" && hasValue) {
            online.guest = argv[++i];
        } else if (arg == "--name" && hasValue) {
            online.name = argv[++i];
        } else if (arg == "--invite" && hasValue) {
            online.invite = argv[++i];
        } else if (arg == "--realtime" && hasValue) {
            char* end = nullptr;
            realtime = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(realtime >= 0 && realtime <= 50)) {
                std::cerr << "torvanel-sim: --realtime wants 0..50\n";
                return 2;
            }
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if ((!arg.empty() && arg[0] == '-') || !script.empty()) {
            return usage();  // an unknown option, or a second script
        } else {
            script = arg;
        }
    }
    // Online, the other side plays in its own time: game time follows the wall clock.
    if (realtime < 0) realtime = url.empty() ? 0 : 1;
    options.wallClockSpeed = realtime;

    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::cerr << "torvanel-sim: cannot read " << script << "\n";
            return 1;
        }
    }
    std::unique_ptr<OnlineSession> session;
    if (!url.empty()) {
        // The driver waits for its next frame on the session's link, so what arrives is handed
        // over at once.
        options.idle = [&session](double seconds) {
            if (session) session->idle(seconds);
        };
    }
    GameDriver driver(options);
    GameDriver::Subscription polling;
    if (!url.empty()) {
        online.network = natsNetwork(url, caFile);
        online.locale = GameDriver::localeFromEnvironment();
        OnlineSession::Made made = OnlineSession::create(driver, online);
        if (!made.session) {
            std::cerr << "torvanel-sim: no online play: " << made.error << "\n";
            return 1;
        }
        session = std::move(made.session);
        std::cerr << "torvanel-sim: online as " << session->describe() << "\n";
        routeOnlineCodes(*session);
        polling = driver.onFrame([&session] { session->poll(); });
    }
    {
        ScriptRunner runner(driver, std::cout);
        if (session)
            session->setObserver([&runner](const std::string& told) { runner.trace("online " + told); });
        runner.run(script.empty() ? std::cin : file);
        polling.cancel();
        if (session) session->setObserver(nullptr);
        driver.shutdown();  // while the runner still traces: the application's end stops the music
    }
    session.reset();
    online::NatsTransport::shutdownLibrary();
    return 0;
}
