#pragma once
// Asynchronous HTTP GET. The transfer runs on a worker thread of the client; its response is queued
// and delivered on the main thread by the director's frame loop (never from the worker). HTTPS
// verifies certificates and host names. The body is capped (default 64 KiB): a longer reply fails.
// Plain http is refused unless the caller allows it (a local test server); https always works.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace eng {

struct HttpResponse {
    bool succeed = false;  // transfer completed (any status)
    long statusCode = 0;   // HTTP status, 0 when no reply
    std::string body;
    std::string error;  // why it failed, empty on success
    std::string tag;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    static HttpClient* getInstance();
    /// Waits for the worker to stop; pending callbacks are dropped, never called.
    static void destroyInstance();

    /// Starts a GET. Only https URLs (and http ones when allowed) are accepted, redirects included;
    /// others fail at once (reply delivered by the next dispatch with succeed = false). The callback
    /// runs on the main thread, exactly once, unless the client is destroyed first.
    void get(const std::string& url, Callback cb, const std::string& tag = "");
    void setTimeoutSeconds(long connect, long total);
    void setMaxBodyBytes(size_t bytes);
    /// Off by default: an unencrypted reply could be changed on the way.
    void setAllowPlainHttp(bool allow);
    /// Extra CA bundle file (tests with their own server certificate).
    void setCaFile(const std::string& path);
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
    ~HttpClient();

private:
    HttpClient();
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
