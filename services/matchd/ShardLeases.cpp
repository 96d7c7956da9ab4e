#include "services/matchd/ShardLeases.h"

#include <algorithm>

#include "host/online/Protocol.h"

namespace matchd {

namespace {

std::vector<uint8_t> ownerValue(uint64_t instance) {
    const std::string text = online::playerIdText(instance);
    return {text.begin(), text.end()};
}

uint64_t ownerOf(const std::vector<uint8_t>& value) {
    return online::parsePlayerId(std::string(value.begin(), value.end())).value_or(0);
}

constexpr const char* kLeasePrefix = "lease.";
constexpr const char* kNodePrefix = "node.";

}  // namespace

ShardLeases::ShardLeases(KeyValue& store, uint64_t instance, Settings settings)
    : store_(store), instance_(instance), settings_(settings) {}

std::string ShardLeases::leaseKey(uint32_t shard) {
    return kLeasePrefix + std::to_string(shard);
}

std::string ShardLeases::nodeKey(uint64_t instance) {
    return kNodePrefix + online::playerIdText(instance);
}

bool ShardLeases::owns(uint32_t shard, double now) const {
    auto it = held_.find(shard);
    return it != held_.end() && now < it->second.renewedAt + settings_.validFor;
}

ShardLeases::Change ShardLeases::tick(double now, const std::function<bool(uint32_t)>& idle) {
    Change change;
    if (now < next_) return change;
    next_ = now + settings_.renewEvery;
    if (renew(now, change) && look(now)) take(now, idle, change);
    return change;
}

bool ShardLeases::renew(double now, Change& change) {
    // This instance's own node key: a plain write; only its freshness counts.
    store_.put(nodeKey(instance_), ownerValue(instance_));
    // Once the store fails to answer, the others are not asked this time: each would wait as long.
    bool answering = true;
    for (auto it = held_.begin(); it != held_.end();) {
        uint64_t revision = it->second.revision;
        const KeyValue::Status s = answering
                                       ? store_.update(leaseKey(it->first), ownerValue(instance_), revision)
                                       : KeyValue::Status::FAILED;
        if (s == KeyValue::Status::FAILED) answering = false;
        if (s == KeyValue::Status::OK) {
            it->second = {revision, now};
            ++it;
        } else if (s == KeyValue::Status::FAILED && now < it->second.renewedAt + settings_.validFor) {
            ++it;  // the store did not answer: still ours until it lapses
        } else {
            // Taken by another instance, or lapsed while the store was away: whoever holds it now
            // carries on from the records.
            change.lost.push_back(it->first);
            it = held_.erase(it);
        }
    }
    return answering;
}

bool ShardLeases::look(double now) {
    std::vector<KeyValue::Entry> entries;
    if (store_.list("", entries) != KeyValue::Status::OK) return false;
    std::map<std::string, Seen> seen;
    for (const KeyValue::Entry& e : entries) {
        auto before = seen_.find(e.key);
        Seen s{e.revision, now, ownerOf(e.value)};
        if (before != seen_.end() && before->second.revision == e.revision) s.since = before->second.since;
        seen[e.key] = s;
    }
    seen_ = std::move(seen);
    live_ = {instance_};
    for (const auto& [key, s] : seen_)
        if (key.rfind(kNodePrefix, 0) == 0 && s.owner != 0 && now - s.since < settings_.lifetime)
            live_.insert(s.owner);
    return true;
}

bool ShardLeases::tryTake(uint32_t shard, const Seen* seen, double now) {
    uint64_t revision = seen ? seen->revision : 0;
    const KeyValue::Status s = seen ? store_.update(leaseKey(shard), ownerValue(instance_), revision)
                                    : store_.create(leaseKey(shard), ownerValue(instance_), revision);
    if (s != KeyValue::Status::OK) return false;
    held_[shard] = {revision, now};
    seen_[leaseKey(shard)] = {revision, now, instance_};
    return true;
}

void ShardLeases::take(double now, const std::function<bool(uint32_t)>& idle, Change& change) {
    const size_t live = live_.size();
    const size_t fair = (settings_.shards + live - 1) / live;
    // The first live instance that is no lapsed owner takes all their shards.
    std::set<uint64_t> takers = live_;
    for (const auto& [key, s] : seen_)
        if (key.rfind(kLeasePrefix, 0) == 0 && s.owner != instance_ && now - s.since >= settings_.lifetime)
            takers.erase(s.owner);
    const bool firstAlive = !takers.empty() && *takers.begin() == instance_;
    for (uint32_t shard = 0; shard < settings_.shards; ++shard) {
        if (held_.count(shard)) continue;
        auto it = seen_.find(leaseKey(shard));
        const Seen* seen = it == seen_.end() ? nullptr : &it->second;
        const bool abandoned = seen && now - seen->since >= settings_.lifetime;
        if (seen && !abandoned) continue;
        // A lapsed lease of a dead instance; or a free one (never taken, given back, or gone from
        // the store with its time to live).
        const bool mine = abandoned ? firstAlive : held_.size() < fair;
        if (mine && tryTake(shard, seen, now)) change.gained.push_back(shard);
    }
    // Beyond the fair share: give back idle shards, the highest first, for newcomers to take.
    std::vector<uint32_t> mine;
    for (const auto& [shard, h] : held_) mine.push_back(shard);
    std::reverse(mine.begin(), mine.end());
    for (uint32_t shard : mine) {
        if (held_.size() <= fair) break;
        if (!idle(shard)) continue;
        store_.erase(leaseKey(shard));
        if (!store_.flush()) continue;
        held_.erase(shard);
        change.lost.push_back(shard);
    }
}

void ShardLeases::releaseAll() {
    for (const auto& [shard, h] : held_) store_.erase(leaseKey(shard));
    store_.erase(nodeKey(instance_));
    store_.flush();
    held_.clear();
}

}  // namespace matchd
