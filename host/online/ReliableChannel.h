#pragma once
// Reliability over a broker that delivers at most once: one direction's numbering, resends and
// acknowledgements, and the other direction's dedupe and reordering, for one channel (a match's
// game frames, or a player's control frames). Sequence numbers start at 1; the cumulative ack
// is the highest number delivered in order. Time is passed in (seconds, any origin); nothing here
// reads a clock or touches the network.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace online {

class ReliableChannel {
public:
    struct Settings {
        /// An unacknowledged frame goes again this long after it last went.
        double resendAfter = 1.0;
        /// Frames ahead of the next one due that are kept until the gap is filled; one further
        /// ahead is dropped (its sender sends it again).
        uint32_t maxEarly = 64;
        /// Unacknowledged frames kept at most; a send beyond that is refused (a dead peer).
        size_t maxPending = 256;
    };

    struct Outgoing {
        uint32_t sequence;
        std::vector<uint8_t> payload;
    };

    ReliableChannel() = default;
    explicit ReliableChannel(Settings settings) : settings_(settings) {}

    // ---- sending ---------------------------------------------------------------------------
    /// Numbers a payload and keeps it until acknowledged; nullopt when maxPending are waiting.
    std::optional<uint32_t> send(std::vector<uint8_t> payload, double now);
    /// The peer delivered everything up to `cumulative`: forget it. An ack of frames never sent
    /// is taken as far as what was sent.
    void acknowledge(uint32_t cumulative);
    /// The frames whose resend time has come, oldest first; each counts as sent now.
    std::vector<Outgoing> due(double now);
    /// Every unacknowledged frame, oldest first, as sent now (right after a reconnect).
    std::vector<Outgoing> all(double now);
    /// When due() next has something; nullopt with nothing unacknowledged.
    std::optional<double> nextDue() const;
    size_t unacknowledged() const { return pending_.size(); }

    // ---- receiving -------------------------------------------------------------------------
    /// One received frame's payload: what can now be delivered in order (possibly several, when
    /// it fills a gap; nothing for a duplicate, one too early to hold, or sequence 0).
    std::vector<std::vector<uint8_t>> receive(uint32_t sequence, const std::vector<uint8_t>& payload);
    /// The cumulative ack to send back.
    uint32_t delivered() const { return delivered_; }
    size_t held() const { return early_.size(); }

    /// Both directions from the start again (a new session or match).
    void reset();

    /// What another process needs to carry the channel on: the next number to send, what is
    /// unacknowledged, and what was delivered (frames held early are not kept: they come again).
    struct Snapshot {
        uint32_t next = 1;
        uint32_t delivered = 0;
        std::vector<Outgoing> pending;
    };
    Snapshot snapshot() const;
    /// Carries on from `s`; its unacknowledged frames count as sent at `now`.
    void restore(const Snapshot& s, double now);

private:
    struct Pending {
        std::vector<uint8_t> payload;
        double sentAt;
    };
    Settings settings_;
    uint32_t next_ = 1;
    std::map<uint32_t, Pending> pending_;
    uint32_t delivered_ = 0;
    std::map<uint32_t, std::vector<uint8_t>> early_;
};

}  // namespace online
