// Meetings between players that different instances serve (MatchService.h says why).
//
// An offer "meet.<player>" is made by the instance that serves its player, the owner: a search
// with nobody to meet here, or an invitation to a name nobody here has. It is OPEN while it
// waits; another instance takes it for one of its own players with an update checked against
// the revision it read, which writes the taker's whole record into the offer (TAKEN), so that
// of two takers one wins and the taker's state is never in two places at once; its owner takes
// it back the same way (CLOSED). The owner's instance finds the TAKEN offer at its next look,
// makes the taker one of its own players in the offer's shard, pairs it with the owner when that
// one still wants it (else tells it the search ended), and erases the offer after the records.
//
// Before a take, the taker's instance writes a pointer "s<home>.r.<player>" under the taker's
// home shard (where it went, by which offer, its session): after a take it erases the taker's
// own record, and from then on it ignores the taker's frames (no answer, no reset) until a hello
// of a new run, which starts at home. An instance that takes over a home shard and finds a
// record beside a pointer asks the store whether the take happened.
//
// Only the owner's instance pairs the owner, so nobody is paired twice; a newer search takes an
// older one (by the store's revisions), never the other way round, so two searches never take
// each other. Every instance looks at the offers once a lease renewal, and at once when another
// says on kMeetingsChanged that they changed.
#include <algorithm>

#include "host/online/PlayerNotice.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"
#include "host/online/WireBytes.h"
#include "services/matchd/MatchService.h"
#include "services/matchd/RecordBytes.h"

namespace matchd {

using online::PlayerNotice;
using online::ToPlayer;
using online::WireBytes;

namespace {

constexpr uint8_t kOfferVersion = 1;
constexpr uint8_t kMovedVersion = 1;

enum class OfferState : uint8_t { OPEN = 1, TAKEN = 2, CLOSED = 3 };

std::vector<uint8_t> encodeMoved(const uint32_t shard, const uint32_t nonce, const uint32_t session,
                                 const uint64_t offerOwner) {
    std::vector<uint8_t> out;
    WireBytes::putU8(out, kMovedVersion);
    WireBytes::putU32(out, shard);
    WireBytes::putU32(out, nonce);
    WireBytes::putU32(out, session);
    WireBytes::putU64(out, offerOwner);
    return out;
}

}  // namespace

struct MatchService::OfferValue {
    Offer::Kind kind = Offer::Kind::NONE;
    OfferState state = OfferState::OPEN;
    uint64_t owner = 0;
    uint32_t shard = 0;
    uint64_t serial = 0;
    bool delivered = false;
    std::string ownerName, target;
    std::vector<uint8_t> taker;  // TAKEN: the taker's record

    std::vector<uint8_t> encode() const {
        std::vector<uint8_t> out;
        WireBytes::putU8(out, kOfferVersion);
        WireBytes::putU8(out, static_cast<uint8_t>(kind));
        WireBytes::putU8(out, static_cast<uint8_t>(state));
        WireBytes::putU64(out, owner);
        WireBytes::putU32(out, shard);
        WireBytes::putU64(out, serial);
        WireBytes::putU8(out, delivered ? 1 : 0);
        record::putText(out, ownerName);
        record::putText(out, target);
        out.insert(out.end(), taker.begin(), taker.end());
        return out;
    }

