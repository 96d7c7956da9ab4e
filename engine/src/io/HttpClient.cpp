#include "engine/io/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "CurlLibrary.h"
#include "engine/core/Engine.h"

namespace eng {

namespace {

// Counts clients ever made, so a callback that ends one client and starts another is noticed.
uint64_t g_httpGeneration = 0;

HttpClient* currentClient() {
    Engine* e = Engine::current();
    return e ? e->http.peek() : nullptr;
}

constexpr long kMaxRedirects = 5;

// A request as the worker makes it: its own options, copied from the caller's.
struct Request {
    uint64_t id = 0;
    HttpRequest options;
};

struct Finished {
    uint64_t id = 0;
    HttpResponse response;
};

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The host of a URL as curl connects to it (user, password and port taken off, an IPv6 literal in
// brackets, an IPv4 one in its dotted form), lower case; "" when the text is not a URL.
std::string hostOf(const std::string& url) {
    if (const Engine* e = Engine::current(); e && e->backend().http.host) {
        std::string host = e->backend().http.host(url);
        for (char& c : host)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return host;
    }
    const CurlLibrary* lib = CurlLibrary::get();
    if (!lib) return {};
    CURLU* u = lib->url();
    if (!u) return {};
    std::string host;
    char* part = nullptr;
    if (lib->urlSet(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        lib->urlGet(u, CURLUPART_HOST, &part, 0) == CURLUE_OK && part)
        host = part;
    lib->free(part);
    lib->urlCleanup(u);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return host;
}

// Why a request may not go to `url`, empty when it may. A redirect is held to the same scheme
// rules as the request, and one made while plain http is allowed must stay on this machine.
std::string refusal(const HttpRequest& request, const std::string& url, bool redirect) {
    const bool https = startsWithNoCase(url, "https://");
    const bool http = startsWithNoCase(url, "http://");
    if (!https && !http) return redirect ? "redirect to an unsupported URL" : "unsupported URL";
    if (!request.allowPlainHttp) return https ? "" : "plain http is not allowed";
    if (isLoopbackUrl(url)) return "";
    if (http) return "plain http is only allowed to this machine";
    return redirect ? "a redirect may not leave this machine" : "";
}

// What a transfer writes into, shared with the curl callbacks of that transfer.
struct Transfer {
    std::string body;
    size_t maxBody = 0;
    bool overCap = false;
    const std::atomic<bool>* stopping = nullptr;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->maxBody) {
        t->overCap = true;
        return 0;  // anything other than n aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->stopping->load() ? 1 : 0;  // non-zero aborts
}

}  // namespace

bool isLoopbackUrl(const std::string& url) {
    std::string host = hostOf(url);
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        in6_addr v6{};
        return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

struct HttpClient::Impl {
    uint64_t nextId = 1;
    std::unordered_map<uint64_t, Callback> callbacks;  // main thread only
    std::unordered_map<uint64_t, std::string> tags;    // main thread only

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;  // a transfer ended
    size_t inFlight = 0;               // guarded by mutex: queued or running
    std::deque<Request> queue;         // guarded by mutex
    std::deque<Finished> done;         // guarded by mutex
    std::atomic<bool> stopping{false};
    std::thread worker;
    // The backend's device's transfers hold this: false once the client went (main thread only).
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // libcurl, loaded on the main thread before the worker that uses it starts.
    const CurlLibrary* library = nullptr;

    /// Request `id` ends without going out: its reply, with `why`, comes with the next poll.
    void failNow(uint64_t id, std::string why) {
        Finished f;
        f.id = id;
        f.response.error = std::move(why);
        std::lock_guard<std::mutex> lock(mutex);
        done.push_back(std::move(f));
    }

    /// False when there is no libcurl to make requests with.
    bool ensureWorker() {
        if (worker.joinable()) return true;
        library = CurlLibrary::get();
        if (!library) return false;
        worker = std::thread([this] { run(); });
        return true;
    }

    void run() {
        for (;;) {
            Request req;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping.load() || !queue.empty(); });
                if (stopping.load()) return;
                req = std::move(queue.front());
                queue.pop_front();
            }
            HttpResponse response = perform(req);
            {
                std::lock_guard<std::mutex> lock(mutex);
                done.push_back(Finished{req.id, std::move(response)});
                --inFlight;
            }
            finished.notify_all();
        }
    }

