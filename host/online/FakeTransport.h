#pragma once
// A transport on a FakeBroker, for unit tests: no threads, no sockets; what is routed to it waits
// in its inbox until drained, as the real transport's inbox does.
#include <string>
#include <vector>

#include "host/online/Transport.h"

namespace online {

class FakeBroker;

class FakeTransport : public Transport {
public:
    /// `name` is the connection's name (the player id), as the broker's notices give it.
    FakeTransport(FakeBroker& broker, std::string name);
    ~FakeTransport() override;
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    bool connect() override;
    void close() override;
    bool connected() const override { return connected_; }
    bool publish(const std::string& subject, const std::vector<uint8_t>& data) override;
    bool subscribe(const std::string& subject) override;
    std::vector<TransportEvent> drain() override;
    void waitForEvent(double) override {}

    /// connect() fails while this is set (an unreachable broker).
    void refuse(bool refused) { refused_ = refused; }
    const std::string& name() const { return name_; }

    // For FakeBroker.
    bool wants(const std::string& subject) const;
    void push(TransportEvent event);
    void lose() { connected_ = false; }
    void regain() { connected_ = true; }

private:
    FakeBroker& broker_;
    std::string name_;
    std::vector<std::string> subscriptions_;
    std::vector<TransportEvent> inbox_;
    bool connected_ = false;
    bool attached_ = false;
    bool refused_ = false;
};

}  // namespace online
