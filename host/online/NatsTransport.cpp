#include "host/online/NatsTransport.h"

#include <nats/nats.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace online {

// Held by the transport and by every callback registration: a callback that runs after the
// transport went (libnats ends its threads on its own time) still finds it.
struct NatsTransport::Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<TransportEvent> inbox;
    int openSubscriptions = 0;
    bool closed = false;
    std::shared_ptr<Doorbell> doorbell;

    void push(TransportEvent e) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            inbox.push_back(std::move(e));
        }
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
    static_cast<Hold*>(closure)->shared->push({TransportEvent::Kind::DISCONNECTED, {}, {}});
}

void onReconnected(natsConnection*, void* closure) {
    static_cast<Hold*>(closure)->shared->push({TransportEvent::Kind::RECONNECTED, {}, {}});
}

void onClosed(natsConnection*, void* closure) {
    auto* hold = static_cast<Hold*>(closure);
    {
        const std::lock_guard<std::mutex> lock(hold->shared->mutex);
        hold->shared->closed = true;
        hold->shared->inbox.push_back({TransportEvent::Kind::CLOSED, {}, {}});
    }
    hold->shared->arrived.notify_all();
}

// How long close() waits for libnats to finish its callbacks before it leaves them the shared
// state for good.
constexpr auto kCloseWait = std::chrono::seconds(3);

}  // namespace

NatsTransport::NatsTransport(Options options)
    : options_(std::move(options)), shared_(std::make_shared<Shared>()) {
    shared_->doorbell = options_.doorbell;
}

NatsTransport::~NatsTransport() {
    close();
}

std::string NatsTransport::displayUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t at = url.rfind('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) return url;
    const size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + ":***" + url.substr(at);
}

bool NatsTransport::connect() {
    if (connection_) return true;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->closed = false;
    }
    natsOptions* opts = nullptr;
    if (natsOptions_Create(&opts) != NATS_OK) {
        lastError_ = "no memory";
        return false;
    }
    // The connection's callbacks share one hold, freed when the connection is destroyed.
    auto* hold = new Hold{shared_};
    natsStatus s = natsOptions_SetURL(opts, options_.url.c_str());
    if (s == NATS_OK && !options_.name.empty()) s = natsOptions_SetName(opts, options_.name.c_str());
    if (s == NATS_OK && options_.url.rfind("tls://", 0) == 0) s = natsOptions_SetSecure(opts, true);
    if (s == NATS_OK && !options_.caFile.empty())
        s = natsOptions_LoadCATrustedCertificates(opts, options_.caFile.c_str());
    if (s == NATS_OK) s = natsOptions_SetTimeout(opts, options_.connectTimeoutMs);
    if (s == NATS_OK) s = natsOptions_SetAllowReconnect(opts, true);
    if (s == NATS_OK) s = natsOptions_SetMaxReconnect(opts, -1);
    if (s == NATS_OK) s = natsOptions_SetReconnectWait(opts, options_.reconnectWaitMs);
    if (s == NATS_OK) s = natsOptions_SetPingInterval(opts, options_.pingIntervalMs);
    if (s == NATS_OK) s = natsOptions_SetMaxPingsOut(opts, 3);
    // Every frame is small and waits for nobody: send each at once rather than batching.
    if (s == NATS_OK) s = natsOptions_SetSendAsap(opts, true);
    if (s == NATS_OK && options_.sharedDelivery) s = natsOptions_UseGlobalMessageDelivery(opts, true);
    if (s == NATS_OK) s = natsOptions_SetDisconnectedCB(opts, onDisconnected, hold);
    if (s == NATS_OK) s = natsOptions_SetReconnectedCB(opts, onReconnected, hold);
    if (s == NATS_OK) s = natsOptions_SetClosedCB(opts, onClosed, hold);
    if (s == NATS_OK) s = natsConnection_Connect(&connection_, opts);
    natsOptions_Destroy(opts);
    if (s != NATS_OK) {
        lastError_ = natsStatus_GetText(s);
        if (const char* detail = nats_GetLastError(nullptr); detail && *detail) lastError_ = detail;
        connection_ = nullptr;
        delete hold;
        return false;
    }
    connectionHold_ = hold;
    return true;
}

void NatsTransport::close() {
    if (!connection_) return;
    for (natsSubscription* sub : subscriptions_) natsSubscription_Unsubscribe(sub);
    natsConnection_Close(connection_);
    bool finished = false;
    {
        // Callbacks may still be on their way: wait for the last of them, a while at most.
        std::unique_lock<std::mutex> lock(shared_->mutex);
        finished = shared_->arrived.wait_for(
            lock, kCloseWait, [this] { return shared_->closed && shared_->openSubscriptions == 0; });
    }
    for (natsSubscription* sub : subscriptions_) natsSubscription_Destroy(sub);
    subscriptions_.clear();
    natsConnection_Destroy(connection_);
    connection_ = nullptr;
    // One that never came may still come: then its hold stays, rather than be freed under it.
    if (finished) delete static_cast<Hold*>(connectionHold_);
    connectionHold_ = nullptr;
}

bool NatsTransport::connected() const {
    return connection_ && natsConnection_Status(connection_) == NATS_CONN_STATUS_CONNECTED;
}

bool NatsTransport::publish(const std::string& subject, const std::vector<uint8_t>& data) {
    if (!connection_) return false;
    return natsConnection_Publish(connection_, subject.c_str(), data.data(), static_cast<int>(data.size())) ==
           NATS_OK;
}

bool NatsTransport::subscribe(const std::string& subject) {
    if (!connection_) return false;
    auto* hold = new Hold{shared_};
    natsSubscription* sub = nullptr;
    if (natsConnection_Subscribe(&sub, connection_, subject.c_str(), onMessage, hold) != NATS_OK) {
        delete hold;
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        ++shared_->openSubscriptions;
    }
    natsSubscription_SetOnCompleteCB(sub, onSubscriptionComplete, hold);
    // The subscription reaches the broker before anything published after this returns.
    natsConnection_FlushTimeout(connection_, options_.connectTimeoutMs);
    subscriptions_.push_back(sub);
    return true;
}

std::vector<TransportEvent> NatsTransport::drain() {
    std::deque<TransportEvent> taken;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        taken.swap(shared_->inbox);
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

void NatsTransport::waitForEvent(double seconds) {
    if (seconds <= 0) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->arrived.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this] { return !shared_->inbox.empty(); });
}

void NatsTransport::shutdownLibrary() {
    nats_CloseAndWait(2000);
}

}  // namespace online
