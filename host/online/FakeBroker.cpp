/*
 * Takes a publish through the up check, the log, the filter and the hold counter, then into the
 * inboxes of connected, subscribed clients. An outage changes only the clients' connected state
 * and leaves them attached, so the same list serves the return. The list holds raw pointers the
 * broker does not own; clients enter and leave it through attach() and detach().
 */
#include "host/online/FakeBroker.h"

#include <algorithm>

#include "host/online/FakeTransport.h"

namespace online {

FakeBroker::~FakeBroker() {
    // close() calls detach(), which erases from clients_, so the loop walks a copy.
    for (FakeTransport* t : std::vector<FakeTransport*>(clients_)) t->close();
}

void FakeBroker::attach(FakeTransport* t) {
    if (std::find(clients_.begin(), clients_.end(), t) == clients_.end()) clients_.push_back(t);
}

void FakeBroker::detach(FakeTransport* t) {
    std::erase(clients_, t);
}

void FakeBroker::route(const std::string& subject, const std::vector<uint8_t>& data,
                       const std::string& reply) {
    if (!up_) return;
    log_.push_back({subject, data, reply});
    // With two copies and a hold count of 1, the first copy is held and the second delivered at
    // once.
    const int copies = filter_ ? filter_(subject, data) : 1;
    for (int i = 0; i < copies; ++i) {
        if (holdCount_ > 0) {
            --holdCount_;
            held_.push_back({subject, data, reply});
            continue;
        }
        deliver(subject, data, reply);
    }
}

void FakeBroker::deliver(const std::string& subject, const std::vector<uint8_t>& data,
                         const std::string& reply) {
    for (FakeTransport* t : std::vector<FakeTransport*>(clients_))
        if (t->connected() && t->wants(subject))
            t->push({TransportEvent::Kind::MESSAGE, subject, data, reply});
}

void FakeBroker::releaseHeld(bool reversed) {
    // Held messages go straight to deliver(), so they are neither logged nor filtered again.
    std::vector<Published> held = std::move(held_);
    held_.clear();
    if (reversed) std::reverse(held.begin(), held.end());
    for (const Published& p : held) deliver(p.subject, p.data, p.reply);
}

void FakeBroker::down() {
    if (!up_) return;
    up_ = false;
    for (FakeTransport* t : clients_) {
        if (!t->connected()) continue;
        t->lose();
        t->push({TransportEvent::Kind::DISCONNECTED, {}, {}, {}});
    }
}

void FakeBroker::up() {
    if (up_) return;
    up_ = true;
    for (FakeTransport* t : clients_) {
        t->regain();
        t->push({TransportEvent::Kind::RECONNECTED, {}, {}, {}});
    }
}

void FakeBroker::vanish(FakeTransport& client) {
    // Closing first detaches the client, so it cannot receive its own notice, which bypasses log,
    // filter and hold count.
    client.close();
    const std::string notice =
        R"({"type":"io.nats.server.advisory.v1.client_disconnect","client":{"acc":"TV","user":")" +
        client.user() + R"(","name_tag":")" + client.user() + R"(","name":")" + client.name() +
        R"("},"reason":"Client Closed"})";
    deliver(kDisconnectSubject, std::vector<uint8_t>(notice.begin(), notice.end()));
}

}  // namespace online