    HttpResponse perform(const Request& req) {
        HttpResponse out;
        const CurlLibrary& lib = *library;
        CURL* curl = lib.easyInit();
        if (!curl) {
            out.error = "cannot start a transfer";
            return out;
        }
        Transfer t;
        t.maxBody = req.options.maxBodyBytes;
        t.stopping = &stopping;
        const char* protocols = req.options.allowPlainHttp ? "http,https" : "https";
        lib.easySetopt(curl, CURLOPT_HTTPGET, 1L);
        lib.easySetopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
        // Redirects are followed here, one at a time, so that each new address is checked first.
        lib.easySetopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        lib.easySetopt(curl, CURLOPT_NOSIGNAL, 1L);  // signals and threads do not mix
        lib.easySetopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        lib.easySetopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!req.options.caFile.empty()) lib.easySetopt(curl, CURLOPT_CAINFO, req.options.caFile.c_str());
        const HttpRequest& o = req.options;
        lib.easySetopt(curl, CURLOPT_CONNECTTIMEOUT,
                       o.connectTimeoutSeconds > 0 ? o.connectTimeoutSeconds
                                                   : HttpRequest::kDefaultConnectTimeoutSeconds);
        const curl_off_t totalMicros =
            curl_off_t{o.totalTimeoutSeconds > 0 ? o.totalTimeoutSeconds
                                                 : HttpRequest::kDefaultTotalTimeoutSeconds} *
            1000000;
        // A declared length over the cap fails before any body arrives.
        lib.easySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req.options.maxBodyBytes));
        lib.easySetopt(curl, CURLOPT_WRITEFUNCTION, onBody);
        lib.easySetopt(curl, CURLOPT_WRITEDATA, &t);
        lib.easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
        lib.easySetopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
        lib.easySetopt(curl, CURLOPT_XFERINFODATA, &t);
        lib.easySetopt(curl, CURLOPT_ACCEPT_ENCODING, "");  // the cap applies to the decoded body

        std::string url = req.options.url;
        std::string refused;
        curl_off_t spentMicros = 0;  // the timeout is for the whole transfer, redirects included
        CURLcode rc = CURLE_OK;
        long status = 0;
        for (long redirects = 0;; ++redirects) {
            t.body.clear();
            lib.easySetopt(curl, CURLOPT_URL, url.c_str());
            // Plain http goes only to this machine, and a proxy the environment names
            // (http_proxy, all_proxy) must not answer in its place: such a request never takes
            // one. https keeps the system's proxy settings (no_proxy included).
            const bool plainLoopback = startsWithNoCase(url, "http://") && isLoopbackUrl(url);
            lib.easySetopt(curl, CURLOPT_NOPROXY, plainLoopback ? "*" : static_cast<const char*>(nullptr));
            // A long, as curl reads this option.
            lib.easySetopt(curl, CURLOPT_TIMEOUT_MS,
                           static_cast<long>(std::max<curl_off_t>(1, (totalMicros - spentMicros) / 1000)));
            rc = lib.easyPerform(curl);
            curl_off_t micros = 0;
            lib.easyGetinfo(curl, CURLINFO_TOTAL_TIME_T, &micros);
            spentMicros += micros;
            status = 0;
            lib.easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            char* location = nullptr;
            if (rc == CURLE_OK) lib.easyGetinfo(curl, CURLINFO_REDIRECT_URL, &location);
            if (!location) break;  // the final reply, or a failure
            if (redirects == kMaxRedirects) {
                refused = "more than " + std::to_string(kMaxRedirects) + " redirects";
                break;
            }
            refused = refusal(req.options, location, true);
            if (!refused.empty()) break;
            url = location;
            if (spentMicros >= totalMicros) {
                rc = CURLE_OPERATION_TIMEDOUT;
                break;
            }
        }
        lib.easyCleanup(curl);

        out.statusCode = status;
        if (!refused.empty()) {
            out.statusCode = 0;
            out.error = refused;
        } else if (rc == CURLE_OK) {
            out.succeed = true;
            out.body = std::move(t.body);
        } else if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
            out.error = "reply larger than " + std::to_string(req.options.maxBodyBytes) + " bytes";
        } else {
            out.error = lib.easyStrerror(rc);
        }
        return out;
    }

    /// Request `id` goes to the backend's device; its reply comes with the poll after it is done.
    void sendToDevice(const HttpDevice& device, uint64_t id, const HttpRequest& request) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++inFlight;
        }
        device.get(request, [this, id, alive = alive](HttpResponse response) {
            if (!*alive) return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                done.push_back(Finished{id, std::move(response)});
                --inFlight;
            }
            finished.notify_all();
        });
    }

    void shutdown() {
        *alive = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
        queue.clear();
        done.clear();
        callbacks.clear();
        tags.clear();
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    impl_->shutdown();
}

HttpClient* HttpClient::getInstance() {
    Engine& e = engine();
    if (!e.http.peek()) ++g_httpGeneration;
    return &e.http.get();
}

void HttpClient::destroyInstance() {
    if (Engine* e = Engine::current()) e->http.drop();
}

void HttpClient::get(HttpRequest request, Callback cb) {
    const uint64_t id = impl_->nextId++;
    impl_->callbacks.emplace(id, std::move(cb));
    impl_->tags.emplace(id, std::move(request.tag));
    request.tag.clear();
    if (std::string why = refusal(request, request.url, false); !why.empty())
        return impl_->failNow(id, std::move(why));
    if (const HttpDevice& device = engine().backend().http; device.get)
        return impl_->sendToDevice(device, id, request);
    if (!impl_->ensureWorker()) return impl_->failNow(id, "no HTTP library to make the request with");
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->queue.push_back(Request{id, std::move(request)});
        ++impl_->inFlight;
    }
    impl_->wake.notify_one();
}

bool HttpClient::waitUntilIdle(double maxSeconds) {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->finished.wait_for(lock, std::chrono::duration<double>(std::max(0.0, maxSeconds)),
                                    [this] { return impl_->inFlight == 0; });
}

size_t HttpClient::pending() const {
    return impl_->callbacks.size();
}

void HttpClient::dispatchResponses() {
    const uint64_t generation = g_httpGeneration;
    std::deque<Finished> ready;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        ready.swap(impl_->done);
    }
    for (Finished& f : ready) {
        auto it = impl_->callbacks.find(f.id);
        if (it == impl_->callbacks.end()) continue;
        Callback cb = std::move(it->second);
        impl_->callbacks.erase(it);
        auto tag = impl_->tags.find(f.id);
        if (tag != impl_->tags.end()) {
            f.response.tag = std::move(tag->second);
            impl_->tags.erase(tag);
        }
        if (cb) cb(f.response);
        // A callback may end the client (the application quits): what is left is dropped.
        if (currentClient() != this || g_httpGeneration != generation) return;
    }
}

void HttpClient::pump() {
    if (HttpClient* client = currentClient()) client->dispatchResponses();
}

}  // namespace eng
