#include "host/online/NatsTransport.h"

#include <nats/nats.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace online {

// Held by the transport, its connect thread and every callback registration: a callback that
// runs after the transport went (libnats ends its threads on its own time) still finds it.
struct NatsTransport::Shared {
    enum class Link { IDLE, CONNECTING, UP };

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<TransportEvent> inbox;  // handed over whole by drain(): a swap, no copy
    int openSubscriptions = 0;
    bool closed = false;
    std::shared_ptr<Doorbell> doorbell;
    int flushTimeoutMs = 2000;

    // Guarded by `mutex`: the link, what the connect thread handed over, what to subscribe to.
    Link link = Link::IDLE;
    bool abandoned = false;  // the transport gave the attempt up: the thread ends what it made
    natsConnection* connection = nullptr;
    void* connectionHold = nullptr;  // the connection callbacks' share of this
    // `connection` while the link is UP, for publish() without the inbox's lock (which the
    // delivery thread takes for every message): set by the connect thread, cleared by close()
    // on the thread that publishes, before the connection is destroyed.
    std::atomic<natsConnection*> live{nullptr};
    std::vector<natsSubscription*> subscriptions;
    std::vector<std::string> subjects;  // kept for every connection
    std::string error;
    bool reported = false;  // the attempt's CONNECTED or CONNECT_FAILED is in the inbox

    void push(TransportEvent e) {
        // A message into an inbox that already waits to be drained wakes nobody: whoever waits
        // was woken by the first, and drains this one with it. Thousands of messages a second
        // then cost no wake-up each.
        const bool message = e.kind == TransportEvent::Kind::MESSAGE;
        bool wasEmpty = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            wasEmpty = inbox.empty();
            inbox.push_back(std::move(e));
        }
        if (message && !wasEmpty) return;
        arrived.notify_all();
        if (doorbell) doorbell->ring();
    }
};

namespace {

using Shared = NatsTransport::Shared;

// Each registration holds a reference of its own, dropped by the last callback libnats makes
// for it (a subscription's completion, the connection's close).
struct Hold {
    std::shared_ptr<Shared> shared;
};

void onMessage(natsConnection*, natsSubscription*, natsMsg* msg, void* closure) {
    auto* hold = static_cast<Hold*>(closure);
    TransportEvent e;
    e.kind = TransportEvent::Kind::MESSAGE;
    e.subject = natsMsg_GetSubject(msg);
    if (const char* reply = natsMsg_GetReply(msg)) e.reply = reply;
    const auto* data = reinterpret_cast<const uint8_t*>(natsMsg_GetData(msg));
    e.data.assign(data, data + natsMsg_GetDataLength(msg));
    natsMsg_Destroy(msg);
    hold->shared->push(std::move(e));
}

void onSubscriptionComplete(void* closure) {
    auto* hold = static_cast<Hold*>(closure);
    {
        const std::lock_guard<std::mutex> lock(hold->shared->mutex);
        --hold->shared->openSubscriptions;
    }
    hold->shared->arrived.notify_all();
    delete hold;
}

void onDisconnected(natsConnection*, void* closure) {
    static_cast<Hold*>(closure)->shared->push({TransportEvent::Kind::DISCONNECTED, {}, {}, {}});
}

void onReconnected(natsConnection*, void* closure) {
    static_cast<Hold*>(closure)->shared->push({TransportEvent::Kind::RECONNECTED, {}, {}, {}});
}

void onClosed(natsConnection*, void* closure) {
    auto* hold = static_cast<Hold*>(closure);
    {
        const std::lock_guard<std::mutex> lock(hold->shared->mutex);
        hold->shared->closed = true;
        hold->shared->inbox.push_back({TransportEvent::Kind::CLOSED, {}, {}, {}});
    }
    hold->shared->arrived.notify_all();
}

// How long close() waits for libnats to finish its callbacks before it leaves them the shared
// state for good.
constexpr auto kCloseWait = std::chrono::seconds(3);

// Subscribes `subject` on `connection`; the subscription joins the shared list.
void subscribeOn(const std::shared_ptr<Shared>& shared, natsConnection* connection,
                 const std::string& subject) {
    auto* hold = new Hold{shared};
    natsSubscription* sub = nullptr;
    if (natsConnection_Subscribe(&sub, connection, subject.c_str(), onMessage, hold) != NATS_OK) {
        delete hold;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        ++shared->openSubscriptions;
        shared->subscriptions.push_back(sub);
    }
    natsSubscription_SetOnCompleteCB(sub, onSubscriptionComplete, hold);
}

// Closes `connection` and frees it and its subscriptions, once libnats has made its last
// callbacks (a while at most).
void shutDown(const std::shared_ptr<Shared>& shared, natsConnection* connection, void* connectionHold) {
    std::vector<natsSubscription*> subscriptions;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        subscriptions.swap(shared->subscriptions);
    }
    for (natsSubscription* sub : subscriptions) natsSubscription_Unsubscribe(sub);
    natsConnection_Close(connection);
    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(shared->mutex);
        finished = shared->arrived.wait_for(lock, kCloseWait,
                                            [&] { return shared->closed && shared->openSubscriptions == 0; });
    }
    for (natsSubscription* sub : subscriptions) natsSubscription_Destroy(sub);
    natsConnection_Destroy(connection);
    // One that never came may still come: then its hold stays, rather than be freed under it.
    if (finished) delete static_cast<Hold*>(connectionHold);
}

