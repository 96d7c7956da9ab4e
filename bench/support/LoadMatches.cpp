#include "support/LoadMatches.h"

#include "host/online/Frame.h"
#include "host/online/PlayerNotice.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"
#include "online/RelayClient.h"

namespace bench {

using online::Frame;
using online::FrameType;
using online::GameMove;
using online::PlayerNotice;
using online::ServiceRequest;
using online::ToPlayer;
using online::ToService;
using Verdict = matchd::Referee::Verdict;

namespace {

constexpr double kStallSeconds = 5;
constexpr double kHeartbeat = 1;
constexpr double kNoProgressSeconds = 5;

// A fraction in [0, 1) that differs from player to player, evenly spread.
double spread(uint64_t player) {
    return double(player * 0x9e3779b97f4a7c15ull >> 40) / double(1u << 24);
}

}  // namespace

struct LoadMatches::Player {
    uint64_t id = 0;
    std::string inbox;
    uint32_t session = 0, epoch = 0;
    uint32_t controlOut = 0, controlIn = 0;
    uint32_t match = 0, shard = 0;
    uint32_t gameOut = 0, gameIn = 0;
    bool opener = false;
    bool mine = false;  // this side's turn
    bool over = true;
    matchd::Referee board;  // 0: this player, 1: the peer
    double sentAt = 0;      // the opener's throw waiting for its answer
    double nextThrow = 0;
};

LoadMatches::LoadMatches(const std::string& url, const std::string& credentials, const Players& players)
    : doorbell_(std::make_shared<online::Doorbell>()), firstId_(players.firstId), period_(players.period) {
    online::NatsTransport::Options o;
    o.url = url;
    o.credentialsFile = credentials;
    o.name = "load";
    o.doorbell = doorbell_;
    // One subscription a player (below): their messages handed over by libnats' shared
    // delivery thread rather than a thread each.
    o.sharedDelivery = true;
    transport_ = std::make_unique<online::NatsTransport>(o);
    players_.resize(size_t(players.matches) * 2);
    for (size_t i = 0; i < players_.size(); ++i) {
        players_[i].id = players.firstId + i;
        players_[i].inbox = online::playerInbox(players_[i].id);
    }
}

LoadMatches::~LoadMatches() {
    transport_->close();
}

LoadMatches::Player* LoadMatches::playerOf(const std::string& inbox) {
    // "tv.p.<16 hex digits>"
    const auto id = online::parsePlayerId(inbox.substr(5, 16));
    if (!id || *id < firstId_ || *id - firstId_ >= players_.size()) return nullptr;
    return &players_[size_t(*id - firstId_)];
}

void LoadMatches::sendControl(Player& p, const std::vector<uint8_t>& payload, bool numbered) {
    transport_->publish(
        online::serviceSubject(p.id),
        Frame{FrameType::CONTROL, p.session, numbered ? ++p.controlOut : 0, p.controlIn, payload}.encode());
}

void LoadMatches::sendGame(Player& p, const std::vector<uint8_t>& payload) {
    transport_->publish(online::matchSubject(p.shard, p.match, p.id),
                        Frame{FrameType::GAME, p.match, ++p.gameOut, p.gameIn, payload}.encode());
}

bool LoadMatches::start(double seconds) {
    // Each player's own inbox, never "tv.p.>": the broker would hand every worker the messages of
    // all the others' players too, as many times over as there are workers. Subscribed before
    // the connection is made, they are all in place when it reports CONNECTED.
    for (const Player& p : players_) transport_->subscribe(p.inbox);
    if (!transport_->connect() || !transport_->waitUntilConnected(seconds)) {
        error_ = "cannot connect: " + transport_->lastError();
        return false;
    }
    for (Player& p : players_) {
        ServiceRequest hello;
        hello.kind = ToService::HELLO;
        hello.nonce = uint32_t(p.id);
        hello.nation = "kr";
        hello.name = "L";
        transport_->publish(online::serviceSubject(p.id),
                            Frame{FrameType::CONTROL, 0, 0, 0, hello.encode()}.encode());
    }
    // Players on different instances never meet (each pairs its own): a few may be left over,
    // so the wait ends once nobody has started for a while.
    const double until = relay::wallClock() + seconds;
    size_t seen = 0;
    double progress = relay::wallClock();
    while (started_ < players_.size() && relay::wallClock() < until &&
           (started_ == 0 || relay::wallClock() - progress < kNoProgressSeconds)) {
        doorbell_->wait(0.01);
        poll(relay::wallClock());
        if (started_ != seen) {
            seen = started_;
            progress = relay::wallClock();
        }
    }
    if (started_ < players_.size() - players_.size() / 100) {
        error_ = std::to_string(started_) + " of " + std::to_string(players_.size()) + " players started";
        return false;
    }
    return true;
}

LoadMatches::Figures LoadMatches::run(double seconds) {
    Figures f;
    rtts_.clear();
    measuring_ = true;
    const double until = relay::wallClock() + seconds;
    while (relay::wallClock() < until) {
        doorbell_->wait(0.001);
        poll(relay::wallClock());
    }
    measuring_ = false;
    const double now = relay::wallClock();
    for (const Player& p : players_)
        if (p.opener && p.sentAt > 0 && now - p.sentAt > kStallSeconds) ++f.stalled;
    f.roundTripsMs = std::move(rtts_);
    return f;
}

void LoadMatches::poll(double now) {
    for (const online::TransportEvent& e : transport_->drain())
        if (e.kind == online::TransportEvent::Kind::MESSAGE) onMessage(e, now);
    while (!due_.empty() && due_.top().at <= now) {
        const Due d = due_.top();
        due_.pop();
        Player& p = players_[d.player];
        if (d.heartbeat) {
            ServiceRequest beat;
            beat.kind = ToService::HEARTBEAT;
            sendControl(p, beat.encode(), false);
            due_.push({now + kHeartbeat, d.player, true});
        } else {
            play(p, now);
        }
    }
}

void LoadMatches::onMessage(const online::TransportEvent& e, double now) {
    Player* p = playerOf(e.subject);
    const auto frame = p ? Frame::decode(e.data) : std::nullopt;
    if (!frame) return;
    const uint32_t index = uint32_t(p - players_.data());
    if (frame->type == FrameType::CONTROL) {
        const auto notice = PlayerNotice::decode(frame->payload);
        if (!notice) return;
        if (notice->kind == ToPlayer::WELCOME && frame->sequence == 1 && p->session == 0) {
            p->session = notice->session;
            p->epoch = frame->matchId;
            // Spread over the second, as the throws are: thousands of players welcomed at once
            // would otherwise beat in step, a burst of every heartbeat and its ack each second.
            due_.push({now + kHeartbeat * spread(p->id), index, true});
        }
        if (p->session == 0 || frame->matchId != p->epoch || frame->sequence != p->controlIn + 1) return;
        ++p->controlIn;
        ServiceRequest ack;
        ack.kind = ToService::ACK;
        transport_->publish(online::serviceSubject(p->id),
                            Frame{FrameType::ACK, p->session, 0, p->controlIn, ack.encode()}.encode());
        ServiceRequest r;
        switch (notice->kind) {
            case ToPlayer::WELCOME:
                r.kind = ToService::QUICK;
                sendControl(*p, r.encode(), true);
                break;
            case ToPlayer::PAIRED:
                p->match = notice->match;
                p->shard = notice->shard;
                p->gameOut = p->gameIn = 0;
                r.kind = ToService::READY;
                sendControl(*p, r.encode(), true);
                break;
            case ToPlayer::START:
                if (p->over && p->gameOut == 0) ++started_;
                p->opener = notice->side == 0;
                p->board.start(p->opener ? 0 : 1);
                p->mine = p->opener;
                p->over = false;
                if (p->opener) {
                    // Spread over the period: players are not in step with each other, and a
                    // burst of every match at once would measure the burst.
                    p->nextThrow = now + period_ * spread(p->id);
                    due_.push({p->nextThrow, index, false});
                }
                break;
            default:
                break;
        }
        return;
    }
    if (frame->type != FrameType::GAME || frame->matchId != p->match || frame->sequence != p->gameIn + 1)
        return;
    ++p->gameIn;
    transport_->publish(online::matchSubject(p->shard, p->match, p->id),
                        Frame{FrameType::ACK, p->match, 0, p->gameIn, {}}.encode());
    onMove(*p, frame->payload, now);
}

void LoadMatches::onMove(Player& p, const std::vector<uint8_t>& payload, double now) {
    if (p.over || payload.empty()) return;
    const uint32_t index = uint32_t(&p - players_.data());
    if (payload[0] == uint8_t(GameMove::THROW) && payload.size() == 2) {
        if (p.opener && p.sentAt > 0) {
            if (measuring_) rtts_.push_back((now - p.sentAt) * 1000);
            p.sentAt = 0;
        }
        const Verdict v = p.board.onThrow(1, payload[1]);
        if (v == Verdict::GOAL) {
            p.over = true;
            ServiceRequest r;
            r.kind = ToService::REMATCH;
            sendControl(p, r.encode(), true);
        } else if (v == Verdict::PASSED) {
            p.mine = true;
        }
    } else if (payload[0] == uint8_t(GameMove::TURN_OVER)) {
        p.board.onTurnOver(1);
        p.mine = true;
    }
    if (p.mine) due_.push({p.opener ? std::max(now, p.nextThrow) : now, index, false});
}

void LoadMatches::play(Player& p, double now) {
    if (!p.mine || p.over) return;
    if (p.opener && now < p.nextThrow) return;
    p.mine = false;
    if (p.opener) {
        p.sentAt = now;
        p.nextThrow = now + period_;
    }
    sendGame(p, {uint8_t(GameMove::THROW), 1});
    const Verdict v = p.board.onThrow(0, 1);
    if (v == Verdict::GOAL) {
        p.sentAt = 0;
        p.over = true;
        ServiceRequest r;
        r.kind = ToService::REMATCH;
        sendControl(p, r.encode(), true);
    } else if (v == Verdict::MOVED) {
        p.board.onTurnOver(0);
        sendGame(p, {uint8_t(GameMove::TURN_OVER)});
    } else if (v == Verdict::PASSED) {
        // The turn passed with the landing: the peer throws next.
    }
}

}  // namespace bench
