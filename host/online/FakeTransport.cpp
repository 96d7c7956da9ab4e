/*
 * Turns connection attempts and broker deliveries into events in an inbox that drain() empties.
 * Being attached is kept apart from being connected: an outage clears only the latter, while
 * close() ends both. Subscriptions outlive either, so a later connect() picks them up again.
 */
#include "host/online/FakeTransport.h"

#include <utility>

#include "host/online/FakeBroker.h"

namespace online {

FakeTransport::FakeTransport(FakeBroker& broker, std::string user)
    : broker_(broker), user_(std::move(user)), name_(user_) {}

FakeTransport::~FakeTransport() {
    close();
}

bool FakeTransport::connect() {
    // A transport stays attached through an outage, so a new attempt then needs close() first.
    if (connecting_ || attached_) return false;
    connecting_ = true;
    if (!stalled_) finishConnect();
    return true;
}

void FakeTransport::stall(bool stalled) {
    stalled_ = stalled;
    if (!stalled_ && connecting_) finishConnect();
}

void FakeTransport::finishConnect() {
    connecting_ = false;
    // A refusal arrives as an event; the connect() that began the attempt still returns true.
    if (refused_ || !broker_.isUp()) {
        push({TransportEvent::Kind::CONNECT_FAILED, "refused", {}, {}});
        return;
    }
    broker_.attach(this);
    attached_ = true;
    connected_ = true;
    push({TransportEvent::Kind::CONNECTED, {}, {}, {}});
}

void FakeTransport::close() {
    if (attached_) broker_.detach(this);
    attached_ = false;
    connected_ = false;
    // Without this, a later stall(false) would finish the attempt given up here.
    connecting_ = false;
}

bool FakeTransport::publish(const std::string& subject, const std::vector<uint8_t>& data) {
    // Tests attached_, not connected_, so publishing during an outage still returns true.
    if (!attached_) return false;
    // While the broker is down a real client buffers; what it buffered is lost here, as it would
    // be when the buffer outlived a restart, so that resends are what carries it.
    broker_.route(subject, data);
    return true;
}

bool FakeTransport::publishRequest(const std::string& subject, const std::string& reply,
                                   const std::vector<uint8_t>& data) {
    if (!attached_) return false;
    broker_.route(subject, data, reply);
    return true;
}

bool FakeTransport::subscribe(const std::string& subject) {
    subscriptions_.push_back(subject);
    return true;
}

std::vector<TransportEvent> FakeTransport::drain() {
    return std::exchange(inbox_, {});
}

bool FakeTransport::wants(const std::string& subject) const {
    // Stops at the first match, so repeated or overlapping subscriptions still yield one event per
    // delivery.
    for (const std::string& s : subscriptions_)
        if (subjectMatches(s, subject)) return true;
    return false;
}

void FakeTransport::push(TransportEvent event) {
    inbox_.push_back(std::move(event));
}

}  // namespace online