// How many times one sign-in asks a broker that refuses it.
constexpr int kSignInAttempts = 3;

// The connect thread: connects, subscribes what was asked, and reports back. When the transport
// gave it up meanwhile, it ends what it made itself.
void connectInBackground(const std::shared_ptr<Shared>& shared, natsOptions* options, Hold* hold) {
    natsConnection* connection = nullptr;
    // A broker that refuses the sign-in is asked again a few times before the refusal stands: now
    // and then nats-server 2.9 refuses a player's correct credentials at once (it logs "Signature
    // missing") and takes them the next time. A player it really refuses (revoked, unknown) is
    // refused every time.
    natsStatus s = NATS_CONNECTION_AUTH_FAILED;
    for (int attempt = 0; attempt < kSignInAttempts && s == NATS_CONNECTION_AUTH_FAILED; ++attempt) {
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            if (attempt > 0 && shared->abandoned) break;
        }
        s = natsConnection_Connect(&connection, options);
    }
    natsOptions_Destroy(options);
    if (s != NATS_OK) {
        std::string error = natsStatus_GetText(s);
        if (const char* detail = nats_GetLastError(nullptr); detail && *detail) error = detail;
        delete hold;
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->link = Shared::Link::IDLE;
            shared->error = error;
            if (shared->abandoned) return;
            shared->reported = true;
        }
        shared->push({TransportEvent::Kind::CONNECT_FAILED, error, {}, {}});
        return;
    }
    size_t done = 0;
    while (true) {
        std::string next;
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->abandoned) break;
            if (done == shared->subjects.size()) {
                shared->connection = connection;
                shared->connectionHold = hold;
                shared->link = Shared::Link::UP;
                shared->live.store(connection, std::memory_order_release);
                break;
            }
            next = shared->subjects[done++];
        }
        subscribeOn(shared, connection, next);
    }
    bool abandoned = false;
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        abandoned = shared->abandoned;
    }
    if (abandoned) {
        shutDown(shared, connection, hold);
        return;
    }
    // The subscriptions reach the broker before anyone is told the link is up.
    natsConnection_FlushTimeout(connection, shared->flushTimeoutMs);
    {
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->reported = true;
    }
    shared->push({TransportEvent::Kind::CONNECTED, {}, {}, {}});
}

// Connect threads given up while still under way, joined by shutdownLibrary(), or at the latest
// as the process ends (a thread still joinable then would end the process).
struct Orphans {
    std::mutex mutex;
    std::vector<std::thread> threads;
    void joinAll() {
        std::vector<std::thread> taken;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            taken.swap(threads);
        }
        for (std::thread& t : taken)
            if (t.joinable()) t.join();
    }
    ~Orphans() { joinAll(); }
};
Orphans g_orphans;

}  // namespace

