#pragma once
// The transport over a real NATS broker (libnats). libnats receives on threads of its own; its
// callbacks only append to a locked inbox, which drain() empties on the caller's thread. The
// connection reconnects by itself (reporting DISCONNECTED, then RECONNECTED with the
// subscriptions in place), and buffers what is published meanwhile.
#include <nats/nats.h>

#include <memory>
#include <string>
#include <vector>

#include "host/online/Doorbell.h"
#include "host/online/Transport.h"

namespace online {

class NatsTransport : public Transport {
public:
    struct Options {
        /// "nats://host:port" or "tls://host:port"; "user:password@" may stand before the host.
        std::string url;
        /// The connection's name, as the broker's notices give it (the player id).
        std::string name;
        /// PEM file of the authorities a TLS broker's certificate must come from.
        std::string caFile;
        int connectTimeoutMs = 2000;
        int reconnectWaitMs = 200;
        /// A broker that answers no ping for this long counts as gone.
        int pingIntervalMs = 1000;
        /// Messages of every such connection in the process are handed over by a small shared
        /// pool of libnats threads instead of one thread per subscription (many connections in
        /// one process: load tests).
        bool sharedDelivery = false;
        /// Rung whenever something arrives, for a loop that waits on several transports.
        std::shared_ptr<Doorbell> doorbell;
    };

    explicit NatsTransport(Options options);
    ~NatsTransport() override;
    NatsTransport(const NatsTransport&) = delete;
    NatsTransport& operator=(const NatsTransport&) = delete;

    bool connect() override;
    void close() override;
    bool connected() const override;
    bool publish(const std::string& subject, const std::vector<uint8_t>& data) override;
    bool subscribe(const std::string& subject) override;
    std::vector<TransportEvent> drain() override;
    void waitForEvent(double seconds) override;

    /// Why the last connect() failed, for the user.
    const std::string& lastError() const { return lastError_; }
    /// The URL without its password, for messages.
    static std::string displayUrl(const std::string& url);
    /// Ends libnats' own threads and frees what it holds; call once, as the process ends.
    static void shutdownLibrary();

    struct Shared;  // the inbox and what the callbacks need, outliving this object if they run late

private:
    Options options_;
    std::shared_ptr<Shared> shared_;
    natsConnection* connection_ = nullptr;
    std::vector<natsSubscription*> subscriptions_;
    void* connectionHold_ = nullptr;  // the connection callbacks' share of `shared_`
    std::string lastError_;
};

}  // namespace online
