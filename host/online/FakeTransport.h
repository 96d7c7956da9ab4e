#pragma once
// A transport on a FakeBroker, for unit tests: no threads, no sockets; what is routed to it waits
// in its inbox until drained, as the real transport's inbox does, and a connect() is reported
// there too.
#include <string>
#include <vector>

#include "host/online/Transport.h"

namespace online {

class FakeBroker;

class FakeTransport : public Transport {
public:
    /// `user` is who the broker proved the client to be (the player id), as its notices give it;
    /// the connection's name is the client's own word, and starts as the same.
    FakeTransport(FakeBroker& broker, std::string user);
    ~FakeTransport() override;
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    bool connect() override;
    bool waitUntilConnected(double) override { return connected_; }
    void close() override;
    bool connected() const override { return connected_; }
    bool publish(const std::string& subject, const std::vector<uint8_t>& data) override;
    bool publishRequest(const std::string& subject, const std::string& reply,
                        const std::vector<uint8_t>& data) override;
    bool subscribe(const std::string& subject) override;
    std::vector<TransportEvent> drain() override;
    void waitForEvent(double) override {}

    /// connect() fails while this is set (an unreachable broker).
    void refuse(bool refused) { refused_ = refused; }
    /// While stalled, a connect() stays under way (a broker that does not answer); unstalling
    /// ends it, as the broker's answer would.
    void stall(bool stalled);
    bool connecting() const { return connecting_; }
    const std::string& user() const { return user_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // For FakeBroker.
    bool wants(const std::string& subject) const;
    void push(TransportEvent event);
    void lose() { connected_ = false; }
    void regain() { connected_ = true; }

private:
    void finishConnect();

    FakeBroker& broker_;
    std::string user_;
    std::string name_;
    std::vector<std::string> subscriptions_;
    std::vector<TransportEvent> inbox_;
    bool connected_ = false;
    bool attached_ = false;
    bool refused_ = false;
    bool stalled_ = false;
    bool connecting_ = false;
};

}  // namespace online
