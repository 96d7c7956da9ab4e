// Online play over TLS, with the set-up tools/online-local.sh --tls writes: its authority and the
// broker's certificate, the broker requiring TLS of every client (and serving wss:// on its
// WebSocket listener), matchd and the games connecting to tls:// URLs with the authority's
// certificate. Two real games register, sign in and play a match to its end; a client that cannot
// check the broker's certificate, or speaks plain NATS to it, is refused, and its game is told it
// is signed out, soon.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <regex>

#include "host/online/Nkeys.h"
#include "host/online/PlayerIdentity.h"
#include "host/online/Protocol.h"
#include "host/online/SecretFile.h"
#include "online/GameTrace.h"
#include "online/RelayCluster.h"
#include "online/TwoGames.h"
#include "services/matchd/Authority.h"
#include "support/TestDir.h"

namespace {

using relay::ChildProcess;
using relay::RelayCluster;

// Bounds of this machine's slowest steps (a loaded two-core machine, the sanitizer build): the
// script makes two RSA keys and the deployment's keys; a program comes up or gives up.
constexpr double kScriptSeconds = 120;
constexpr double kStartSeconds = 30;

bool haveOpenssl() {
    return *TORVANEL_OPENSSL != '\0';
}

/// The secrets in `text`: nkey seeds (the operator's, the accounts', users') and PEM private keys.
std::vector<std::string> secretsIn(const std::string& text) {
    static const std::regex secret("S[OAUNCX][A-Z2-7]{56}|-----BEGIN [A-Z ]*PRIVATE KEY-----");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), secret); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Runs tools/online-local.sh with `args` (MATCHD: this build's); its output, or "" and a test
/// failure when it does not end well.
std::string runScript(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv = {"/usr/bin/env", "MATCHD=" + std::string(RelayCluster::matchd()), "bash",
                                     TORVANEL_ONLINE_LOCAL};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess script;
    EXPECT_TRUE(script.start(argv, log));
    const bool ended = script.waitForExit(kScriptSeconds);
    EXPECT_TRUE(ended && script.exitCode() == 0) << script.output();
    return ended && script.exitCode() == 0 ? script.output() : "";
}

// The set-up as `online-local.sh --write-only DIR --tls` writes it, started as the script starts
// it, with the time limits real games at ten times the wall clock need.
class TlsGames : public relay::TwoGames {
protected:
    void SetUp() override {
        if (!haveOpenssl()) GTEST_SKIP() << "no openssl program: tools/install-deps.sh installs it";
        dir = support::freshTestDir("tls-");
        local = dir + "local/";
        port = RelayCluster::freePort();
        ASSERT_NE(port, 0);
        scriptOutput =
            runScript({"--write-only", local, "--port", std::to_string(port), "--tls"}, dir + "script.log");
        ASSERT_FALSE(scriptOutput.empty());
        std::ifstream urlFile(local + "player-url");
        std::getline(urlFile, url);
        ASSERT_EQ(url, "tls://127.0.0.1:" + std::to_string(port));
        const RelayCluster::Limits limits = gameLimits();
        std::ofstream(local + "matchd.conf", std::ios::app)
            << "away_after = " << limits.awayAfter << "\nreconnect_grace = " << limits.reconnectGrace
            << "\nsearch_timeout = " << limits.searchTimeout << "\nframe_rate = " << limits.frameRate
            << "\nframe_burst = " << limits.frameBurst << "\n";
        ASSERT_TRUE(broker.start({RelayCluster::natsServer(), "-c", local + "nats.conf"}, dir + "nats.log"));
        ASSERT_TRUE(broker.waitForOutput("Server is ready", kStartSeconds)) << broker.output();
        ASSERT_TRUE(
            service.start({RelayCluster::matchd(), "--config", local + "matchd.conf"}, dir + "matchd.log"));
        ASSERT_TRUE(service.waitForOutput("matchd: serving on", kStartSeconds))
            << service.output() << broker.output();
        for (Player& p : players) {
            p.writable = dir + p.name + "/";
            ASSERT_TRUE(std::filesystem::create_directories(p.writable));
        }
    }

    void TearDown() override {
        if (!HasFailure()) return;
        for (Player& p : players) {
            p.program.drain();
            std::cerr << "--- " << p.name << "\n" << p.program.output();
        }
        service.drain();
        broker.drain();
        std::cerr << "--- matchd\n" << service.output() << "--- broker\n" << broker.output();
    }

    /// A game of `player` on `script`, connecting to `online` with `extra` arguments.
    std::vector<std::string> simulator(const Player& player, const std::string& online,
                                       const std::vector<std::string>& extra,
                                       const std::string& script) const {
        std::vector<std::string> argv = {RelayCluster::simulator(),
                                         "--writable",
                                         player.writable,
                                         "--online",
                                         online,
                                         "--name",
                                         player.name,
                                         "--realtime",
                                         "10"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(writeScript(player, script));
        return argv;
    }

    /// Writes credentials for `player`, minted with the deployment's keys as the service mints
    /// them, into its writable directory: a returning player.
    void mintIdentity(const Player& player) const {
        const eng::Result<matchd::Authority> authority = matchd::Authority::load(local);
        ASSERT_TRUE(authority) << authority.error();
        const auto key = online::Nkey::generate(online::Nkey::Kind::USER);
        ASSERT_TRUE(key);
        const std::string jwt =
            authority->playerJwt(player.id, key->publicKey(), matchd::Authority::unixNow());
        ASSERT_TRUE(matchd::Authority::recordPlayer(local, player.id, key->publicKey()));
        ASSERT_TRUE(online::writeSecretFile(player.writable + online::PlayerIdentity::kCredentialsFile,
                                            online::PlayerIdentity::credentialsText(jwt, key->seed())));
        ASSERT_TRUE(online::writeSecretFile(player.writable + online::PlayerIdentity::kIdFile,
                                            online::playerIdText(player.id) + "\n"));
    }

    std::string local, url, scriptOutput;
    int port = 0;
    ChildProcess broker, service;
};

TEST_F(TlsGames, TwoNewPlayersRegisterSignInAndPlayAMatchToItsEndOverTls) {
    const std::vector<std::string> tls = {"--ca", local + "ca.pem", "--guest", local + "guest.creds"};
    ASSERT_NO_FATAL_FAILURE(startPrograms(
        [&](const Player& p) { return simulator(p, url, tls, quickMatchScript(p) + resultScript()); }));
    for (Player& p : players) {
        ASSERT_NO_FATAL_FAILURE(expectEndsWell(p, 300));
        EXPECT_NE(p.program.output().find("online registered as player "), std::string::npos) << p.name;
    }
    expectMirroredMatches(players[0].program.output(), players[1].program.output(), 1);
    EXPECT_TRUE(service.waitForOutput(" won by ", 5)) << service.output();
    // Registered over TLS, each keeps its seed to itself: no trace or log shows one.
    for (const std::string& text : {players[0].program.output(), players[1].program.output(),
                                    service.output(), broker.output(), scriptOutput})
        EXPECT_EQ(secretsIn(text), std::vector<std::string>{}) << text;
    // Nothing went in the clear: the broker requires TLS of every client.
    EXPECT_NE(broker.output().find("TLS required for client connections"), std::string::npos)
        << broker.output();
}

// Each case a returning player (credentials of its own) or a new one (the guest's), connecting as
// a careless or misconfigured client would: the client's own check of the broker's certificate
// refuses the connection, and the game is told it is signed out (g 0) well within its own wait for
// the answer; never signed in, nothing kept for a new player.
TEST_F(TlsGames, AClientThatCannotCheckTheBrokerOrSpeaksPlainToItIsRefusedAndItsGameToldSo) {
    // Another deployment's authority, as a player handed the wrong ca.pem has it.
    ASSERT_FALSE(
        runScript({"--write-only", dir + "other", "--port", std::to_string(port), "--tls"}, dir + "other.log")
            .empty());
    // A second broker of the deployment whose certificate, from the same authority, is for another
    // address: what a broker in the middle holding some certificate of the authority's shows.
    const int elsewhere = RelayCluster::freePort();
    ASSERT_NE(elsewhere, 0);
    std::ofstream(dir + "elsewhere.ext") << "subjectAltName=DNS:elsewhere.example,IP:10.9.9.9\n";
    ChildProcess issue;
    ASSERT_TRUE(issue.start(
        {"/bin/sh", "-c",
         "\"$0\" req -newkey rsa:2048 -nodes -subj /CN=elsewhere -keyout \"$1.key\" -out \"$1.csr\" && "
         "\"$0\" x509 -req -in \"$1.csr\" -CA \"$2ca.pem\" -CAkey \"$2ca.key\" -CAcreateserial "
         "-days 2 -extfile \"$1.ext\" -out \"$1.pem\"",
         TORVANEL_OPENSSL, dir + "elsewhere", local},
        dir + "issue.log"));
    ASSERT_TRUE(issue.waitForExit(kScriptSeconds) && issue.exitCode() == 0) << issue.output();
    std::ofstream(local + "nats-elsewhere.conf")
        << "listen: 127.0.0.1:" << elsewhere << "\ntls { cert_file: \"" << dir
        << "elsewhere.pem\", key_file: \"" << dir << "elsewhere.key\" }\ninclude ./broker.conf\n";
    ChildProcess impostor;
    ASSERT_TRUE(impostor.start({RelayCluster::natsServer(), "-c", local + "nats-elsewhere.conf"},
                               dir + "nats-elsewhere.log"));
    ASSERT_TRUE(impostor.waitForOutput("Server is ready", kStartSeconds)) << impostor.output();
    struct Case {
        const char* what;
        std::string online;
        std::vector<std::string> extra;
        bool registered;
        const char* reason;  // in the trace's line that says why
    };
    const std::string plain = "nats://127.0.0.1:" + std::to_string(port);
    const char* unknownAuthority = "unable to get local issuer certificate";
    const Case cases[] = {
        {"tls:// without the authority's certificate", url, {}, true, unknownAuthority},
        {"tls:// with another authority's certificate",
         url,
         {"--ca", dir + "other/ca.pem"},
         true,
         unknownAuthority},
        {"tls:// to a broker whose certificate is for another address",
         "tls://127.0.0.1:" + std::to_string(elsewhere),
         {"--ca", local + "ca.pem"},
         true,
         "IP address mismatch"},
        // The client library turns to TLS when the broker requires it: only a client that can
        // check the certificate then gets in (with --ca it does, encrypted all the same).
        {"nats:// to the TLS port without the authority's certificate", plain, {}, true, unknownAuthority},
        {"a new player registering without the authority's certificate",
         url,
         {"--guest", local + "guest.creds"},
         false,
         unknownAuthority},
    };
    Player& p = players[0];
    // The side bar's sign-in and the answer, 60 s of game time (6 s of the wall clock) at most.
    const std::string script =
        "launch\nadvance 1.5\ntap 432 33\nadvance 0.3\ntap 312 160\nawaitmessage g 60\nadvance 1\n";
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(p.writable);
        ASSERT_TRUE(std::filesystem::create_directories(p.writable));
        if (c.registered) {
            ASSERT_NO_FATAL_FAILURE(mintIdentity(p));
        }
        ChildProcess game;
        ASSERT_TRUE(game.start(simulator(p, c.online, c.extra, script),
                               dir + "game-" + std::to_string(++run) + ".log"));
        ASSERT_TRUE(game.waitForExit(kStartSeconds)) << "the game hung:\n" << game.output();
        EXPECT_EQ(game.exitCode(), 0) << game.output();
        const std::string& out = game.output();
        EXPECT_NE(out.find(" online message g 0"), std::string::npos) << out;
        EXPECT_EQ(out.find(" online message g 1"), std::string::npos) << out;
        EXPECT_EQ(out.find(" error "), std::string::npos) << "the answer came in time:\n" << out;
        const std::string says = c.registered ? " online sign-in failed: "
                                              : " online registration failed: the broker refused the guest: ";
        const size_t at = out.find(says);
        ASSERT_NE(at, std::string::npos) << out;
        EXPECT_NE(out.substr(at, out.find('\n', at) - at).find(c.reason), std::string::npos) << out;
        if (!c.registered) {
            EXPECT_FALSE(online::PlayerIdentity::registered(p.writable))
                << "nothing kept of a failed registration";
        }
    }
    service.drain();
    EXPECT_EQ(service.output().find("hello "), std::string::npos) << "nobody reached the service";
}

// What the script writes: every file holding a secret (a seed, a private key) readable by its owner
// alone, in a directory of the owner's alone, and what it prints names no secret. Run again, it
// keeps the authority (the ca.pem players were given stays good) and gives the broker a new
// certificate from it.
TEST_F(TlsGames, TheSetUpKeepsItsSecretsPrivateAndItsAuthorityFromRunToRun) {
    struct stat st {};
    ASSERT_EQ(::stat(local.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the set-up's directory";
    std::vector<std::string> secret;
    for (const auto& entry : std::filesystem::directory_iterator(local)) {
        if (!entry.is_regular_file() || secretsIn(fileText(entry.path())).empty()) continue;
        const std::string name = entry.path().filename();
        secret.push_back(name);
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    for (const char* expected :
         {"ca.key", "server.key", "operator.nk", "signing.nk", "matchd.creds", "guest.creds"})
        EXPECT_NE(std::find(secret.begin(), secret.end(), expected), secret.end())
            << expected << " holds a secret";
    EXPECT_EQ(secretsIn(scriptOutput), std::vector<std::string>{}) << scriptOutput;

    const std::string authority = fileText(local + "ca.pem"), certificate = fileText(local + "server.pem");
    ASSERT_FALSE(
        runScript({"--write-only", local, "--port", std::to_string(port), "--tls"}, dir + "again.log")
            .empty());
    EXPECT_EQ(fileText(local + "ca.pem"), authority) << "the authority is kept";
    EXPECT_NE(fileText(local + "server.pem"), certificate) << "a new certificate for the broker";
    ChildProcess verify;
    ASSERT_TRUE(verify.start({TORVANEL_OPENSSL, "verify", "-CAfile", local + "ca.pem", local + "server.pem"},
                             dir + "verify.log"));
    ASSERT_TRUE(verify.waitForExit(kStartSeconds));
    EXPECT_EQ(verify.exitCode(), 0) << verify.output();
}

// A client that speaks NATS in the clear to the TLS port (no client library's upgrade): the broker
// says it requires TLS, takes nothing of what follows (no answer to its ping) and closes.
TEST_F(TlsGames, TheBrokerRefusesAClientThatSpeaksInTheClear) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const timeval bound{long(kStartSeconds), 0};
    ASSERT_EQ(::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound), 0);
    ASSERT_EQ(::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    // Everything the broker sends until it closes (or the bound passes: then no "closed").
    std::string heard;
    bool closed = false;
    auto hear = [&](const std::function<bool()>& enough) {
        char buf[4096];
        while (!enough()) {
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0) {
                closed = n == 0 || errno == ECONNRESET;
                return;
            }
            heard.append(buf, size_t(n));
        }
    };
    hear([&] { return heard.find("\r\n") != std::string::npos; });
    EXPECT_NE(heard.find("\"tls_required\":true"), std::string::npos) << heard;
    const std::string clear = "CONNECT {\"verbose\":false,\"pedantic\":false}\r\nPING\r\n";
    ASSERT_EQ(::send(s, clear.data(), clear.size(), MSG_NOSIGNAL), ssize_t(clear.size()));
    hear([] { return false; });
    ::close(s);
    EXPECT_TRUE(closed) << "the broker closed the connection: " << heard;
    EXPECT_EQ(heard.find("PONG"), std::string::npos) << heard;
    EXPECT_TRUE(broker.waitForOutput("TLS handshake error", kStartSeconds)) << broker.output();
}

// The WebSocket listener (the game in a browser) serves wss:// with the same certificate: a TLS
// handshake that checks the certificate against the authority, and the address in it, succeeds.
TEST_F(TlsGames, TheWebSocketListenerServesTheCertificateOfTheAuthority) {
    std::smatch found;
    const std::string log = broker.output();
    ASSERT_TRUE(std::regex_search(
        log, found, std::regex("Listening for websocket clients on wss://127\\.0\\.0\\.1:([0-9]+)")))
        << log;
    const std::string address = "127.0.0.1:" + found[1].str();
    int run = 0;
    for (const auto& [authority, verified] :
         {std::pair{local + "ca.pem", true}, std::pair{std::string("/dev/null"), false}}) {
        SCOPED_TRACE(authority);
        ChildProcess handshake;
        ASSERT_TRUE(
            handshake.start({"/bin/sh", "-c",
                             "exec \"$0\" s_client -connect \"$1\" -CAfile \"$2\" -verify_ip 127.0.0.1 "
                             "-verify_return_error < /dev/null",
                             TORVANEL_OPENSSL, address, authority},
                            dir + "handshake-" + std::to_string(++run) + ".log"));
        ASSERT_TRUE(handshake.waitForExit(kStartSeconds)) << handshake.output();
        EXPECT_EQ(handshake.exitCode() == 0, verified) << handshake.output();
        EXPECT_EQ(handshake.output().find("Verify return code: 0 (ok)") != std::string::npos, verified)
            << handshake.output();
    }
}

}  // namespace
