#pragma once
// Which shards of the players this match service instance serves, shared with the other
// instances through leases in a key-value store ("lease.<shard>", its value the owner's id). An
// instance owns a shard while it renews its lease: each renewal is an update checked against the
// revision it last wrote, so once another instance has taken the lease the old owner's renewal
// fails and it knows the shard is gone.
//
// Nobody's clock is read by anyone else. A lease whose revision this instance has seen unchanged
// for `lifetime` is taken for abandoned; its owner, for its part, stops serving `validFor` after
// it sent its last renewal that the store took, which is earlier. Every instance also keeps
// "node.<id>" fresh, so that each one knows how many share the shards: an instance takes free
// shards up to its fair share, gives back idle shards beyond it, and the first live instance (by
// id) takes every shard of an instance that stopped renewing, so that its matches move whole.
//
// Time is passed in (seconds, any origin).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/matchd/KeyValue.h"

namespace matchd {

class ShardLeases {
public:
    struct Settings {
        uint32_t shards = 16;
        double renewEvery = 1;
        /// A lease seen unchanged this long is abandoned.
        double lifetime = 4;
        /// How long an owner serves after its last renewal went out; below `lifetime`.
        double validFor = 3;
    };

    struct Change {
        std::vector<uint32_t> gained, lost;
    };

    ShardLeases(KeyValue& store, uint64_t instance, Settings settings);

    /// Renews, looks and takes, once every renewEvery (other calls do nothing and change nothing).
    /// `idle` says whether a shard may be given back without moving a live match.
    Change tick(double now, const std::function<bool(uint32_t)>& idle);
    /// When tick() next has work.
    double nextTick() const { return next_; }
    bool owns(uint32_t shard, double now) const;
    size_t held() const { return held_.size(); }
    /// Every lease this instance holds goes back to the store (a clean stop: the others take
    /// them at their next look, without waiting out a lifetime). Its node key goes too.
    void releaseAll();

    uint64_t instance() const { return instance_; }
    const Settings& settings() const { return settings_; }
    /// The instances seen alive at the last look, this one included.
    size_t liveInstances() const { return live_.size(); }

    static std::string leaseKey(uint32_t shard);
    static std::string nodeKey(uint64_t instance);

private:
    struct Held {
        uint64_t revision = 0;
        double renewedAt = 0;  // when the renewal that the store took went out
    };
    struct Seen {
        uint64_t revision = 0;
        double since = 0;  // when this instance first saw that revision
        uint64_t owner = 0;
    };

    /// False when the store did not answer.
    bool renew(double now, Change& change);
    bool look(double now);
    void take(double now, const std::function<bool(uint32_t)>& idle, Change& change);
    bool tryTake(uint32_t shard, const Seen* seen, double now);

    KeyValue& store_;
    uint64_t instance_;
    Settings settings_;
    std::map<uint32_t, Held> held_;
    std::map<std::string, Seen> seen_;
    std::set<uint64_t> live_;
    double next_ = 0;
};

}  // namespace matchd
