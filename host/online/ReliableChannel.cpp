/*
 * Numbers outgoing payloads and keeps them in a map until acknowledged, while a second map holds
 * incoming payloads that arrived ahead of a gap. Both maps are ordered by sequence number, which
 * gives the oldest-first order of due(), all() and snapshot(). The two directions share no state
 * but the settings, and reset() and restore() replace both together.
 */
#include "host/online/ReliableChannel.h"

#include <utility>

namespace online {

std::optional<uint32_t> ReliableChannel::send(std::vector<uint8_t> payload, double now) {
    // Tested before next_ moves, so a refused send leaves no hole in the numbering that the peer
    // would wait for.
    if (pending_.size() >= settings_.maxPending) return std::nullopt;
    const uint32_t seq = next_++;
    pending_.emplace(seq, Pending{std::move(payload), now});
    return seq;
}

void ReliableChannel::acknowledge(uint32_t cumulative) {
    // With 4, 5 and 6 pending, an ack of 5 erases 4 and 5. A repeated or older ack erases nothing.
    pending_.erase(pending_.begin(), pending_.upper_bound(cumulative));
}

std::vector<ReliableChannel::Outgoing> ReliableChannel::due(double now) {
    std::vector<Outgoing> out;
    for (auto& [seq, p] : pending_) {
        if (now - p.sentAt < settings_.resendAfter) continue;
        p.sentAt = now;
        out.push_back({seq, p.payload});
    }
    return out;
}

std::vector<ReliableChannel::Outgoing> ReliableChannel::all(double now) {
    std::vector<Outgoing> out;
    for (auto& [seq, p] : pending_) {
        p.sentAt = now;
        out.push_back({seq, p.payload});
    }
    return out;
}

std::optional<double> ReliableChannel::nextDue() const {
    std::optional<double> when;
    for (const auto& [seq, p] : pending_) {
        const double t = p.sentAt + settings_.resendAfter;
        if (!when || t < *when) when = t;
    }
    return when;
}

std::vector<std::vector<uint8_t>> ReliableChannel::receive(uint32_t sequence,
                                                           const std::vector<uint8_t>& payload) {
    std::vector<std::vector<uint8_t>> out;
    // Compared as distances from what was delivered, so that no sum can overflow.
    if (sequence <= delivered_ || sequence - delivered_ > settings_.maxEarly + 1) return out;
    // A second copy of a held frame changes nothing. With 3 delivered and 5 held, the arrival of 4
    // hands out 4 and 5, and delivered_ becomes 5.
    early_.try_emplace(sequence, payload);
    for (auto it = early_.find(delivered_ + 1); it != early_.end(); it = early_.find(delivered_ + 1)) {
        out.push_back(std::move(it->second));
        early_.erase(it);
        ++delivered_;
    }
    return out;
}

ReliableChannel::Snapshot ReliableChannel::snapshot() const {
    Snapshot s{next_, delivered_, {}};
    for (const auto& [seq, p] : pending_) s.pending.push_back({seq, p.payload});
    return s;
}

void ReliableChannel::restore(const Snapshot& s, double now) {
    reset();
    next_ = s.next;
    delivered_ = s.delivered;
    for (const Outgoing& o : s.pending) pending_.emplace(o.sequence, Pending{o.payload, now});
}

void ReliableChannel::reset() {
    next_ = 1;
    pending_.clear();
    delivered_ = 0;
    early_.clear();
}

}  // namespace online
