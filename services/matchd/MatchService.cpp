#include "services/matchd/MatchService.h"

#include <json/json.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "host/online/Protocol.h"

namespace matchd {

using online::Frame;
using online::FrameType;
using online::GameMove;
using online::PlayerNotice;
using online::ServiceRequest;
using online::ToPlayer;
using online::ToService;

namespace {

// Overrides just the resend delay. The same setting feeds dueBy in notify and relay, so the
// channels and the wake-up time stay in step.
online::ReliableChannel::Settings channelSettings(const ServiceSettings& s) {
    online::ReliableChannel::Settings c;
    c.resendAfter = s.resendAfter;
    return c;
}

// The index is the End value that endMatch casts to int, so the table must keep the order of that
// enum and grow with it; there is no range check.
const char* endName(int why) {
    static constexpr const char* kNames[] = {"left", "cancelled", "forfeit", "violation", "away"};
    return kNames[why];
}

}  // namespace

MatchService::MatchService(online::Transport& transport, online::Transport* system, ServiceSettings settings)
    : transport_(transport),
      system_(system),
      settings_(std::move(settings)),
      resets_(settings_.resetRate, settings_.resetRate) {
    if (settings_.seed) {
        random_.seed(*settings_.seed);
    } else {
        std::random_device device;
        random_.seed(device());
    }
    epoch_ = freshId();
}

// Zero is never handed out, because a match id of 0 means "no match" in Player and findMatch, and
// a session of 0 counts as not opened in onHello.
uint32_t MatchService::freshId() {
    uint32_t v = 0;
    while (v == 0) v = static_cast<uint32_t>(random_());
    return v;
}

void MatchService::log(const std::string& line) {
    if (log_) log_(line);
}

void MatchService::share(ShardLeases& leases, KeyValue& records) {
    leases_ = &leases;
    records_ = &records;
}

bool MatchService::start() {
    if (!transport_.connected()) return false;
    const bool ok = transport_.subscribe(online::kPlayerSubjects) &&
                    (!sharing() || transport_.subscribe(kMeetingsChanged));
    if (system_ && system_->connected()) system_->subscribe(kDisconnectNotices);
    return ok;
}

// ---- arrivals --------------------------------------------------------------------------------

void MatchService::poll(double now) {
    clock_ = now;
    if (leases_) shareTick(now);
    for (const online::TransportEvent& e : transport_.drain()) onEvent(e, now);
    if (system_)
        for (const online::TransportEvent& e : system_->drain())
            if (e.kind == online::TransportEvent::Kind::MESSAGE) onDisconnectNotice(e.data, now);
    // The timers are a sweep over every player and match: not at every frame that arrives, but
    // at most every kSweepInterval, which is nothing beside limits of seconds, and only once the
    // earliest timer is due (every timer set since the last sweep lowered due_ to its time).
    if (now >= nextSweep_ && (!due_ || now >= *due_)) {
        nextSweep_ = now + kSweepInterval;
        sweep(now);
    }
    meetTick(now);
    commit();
    storeAwards();
}

void MatchService::sweep(double now) {
    // Presence.
    std::vector<uint64_t> toForget;
    for (auto& [id, p] : players_) {
        if (!servesShard(p.shard, now)) continue;  // a lease that lapsed: its next owner decides
        if (!p.away && now - p.lastHeard > settings_.awayAfter) markAway(p, now);
        // Only an away or background player's match is looked up: tens of thousands of lookups
        // a sweep otherwise, for nothing.
        Match* m = p.away || p.background ? findMatch(p.match) : nullptr;
        if (m && m->phase == Phase::PLAYING) {
            const int index = indexIn(*m, id);
            if (p.away && now - p.awaySince > settings_.reconnectGrace) {
                log("player " + online::playerIdText(id) + " did not come back");
                endMatch(*m, index, End::AWAY, now);
            } else if (p.background && now - p.backgroundSince > settings_.backgroundForfeit) {
                log("player " + online::playerIdText(id) + " stayed in the background");
                endMatch(*m, index, End::AWAY, now);
            }
        }
        if (p.away && p.match == 0 && now - p.awaySince > settings_.forgetAfter) toForget.push_back(id);
        if (!p.confirmed && now - p.welcomedAt > settings_.resendAfter * (kWelcomeSends - 0.5)) {
            // Its welcome went a few times and nothing came back: nobody is there to serve.
            ++counters_.unconfirmed;
            toForget.push_back(id);
        }
    }
    // Invitations that ran out: the inviter's wait ends.
    for (auto& [id, p] : players_) {
        if (p.invitedBy == 0 || now - p.invitedAt <= settings_.invitationLife) continue;
        if (Player* inviter = findPlayer(p.invitedBy); inviter && inviter->inviting == id) {
            inviter->inviting = 0;
            notify(*inviter, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
        }
        p.invitedBy = 0;
    }
    for (auto c = cutOff_.begin(); c != cutOff_.end();)
        c = now >= c->second ? cutOff_.erase(c) : std::next(c);
    for (uint64_t id : toForget) forget(id, now);
    // Pointers to players gone elsewhere, silent for longer than any stay there lasts.
    const double stay = settings_.awayAfter + settings_.reconnectGrace + settings_.forgetAfter;
    for (auto it = moved_.begin(); it != moved_.end();) {
        const uint32_t home = shardOf(it->first, settings_.shards);
        if (now - it->second.lastHeard > stay && servesShard(home, now)) {
            erased(movedKey(home, it->first));
            it = moved_.erase(it);
        } else {
            ++it;
        }
    }

    // Searches that found nobody.
    for (uint64_t id : std::vector<uint64_t>(queue_)) {
        Player* p = findPlayer(id);
        if (p && servesShard(p->shard, now) && now - p->queuedAt > settings_.searchTimeout) {
            dequeue(*p);
            notify(*p, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
        }
    }

    // Resends.
    if (transport_.connected()) {
        for (auto& [id, p] : players_)
            if (servesShard(p.shard, now))
                for (const auto& out : p.control.due(now)) sendControl(p, out.sequence, out.payload);
        for (auto& [id, m] : matches_)
            for (int i = 0; i < 2 && servesShard(m.shard, now); ++i)
                for (const auto& out : m.channels[size_t(i)].due(now))
                    sendGame(m, i, out.sequence, out.payload);
    }

    // One walk a sweep for when the next timer is due; what is set before the next sweep lowers it.
    due_ = sweepDue();
}

std::optional<double> MatchService::nextDeadline() const {
    // Between sweeps nothing is due; the sweep itself finds what is.
    std::optional<double> when;
    if (due_) when = std::max(nextSweep_, *due_);
    if (leases_ && (!when || leases_->nextTick() < *when)) when = leases_->nextTick();
    if (sharing() && (meetDue_ || (leases_->liveInstances() > 1 && (!queue_.empty() || offersOut_)))) {
        const double meet = meetDue_ ? std::max(nextSweep_, meetBlockedUntil_) : nextMeet_;
        if (!when || meet < *when) when = meet;
    }
    return when;
}

// Only ever moves the deadline earlier. A timer that was cancelled or pushed back leaves an early
// deadline behind, which costs one idle sweep before sweepDue corrects it.
void MatchService::dueBy(double when) {
    if (!due_ || when < *due_) due_ = when;
}

std::optional<double> MatchService::sweepDue() const {
    std::optional<double> when;
    auto consider = [&when](std::optional<double> t) {
        if (t && (!when || *t < *when)) when = t;
    };
    for (const auto& [id, p] : players_) {
        if (!p.away) {
            consider(p.lastHeard + settings_.awayAfter);
        } else if (p.match == 0) {
            consider(p.awaySince + settings_.forgetAfter);
        } else if (auto m = matches_.find(p.match);
                   m != matches_.end() && m->second.phase == Phase::PLAYING) {
            consider(p.awaySince + settings_.reconnectGrace);
        }
        if (p.background) consider(p.backgroundSince + settings_.backgroundForfeit);
        if (p.queued) consider(p.queuedAt + settings_.searchTimeout);
        if (p.invitedBy) consider(p.invitedAt + settings_.invitationLife);
        if (!p.confirmed) consider(p.welcomedAt + settings_.resendAfter * (kWelcomeSends - 0.5));
        consider(p.control.nextDue());
    }
    for (const auto& [id, m] : matches_)
        for (const auto& c : m.channels) consider(c.nextDue());
    return when;
}

void MatchService::onEvent(const online::TransportEvent& e, double now) {
    using Kind = online::TransportEvent::Kind;
    if (e.kind == Kind::RECONNECTED) {
        // Our own outage: nobody could be heard, so nobody is taken for gone because of it.
        log("broker back: presence clocks restarted");
        for (auto& [id, p] : players_) {
            heard(p, now);
            if (p.background) p.backgroundSince = now;
            for (const auto& out : p.control.all(now)) sendControl(p, out.sequence, out.payload);
        }
        for (auto& [id, m] : matches_)
            for (int i = 0; i < 2; ++i)
                for (const auto& out : m.channels[size_t(i)].all(now))
                    sendGame(m, i, out.sequence, out.payload);
        return;
    }
    if (e.kind != Kind::MESSAGE) return;
    if (e.subject == kMeetingsChanged) {
        meetDue_ = true;  // a reason to look at the store, no more
        return;
    }
    const std::optional<Frame> frame = Frame::decode(e.data);
    if (!frame) {
        ++counters_.dropped;
        return;
    }
    // The sender is the subject's player: the broker lets nobody else publish there.
    const std::optional<online::SenderSubject> from = online::SenderSubject::parse(e.subject);
    if (!from) {
        ++counters_.dropped;
        return;
    }
    if (!admit(from->player, from->game, now)) return;
    if (from->game)
        onMatchFrame(*from, *frame, now);
    else
        onServiceFrame(from->player, *frame, now);
}

bool MatchService::admit(uint64_t sender, bool game, double now) {
    if (auto c = cutOff_.find(sender); c != cutOff_.end()) {
        if (now < c->second) {
            ++counters_.overLimit;
            return false;
        }
        cutOff_.erase(c);
    }
    Player* p = findPlayer(sender);
    if (!p) return true;  // a hello, or an answer at most as fast as resets_ allows
    if ((game ? p->gameFrames : p->controlFrames).take(now)) return true;
    ++counters_.overLimit;
    if (now - p->lastStrike > 10) p->strikes = 0;
    p->lastStrike = now;
    if (++p->strikes >= settings_.cutOffAfter) cutOff(*p, now);
    return false;
}

void MatchService::cutOff(Player& p, double now) {
    const uint64_t id = p.id;
    ++counters_.cutOff;
    log("player " + online::playerIdText(id) + " cut off: over its frame limit again and again");
    if (Match* m = findMatch(p.match)) endMatch(*m, indexIn(*m, id), End::VIOLATION, now);
    cutOff_[id] = now + settings_.cutOffFor;
    forget(id, now);
}

void MatchService::onServiceFrame(uint64_t sender, const Frame& f, double now) {
    const std::optional<ServiceRequest> r = ServiceRequest::decode(f.payload);
    if (!r || f.type == FrameType::GAME) {
        ++counters_.dropped;
        return;
    }
    if (!answersFor(sender, *r, now)) return;
    if (r->kind == ToService::HELLO) {
        onHello(sender, *r, now);
        return;
    }
    Player* p = findPlayer(sender);
    if (p && f.matchId != p->session) {
        // A frame of another of its sessions (a run before this one, late): it says nothing of
        // this one, which goes on.
        ++counters_.dropped;
        return;
    }
    if (!p) {
        // A session this service never opened (it started again meanwhile): say hello again,
        // as often as the service answers such frames at all.
        ++counters_.dropped;
        if (r->kind != ToService::BYE && resets_.take(now))
            send(online::playerInbox(sender),
                 Frame{FrameType::CONTROL, epoch_, 0, 0, PlayerNotice{ToPlayer::RESET}.encode()}.encode());
        return;
    }
    heard(*p, now);
    p->confirmed = true;
    const size_t waiting = p->control.unacknowledged();
    p->control.acknowledge(f.ack);
    if (p->control.unacknowledged() != waiting) dirty(*p);
    if (f.type == FrameType::ACK) return;
    if (f.sequence == 0) {
        // Sent once: heartbeats, and the goodbye of a player signing out.
        if (r->kind == ToService::HEARTBEAT) {
            if (r->background && !p->background) {
                p->backgroundSince = now;
                dueBy(now + settings_.backgroundForfeit);
            }
            if (p->background != r->background) dirty(*p);
            p->background = r->background;
            // The answer tells the host its link is there; one every few heartbeats does that
            // (the host waits many seconds before it takes its link for lost), and a service with
            // tens of thousands of players saves as many messages a second.
            if (now - p->heartbeatAnswered >= kHeartbeatAnswerEvery) {
                p->heartbeatAnswered = now;
                ackControl(*p);
            }
        } else if (r->kind == ToService::BYE) {
            forget(p->id, now);
        }
        return;
    }
    const uint64_t id = p->id;
    dirty(*p);
    for (const auto& payload : p->control.receive(f.sequence, f.payload)) {
        Player* again = findPlayer(id);  // a request may forget the player
        if (!again) return;
        if (auto req = ServiceRequest::decode(payload)) onRequest(*again, *req, now);
    }
    if (Player* again = findPlayer(id)) ackControl(*again);
}

void MatchService::onHello(uint64_t sender, const ServiceRequest& r, double now) {
    if (sender == 0) return;
    auto [it, fresh] = players_.try_emplace(sender);
    Player& p = it->second;
    if (!fresh && p.session != 0 && p.nonce == r.nonce) {
        // The same run saying hello again: its welcome is on its way (and is resent).
        heard(p, now);
        return;
    }
    if (!fresh) {
        // A new run of a known player: what the old one was doing is over.
        if (Match* m = findMatch(p.match)) endMatch(*m, indexIn(*m, p.id), End::LEFT, now);
        dequeue(p);
    }
    if (fresh) {
        // Its limits start full, and stay with it from session to session.
        p.controlFrames = TokenBucket(settings_.frameRate, settings_.frameBurst);
        p.gameFrames = TokenBucket(settings_.frameRate, settings_.frameBurst);
    }
    p.id = sender;
    p.shard = shardOf(p.id, settings_.shards);
    p.nonce = r.nonce;
    p.confirmed = false;
    p.welcomedAt = now;
    p.session = freshId();
    p.epoch = epoch_;
    p.name = r.name;
    p.nation = r.nation;
    p.control = online::ReliableChannel(channelSettings(settings_));
    p.background = false;
    heard(p, now);
    PlayerNotice welcome{ToPlayer::WELCOME};
    welcome.session = p.session;
    notify(p, welcome, now);
    log("hello " + online::playerIdText(p.id) + " \"" + p.name + "\"");
}

void MatchService::onRequest(Player& p, const ServiceRequest& r, double now) {
    Match* m = findMatch(p.match);
    const int index = m ? indexIn(*m, p.id) : -1;
    switch (r.kind) {
        case ToService::QUICK:
            withdrawInvitation(p);
            if (m) endMatch(*m, index, End::LEFT, now);
            enqueue(p, now);
            break;
        case ToService::CANCEL:
            withdrawInvitation(p);
            dequeue(p);
            if (m) endMatch(*m, index, m->phase == Phase::PLAYING ? End::LEFT : End::CANCELLED, now);
            break;
        case ToService::LEAVE:
            withdrawInvitation(p);
            dequeue(p);
            if (m) endMatch(*m, index, End::LEFT, now);
            break;
        case ToService::READY:
            if (!m || m->phase != Phase::PAIRED) break;
            m->ready[size_t(index)] = true;
            m->points[size_t(index)] = r.points;
            dirty(*m);
            if (m->ready[0] && m->ready[1]) startGame(*m, now);
            break;
        case ToService::REMATCH:
            if (!m || m->phase != Phase::FINISHED) break;
            m->rematch[size_t(index)] = true;
            dirty(*m);
            if (m->rematch[0] && m->rematch[1]) startGame(*m, now);
            break;
        case ToService::FORFEIT:
            // Idempotent: the game sends it twice on a time-out.
            if (m && m->phase == Phase::PLAYING) endMatch(*m, index, End::FORFEIT, now);
            break;
        case ToService::STATUS:
            break;
        case ToService::RANKING:
            answerRanking(p, now);
            break;
        case ToService::INVITE: {
            // Names are not unique: of the players of that name who are there, the one heard
            // from last.
            Player* target = nullptr;
            // A player in the middle of a game is not there to be invited: its game goes on undisturbed.
            for (auto& [id, q] : players_) {
                const Match* busy = findMatch(q.match);
                if (id != p.id && !q.away && q.name == r.name && !(busy && busy->phase == Phase::PLAYING) &&
                    (!target || q.lastHeard > target->lastHeard))
                    target = &q;
            }
            if (!target && sharing() && leases_->liveInstances() > 1) {
                // Perhaps another instance has a player of that name: an offer it can find.
                withdrawInvitation(p);
                dequeue(p);
                if (postOffer(p, Offer::Kind::INVITE, r.name, now)) break;
            }
            if (!target) {
                // Nobody of that name is there to be told: the inviter's wait ends at once.
                notify(p, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
                break;
            }
            // One invitation an inviter, the latest kept for an invitee: an earlier inviter's wait
            // ends, as when its invitation runs out.
            withdrawInvitation(p);
            if (Player* earlier = findPlayer(target->invitedBy); earlier && earlier->inviting == target->id) {
                earlier->inviting = 0;
                notify(*earlier, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
            }
            target->invitedBy = p.id;
            target->invitedAt = now;
            p.inviting = target->id;
            dueBy(now + settings_.invitationLife);
            PlayerNotice invited{ToPlayer::INVITED};
            invited.name = p.name;
            notify(*target, invited, now);
            break;
        }
        case ToService::ACCEPT: {
            if (p.invitedRemote) {
                acceptRemote(p, now);  // `p` may have gone to the inviter's instance after it
                break;
            }
            Player* inviter = findPlayer(p.invitedBy);
            const bool fresh = inviter && now - p.invitedAt <= settings_.invitationLife && !inviter->away;
            p.invitedBy = 0;
            if (!fresh) {
                notify(p, PlayerNotice{ToPlayer::SEARCH_ENDED}, now);
                break;
            }
            inviter->inviting = 0;
            if (m) endMatch(*m, index, End::LEFT, now);
            if (Match* theirs = findMatch(inviter->match))
                endMatch(*theirs, indexIn(*theirs, inviter->id), End::LEFT, now);
            for (Player* q : {&p, inviter}) dequeue(*q);
            notify(*inviter, PlayerNotice{ToPlayer::LOBBY}, now);
            pair(*inviter, p, now);
            break;
        }
        default:
            break;
    }
}

void MatchService::onMatchFrame(const online::SenderSubject& from, const Frame& f, double now) {
    if (leases_ && !servesShard(from.shard, now)) {
        ++counters_.elsewhere;
        return;
    }
    Match* m = findMatch(from.match);
    const int index = m && m->shard == from.shard ? indexIn(*m, from.player) : -1;
    if (!m || index < 0 || f.matchId != m->id || f.type == FrameType::CONTROL) {
        ++counters_.dropped;
        return;
    }
    if (Player* p = findPlayer(m->players[size_t(index)])) heard(*p, now);  // the subject's player
    auto& channel = m->channels[size_t(index)];
    const size_t waiting = channel.unacknowledged();
    channel.acknowledge(f.ack);
    if (channel.unacknowledged() != waiting) dirty(*m);
    if (f.type == FrameType::ACK || f.sequence == 0) return;
    dirty(*m);
    const uint32_t id = m->id;
    for (const auto& payload : channel.receive(f.sequence, f.payload)) {
        Match* again = findMatch(id);  // a violation ends the match
        if (!again) return;
        onMove(*again, index, payload, now);
    }
    if (Match* again = findMatch(id)) ackGame(*again, index);
}

void MatchService::onMove(Match& m, int index, const std::vector<uint8_t>& payload, double now) {
    // A move that crossed the end of the game (a forfeit, the goal) is nobody's fault.
    if (m.phase != Phase::PLAYING) return;
    Referee::Verdict verdict = Referee::Verdict::VIOLATION;
    if (payload.size() == 2 && payload[0] == uint8_t(GameMove::THROW))
        verdict = m.referee.onThrow(index, payload[1]);
    else if (payload.size() == 1 && payload[0] == uint8_t(GameMove::TURN_OVER))
        verdict = m.referee.onTurnOver(index);
    if (verdict == Referee::Verdict::VIOLATION) {
        ++counters_.violations;
        endMatch(m, index, End::VIOLATION, now);
        return;
    }
    relay(m, 1 - index, payload, now);
    if (verdict == Referee::Verdict::GOAL) {
        // The points of the result, from the referee's cells: never from what a game says.
        const int loser = 1 - index;
        award(m, index, kWinPoints);
        award(m, loser, static_cast<uint32_t>(m.referee.cell(loser)));
        m.phase = Phase::FINISHED;
        m.rematch = {false, false};
        dirty(m);
        log("match " + std::to_string(m.id) + " won by " + online::playerIdText(m.players[size_t(index)]));
    }
}

void MatchService::onDisconnectNotice(const std::vector<uint8_t>& json, double now) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    const char* begin = reinterpret_cast<const char*>(json.data());
    if (!reader->parse(begin, begin + json.size(), &root, nullptr) || !root.isObject()) return;
    // Who the broker proved the client to be: its user JWT's name (the service signed it), or a
    // configured user's name; never the connection's name, which the client chose.
    const Json::Value& client = root["client"];
    if (!client.isObject()) return;
    const Json::Value& user = client["name_tag"].isString() ? client["name_tag"] : client["user"];
    if (!user.isString() || user.asString().size() != 16) return;
    const auto id = online::parsePlayerId(user.asString());
    if (!id) return;
    if (Player* p = findPlayer(*id); p && !p->away) markAway(*p, now);
}

// ---- what goes out ---------------------------------------------------------------------------

void MatchService::notify(Player& p, const PlayerNotice& n, double now) {
    std::vector<uint8_t> payload = n.encode();
    if (n.kind == ToPlayer::WELCOME) p.control.reset();  // a session's numbering starts with it
    dirty(p);
    if (auto seq = p.control.send(payload, now)) {
        sendControl(p, *seq, payload);
        dueBy(now + settings_.resendAfter);
    }
}

void MatchService::sendControl(Player& p, uint32_t sequence, const std::vector<uint8_t>& payload) {
    send(online::playerInbox(p.id),
         Frame{FrameType::CONTROL, p.epoch, sequence, p.control.delivered(), payload}.encode());
}

void MatchService::relay(Match& m, int to, const std::vector<uint8_t>& payload, double now) {
    ++counters_.framesRelayed;
    dirty(m);
    if (auto seq = m.channels[size_t(to)].send(payload, now)) {
        sendGame(m, to, *seq, payload);
        dueBy(now + settings_.resendAfter);
    }
}

void MatchService::sendGame(Match& m, int to, uint32_t sequence, const std::vector<uint8_t>& payload) {
    const auto& channel = m.channels[size_t(to)];
    send(online::playerInbox(m.players[size_t(to)]),
         Frame{FrameType::GAME, m.id, sequence, channel.delivered(), payload}.encode());
}

void MatchService::ackControl(const Player& p) {
    send(
        online::playerInbox(p.id),
        Frame{FrameType::ACK, p.epoch, 0, p.control.delivered(), {uint8_t(online::AckOf::CONTROL)}}.encode());
}

void MatchService::ackGame(Match& m, int index) {
    send(online::playerInbox(m.players[size_t(index)]),
         Frame{FrameType::ACK, m.id, 0, m.channels[size_t(index)].delivered(), {uint8_t(online::AckOf::GAME)}}
             .encode());
}

// ---- matches ---------------------------------------------------------------------------------

void MatchService::enqueue(Player& p, double now) {
    if (!p.queued) {
        p.queued = true;
        p.queuedAt = now;
        queue_.push_back(p.id);
        dueBy(now + settings_.searchTimeout);
        dirty(p);
    }
    // The two who waited longest, both still there.
    std::vector<Player*> waiting;
    for (uint64_t id : queue_) {
        Player* q = findPlayer(id);
        if (q && !q->away) waiting.push_back(q);
        if (waiting.size() == 2) break;
    }
    if (waiting.size() < 2 || waiting[0]->offer.kind != Offer::Kind::NONE ||
        waiting[1]->offer.kind != Offer::Kind::NONE) {
        // Alone here (with other instances about), or one of them has an offer out that must be
        // taken back first: the look at the offers (later in this poll) decides.
        const bool offered = waiting.size() == 2;
        if (sharing() && (offered || leases_->liveInstances() > 1)) meetDue_ = true;
        return;
    }
    for (Player* q : waiting) dequeue(*q);
    pair(*waiting[0], *waiting[1], now);
}

void MatchService::pair(Player& a, Player& b, double now) {
    uint32_t id = freshId();
    while (matches_.count(id)) id = freshId();
    Match& m = matches_[id];
    m.id = id;
    m.shard = a.shard;
    m.players = {a.id, b.id};
    m.channels = {online::ReliableChannel(channelSettings(settings_)),
                  online::ReliableChannel(channelSettings(settings_))};
    dirty(m);
    a.match = id;
    b.match = id;
    Player* side[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const Player& other = *side[1 - i];
        PlayerNotice paired{ToPlayer::PAIRED};
        paired.match = id;
        paired.shard = static_cast<uint8_t>(m.shard);
        paired.nation = other.nation;
        paired.name = other.name;
        notify(*side[i], paired, now);
    }
    log("match " + std::to_string(id) + ": " + online::playerIdText(a.id) + " and " +
        online::playerIdText(b.id));
}

void MatchService::startGame(Match& m, double now) {
    // A random opener for the first game, then each game the other one.
    m.opener = m.played ? 1 - m.opener : static_cast<int>(random_() % 2);
    m.played = true;
    m.phase = Phase::PLAYING;
    m.rematch = {false, false};
    m.referee.start(m.opener);
    dirty(m);
    ++counters_.matchesStarted;
    for (int i = 0; i < 2; ++i) {
        Player* p = findPlayer(m.players[size_t(i)]);
        if (!p) continue;
        PlayerNotice start{ToPlayer::START};
        start.match = m.id;
        start.side = i == m.opener ? 0 : 1;
        start.points = m.points[size_t(1 - i)];
        notify(*p, start, now);
    }
    log("match " + std::to_string(m.id) + " starts, opened by " +
        online::playerIdText(m.players[size_t(m.opener)]));
}

void MatchService::endMatch(Match& m, int culprit, End why, double now) {
    const bool during = m.phase == Phase::PLAYING;
    if (during && culprit >= 0) {
        // The one left alone in the game wins its own piece's cell; the culprit wins nothing.
        const int stays = 1 - culprit;
        award(m, stays, static_cast<uint32_t>(m.referee.cell(stays)));
    }
    log("match " + std::to_string(m.id) + " ends: " + endName(int(why)) +
        (culprit >= 0 ? " by " + online::playerIdText(m.players[size_t(culprit)]) : std::string()));
    if (why == End::FORFEIT) {
        // The game stays for a rematch; the one who gave up sees its own loss.
        ++counters_.forfeits;
        if (Player* peer = findPlayer(m.players[size_t(1 - culprit)])) {
            PlayerNotice left{ToPlayer::LEFT};
            left.match = m.id;
            left.during = true;
            notify(*peer, left, now);
        }
        m.phase = Phase::FINISHED;
        m.rematch = {false, false};
        dirty(m);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        Player* p = findPlayer(m.players[size_t(i)]);
        if (!p) continue;
        p->match = 0;
        dirty(*p);
        if (i == culprit) {
            // A rule broken, or a link lost for good: this side's game hears of a failure.
            if (why == End::VIOLATION || why == End::AWAY) {
                PlayerNotice failure{ToPlayer::FAILURE};
                failure.match = m.id;
                notify(*p, failure, now);
            }
            continue;
        }
        PlayerNotice left{ToPlayer::LEFT};
        left.match = m.id;
        left.during = during;
        notify(*p, left, now);
    }
    erased(matchKey(m));
    dirtyMatches_.erase(m.id);
    matches_.erase(m.id);
}

// ---- presence --------------------------------------------------------------------------------

void MatchService::heard(Player& p, double now) {
    p.lastHeard = now;
    p.away = false;
    dueBy(now + settings_.awayAfter);
}

void MatchService::markAway(Player& p, double now) {
    p.away = true;
    p.awaySince = now;
    dueBy(now + settings_.reconnectGrace);
    log("player " + online::playerIdText(p.id) + " away");
    // Outside a game nobody waits for an away player.
    dequeue(p);
    Match* m = findMatch(p.match);
    // A game in progress is left alone here; poll ends it once reconnectGrace has run out.
    if (m && m->phase != Phase::PLAYING) endMatch(*m, indexIn(*m, p.id), End::LEFT, now);
}

void MatchService::withdrawInvitation(Player& inviter) {
    if (inviter.offer.kind == Offer::Kind::INVITE) dropOffer(inviter);
    if (Player* target = findPlayer(inviter.inviting); target && target->invitedBy == inviter.id)
        target->invitedBy = 0;
    inviter.inviting = 0;
}

void MatchService::forget(uint64_t id, double now) {
    Player* p = findPlayer(id);
    if (!p) return;
    withdrawInvitation(*p);
    if (Match* m = findMatch(p->match)) endMatch(*m, indexIn(*m, id), End::LEFT, now);
    dequeue(*p);
    erased(playerKey(*p));
    dirtyPlayers_.erase(id);
    players_.erase(id);
}

void MatchService::dequeue(Player& p) {
    if (p.offer.kind == Offer::Kind::QUICK) dropOffer(p);
    if (!p.queued) return;
    p.queued = false;
    dirty(p);
    std::erase(queue_, p.id);
}

std::string MatchService::nameOf(uint64_t id) {
    const Player* p = findPlayer(id);
    return p ? p->name : std::string();
}

MatchService::Player* MatchService::findPlayer(uint64_t id) {
    auto it = players_.find(id);
    return it == players_.end() ? nullptr : &it->second;
}

MatchService::Match* MatchService::findMatch(uint32_t id) {
    if (id == 0) return nullptr;
    auto it = matches_.find(id);
    return it == matches_.end() ? nullptr : &it->second;
}

int MatchService::indexIn(const Match& m, uint64_t player) const {
    if (m.players[0] == player) return 0;
    if (m.players[1] == player) return 1;
    return -1;
}

}  // namespace matchd
