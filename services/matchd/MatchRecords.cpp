// The match service's sharing with other instances: its shard leases, and the records of its
// players and matches in the shared store (MatchService.h says what they hold and when they are
// written).
#include <algorithm>
#include <cstddef>
#include <string>

#include "host/online/PlayerNotice.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"
#include "host/online/WireBytes.h"
#include "services/matchd/MatchService.h"
#include "services/matchd/RecordBytes.h"

namespace matchd {

using online::WireBytes;
using record::putText;
using record::text;

namespace {

// 2: a player's record names its offer (Meetings.cpp); a record of 1 (none) still reads.
constexpr uint8_t kRecordVersion = 2;

void putChannel(std::vector<uint8_t>& out, const online::ReliableChannel& c) {
    const online::ReliableChannel::Snapshot s = c.snapshot();
    WireBytes::putU32(out, s.next);
    WireBytes::putU32(out, s.delivered);
    WireBytes::putU32(out, static_cast<uint32_t>(s.pending.size()));
    for (const auto& o : s.pending) {
        WireBytes::putU32(out, o.sequence);
        putText(out, std::string(o.payload.begin(), o.payload.end()));
    }
}

bool channel(WireBytes& in, online::ReliableChannel& c, double now) {
    online::ReliableChannel::Snapshot s;
    const auto next = in.u32(), delivered = in.u32(), count = in.u32();
    if (!next || !delivered || !count || *count > 4096) return false;
    s.next = *next;
    s.delivered = *delivered;
    for (uint32_t i = 0; i < *count; ++i) {
        const auto sequence = in.u32();
        const auto payload = sequence ? text(in) : std::nullopt;
        if (!payload || *sequence >= s.next) return false;
        s.pending.push_back({*sequence, {payload->begin(), payload->end()}});
    }
    c.restore(s, now);
    return true;
}

// The longest wait between two tries to read a gained shard's records.
constexpr double kMaxLoadBackoff = 8;

std::string shardPrefix(uint32_t shard) {
    return "s" + std::to_string(shard) + ".";
}

}  // namespace

uint32_t MatchService::shardOf(uint64_t player, uint32_t shards) {
    // Player ids are handed out in no particular order; a mix spreads any set of them evenly.
    uint64_t z = player + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return static_cast<uint32_t>(z % std::max<uint32_t>(shards, 1));
}

std::string MatchService::playerKey(const Player& p) {
    return shardPrefix(p.shard) + "p." + online::playerIdText(p.id);
}

std::string MatchService::matchKey(const Match& m) {
    return shardPrefix(m.shard) + "m." + std::to_string(m.id);
}

bool MatchService::servesShard(uint32_t shard, double now) const {
    return !leases_ || (leases_->owns(shard, now) && !unloaded_.count(shard));
}

void MatchService::dirty(const Player& p) {
    if (records_) dirtyPlayers_.insert(p.id);
}

void MatchService::dirty(const Match& m) {
    if (records_) dirtyMatches_.insert(m.id);
}

void MatchService::erased(const std::string& key) {
    if (records_) erasedKeys_.push_back(key);
}

void MatchService::send(const std::string& subject, std::vector<uint8_t> data) {
    if (records_)
        outbox_.emplace_back(subject, std::move(data));
    else
        transport_.publish(subject, data);
}

void MatchService::commit() {
    if (!records_) return;
    // What goes out must be on record first: an instance that carries on from the records must
    // never meet a player who was told more than they say. So what a poll sends waits with the
    // batch of records it depends on until the store has taken them, while the loop goes on
    // serving; meanwhile the next polls' changes gather for the next batch (one at a time, so a
    // record written twice in a row is written once, and the writes reach the store in order).
    if (inFlight_ && !settleBatch()) return;
    const bool awards = std::any_of(owed_.begin(), owed_.end(), [](const Award& a) { return !a.recorded; });
    if (!awards && erasedKeys_.empty() && dirtyPlayers_.empty() && dirtyMatches_.empty() &&
        erasedLast_.empty()) {
        // Nothing new to record: what goes out depends only on what the store has already.
        for (auto& [subject, data] : outbox_) transport_.publish(subject, data);
        outbox_.clear();
        return;
    }
    Batch& batch = inFlight_.emplace();
    // The awards of a match's end first: whoever finds the match ended finds its awards.
    for (const Award& a : owed_)
        if (!a.recorded) {
            std::vector<uint8_t> value;
            WireBytes::putU64(value, a.player);
            WireBytes::putU32(value, a.points);
            WireBytes::putText(value, a.name, online::ServiceRequest::kMaxHelloName);
            records_->put(awardKey(a.shard, a.id), std::move(value));
            batch.awards.push_back(a.id);
        }
    for (const std::string& key : erasedKeys_) records_->erase(key);
    for (uint64_t id : dirtyPlayers_)
        if (const Player* p = findPlayer(id)) {
            records_->put(playerKey(*p), encode(*p));
            batch.shards.insert(p->shard);
        }
    for (uint32_t id : dirtyMatches_)
        if (const Match* m = findMatch(id)) {
            records_->put(matchKey(*m), encode(*m));
            batch.shards.insert(m->shard);
        }
    // A taken offer goes only once the player who took it is on record here.
    for (const std::string& key : erasedLast_) records_->erase(key);
    batch.erased.swap(erasedKeys_);
    batch.erasedLast.swap(erasedLast_);
    batch.players.swap(dirtyPlayers_);
    batch.matches.swap(dirtyMatches_);
    batch.outbox.swap(outbox_);
    records_->flushAsync();
    settleBatch();  // a store that answers at once
}

bool MatchService::settleBatch() {
    const std::optional<bool> stored = records_->flushed();
    if (!stored) return false;
    Batch batch = std::move(*inFlight_);
    inFlight_.reset();
    if (!*stored) {
        // The records are written again with the next batch (with whatever changed since), and
        // what was to go out waits in the channels: it is resent once it is on record (a player's
        // frames that were not acknowledged come again and are acknowledged then). The awards
        // still unrecorded go again as they are.
        ++counters_.storeFailures;
        if (!storeFailing_) log("the record store did not take a write: " + records_->lastError());
        storeFailing_ = true;
        erasedKeys_.insert(erasedKeys_.begin(), batch.erased.begin(), batch.erased.end());
        erasedLast_.insert(erasedLast_.begin(), batch.erasedLast.begin(), batch.erasedLast.end());
        dirtyPlayers_.insert(batch.players.begin(), batch.players.end());
        dirtyMatches_.insert(batch.matches.begin(), batch.matches.end());
        return true;
    }
    if (storeFailing_) log("the record store takes writes again");
    storeFailing_ = false;
    for (Award& a : owed_)
        if (std::find(batch.awards.begin(), batch.awards.end(), a.id) != batch.awards.end())
            a.recorded = true;
    // A shard whose lease ran out while its records were on their way is another instance's to
    // serve now: nothing more goes out from here (what was for shards still held is resent).
    for (uint32_t shard : batch.shards)
        if (!servesShard(shard, clock_)) return true;
    for (auto& [subject, data] : batch.outbox) transport_.publish(subject, data);
    return true;
}

void MatchService::stop() {
    commit();
    // The last batch's answer is waited for, and what it held back goes out (a refused one is
    // tried once more).
    for (int round = 0; round < 2 && inFlight_; ++round) {
        records_->flush();
        commit();
    }
    if (leases_) leases_->releaseAll();
}

void MatchService::shareTick(double now) {
    const ShardLeases::Change change = leases_->tick(now, [this](uint32_t shard) { return idle(shard); });
    for (uint32_t shard : change.lost) dropShard(shard);
    for (uint32_t shard : change.gained) unloaded_.insert(shard);
    if (!change.gained.empty()) {
        nextLoad_ = now;
        loadBackoff_ = settings_.leaseRenew;
    }
    // A shard is served once its records are read; until then its players hear nothing. A read
    // that fails waits for the store's answer, so after one the others wait too, and the next
    // try comes later each time (the loop must go on serving the shards it has).
    if (unloaded_.empty() || now < nextLoad_) return;
    for (uint32_t shard : std::vector<uint32_t>(unloaded_.begin(), unloaded_.end())) {
        if (leases_->owns(shard, now) && !loadShard(shard, now)) {
            nextLoad_ = now + loadBackoff_;
            loadBackoff_ = std::min(loadBackoff_ * 2, kMaxLoadBackoff);
            return;
        }
        unloaded_.erase(shard);
    }
}

bool MatchService::idle(uint32_t shard) const {
    for (const auto& [id, m] : matches_)
        if (m.shard == shard) return false;
    for (const auto& [id, p] : players_)
        if (p.shard == shard && p.match != 0) return false;
    return true;
}

void MatchService::restartClocks(Player& p, double now) const {
    p.confirmed = true;
    p.welcomedAt = now;
    p.controlFrames = TokenBucket(settings_.frameRate, settings_.frameBurst);
    p.gameFrames = TokenBucket(settings_.frameRate, settings_.frameBurst);
    p.lastHeard = now;
    p.away = false;
    p.backgroundSince = now;
}

void MatchService::dropShard(uint32_t shard) {
    unloaded_.erase(shard);
    std::erase_if(moved_, [&](const auto& m) { return shardOf(m.first, settings_.shards) == shard; });
    std::erase_if(doubtful_, [&](const auto& d) { return shardOf(d.first, settings_.shards) == shard; });
    // Its awards go with it: on record, the next owner adds them; not yet, its matches' ends are
    // not on record either, and come again there.
    std::erase_if(owed_, [&](const Award& a) { return a.shard == shard; });
    size_t players = 0, matches = 0;
    for (auto it = matches_.begin(); it != matches_.end();) {
        if (it->second.shard == shard) {
            dirtyMatches_.erase(it->first);
            it = matches_.erase(it);
            ++matches;
        } else {
            ++it;
        }
    }
    for (auto it = players_.begin(); it != players_.end();) {
        if (it->second.shard == shard) {
            dirtyPlayers_.erase(it->first);
            std::erase(queue_, it->first);
            it = players_.erase(it);
            ++players;
        } else {
            ++it;
        }
    }
    log("shard " + std::to_string(shard) + " gone to another instance (" + std::to_string(players) +
        " players, " + std::to_string(matches) + " matches)");
}

bool MatchService::loadShard(uint32_t shard, double now) {
    std::vector<KeyValue::Entry> entries;
    if (records_->list(shardPrefix(shard), entries) != KeyValue::Status::OK) {
        log("shard " + std::to_string(shard) + " taken, its records not read yet: " + records_->lastError());
        return false;
    }
    std::vector<uint64_t> players;
    std::vector<uint32_t> matches;
    size_t unreadable = 0;
    for (const KeyValue::Entry& e : entries) {
        const std::string kind = e.key.substr(shardPrefix(shard).size(), 2);
        if (kind == "p.") {
            Player p;
            if (!decode(e.value, p) || p.shard != shard) {
                ++unreadable;
                continue;
            }
            if (const Player* here = findPlayer(p.id); here && here->shard != shard) {
                // Served here in the shard it went to: this is what its home had before it went.
                erased(e.key);
                continue;
            }
            // Nobody could be heard while the shard moved: everyone's clock starts again. Its
            // session was under way, and its limits start full.
            restartClocks(p, now);
            if (p.queued) {
                p.queuedAt = now;
                queue_.push_back(p.id);
            }
            players.push_back(p.id);
            players_[p.id] = std::move(p);
        } else if (kind == "m.") {
            Match m;
            if (!decode(e.value, m) || m.shard != shard) {
                ++unreadable;
                continue;
            }
            matches.push_back(m.id);
            matches_[m.id] = std::move(m);
        } else if (kind == "a.") {
            // An award its last owner had not added to the totals yet (or had, and not erased).
            const auto id = online::parsePlayerId(e.key.substr(shardPrefix(shard).size() + 2));
            WireBytes in(e.value);
            const auto player = in.u64();
            const auto points = in.u32();
            if (!id || !player || !points) {
                ++unreadable;
                continue;
            }
            if (std::none_of(owed_.begin(), owed_.end(), [&](const Award& a) { return a.id == *id; }))
                owed_.push_back(Award{*id, *player, in.rest(), *points, shard, true});
        } else if (kind == "r.") {
            const auto id = online::parsePlayerId(e.key.substr(shardPrefix(shard).size() + 2));
            WireBytes in(e.value);
            const auto version = in.u8();
            const auto to = in.u32(), nonce = in.u32(), session = in.u32();
            const auto offerOwner = in.u64();
            if (!id || !version || *version != 1 || !to || !nonce || !session || !offerOwner ||
                !in.rest().empty() || shardOf(*id, settings_.shards) != shard) {
                ++unreadable;
                continue;
            }
            moved_[*id] = Moved{*to, *nonce, *session, *offerOwner, now};
        } else {
            ++unreadable;
        }
    }
    // A player both on record here and gone to another shard: its instance stopped between the
    // pointer and the take, or between the take and erasing the record. The store says which.
    for (auto it = moved_.begin(); it != moved_.end();) {
        Player* p = shardOf(it->first, settings_.shards) == shard ? findPlayer(it->first) : nullptr;
        if (!p || p->shard != shard) {
            ++it;
            continue;
        }
        const std::optional<bool> away = movedAway(p->id, it->second.session, it->second);
        if (away && !*away) {
            erased(movedKey(shard, p->id));
            it = moved_.erase(it);
            continue;
        }
        if (!away) doubtful_[p->id] = Doubt{it->second, encode(*p)};  // not served until it can say
        erased(playerKey(*p));
        std::erase(queue_, p->id);
        std::erase(players, p->id);
        players_.erase(p->id);
        it = away ? std::next(it) : moved_.erase(it);
    }
    meetDue_ = true;  // its players' offers: carried on at once
    // What was on its way when the last owner stopped goes again now.
    for (uint64_t id : players)
        if (Player* p = findPlayer(id)) {
            for (const auto& out : p->control.all(now)) sendControl(*p, out.sequence, out.payload);
            dueBy(now + settings_.awayAfter);
        }
    for (uint32_t id : matches)
        if (Match* m = findMatch(id))
            for (int i = 0; i < 2; ++i)
                for (const auto& out : m->channels[size_t(i)].all(now))
                    sendGame(*m, i, out.sequence, out.payload);
    dueBy(now + settings_.resendAfter);
    log("shard " + std::to_string(shard) + " taken: " + std::to_string(players.size()) + " players, " +
        std::to_string(matches.size()) + " matches" +
        (unreadable ? ", " + std::to_string(unreadable) + " unreadable records" : std::string()));
    return true;
}

// ---- records ---------------------------------------------------------------------------------

std::vector<uint8_t> MatchService::encode(const Player& p) const {
    std::vector<uint8_t> out;
    WireBytes::putU8(out, kRecordVersion);
    WireBytes::putU64(out, p.id);
    WireBytes::putU32(out, p.shard);
    WireBytes::putU32(out, p.nonce);
    WireBytes::putU32(out, p.session);
    WireBytes::putU32(out, p.epoch);
    putText(out, p.name);
    putText(out, p.nation);
    WireBytes::putU32(out, p.match);
    WireBytes::putU8(out, static_cast<uint8_t>((p.background ? 1 : 0) | (p.queued ? 2 : 0)));
    WireBytes::putU8(out, static_cast<uint8_t>(p.offer.kind));
    WireBytes::putU64(out, p.offer.serial);
    putChannel(out, p.control);
    return out;
}

bool MatchService::decode(const std::vector<uint8_t>& bytes, Player& p) const {
    WireBytes in(bytes);
    const auto version = in.u8();
    const auto id = in.u64();
    const auto shard = in.u32(), nonce = in.u32(), session = in.u32(), epoch = in.u32();
    const auto name = text(in), nation = text(in);
    const auto match = in.u32();
    const auto flags = in.u8();
    const bool first = version && *version == 1;
    const auto offerKind = first ? std::optional<uint8_t>(0) : in.u8();
    const auto offerSerial = first ? std::optional<uint64_t>(0) : in.u64();
    if (!version || (*version != kRecordVersion && !first) || !id || !shard || !nonce || !session || !epoch ||
        !name || !nation || !match || !flags || !offerKind || *offerKind > uint8_t(Offer::Kind::INVITE) ||
        !offerSerial)
        return false;
    p.offer = Offer{};
    p.offer.kind = static_cast<Offer::Kind>(*offerKind);
    p.offer.serial = *offerSerial;
    p.id = *id;
    p.shard = *shard;
    p.nonce = *nonce;
    p.session = *session;
    p.epoch = *epoch;
    p.name = *name;
    p.nation = *nation;
    p.match = *match;
    p.background = *flags & 1;
    p.queued = *flags & 2;
    p.control = online::ReliableChannel(online::ReliableChannel::Settings{settings_.resendAfter});
    return channel(in, p.control, 0) && in.rest().empty();
}

std::vector<uint8_t> MatchService::encode(const Match& m) const {
    std::vector<uint8_t> out;
    WireBytes::putU8(out, kRecordVersion);
    WireBytes::putU32(out, m.id);
    WireBytes::putU32(out, m.shard);
    for (uint64_t p : m.players) WireBytes::putU64(out, p);
    for (const auto& c : m.channels) putChannel(out, c);
    uint8_t flags = 0;
    for (size_t i = 0; i < 2; ++i) {
        if (m.ready[i]) flags |= uint8_t(1u << i);
        if (m.rematch[i]) flags |= uint8_t(4u << i);
    }
    if (m.played) flags |= 16;
    WireBytes::putU8(out, flags);
    for (int32_t v : m.points) WireBytes::putU32(out, static_cast<uint32_t>(v));
    WireBytes::putU8(out, static_cast<uint8_t>(m.phase));
    WireBytes::putU8(out, static_cast<uint8_t>(m.opener));
    m.referee.save(out);
    return out;
}

bool MatchService::decode(const std::vector<uint8_t>& bytes, Match& m) const {
    WireBytes in(bytes);
    const auto version = in.u8();
    const auto id = in.u32(), shard = in.u32();
    const auto a = in.u64(), b = in.u64();
    if (!version || (*version != kRecordVersion && *version != 1) || !id || !shard || !a || !b) return false;
    m.id = *id;
    m.shard = *shard;
    m.players = {*a, *b};
    for (auto& c : m.channels) {
        c = online::ReliableChannel(online::ReliableChannel::Settings{settings_.resendAfter});
        if (!channel(in, c, 0)) return false;
    }
    const auto flags = in.u8();
    const auto pointsA = in.u32(), pointsB = in.u32();
    const auto phase = in.u8(), opener = in.u8();
    if (!flags || !pointsA || !pointsB || !phase || *phase > uint8_t(Phase::FINISHED) || !opener ||
        *opener > 1)
        return false;
    for (size_t i = 0; i < 2; ++i) {
        m.ready[i] = *flags & (1u << i);
        m.rematch[i] = *flags & (4u << i);
    }
    m.played = *flags & 16;
    m.points = {static_cast<int32_t>(*pointsA), static_cast<int32_t>(*pointsB)};
    m.phase = static_cast<Phase>(*phase);
    m.opener = *opener;
    const std::string rest = in.rest();
    const std::vector<uint8_t> tail(rest.begin(), rest.end());
    size_t at = 0;
    return m.referee.load(tail, at) && at == tail.size();
}

// ---- the ranking ----------------------------------------------------------------------------
//
// A key a player, "rank.<player>": its total of online points and the name of its latest hello.
// Only the service writes them, from its referee's state at a match's end. An addition is a
// revision-checked update of the total the store holds, so two instances adding to one player
// never lose one another's points. An answer ranks the totals this instance knows: with a store,
// those of its last read of the "rank." keys, which happens at most every kRankingReread seconds
// (a scan of every player, bounded by that rate, not by the number of requests), plus its own
// additions since.

namespace {

// A standing's value: its total, then (marked by a byte that never starts a UTF-8 name) the ids of
// the awards last added to it, then the name. A value without the mark has no ids.
constexpr uint8_t kAwardsMark = 0xff;
constexpr size_t kRecentAwards = 16;

std::vector<uint8_t> encodeStanding(const MatchService::Standing& s) {
    std::vector<uint8_t> out;
    online::WireBytes::putU32(out, s.points);
    online::WireBytes::putU8(out, kAwardsMark);
    online::WireBytes::putU8(out, static_cast<uint8_t>(s.recent.size()));
    for (uint64_t id : s.recent) online::WireBytes::putU64(out, id);
    online::WireBytes::putText(out, s.name, online::ServiceRequest::kMaxHelloName);
    return out;
}

bool decodeStanding(const std::vector<uint8_t>& bytes, MatchService::Standing& s) {
    online::WireBytes in(bytes);
    const auto points = in.u32();
    if (!points) return false;
    s.points = *points;
    s.recent.clear();
    if (bytes.size() > 4 && bytes[4] == kAwardsMark) {
        in.u8();
        const auto n = in.u8();
        for (uint8_t i = 0; n && i < *n; ++i) {
            const auto id = in.u64();
            if (!id) return false;
            s.recent.push_back(*id);
        }
        if (!n) return false;
    }
    s.name = in.rest();
    return true;
}

bool added(const MatchService::Standing& s, uint64_t award) {
    return std::find(s.recent.begin(), s.recent.end(), award) != s.recent.end();
}

/// The better of two standings: more points, then the name, then the id (so an answer's order
/// is the same whichever instance gives it).
bool ranksBefore(const std::pair<const uint64_t, MatchService::Standing>* a,
                 const std::pair<const uint64_t, MatchService::Standing>* b) {
    if (a->second.points != b->second.points) return a->second.points > b->second.points;
    if (a->second.name != b->second.name) return a->second.name < b->second.name;
    return a->first < b->first;
}

}  // namespace

std::string MatchService::standingKey(uint64_t player) {
    return "rank." + online::playerIdText(player);
}

std::string MatchService::awardKey(uint32_t shard, uint64_t award) {
    return shardPrefix(shard) + "a." + online::playerIdText(award);
}

void MatchService::award(const Match& m, int index, uint32_t points) {
    const uint64_t player = m.players[size_t(index)];
    if (player == 0) return;
    const std::string name = nameOf(player);
    log("player " + online::playerIdText(player) + " gains " + std::to_string(points) + " points");
    if (!records_) {
        Standing& s = standings_[player];
        s.points += points;
        if (!name.empty()) s.name = name;
        return;
    }
    const uint64_t id = (uint64_t(freshId()) << 32) | freshId();
    owed_.push_back(Award{id, player, name, points, m.shard, false});
}

void MatchService::storeAwards() {
    if (!records_ || owed_.empty()) return;
    for (auto it = owed_.begin(); it != owed_.end();) {
        const Award& a = *it;
        if (!a.recorded) break;  // with the next commit
        const std::string key = standingKey(a.player);
        bool stored = false;
        for (int attempt = 0; attempt < 3 && !stored; ++attempt) {
            KeyValue::Entry entry;
            Standing s;
            const KeyValue::Status got = records_->get(key, entry);
            if (got == KeyValue::Status::FAILED) break;
            if (got == KeyValue::Status::OK && !decodeStanding(entry.value, s)) s = Standing{};
            if (added(s, a.id)) {
                standings_[a.player] = s;  // added before its record was erased
                stored = true;
                break;
            }
            s.points += a.points;
            if (!a.name.empty()) s.name = a.name;
            s.recent.push_back(a.id);
            if (s.recent.size() > kRecentAwards) s.recent.erase(s.recent.begin());
            uint64_t revision = entry.revision;
            const KeyValue::Status wrote = got == KeyValue::Status::ABSENT
                                               ? records_->create(key, encodeStanding(s), revision)
                                               : records_->update(key, encodeStanding(s), revision);
            if (wrote == KeyValue::Status::OK) {
                stored = true;
                standings_[a.player] = s;
            } else if (wrote == KeyValue::Status::FAILED) {
                break;
            }
        }
        if (!stored) break;  // the store does not answer now: the rest waits, in order
        erased(awardKey(a.shard, a.id));
        it = owed_.erase(it);
    }
}

void MatchService::answerRanking(Player& p, double now) {
    if (records_ && (!rankingReadAt_ || now - *rankingReadAt_ >= kRankingReread)) {
        std::vector<KeyValue::Entry> entries;
        if (records_->list("rank.", entries) == KeyValue::Status::OK) {
            rankingReadAt_ = now;
            std::map<uint64_t, Standing> read;
            for (const KeyValue::Entry& e : entries) {
                const auto id = online::parsePlayerId(e.key.substr(5));
                Standing s;
                if (id && decodeStanding(e.value, s)) read[*id] = s;
            }
            for (const Award& a : owed_) {  // not in the totals yet
                Standing& s = read[a.player];
                if (added(s, a.id)) continue;
                s.points += a.points;
                if (!a.name.empty()) s.name = a.name;
            }
            standings_ = std::move(read);
        }
    }
    // One walk for the best kRankingTop and for how many are ahead of the player.
    using Ranked = const std::pair<const uint64_t, Standing>*;
    std::vector<Ranked> top;
    top.reserve(kRankingTop + 1);
    const auto own = standings_.find(p.id);
    const uint32_t ownPoints = own == standings_.end() ? 0 : own->second.points;
    uint32_t ahead = 0;
    for (const auto& entry : standings_) {
        if (entry.second.points == 0) continue;
        if (entry.second.points > ownPoints) ++ahead;
        top.push_back(&entry);
        std::push_heap(top.begin(), top.end(), ranksBefore);  // the worst on top of the heap
        if (top.size() > kRankingTop) {
            std::pop_heap(top.begin(), top.end(), ranksBefore);
            top.pop_back();
        }
    }
    std::sort_heap(top.begin(), top.end(), ranksBefore);
    uint32_t rank = 0;
    for (size_t i = 0; i < top.size(); ++i) {
        // Equal points share a rank; the next one down is ranked by how many are ahead of it.
        if (i == 0 || top[i]->second.points != top[i - 1]->second.points) rank = static_cast<uint32_t>(i + 1);
        online::PlayerNotice n{online::ToPlayer::RANKED};
        n.rank = rank;
        n.points = static_cast<int32_t>(top[i]->second.points);
        n.name = top[i]->second.name;
        notify(p, n, now);
    }
    online::PlayerNotice mine{online::ToPlayer::OWN_RANK};
    mine.rank = ownPoints == 0 ? 0 : ahead + 1;
    mine.points = static_cast<int32_t>(ownPoints);
    mine.count = static_cast<uint8_t>(top.size());
    notify(p, mine, now);
}

}  // namespace matchd