NatsTransport::NatsTransport(Options options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    shared_->doorbell = options_.doorbell;
    shared_->flushTimeoutMs = options_.connectTimeoutMs;
}

NatsTransport::~NatsTransport() {
    close();
}

std::string NatsTransport::displayUrl(const std::string& urls) {
    std::string out;
    for (const std::string& url : serverList(urls)) {
        if (!out.empty()) out += ",";
        const size_t scheme = url.find("://");
        const size_t at = url.rfind('@');
        const size_t colon = scheme == std::string::npos ? std::string::npos : url.find(':', scheme + 3);
        if (at == std::string::npos || at < scheme || colon == std::string::npos || colon > at)
            out += url;
        else
            out += url.substr(0, colon) + ":***" + url.substr(at);
    }
    return out;
}

std::vector<std::string> NatsTransport::serverList(const std::string& urls) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= urls.size()) {
        size_t comma = urls.find(',', start);
        if (comma == std::string::npos) comma = urls.size();
        std::string one = urls.substr(start, comma - start);
        const size_t first = one.find_first_not_of(" \t");
        const size_t last = one.find_last_not_of(" \t");
        if (first != std::string::npos) out.push_back(one.substr(first, last - first + 1));
        start = comma + 1;
    }
    return out;
}

bool NatsTransport::connect() {
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->link != Shared::Link::IDLE) return false;
    }
    if (connector_.joinable()) connector_.join();  // a finished attempt's thread
    const std::vector<std::string> servers = serverList(options_.url);
    if (servers.empty()) {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->error = "no broker URL";
        return false;
    }
    natsOptions* opts = nullptr;
    if (natsOptions_Create(&opts) != NATS_OK) return false;
    std::vector<const char*> list;
    bool secure = false;
    for (const std::string& s : servers) {
        list.push_back(s.c_str());
        secure = secure || s.rfind("tls://", 0) == 0;
    }
    // The connection's callbacks share one hold, freed when the connection is destroyed.
    auto* hold = new Hold{shared_};
    natsStatus s = natsOptions_SetServers(opts, list.data(), static_cast<int>(list.size()));
    // A cluster's nodes in the order given: the first is the nearest.
    if (s == NATS_OK) s = natsOptions_SetNoRandomize(opts, true);
    if (s == NATS_OK && !options_.name.empty()) s = natsOptions_SetName(opts, options_.name.c_str());
    if (s == NATS_OK && secure) s = natsOptions_SetSecure(opts, true);
    if (s == NATS_OK && !options_.caFile.empty())
        s = natsOptions_LoadCATrustedCertificates(opts, options_.caFile.c_str());
    if (s == NATS_OK && !options_.credentialsFile.empty())
        s = natsOptions_SetUserCredentialsFromFiles(opts, options_.credentialsFile.c_str(), nullptr);
    if (s == NATS_OK) s = natsOptions_SetTimeout(opts, options_.connectTimeoutMs);
    if (s == NATS_OK) s = natsOptions_SetAllowReconnect(opts, true);
    if (s == NATS_OK) s = natsOptions_SetMaxReconnect(opts, -1);
    if (s == NATS_OK) s = natsOptions_SetReconnectWait(opts, options_.reconnectWaitMs);
    if (s == NATS_OK) s = natsOptions_SetPingInterval(opts, options_.pingIntervalMs);
    if (s == NATS_OK) s = natsOptions_SetMaxPingsOut(opts, 3);
    // Every frame is small and waits for nobody: send each at once rather than batching (unless
    // the connection carries so many that batching is what keeps them quick).
    if (s == NATS_OK) s = natsOptions_SetSendAsap(opts, options_.sendAsap);
    if (s == NATS_OK && options_.sharedDelivery) s = natsOptions_UseGlobalMessageDelivery(opts, true);
    if (s == NATS_OK) s = natsOptions_SetDisconnectedCB(opts, onDisconnected, hold);
    if (s == NATS_OK) s = natsOptions_SetReconnectedCB(opts, onReconnected, hold);
    if (s == NATS_OK) s = natsOptions_SetClosedCB(opts, onClosed, hold);
    if (s != NATS_OK) {
        natsOptions_Destroy(opts);
        delete hold;
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->error = natsStatus_GetText(s);
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->link = Shared::Link::CONNECTING;
        shared_->abandoned = false;
        shared_->closed = false;
        shared_->reported = false;
        shared_->error.clear();
    }
    connector_ = std::thread(connectInBackground, shared_, opts, hold);
    return true;
}

