/*
 * Checks an HTTP client singleton from request to delivered reply, first against loopback servers
 * on their own threads, then against a fake device plugged into the engine's backend. A test
 * starts requests, waits for the client to go idle and calls pump(), and only in that call may the
 * callbacks run and fill the list of replies. The fixture destroys the client before and after a
 * test, so no request or reply carries over from one to the next. Expectations come from case
 * tables, and the servers' own counts of connections and requests show whether a refused request
 * stayed off the network.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/io/HttpClient.h"
#include "support/LoopbackServer.h"
#include "support/TestDir.h"

namespace {

using eng::HttpClient;
using eng::HttpRequest;
using eng::HttpResponse;

using support::LoopbackServer;

// With withLength false the Content-Length header is left out, so only the closing connection
// marks the body's end and the client can't learn the size before reading. With it, a body of
// "hello" is announced as Content-Length: 5.
std::string reply(const std::string& status, const std::string& body, bool withLength = true) {
    std::string r = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    if (withLength) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

using support::closedLoopbackPort;

// A self-signed certificate for one subject alternative name ("IP:127.0.0.1",
// "DNS:elsewhere.invalid") and its key, made afresh for each test.
struct SelfSigned {
    // The signature covers the other fields, so X509_sign has to come last; anything set after it
    // would make the certificate invalid.
    explicit SelfSigned(const char* altName) {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        // X.509 versions count from zero: 2 means version 3, the one that allows extensions such
        // as the alternative name below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Validity starts an hour in the past, so a small difference in clock reading can't make
        // the certificate not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("loopback"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed. It can therefore serve as its own CA file.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, altName)) {
            // X509_add_ext stores a copy, so the extension made here still has to be freed.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    // Runs while a TlsServer may have used the same pair: SSL_CTX holds its own references to
    // certificate and key, so this only drops ours.
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    /// Writes the certificate as PEM (a CA file that trusts exactly it).
    bool writePem(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return false;
        const bool ok = PEM_write_X509(f, cert) == 1;
        // fclose comes first in the expression so the file is closed even when the PEM write
        // failed. Its result counts too, because buffered bytes may reach the disk only here.
        return std::fclose(f) == 0 && ok;
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

// A loopback HTTPS server on its own thread, answering every request with `reply`. A client that
// refuses the certificate ends the handshake; the server counts the connection and goes on.
class TlsServer {
public:
    // The socket listens before the thread starts and before the constructor returns, so url() has
    // its port and a client may connect at once, even if accept() has not been reached yet.
    TlsServer(const SelfSigned& identity, std::string reply) : reply_(std::move(reply)) {
        // OpenSSL writes with plain write(): a client that hung up must not kill the test with
        // SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        ctx_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx_, identity.cert);
        SSL_CTX_use_PrivateKey(ctx_, identity.key);
        fd_ = support::listenOnLoopback(port_);
        // Without a socket no thread is started; the destructor's joinable() check covers this
        // case.
        if (fd_ < 0) return;
        thread_ = std::thread([this] { run(); });
    }
    // Shutting the listening socket down makes the blocked accept() fail, which ends run(). Only
    // after the join are the descriptor closed and the context freed, since the thread uses both
    // until then.
    ~TlsServer() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        SSL_CTX_free(ctx_);
    }
    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }
    int connections() const { return connections_; }
    /// Requests received whole, after a handshake.
    int requests() const { return requests_; }

private:
    // Serves one connection at a time until accept() fails. A failed handshake skips the reading
    // and replying but still goes through the cleanup at the end of the loop, so the next client
    // finds the server ready.
    void run() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            // Counted before the handshake, so a client that rejects the certificate still shows
            // up as a connection but not as a request.
            ++connections_;
            SSL* ssl = SSL_new(ctx_);
            SSL_set_fd(ssl, c);
            if (SSL_accept(ssl) == 1) {
                std::string request;
                char buf[4096];
                // A request may arrive in several reads, so they are gathered until the blank line
                // that ends the headers. The size limit ends the loop for input that never sends
                // one, and such input gets no reply.
                while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
                    int n = SSL_read(ssl, buf, sizeof buf);
                    if (n <= 0) break;
                    request.append(buf, size_t(n));
                }
                if (request.find("\r\n\r\n") != std::string::npos) {
                    // Raised before the reply is sent, so a test that already holds the reply
                    // reads the new count.
                    ++requests_;
                    SSL_write(ssl, reply_.data(), int(reply_.size()));
                }
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            // OpenSSL keeps its errors in a queue per thread; what a refused handshake left there
            // must not carry over to the next connection.
            ERR_clear_error();
            ::close(c);
        }
    }

    std::string reply_;
    SSL_CTX* ctx_ = nullptr;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // The counters are written by the server thread and read by the test thread, hence atomic.
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
};

constexpr double kGuardSeconds = 30;  // only against a hung test, never a measurement
// Small enough that a body exactly at the limit (16 bytes) and one just over it (17) are cheap to
// send.
constexpr size_t kCap = 16;

// GoogleTest constructs engine_ before SetUp and destroys it after TearDown, so the client is
// always torn down while the engine still exists.
class Http : public ::testing::Test {
protected:
    void SetUp() override { HttpClient::destroyInstance(); }
    void TearDown() override { HttpClient::destroyInstance(); }
    eng::Engine engine_{eng::headless::backend()};
    static HttpClient* http() { return HttpClient::getInstance(); }

    /// The options of these tests: short timeouts, a small cap, plain http to the loopback server.
    static HttpRequest request(const std::string& url, const std::string& tag = "") {
        // The tag comes back in the response and is how tests match replies to requests when
        // several are under way.
        return HttpRequest{.url = url,
                           .tag = tag,
                           .connectTimeoutSeconds = 5,
                           .totalTimeoutSeconds = 10,
                           .maxBodyBytes = kCap,
                           .allowPlainHttp = true};
    }
    /// Starts a GET whose reply lands in `replies`.
    void get(HttpRequest r) {
        // The callback holds a pointer to the fixture. TearDown destroys the client before
        // `replies` goes away, so no callback is left that could write to it.
        http()->get(std::move(r), [this](const HttpResponse& reply) { replies.push_back(reply); });
    }
    void get(const std::string& url, const std::string& tag = "") { get(request(url, tag)); }
    /// Lets the worker finish, checks nothing arrived on its own, then delivers.
    void finishAndPump() {
        // ASSERT leaves only this helper, not the calling test. After a timeout nothing is pumped
        // and `replies` stays empty, which the callers' own size checks then catch.
        ASSERT_TRUE(http()->waitUntilIdle(kGuardSeconds));
        EXPECT_TRUE(replies.empty()) << "a reply arrived before the frame pump";
        HttpClient::pump();
    }

    std::vector<HttpResponse> replies;
};

TEST_F(Http, RepliesAreDeliveredByThePumpOnly) {
    // The cap is inclusive: 16 bytes must pass and 17 must fail.
    const std::string big(kCap + 1, 'x'), exact(kCap, 'y');
    LoopbackServer server([&](const std::string& req) {
        // Comparing the position with 0 ties the match to the start of the request line, and the
        // space after the path keeps "/big " from matching "/bigunsized ".
        if (req.find("GET /good ") == 0) return reply("200 OK", "hello");
        if (req.find("GET /missing ") == 0) return reply("404 Not Found", "nope");
        if (req.find("GET /exact ") == 0) return reply("200 OK", exact);
        if (req.find("GET /big ") == 0) return reply("200 OK", big);
        if (req.find("GET /bigunsized ") == 0) return reply("200 OK", big, false);
        if (req.find("GET /toFile ") == 0)
            return std::string(
                "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n"
                "Content-Length: 0\r\n\r\n");
        return reply("500 Internal Server Error", "");
    });
    struct Case {
        std::string url;
        bool succeed;
        long status;
        std::string body;
    };
    // An HTTP error status still counts as success: 404 arrives with its status and body. Failure
    // means no usable reply at all, and its status is expected to be 0.
    const Case cases[] = {
        {server.url("/good"), true, 200, "hello"},
        {server.url("/missing"), true, 404, "nope"},
        {server.url("/exact"), true, 200, exact},
        {server.url("/big"), false, 0, ""},         // declared too long
        {server.url("/bigunsized"), false, 0, ""},  // found too long while reading
        {server.url("/toFile"), false, 0, ""},      // a redirect may not leave http(s)
        {"http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/", false, 0, ""},
        {server.url("/good", "https"), false, 0, ""},  // no certificate, no reply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        replies.clear();
        get(c.url, "t");
        // The worker may already have finished by now. A request counts as pending until its reply
        // is delivered, not merely until the transfer ends, so the expected 1 doesn't depend on
        // timing.
        EXPECT_EQ(http()->pending(), 1u);
        finishAndPump();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(http()->pending(), 0u);
        const HttpResponse& r = replies[0];
        EXPECT_EQ(r.succeed, c.succeed) << r.error;
        if (c.succeed) {
            EXPECT_EQ(r.statusCode, c.status);
            EXPECT_EQ(r.body, c.body);
            EXPECT_EQ(r.error, "");
        } else {
            EXPECT_NE(r.error, "");
            EXPECT_EQ(r.body, "") << "a failed reply hands over no partial body";
        }
        EXPECT_EQ(r.tag, "t");
        // A second pump must find nothing left to deliver.
        HttpClient::pump();
        EXPECT_EQ(replies.size(), 1u) << "delivered once";
    }
}

TEST_F(Http, SchemesOutsideHttpsFailWithoutAConnection) {
    LoopbackServer server([](const std::string&) { return reply("200 OK", "hello"); });
    // The first address would answer if asked, so its failure can only come from the rule. The
    // others have a foreign scheme, are empty, or have no scheme.
    const std::string urls[] = {server.url("/x"), "file:///etc/passwd", "ftp://127.0.0.1/", "",
                                "127.0.0.1/x"};
    for (const std::string& url : urls) {
        HttpRequest r = request(url);
        r.allowPlainHttp = false;
        get(r);
    }
    EXPECT_TRUE(replies.empty()) << "even a refused request answers in the pump, not at once";
    finishAndPump();
    ASSERT_EQ(replies.size(), std::size(urls));
    for (const HttpResponse& r : replies) {
        EXPECT_FALSE(r.succeed);
        EXPECT_EQ(r.statusCode, 0);
    }
    // Refused before any socket was opened, not after a connection.
    EXPECT_EQ(server.connections(), 0);
}

TEST(HttpLoopback, OnlyAddressesOfThisMachineCount) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/x", true},
        {"http://127.255.1.2", true},
        {"https://127.0.0.1", true},
        {"http://localhost/", true},
        {"http://LOCALHOST:1", true},
        {"http://[::1]:99/", true},
        {"http://user:pw@127.0.0.1/", true},
        // Names that only look like it, or that a resolver may send anywhere.
        {"http://127.example.com", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com", false},
        {"http://127.0.0.1@cdn.example.test/", false},
        {"http://cdn.example.test#@127.0.0.1", false},
        // Addresses that are not the loopback ones, or that the rule does not name.
        {"http://0.0.0.0:80", false},
        {"http://128.0.0.1", false},
        {"http://[::ffff:127.0.0.1]", false},
        {"http://[::2]", false},
        {"", false},
        {"127.0.0.1", false},
    };
    for (const auto& [url, loopback] : cases) EXPECT_EQ(eng::isLoopbackUrl(url), loopback) << url;
}

TEST_F(Http, PlainHttpRequestsAndTheirRedirectsStayOnThisMachine) {
    // 0.0.0.0 reaches this very server, yet is no loopback address: a redirect there is the way
    // out to another host that a test can watch.
    LoopbackServer server([](const std::string& req) {
        // Builds a redirect without a body; Connection: close makes the client open a new
        // connection for the next hop.
        auto to = [](const std::string& where) {
            return "HTTP/1.1 302 Found\r\nLocation: " + where +
                   "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        };
        const size_t host = req.find("\r\nHost: ");
        const size_t hostEnd = req.find("\r\n", host + 2);
        const std::string hostPort = req.substr(host + 8, hostEnd - host - 8);
        const std::string self = hostPort.substr(hostPort.rfind(':') + 1);
        // Skips the 4 characters of "GET " and takes everything up to the next space: "GET /away
        // HTTP/1.1" gives "/away".
        const std::string path = req.substr(4, req.find(' ', 4) - 4);
        if (path == "/to-loopback") return to("http://127.0.0.1:" + self + "/final");
        if (path == "/to-localhost") return to("http://localhost:" + self + "/final");
        if (path == "/relative") return to("/final");
        if (path == "/away") return to("http://0.0.0.0:" + self + "/final");
        if (path == "/away-https") return to("https://0.0.0.0:" + self + "/final");
        // Points at itself, so only the client's limit on redirects ends the chain.
        if (path == "/loop") return to("/loop");
        return reply("200 OK", "final");
    });
    const std::string base = server.url("");
    const std::string self = base.substr(base.rfind(':') + 1);
    struct Case {
        std::string url;
        bool succeed;
        const char* error;  // part of the error, when it fails
    };
    const Case cases[] = {
        {server.url("/to-loopback"), true, ""},
        {server.url("/to-localhost"), true, ""},
        {server.url("/relative"), true, ""},
        {server.url("/away"), false, "only allowed to this machine"},
        {server.url("/away-https"), false, "may not leave this machine"},
        {server.url("/loop"), false, "redirects"},
        {"http://0.0.0.0:" + self + "/final", false, "only allowed to this machine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        replies.clear();
        // The server's record of requests grows over all cases, so only entries from this index on
        // belong to the current one.
        const size_t before = server.requests().size();
        get(c.url);
        finishAndPump();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].succeed, c.succeed) << replies[0].error;
        EXPECT_EQ(replies[0].body, c.succeed ? "final" : "");
        // For the successful cases the expected text is empty, and an empty string is found in any
        // error, so this line checks only the failures.
        EXPECT_NE(replies[0].error.find(c.error), std::string::npos) << replies[0].error;
        // The first hop, such as "/away", may well be in the record; what must not appear is the
        // "/final" request it pointed to.
        if (!c.succeed) {
            const std::vector<std::string> seen = server.requests();
            for (size_t i = before; i < seen.size(); ++i)
                EXPECT_NE(seen[i].rfind("GET /final ", 0), 0u) << "a refused address was asked";
        }
    }
}

/// An environment variable set (or unset) for the life of the object, then put back.
class EnvVar {
public:
    // A null value removes the variable, which is not the same as setting it to an empty string.
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once the variable is changed.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the wrong moment.
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A proxy that the environment names never sees plain http to this machine (what it answered
// would stand for this machine's reply), while https still goes the way the system says.
TEST_F(Http, PlainHttpToThisMachineNeverGoesThroughAProxy) {
    LoopbackServer server([](const std::string&) { return reply("200 OK", "direct"); });
    // Plain requests would get the body "proxied", which tells a detour apart from the server's
    // "direct". A CONNECT is refused with 403: the https part needs only to see that the proxy was
    // asked, not a working tunnel.
    LoopbackServer proxy([](const std::string& req) {
        return req.rfind("CONNECT ", 0) == 0
                   ? std::string("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                   : reply("200 OK", "proxied");
    });
    const std::string proxyUrl = proxy.url("");
    // An exclusion list inherited from the environment could keep requests away from the proxy and
    // make the test pass or fail for the wrong reason.
    const EnvVar noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
    const std::string port = server.url("").substr(server.url("").rfind(':') + 1);
    for (const char* variable : {"http_proxy", "all_proxy", "ALL_PROXY"}) {
        SCOPED_TRACE(variable);
        const EnvVar set(variable, proxyUrl.c_str());
        for (const std::string& url : {server.url("/policy"), "http://localhost:" + port + "/policy"}) {
            SCOPED_TRACE(url);
            replies.clear();
            get(url);
            finishAndPump();
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_TRUE(replies[0].succeed) << replies[0].error;
            EXPECT_EQ(replies[0].body, "direct");
        }
    }
    // Has to be checked before the next loop, which does reach the proxy.
    EXPECT_EQ(proxy.connections(), 0);

    // Nothing listens on this port, so a request that bypassed the proxy would fail as well; the
    // proxy's record is what tells the two apart.
    const std::string closed = "https://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/policy";
    for (const char* variable : {"https_proxy", "all_proxy", "ALL_PROXY"}) {
        SCOPED_TRACE(variable);
        const EnvVar set(variable, proxyUrl.c_str());
        const size_t before = proxy.requests().size();
        replies.clear();
        HttpRequest r = request(closed);
        r.allowPlainHttp = false;
        get(r);
        finishAndPump();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_FALSE(replies[0].succeed);
        const std::vector<std::string> seen = proxy.requests();
        ASSERT_EQ(seen.size(), before + 1) << "https goes through the proxy the system names";
        EXPECT_EQ(seen.back().rfind("CONNECT 127.0.0.1:", 0), 0u) << seen.back();
    }
}

TEST_F(Http, ACallbackMayStartTheNextRequest) {
    // The body is the two characters after "GET ", so "/1" and "/2" show which request each reply
    // belongs to.
    LoopbackServer server([](const std::string& req) { return reply("200 OK", req.substr(4, 2)); });
    http()->get(request(server.url("/1")), [&](const HttpResponse& r) {
        replies.push_back(r);
        get(server.url("/2"));
    });
    // This pump delivers the first reply, whose callback starts the second request while the pump
    // is still running.
    finishAndPump();
    ASSERT_EQ(replies.size(), 1u);
    // finishAndPump() can't be used a second time here, since it expects `replies` to be empty and
    // the first reply is still in it.
    ASSERT_TRUE(http()->waitUntilIdle(kGuardSeconds));
    HttpClient::pump();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].body, "/1");
    EXPECT_EQ(replies[1].body, "/2");
}

TEST_F(Http, ASilentServerTimesOut) {
    LoopbackServer server([](const std::string&) { return std::string(LoopbackServer::kHold); });
    HttpRequest r = request(server.url("/silent"));
    // Far below the 30 second guard, so it is the request's own timeout that ends the wait.
    r.connectTimeoutSeconds = 1;
    r.totalTimeoutSeconds = 1;
    get(r);
    finishAndPump();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].succeed);
    EXPECT_NE(replies[0].error, "");
}

TEST_F(Http, ShutdownWithATransferInFlightJoinsAndCallsNothing) {
    LoopbackServer server([](const std::string&) { return std::string(LoopbackServer::kHold); });
    bool called = false;
    // Two requests, so shutdown has to deal with one that may be in transfer and one behind it.
    // The callbacks refer to a local variable, and neither may run during or after
    // destroyInstance().
    http()->get(request(server.url("/slow")), [&](const HttpResponse&) { called = true; });
    http()->get(request(server.url("/queued")), [&](const HttpResponse&) { called = true; });
    HttpClient::destroyInstance();
    HttpClient::pump();  // no client: nothing happens
    EXPECT_FALSE(called);
}

TEST_F(Http, HttpsChecksTheCertificateAndTheHostName) {
    namespace fs = std::filesystem;
    const fs::path dir = support::freshTestDir("io.");
    const SelfSigned loopback("IP:127.0.0.1"), elsewhere("DNS:elsewhere.invalid");
    const std::string loopbackPem = (dir / "loopback.pem").string(),
                      elsewherePem = (dir / "elsewhere.pem").string();
    ASSERT_TRUE(loopback.writePem(loopbackPem));
    ASSERT_TRUE(elsewhere.writePem(elsewherePem));

    struct Case {
        const char* what;
        // A reference, so the two identities have to be declared before the table and outlive it.
        const SelfSigned& identity;
        std::string caFile;  // empty: the system's bundle
        bool succeed;
    };
    // Trust and host name are varied separately: the third case passes the trust check and fails
    // on the name alone, the fourth names the right address but is checked against the other
    // certificate.
    const Case cases[] = {
        {"a certificate nobody vouches for", loopback, "", false},
        {"trusted, and naming the server", loopback, loopbackPem, true},
        {"trusted, but naming another host", elsewhere, elsewherePem, false},
        {"naming the server, but not the trusted one", loopback, elsewherePem, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so its counters start at zero and the expected counts are
        // absolute.
        TlsServer server(c.identity, reply("200 OK", "secret"));
        HttpRequest r = request(server.url("/policy"));
        r.allowPlainHttp = false;
        r.caFile = c.caFile;
        replies.clear();
        get(r);
        finishAndPump();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].succeed, c.succeed) << replies[0].error;
        EXPECT_EQ(replies[0].body, c.succeed ? "secret" : "");
        EXPECT_EQ(server.connections(), 1) << "the failure is the certificate's, not the connection's";
        EXPECT_EQ(server.requests(), c.succeed ? 1 : 0) << "no request goes to an unverified server";
    }
}

TEST_F(Http, EachRequestKeepsItsOwnOptions) {
    // Requests with different options in flight together, to the same plain-http server: what one
    // allows, another with the defaults does not get.
    const std::string big(HttpRequest::kDefaultMaxBodyBytes + 1, 'b');
    LoopbackServer server([&](const std::string&) { return reply("200 OK", big); });
    const std::string url = server.url("/big");
    struct Case {
        const char* tag;
        HttpRequest request;
        bool succeed;
        const char* error;  // part of the error, when it fails
    };
    // The last case sets its cap to exactly the body's size, which is still allowed. It also
    // follows two stricter requests, so options sticking to the client would show up here.
    const Case cases[] = {
        {"allows all", {.url = url, .maxBodyBytes = 2 * big.size(), .allowPlainHttp = true}, true, ""},
        {"defaults", {.url = url}, false, "plain http"},
        {"plain http, default cap", {.url = url, .allowPlainHttp = true}, false, "larger than"},
        {"allows all again", {.url = url, .maxBodyBytes = big.size(), .allowPlainHttp = true}, true, ""},
    };
    // All requests are started before any wait, so they are outstanding together.
    for (const Case& c : cases) {
        HttpRequest r = c.request;
        r.tag = c.tag;
        get(r);
    }
    finishAndPump();
    ASSERT_EQ(replies.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Looked up by tag, so the test does not depend on the order in which replies arrive.
        auto it = std::find_if(replies.begin(), replies.end(),
                               [&](const HttpResponse& r) { return r.tag == c.tag; });
        ASSERT_NE(it, replies.end());
        EXPECT_EQ(it->succeed, c.succeed) << it->error;
        EXPECT_EQ(it->body.size(), c.succeed ? big.size() : 0u);
        EXPECT_NE(it->error.find(c.error), std::string::npos) << it->error;
    }
    EXPECT_EQ(server.connections(), 3) << "the refused one never connects";
}

}  // namespace

// A backend's own HTTP device (the browser's fetch) takes the requests in libcurl's place: the
// client's rules still decide what may go out, with the device telling a URL's host; a reply the
// device hands back is delivered by the frame pump, tagged, once; and a device that answers after
// the client went reaches nothing.
namespace device {

HttpResponse ok(const std::string& body) {
    HttpResponse r;
    r.succeed = true;
    r.statusCode = 200;
    r.body = body;
    return r;
}

// Stands in for a device by recording requests instead of sending them. The entries at one index
// in `asked` and `answers` belong together, and the test decides when, or whether, to call the
// answer.
struct FakeDevice {
    std::vector<HttpRequest> asked;
    std::vector<std::function<void(HttpResponse)>> answers;
    // The get function stored in the backend points back to this object, so the object must
    // outlive the engine that uses it; the test declares it first for that reason.
    eng::Backend backend() {
        eng::Backend b = eng::headless::backend();
        b.http.get = [this](const HttpRequest& r, std::function<void(HttpResponse)> done) {
            asked.push_back(r);
            answers.push_back(std::move(done));
        };
        // The platform's own parser: "here" is this machine's name in these tests.
        b.http.host = [](const std::string& url) {
            const size_t start = url.find("://");
            if (start == std::string::npos) return std::string();
            std::string host = url.substr(start + 3, url.find_first_of(":/", start + 3) - start - 3);
            return host == "HERE" ? std::string("127.0.0.1") : host;
        };
        return b;
    }
};

TEST(HttpDevice, RequestsGoToTheBackendsDeviceUnderTheClientsRules) {
    FakeDevice fake;
    eng::Engine engine(fake.backend());
    std::vector<HttpResponse> replies;
    auto get = [&](const std::string& url, bool plain) {
        // The URL doubles as the tag, so a reply can be traced to its request although the device
        // never sees the tag.
        HttpClient::getInstance()->get(HttpRequest{.url = url, .tag = url, .allowPlainHttp = plain},
                                       [&](const HttpResponse& r) { replies.push_back(r); });
    };
    struct Case {
        const char* url;
        bool plainHttp;
        bool goesOut;
    };
    const Case cases[] = {
        {"https://example.invalid/p.json", false, true},
        {"http://example.invalid/p.json", false, false},  // plain http is not allowed
        {"http://example.invalid/p.json", true, false},   // only to this machine
        {"http://HERE:8080/p.json", true, true},          // the device says HERE is this machine
        {"ftp://HERE/p.json", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        fake.asked.clear();
        fake.answers.clear();
        replies.clear();
        get(c.url, c.plainHttp);
        // Checked straight after get(), with no wait: the device is expected to be called inside
        // get() itself, and a refused request must not reach it.
        EXPECT_EQ(fake.asked.size(), c.goesOut ? 1u : 0u);
        EXPECT_TRUE(replies.empty()) << "nothing is delivered inside get()";
        if (c.goesOut) {
            EXPECT_EQ(fake.asked[0].url, c.url);
            EXPECT_EQ(fake.asked[0].tag, "") << "the tag stays with the client";
            fake.answers[0](ok("{}"));
            EXPECT_TRUE(replies.empty()) << "the device's answer waits for the frame pump";
        }
        // Refused requests are answered here as well, with a failure, so the caller gets exactly
        // one reply either way.
        HttpClient::pump();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].tag, c.url);
        EXPECT_EQ(replies[0].succeed, c.goesOut) << replies[0].error;
        if (c.goesOut) {
            EXPECT_EQ(replies[0].body, "{}");
        }
        HttpClient::pump();
        EXPECT_EQ(replies.size(), 1u) << "delivered once";
        EXPECT_EQ(HttpClient::getInstance()->pending(), 0u);
    }
    // The free function follows the device's host parser too: "HERE" is a loopback address only
    // because the fake maps it to 127.0.0.1.
    EXPECT_TRUE(eng::isLoopbackUrl("http://HERE/"));
    EXPECT_FALSE(eng::isLoopbackUrl("http://example.invalid/"));

    // Answered after the client went: dropped, and a new client does not get it either.
    get("https://example.invalid/late", false);
    // The last case of the loop cleared the answers and never reached the device, so index 0 is
    // the late request's answer.
    ASSERT_EQ(fake.answers.size(), 1u);
    HttpClient::destroyInstance();
    fake.answers[0](ok("late"));
    // No client exists at this point; the next line's getInstance() creates a new one, and the
    // pump after it checks that the late answer did not land there.
    HttpClient::pump();
    EXPECT_EQ(HttpClient::getInstance()->pending(), 0u);
    HttpClient::pump();
    // The one reply left is the refusal from the loop's last case, as `replies` was not cleared
    // since.
    EXPECT_TRUE(replies.size() == 1u) << "nothing of the old client's reached anyone";
}

}  // namespace device
