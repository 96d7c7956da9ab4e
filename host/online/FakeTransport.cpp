#include "host/online/FakeTransport.h"

#include <utility>

#include "host/online/FakeBroker.h"

namespace online {

FakeTransport::FakeTransport(FakeBroker& broker, std::string name)
    : broker_(broker), name_(std::move(name)) {}

FakeTransport::~FakeTransport() {
    close();
}

bool FakeTransport::connect() {
    if (refused_ || !broker_.isUp()) return false;
    broker_.attach(this);
    attached_ = true;
    connected_ = true;
    return true;
}

void FakeTransport::close() {
    if (attached_) broker_.detach(this);
    attached_ = false;
    connected_ = false;
    subscriptions_.clear();
}

bool FakeTransport::publish(const std::string& subject, const std::vector<uint8_t>& data) {
    if (!attached_) return false;
    // While the broker is down a real client buffers; what it buffered is lost here, as it would
    // be when the buffer outlived a restart, so that resends are what carries it.
    broker_.route(subject, data);
    return true;
}

bool FakeTransport::subscribe(const std::string& subject) {
    if (!attached_) return false;
    subscriptions_.push_back(subject);
    return true;
}

std::vector<TransportEvent> FakeTransport::drain() {
    return std::exchange(inbox_, {});
}

bool FakeTransport::wants(const std::string& subject) const {
    for (const std::string& s : subscriptions_)
        if (subjectMatches(s, subject)) return true;
    return false;
}

void FakeTransport::push(TransportEvent event) {
    inbox_.push_back(std::move(event));
}

}  // namespace online