    static std::optional<OfferValue> decode(const std::vector<uint8_t>& bytes) {
        WireBytes in(bytes);
        const auto version = in.u8(), kind = in.u8(), state = in.u8();
        const auto owner = in.u64();
        const auto shard = in.u32();
        const auto serial = in.u64();
        const auto delivered = in.u8();
        auto ownerName = record::text(in), target = record::text(in);
        if (!version || *version != kOfferVersion || !kind || *kind < 1 || *kind > 2 || !state ||
            *state < 1 || *state > 3 || !owner || !shard || !serial || !delivered || !ownerName || !target)
            return std::nullopt;
        OfferValue v;
        v.kind = static_cast<Offer::Kind>(*kind);
        v.state = static_cast<OfferState>(*state);
        v.owner = *owner;
        v.shard = *shard;
        v.serial = *serial;
        v.delivered = *delivered != 0;
        v.ownerName = std::move(*ownerName);
        v.target = std::move(*target);
        const std::string rest = in.rest();
        v.taker.assign(rest.begin(), rest.end());
        if ((v.state == OfferState::TAKEN) == v.taker.empty()) return std::nullopt;
        return v;
    }
};

std::string MatchService::offerKey(uint64_t player) {
    return "meet." + online::playerIdText(player);
}

std::string MatchService::movedKey(uint32_t home, uint64_t player) {
    return "s" + std::to_string(home) + ".r." + online::playerIdText(player);
}

bool MatchService::serves(uint64_t player) const {
    const auto it = players_.find(player);
    return it != players_.end() && servesShard(it->second.shard, clock_);
}

void MatchService::announceMeetings() {
    transport_.publish(kMeetingsChanged, {});
}

bool MatchService::answersFor(uint64_t sender, const online::ServiceRequest& r, double now) {
    const uint32_t home = shardOf(sender, settings_.shards);
    if (doubtful_.count(sender)) {
        ++counters_.elsewhere;
        return false;
    }
    const bool hello = r.kind == online::ToService::HELLO;
    if (Player* p = findPlayer(sender); p && p->shard != home) {
        // Here from its home shard for a meeting.
        if (!servesShard(p->shard, now)) {
            ++counters_.elsewhere;
            return false;
        }
        if (!hello || r.nonce == p->nonce) return true;
        // A new run starts at home: its stay here is over.
        log("player " + online::playerIdText(sender) + " started again: back to its home shard");
        forget(sender, now);
        if (!servesShard(home, now)) return false;
    }
    if (auto m = moved_.find(sender); m != moved_.end() && !findPlayer(sender)) {
        if (!hello || r.nonce == m->second.nonce) {
            m->second.lastHeard = now;
            ++counters_.elsewhere;
            return false;
        }
        erased(movedKey(home, sender));
        moved_.erase(m);
    }
    if (!servesShard(home, now)) {
        ++counters_.elsewhere;  // another instance's player
        return false;
    }
    return true;
}

bool MatchService::postOffer(Player& p, Offer::Kind kind, const std::string& target, double now) {
    OfferValue v;
    v.kind = kind;
    v.owner = p.id;
    v.shard = p.shard;
    v.serial = (uint64_t(freshId()) << 32) | freshId();
    v.ownerName = p.name;
    v.target = target;
    const std::string key = offerKey(p.id);
    std::erase(erasedLast_, key);
    if (inFlight_) std::erase(inFlight_->erasedLast, key);  // nor written again if its batch fails
    uint64_t revision = 0;
    KeyValue::Status s = records_->create(key, v.encode(), revision);
    if (s == KeyValue::Status::CONFLICT) {
        // An earlier offer of this player's: taken back, or taken by someone whose arrival
        // comes first.
        KeyValue::Entry current;
        if (records_->get(key, current) != KeyValue::Status::OK) return false;
        const auto was = OfferValue::decode(current.value);
        if (was && was->state == OfferState::TAKEN) {
            meetDue_ = true;
            return false;
        }
        revision = current.revision;
        s = records_->update(key, v.encode(), revision);
    }
    if (s != KeyValue::Status::OK) return false;
    p.offer = Offer{kind, v.serial, revision, now, false, target};
    offersOut_ = true;
    dirty(p);
    announceMeetings();
    return true;
}

void MatchService::withdrawOffer(Player& p) {
    if (p.offer.kind == Offer::Kind::NONE) return;
    const std::string key = offerKey(p.id);
    const Offer was = p.offer;
    const uint64_t serial = was.serial;
    uint64_t revision = was.revision;
    p.offer = Offer{};
    dirty(p);
    for (int attempt = 0; attempt < 3; ++attempt) {
        KeyValue::Entry current;
        const KeyValue::Status got = records_->get(key, current);
        if (got == KeyValue::Status::ABSENT) return;
        if (got != KeyValue::Status::OK) break;
        const auto v = OfferValue::decode(current.value);
        if (!v || v->serial != serial || v->state == OfferState::CLOSED) return;  // not this offer
        if (v->state == OfferState::TAKEN) {
            // Taken meanwhile: the taker arrives at the next look (and meets `p` if it still
            // wants to, else hears that the search ended).
            p.offer = was;
            meetDue_ = true;
            return;
        }
        OfferValue closed = *v;
        closed.state = OfferState::CLOSED;
        revision = current.revision;
        const KeyValue::Status s = records_->update(key, closed.encode(), revision);
        if (s == KeyValue::Status::OK) {
            erasedLast_.push_back(key);
            return;
        }
        if (s == KeyValue::Status::FAILED) break;
    }
    meetDue_ = true;
}

MatchService::TakeResult MatchService::takeOffer(Player& p, const KeyValue::Entry& e, const OfferValue& v,
                                                 double now) {
    const uint64_t id = p.id;
    const uint32_t home = shardOf(id, settings_.shards);
    const Moved where{v.shard, p.nonce, p.session, v.owner, now};
    // Where it goes is on record before it goes: whoever takes the home shard over knows.
    records_->put(movedKey(home, id), encodeMoved(where.shard, where.nonce, where.session, where.offerOwner));
    if (!records_->flush()) return TakeResult::REFUSED;
    OfferValue taken = v;
    taken.state = OfferState::TAKEN;
    taken.taker = encode(p);
    uint64_t revision = e.revision;
    const KeyValue::Status s = records_->update(e.key, taken.encode(), revision);
    if (s == KeyValue::Status::CONFLICT) {
        erased(movedKey(home, id));
        return TakeResult::REFUSED;
    }
    if (s == KeyValue::Status::FAILED) {
        // Nobody knows whether it went: the player waits, served by nobody, until the store says.
        doubtful_[id] = Doubt{where, taken.taker};
        dirtyPlayers_.erase(id);
        std::erase(queue_, id);
        players_.erase(id);
        log("player " + online::playerIdText(id) + " took an offer the store did not confirm");
        return TakeResult::UNKNOWN;
    }
    ++counters_.movedOut;
    log("player " + online::playerIdText(id) + " goes to shard " + std::to_string(v.shard) + " to meet " +
        online::playerIdText(v.owner));
    erased(playerKey(p));
    dirtyPlayers_.erase(id);
    std::erase(queue_, id);
    if (servesShard(home, now)) moved_[id] = where;
    players_.erase(id);
    announceMeetings();
    return TakeResult::TAKEN;
}

void MatchService::arrive(const KeyValue::Entry& e, const OfferValue& v, double now) {
    erasedLast_.push_back(e.key);  // after the arrival's records
    Player taker;
    if (!decode(v.taker, taker) || findPlayer(taker.id) || taker.id == v.owner) {
        log("offer " + e.key + " taken by a record that cannot come here");
        return;
    }
    // Its session goes on here, in the offer's shard; its clocks start again.
    taker.shard = v.shard;
    taker.queued = false;
    taker.match = 0;
    taker.invitedBy = 0;
    taker.invitedRemote = false;
    taker.inviting = 0;
    taker.offer = Offer{};
    restartClocks(taker, now);
    const uint64_t id = taker.id;
    Player& b = players_.emplace(id, std::move(taker)).first->second;
    ++counters_.movedIn;
    dirty(b);
    for (const auto& out : b.control.all(now)) sendControl(b, out.sequence, out.payload);
    dueBy(now + settings_.awayAfter);
    Player* owner = findPlayer(v.owner);
    const Match* busy = owner ? findMatch(owner->match) : nullptr;
    const bool wants =
        owner && owner->shard == v.shard && owner->offer.kind == v.kind && owner->offer.serial == v.serial &&
        !owner->away &&
        (v.kind == Offer::Kind::QUICK ? owner->queued && !busy : !(busy && busy->phase == Phase::PLAYING));
    log("player " + online::playerIdText(id) + " came to shard " + std::to_string(v.shard) + " for " +
        online::playerIdText(v.owner));
    if (!wants) {
        if (owner && owner->offer.serial == v.serial) {
            owner->offer = Offer{};
            dirty(*owner);
        }
        notify(b, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
        return;
    }
    owner->offer = Offer{};
    dirty(*owner);
    if (v.kind == Offer::Kind::INVITE) {
        if (Match* theirs = findMatch(owner->match))
            endMatch(*theirs, indexIn(*theirs, owner->id), End::LEFT, now);
        notify(*owner, PlayerNotice{ToPlayer::LOBBY}, now);
    }
    dequeue(*owner);
    pair(*owner, b, now);
}

std::optional<bool> MatchService::movedAway(uint64_t player, uint32_t session, const Moved& where) {
    KeyValue::Entry e;
    const KeyValue::Status got = records_->get(offerKey(where.offerOwner), e);
    if (got == KeyValue::Status::FAILED) return std::nullopt;
    if (got == KeyValue::Status::OK)
        if (const auto v = OfferValue::decode(e.value); v && v->state == OfferState::TAKEN) {
            Player t;
            if (decode(v->taker, t) && t.id == player && t.session == session) return true;
        }
    // The offer's instance may have had it already: then the player is on its record there.
    Player there;
    there.id = player;
    there.shard = where.shard;
    const KeyValue::Status at = records_->get(playerKey(there), e);
    if (at == KeyValue::Status::FAILED) return std::nullopt;
    return at == KeyValue::Status::OK && decode(e.value, there) && there.id == player &&
           there.session == session;
}

void MatchService::deliverInvitation(const KeyValue::Entry& e, const OfferValue& v, double now) {
    // As for an invitation here: of the players of that name not in the middle of a game, the
    // one heard from last.
    Player* target = nullptr;
    for (auto& [id, q] : players_) {
        const Match* busy = findMatch(q.match);
        if (id != v.owner && servesShard(q.shard, now) && !q.away && q.name == v.target &&
            !(busy && busy->phase == Phase::PLAYING) && (!target || q.lastHeard > target->lastHeard))
            target = &q;
    }
    if (!target) return;
    if (!(target->invitedRemote && target->invitedBy == v.owner && target->invitedSerial == v.serial)) {
        // The latest invitation is kept: an earlier inviter of this instance's stops waiting.
        if (Player* earlier = findPlayer(target->invitedBy);
            !target->invitedRemote && earlier && earlier->inviting == target->id) {
            earlier->inviting = 0;
            notify(*earlier, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
        }
        target->invitedBy = v.owner;
        target->invitedRemote = true;
        target->invitedSerial = v.serial;
        target->invitedAt = now;
        dueBy(now + settings_.invitationLife);
        PlayerNotice invited{ToPlayer::INVITED};
        invited.name = v.ownerName;
        notify(*target, invited, now);
    }
    if (!v.delivered) {
        // The inviter waits on: somebody of that name was told.
        OfferValue told = v;
        told.delivered = true;
        uint64_t revision = e.revision;
        records_->update(e.key, told.encode(), revision);
    }
}

void MatchService::acceptRemote(Player& p, double now) {
    const uint64_t inviter = p.invitedBy;
    const uint64_t serial = p.invitedSerial;
    const bool fresh = now - p.invitedAt <= settings_.invitationLife;
    p.invitedBy = 0;
    p.invitedRemote = false;
    KeyValue::Entry e;
    std::optional<OfferValue> v;
    if (fresh && records_->get(offerKey(inviter), e) == KeyValue::Status::OK) v = OfferValue::decode(e.value);
    if (!v || v->state != OfferState::OPEN || v->kind != Offer::Kind::INVITE || v->serial != serial) {
        notify(p, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);  // taken back, or ran out
        return;
    }
    if (Match* m = findMatch(p.match)) endMatch(*m, indexIn(*m, p.id), End::LEFT, now);
    withdrawInvitation(p);
    dequeue(p);
    if (takeOffer(p, e, *v, now) == TakeResult::REFUSED) notify(p, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
}

void MatchService::meetTick(double now) {
    if (!sharing()) return;
    // Takes the store could not confirm, decided as soon as it can say (asked once a renewal:
    // a store that does not answer makes each question wait).
    for (auto it = doubtful_.begin(); now >= nextDoubt_ && it != doubtful_.end();) {
        nextDoubt_ = now + settings_.leaseRenew;
        const std::optional<bool> away = movedAway(it->first, it->second.where.session, it->second.where);
        if (!away) break;
        nextDoubt_ = 0;
        const uint64_t id = it->first;
        const uint32_t home = shardOf(id, settings_.shards);
        Player was;
        const bool readable = decode(it->second.record, was);
        if (*away) {
            ++counters_.movedOut;
            if (readable) erased(playerKey(was));
            if (servesShard(home, now)) moved_[id] = it->second.where;
        } else {
            erased(movedKey(home, id));
            if (readable && servesShard(was.shard, now) && !findPlayer(id)) {
                // It stayed: served here again, its search over.
                restartClocks(was, now);
                was.queued = false;
                Player& back = players_.emplace(id, std::move(was)).first->second;
                dirty(back);
                notify(back, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
            }
        }
        it = doubtful_.erase(it);
    }
    // Alone, nobody else makes offers: a look only when told (a shard gained, a search here).
    // While the store does not take this instance's records, or shards it gained wait to be
    // read, a look would only wait for the store too: it comes when those are done.
    if (now < meetBlockedUntil_ || storeFailing_ || !unloaded_.empty()) return;
    // Each look is a list of the store's keys (on a cluster, a consumer made and dropped), so
    // the periodic ones come only while this instance has something waiting on them: a search,
    // or an offer of its own. Otherwise it looks when told (another instance's offer or take).
    if (!meetDue_ && (now < nextMeet_ || leases_->liveInstances() <= 1 || (queue_.empty() && !offersOut_)))
        return;
    const bool told = meetDue_;
    std::vector<KeyValue::Entry> entries;
    if (records_->list("meet.", entries) != KeyValue::Status::OK) {
        // A list that fails waits for the store's answer: the next try comes later each time,
        // so that the loop goes on serving what it has.
        meetBackoff_ = std::min(std::max(meetBackoff_ * 2, settings_.leaseRenew), 8.0);
        meetBlockedUntil_ = now + meetBackoff_;
        meetDue_ = true;
        return;
    }
    meetDue_ = false;
    meetBackoff_ = 0;
    nextMeet_ = now + settings_.leaseRenew;
    bool ownOpen = false;  // an offer of this instance's waits in the store

    std::vector<std::pair<const KeyValue::Entry*, OfferValue>> searches;  // other instances', open
    for (const KeyValue::Entry& e : entries) {
        std::optional<OfferValue> v = OfferValue::decode(e.value);
        if (!v) continue;
        if (servesShard(v->shard, now)) {
            // An offer of a player of this instance's.
            if (v->state == OfferState::TAKEN) {
                arrive(e, *v, now);
                continue;
            }
            Player* owner = findPlayer(v->owner);
            const bool mine = owner && owner->shard == v->shard;
            if (mine && owner->offer.kind == v->kind && owner->offer.serial == v->serial &&
                v->state == OfferState::OPEN)
                ownOpen = true;
            if (mine && owner->offer.kind == v->kind && owner->offer.serial == v->serial) {
                // Its revision, for the checked withdrawal (unknown to an instance that took
                // the shard over and has the offer from the player's record).
                if (owner->offer.revision == 0) {
                    owner->offer.postedAt = now;
                    owner->offer.target = v->target;
                }
                owner->offer.revision = e.revision;
                owner->offer.delivered = v->delivered;
                continue;
            }
            if (v->state == OfferState::OPEN) {
                // Nobody here wants it any more.
                OfferValue closed = *v;
                closed.state = OfferState::CLOSED;
                uint64_t revision = e.revision;
                if (records_->update(e.key, closed.encode(), revision) == KeyValue::Status::OK)
                    erasedLast_.push_back(e.key);
            } else if (!(mine && owner->offer.kind != Offer::Kind::NONE)) {
                erasedLast_.push_back(e.key);
            }
            continue;
        }
        if (v->state != OfferState::OPEN) continue;
        if (v->kind == Offer::Kind::INVITE)
            deliverInvitation(e, *v, now);
        else
            searches.emplace_back(&e, std::move(*v));
    }

    // While its offers wait, a look of its own tells the others to look too (a word of theirs
    // may have been lost: the broker delivers at most once); a look it was told to make does not.
    offersOut_ = ownOpen;
    if (ownOpen && !told) announceMeetings();

    // Invitations to other instances' players that nobody was told of, or that ran out.
    for (auto& [id, p] : players_) {
        if (p.offer.kind != Offer::Kind::INVITE || !servesShard(p.shard, now)) continue;
        const bool unheard = !p.offer.delivered && now - p.offer.postedAt > 3 * settings_.leaseRenew;
        if (unheard || now - p.offer.postedAt > settings_.invitationLife) {
            withdrawOffer(p);
            notify(p, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
        }
    }

    // Searches: two here meet here; one alone takes an older search of another instance's, or
    // offers its own.
    std::vector<uint64_t> alone;
    for (uint64_t id : queue_)
        if (const Player* p = findPlayer(id); p && !p->away && p->match == 0 && servesShard(p->shard, now) &&
                                              p->offer.kind != Offer::Kind::INVITE)
            alone.push_back(id);
    while (alone.size() >= 2) {
        Player* pairing[2] = {findPlayer(alone[0]), findPlayer(alone[1])};
        bool free = true;
        for (size_t i = 0; i < 2; ++i) {
            Player& q = *pairing[i];
            const uint64_t serial = q.offer.serial;
            withdrawOffer(q);
            if (q.offer.serial == serial && serial != 0) {
                // Its offer was taken meanwhile: that meeting comes first.
                alone.erase(alone.begin() + static_cast<std::ptrdiff_t>(i));
                free = false;
                break;
            }
        }
        if (!free) continue;
        for (Player* q : pairing) dequeue(*q);
        pair(*pairing[0], *pairing[1], now);
        alone.erase(alone.begin(), alone.begin() + 2);
    }
    if (alone.empty()) return;
    Player* p = findPlayer(alone.front());
    std::sort(searches.begin(), searches.end(),
              [](const auto& a, const auto& b) { return a.first->revision < b.first->revision; });
    for (const auto& [e, v] : searches) {
        if (v.owner == p->id) continue;
        if (p->offer.kind == Offer::Kind::QUICK && e->revision > p->offer.revision) break;  // it takes ours
        if (p->offer.kind != Offer::Kind::NONE) {
            const uint64_t serial = p->offer.serial;
            withdrawOffer(*p);
            if (p->offer.serial == serial) return;  // taken meanwhile: that meeting comes first
        }
        const TakeResult took = takeOffer(*p, *e, v, now);
        if (took != TakeResult::REFUSED) return;  // gone (or in doubt)
    }
    if (p->offer.kind == Offer::Kind::NONE && leases_->liveInstances() > 1)
        postOffer(*p, Offer::Kind::QUICK, "", now);
}

}  // namespace matchd