bool NatsTransport::waitUntilConnected(double seconds) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return shared_->reported || shared_->link == Shared::Link::IDLE; });
    return shared_->reported && shared_->link == Shared::Link::UP;
}

void NatsTransport::abandonConnect() {
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->abandoned = true;
        shared_->link = Shared::Link::IDLE;
    }
    const std::lock_guard<std::mutex> lock(g_orphans.mutex);
    g_orphans.threads.push_back(std::move(connector_));
}

void NatsTransport::close() {
    natsConnection* connection = nullptr;
    void* hold = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->link == Shared::Link::UP) {
            connection = std::exchange(shared_->connection, nullptr);
            hold = std::exchange(shared_->connectionHold, nullptr);
            shared_->link = Shared::Link::IDLE;
            shared_->live.store(nullptr, std::memory_order_release);
        }
    }
    if (connection) {
        if (connector_.joinable()) connector_.join();  // done: it only flushes and reports
        shutDown(shared_, connection, hold);
        return;
    }
    bool underWay = false;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        underWay = shared_->link == Shared::Link::CONNECTING;
    }
    if (underWay)
        abandonConnect();
    else if (connector_.joinable())
        connector_.join();
}

bool NatsTransport::connected() const {
    natsConnection* connection = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        if (shared_->link == Shared::Link::UP) connection = shared_->connection;
    }
    // Asked outside the inbox's lock: libnats takes its own. Only this thread closes it.
    return connection && natsConnection_Status(connection) == NATS_CONN_STATUS_CONNECTED;
}

natsConnection* NatsTransport::handle() const {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->link == Shared::Link::UP ? shared_->connection : nullptr;
}

bool NatsTransport::publish(const std::string& subject, const std::vector<uint8_t>& data) {
    natsConnection* connection = shared_->live.load(std::memory_order_acquire);
    if (!connection) return false;
    return natsConnection_Publish(connection, subject.c_str(), data.data(), static_cast<int>(data.size())) ==
           NATS_OK;
}

bool NatsTransport::publishRequest(const std::string& subject, const std::string& reply,
                                   const std::vector<uint8_t>& data) {
    natsConnection* connection = shared_->live.load(std::memory_order_acquire);
    if (!connection) return false;
    return natsConnection_PublishRequest(connection, subject.c_str(), reply.c_str(), data.data(),
                                         static_cast<int>(data.size())) == NATS_OK;
}

bool NatsTransport::subscribe(const std::string& subject) {
    natsConnection* connection = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->subjects.push_back(subject);
        if (shared_->link == Shared::Link::UP) connection = shared_->connection;
    }
    // Not connected: the next connection subscribes it before it reports CONNECTED.
    if (!connection) return true;
    subscribeOn(shared_, connection, subject);
    // The subscription reaches the broker before anything published after this returns.
    natsConnection_FlushTimeout(connection, options_.connectTimeoutMs);
    return true;
}

std::vector<TransportEvent> NatsTransport::drain() {
    std::vector<TransportEvent> taken;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        taken.swap(shared_->inbox);
    }
    return taken;
}

void NatsTransport::waitForEvent(double seconds) {
    if (seconds <= 0) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return !shared_->inbox.empty(); });
}

std::string NatsTransport::lastError() const {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->error;
}

void NatsTransport::shutdownLibrary() {
    g_orphans.joinAll();
    nats_CloseAndWait(2000);
}

}  // namespace online
