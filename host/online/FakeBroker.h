#pragma once
// An in-memory broker for tests: FakeTransports connect to it, and what one publishes reaches
// every transport subscribed to a matching subject at once, on the caller's thread. A test can
// lose, duplicate or hold back what passes, take the whole broker down and up again, or make a
// client vanish (the broker then publishes its disconnect notice as the real one does).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace online {

class FakeTransport;

class FakeBroker {
public:
    /// The subject and shape of the real broker's notice that a client went away.
    static constexpr const char* kDisconnectSubject = "$SYS.ACCOUNT.TV.DISCONNECT";

    struct Published {
        std::string subject;
        std::vector<uint8_t> data;
        std::string reply;
    };

    /// How many copies of a message go out: 0 loses it, 2 duplicates it.
    using Filter = std::function<int(const std::string& subject, const std::vector<uint8_t>& data)>;

    FakeBroker() = default;
    FakeBroker(const FakeBroker&) = delete;
    FakeBroker& operator=(const FakeBroker&) = delete;
    ~FakeBroker();

    void setFilter(Filter filter) { filter_ = std::move(filter); }
    /// The next `count` messages that pass the filter are held back until released.
    void holdNext(int count) { holdCount_ = count; }
    /// Sends what was held, last first (reordered) or in order.
    void releaseHeld(bool reversed);

    /// The broker goes away: every connected transport sees DISCONNECTED and what is published
    /// meanwhile is lost. up() brings it back: RECONNECTED to each, subscriptions kept.
    void down();
    void up();
    bool isUp() const { return up_; }
    /// The client's connection dies without a word; the notice names its user (and its name).
    void vanish(FakeTransport& client);

    /// Every message published while the broker was up, in order, before any filter.
    const std::vector<Published>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // For FakeTransport.
    void attach(FakeTransport* t);
    void detach(FakeTransport* t);
    void route(const std::string& subject, const std::vector<uint8_t>& data, const std::string& reply = {});

private:
    void deliver(const std::string& subject, const std::vector<uint8_t>& data, const std::string& reply = {});

    std::vector<FakeTransport*> clients_;
    Filter filter_;
    int holdCount_ = 0;
    std::vector<Published> held_;
    std::vector<Published> log_;
    bool up_ = true;
};

}  // namespace online
