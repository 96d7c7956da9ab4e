#pragma once
// The transport over a real NATS broker (libnats). Connecting runs on a thread of its own, which
// only reports back (CONNECTED or CONNECT_FAILED in the inbox): a broker that never answers
// stops nothing on the caller's thread. libnats receives on threads of its own; its callbacks
// only append to a locked inbox, which drain() empties on the caller's thread. The connection
// reconnects by itself (reporting DISCONNECTED, then RECONNECTED with the subscriptions in
// place), and buffers what is published meanwhile.
#include <nats/nats.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/online/Doorbell.h"
#include "host/online/Transport.h"

namespace online {

class NatsTransport : public Transport {
public:
    struct Options {
        /// "nats://host:port" or "tls://host:port", or several of them separated by commas (the
        /// nodes of a cluster); "user:password@" may stand before a host.
        std::string url;
        /// The connection's name, for the broker's logs.
        std::string name;
        /// PEM file of the authorities a TLS broker's certificate must come from.
        std::string caFile;
        /// A user of an operator-mode broker: the file of its JWT and its nkey seed (the broker's
        /// .creds format), with which libnats answers the broker's challenge. Empty: none.
        std::string credentialsFile;
        int connectTimeoutMs = 2000;
        int reconnectWaitMs = 200;
        /// A broker that answers no ping for this long counts as gone.
        int pingIntervalMs = 1000;
        /// Messages of every such connection in the process are handed over by a small shared
        /// pool of libnats threads instead of one thread per subscription (many connections in
        /// one process: load tests).
        bool sharedDelivery = false;
        /// Each publish written at once; false: libnats' flusher writes what gathered (a service
        /// publishing thousands a second: far fewer system calls, a little later each).
        bool sendAsap = true;
        /// Rung whenever something arrives, for a loop that waits on several transports.
        std::shared_ptr<Doorbell> doorbell;
    };

    explicit NatsTransport(Options options);
    ~NatsTransport() override;
    NatsTransport(const NatsTransport&) = delete;
    NatsTransport& operator=(const NatsTransport&) = delete;

    bool connect() override;
    bool waitUntilConnected(double seconds) override;
    void close() override;
    bool connected() const override;
    bool publish(const std::string& subject, const std::vector<uint8_t>& data) override;
    bool publishRequest(const std::string& subject, const std::string& reply,
                        const std::vector<uint8_t>& data) override;
    bool subscribe(const std::string& subject) override;
    std::vector<TransportEvent> drain() override;
    void waitForEvent(double seconds) override;

    /// The libnats connection, for what rides on it beside the transport (a JetStream store);
    /// null until it is up.
    natsConnection* handle() const;
    /// Why the last connect() failed, for the user.
    std::string lastError() const override;
    /// The URL without its password, for messages.
    static std::string displayUrl(const std::string& url);
    /// The servers of a comma-separated list, each trimmed; empty entries dropped.
    static std::vector<std::string> serverList(const std::string& urls);
    /// Ends libnats' own threads and frees what it holds; call once, as the process ends. Waits
    /// for connection attempts that were given up while still under way.
    static void shutdownLibrary();

    struct Shared;  // the inbox and what the callbacks need, outliving this object if they run late

private:
    /// Ends a connection attempt still under way without waiting for it (see shutdownLibrary).
    void abandonConnect();

    Options options_;
    std::shared_ptr<Shared> shared_;
    std::thread connector_;
};

}  // namespace online
