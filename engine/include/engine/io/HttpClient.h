#pragma once
// Asynchronous HTTP GET. The transfer runs on a worker thread of the client; its response is queued
// and delivered on the main thread by the director's frame loop (never from the worker). HTTPS
// verifies certificates and host names. The body is capped (default 64 KiB): a longer reply fails.
// Plain http is refused unless the request allows it, and then only to this machine (a local test
// server): such a request and its redirects never leave the loopback address. https always works.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace eng {

template <class T>
class EnginePart;

struct HttpResponse {
    bool succeed = false;  // transfer completed (any status)
    long statusCode = 0;   // HTTP status, 0 when no reply
    std::string body;
    std::string error;  // why it failed, empty on success
    std::string tag;
};

/// One GET and how it is made. Every field but the URL has the client's default, and each
/// request carries its own: nothing one caller sets reaches another caller's requests.
struct HttpRequest {
    static constexpr long kDefaultConnectTimeoutSeconds = 10;
    static constexpr long kDefaultTotalTimeoutSeconds = 30;
    static constexpr size_t kDefaultMaxBodyBytes = 64 * 1024;

    std::string url = {};
    /// Handed back in the response.
    std::string tag = {};
    /// Seconds to connect, and for the whole transfer; 0 or less takes the default.
    long connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
    long totalTimeoutSeconds = kDefaultTotalTimeoutSeconds;
    /// A longer reply fails.
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    /// Off by default: an unencrypted reply could be changed on the way. On, http is allowed to
    /// this machine only (isLoopbackUrl), and every redirect must stay on it, whatever its scheme.
    bool allowPlainHttp = false;
    /// An extra CA bundle file to trust (a test server's own certificate); empty: the system's.
    std::string caFile = {};
};

/// Whether the URL's host is this machine by its address: an IPv4 literal in 127.0.0.0/8, the IPv6
/// literal [::1], or "localhost". A name that merely resolves to one of them does not count.
[[nodiscard]] bool isLoopbackUrl(const std::string& url);

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    static HttpClient* getInstance();
    /// Waits for the worker to stop; pending callbacks are dropped, never called.
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    /// Starts a GET. Only https URLs (and http ones to this machine when the request allows it)
    /// are accepted, redirects included; others fail at once (reply delivered by the next dispatch
    /// with succeed = false). A redirect that breaks the rules fails the request. The callback runs on the
    /// main thread, exactly once, unless the client is destroyed first.
    void get(HttpRequest request, Callback cb);
    /// Delivers finished replies on the calling (main) thread.
    void dispatchResponses();
    /// What the director calls once a frame: dispatchResponses when a client exists, else nothing.
    static void pump();
    /// Blocks the calling thread until every request started so far has finished on the worker
    /// (its reply queued, still undelivered) or `maxSeconds` have passed; true when all finished.
    /// For tools and tests that must not race the worker; the game never waits.
    bool waitUntilIdle(double maxSeconds);
    /// Requests started and not yet delivered.
    size_t pending() const;

    struct Impl;

private:
    template <class>
    friend class EnginePart;
    HttpClient();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
