/*
 * Turns the game's host codes into requests to the service, and what the transport receives into
 * messages for the game. Requests travel through control_, numbered within a session that a hello
 * opens and a WELCOME confirms; moves travel through the channel of the current match, numbered
 * afresh for each match. poll() drives it all: it takes in events, sends what is due, watches for
 * a lost link and last runs the callbacks queued in calls_. The other methods work with the time
 * of the latest poll(), so it has to be called regularly.
 */
#include "host/online/OnlineHost.h"

#include <utility>

#include "host/HostMessage.h"
#include "host/online/PlayerNotice.h"
#include "host/online/Protocol.h"
#include "host/online/ServiceRequest.h"

namespace online {

namespace {

ReliableChannel::Settings channelSettings(const OnlineHost::Settings& s) {
    ReliableChannel::Settings c;
    c.resendAfter = s.resendAfter;
    return c;
}

}  // namespace

// Members are initialised in the order of their declaration, so identity_ has to stay declared
// ahead of inbox_ and outbox_, which read the player from it after the argument was moved away.
OnlineHost::OnlineHost(Transport& transport, Identity identity, GameCallbacks callbacks, Settings settings)
    : transport_(transport),
      identity_(std::move(identity)),
      inbox_(playerInbox(identity_.player)),
      outbox_(serviceSubject(identity_.player)),
      callbacks_(std::move(callbacks)),
      settings_(settings),
      control_(channelSettings(settings)) {
    // Kept by the transport for every connection, and in place before it says it is connected.
    transport_.subscribe(inbox_);
}

OnlineHost::~OnlineHost() = default;

// ---- the game's host codes -------------------------------------------------------------------

bool OnlineHost::handles(int32_t code) {
    // The same codes as the cases of hostMessage(); a code added there has to be added here too.
    switch (static_cast<HostMessage>(code)) {
        case HostMessage::SignIn:
        case HostMessage::SignOut:
        case HostMessage::QuickMatch:
        case HostMessage::BoardBuilt:
        case HostMessage::OwnPoints:
        case HostMessage::OwnThrow:
        case HostMessage::OwnTurnOver:
        case HostMessage::GiveUp:
        case HostMessage::Rematch:
        case HostMessage::LeaveFinishedMatch:
        case HostMessage::AcceptInvitation:
        case HostMessage::WaitWatchdog:
        case HostMessage::BackToMenu:
        case HostMessage::SearchGivenUp:
            return true;
        default:
            return false;
    }
}

void OnlineHost::hostMessage(int32_t code, int32_t arg) {
    switch (static_cast<HostMessage>(code)) {
        case HostMessage::SignIn:
            // Remembers that the game waits for an answer: signInFailed() and the WELCOME notice
            // report the outcome only while this is set.
            signInAsked_ = true;
            signIn();
            break;
        case HostMessage::SignOut:
            // The goodbye goes out before close() and before dropSession() clears the session
            // number it carries. As sequence 0 it is neither kept nor repeated.
            if (transport_.connected()) transmitControl(0, ownRequest(ToService::BYE).encode());
            transport_.close();
            connecting_ = false;
            dropSession();
            leaveMatchState();
            signInAsked_ = false;
            tell({'g', 0});
            break;
        case HostMessage::QuickMatch:
            leaveMatchState();
            searching_ = true;
            request(ToService::QUICK);
            break;
        case HostMessage::OwnPoints:
            // Only stored here; the points travel with the next READY, so the game has to give
            // them before that is sent.
            points_ = arg;
            break;
        case HostMessage::BoardBuilt:
            // Paired but not yet started: the service is waiting to hear that this board stands.
            if (match_ && !match_->started) {
                request(ToService::READY, points_);
            } else {
                // A "w" that crossed a 123, or a match long over: there is nobody behind this board.
                leaveMatchState();
                // Searches anew for the board that is already there. readyOwed_ makes the next
                // PAIRED answer with READY by itself instead of asking the game for another board.
                searching_ = true;
                readyOwed_ = true;
                request(ToService::QUICK);
            }
            break;
        case HostMessage::OwnThrow:
            if (arg >= 1 && arg <= 6) sendMove(GameMove::THROW, static_cast<uint8_t>(arg));
            break;
        case HostMessage::OwnTurnOver:
            sendMove(GameMove::TURN_OVER, 0);
            break;
        case HostMessage::GiveUp:
            // match_ stays in place, so that notices about this match still pass the id checks in
            // onNotice().
            if (match_) request(ToService::FORFEIT);
            break;
        case HostMessage::Rematch:
            if (match_) request(ToService::REMATCH);
            break;
        case HostMessage::LeaveFinishedMatch:
        case HostMessage::BackToMenu:
            // Asked before leaveMatchState(), which clears both conditions. With neither set there
            // is nothing to leave and the service hears nothing.
            if (match_ || searching_) request(ToService::LEAVE);
            leaveMatchState();
            break;
        case HostMessage::SearchGivenUp:
            if (match_ || searching_) request(ToService::CANCEL);
            leaveMatchState();
            break;
        case HostMessage::AcceptInvitation:
            // The waiting screen follows: a search of sorts, which "b" ends when it comes to nothing.
            leaveMatchState();
            searching_ = true;
            request(ToService::ACCEPT);
            break;
        case HostMessage::WaitWatchdog:
            request(ToService::STATUS);
            break;
        default:
            break;
    }
}

void OnlineHost::invite(const std::string& name) {
    // Any earlier match or search is forgotten first. Counting the invitation as a search lets
    // SEARCH_ENDED reach the game as "b" and has poll() watch the link meanwhile.
    leaveMatchState();
    searching_ = true;
    request(ToService::INVITE, 0, name);
}

void OnlineHost::signIn() {
    if (session_ != 0 && transport_.connected()) {
        tell({'g', 1});
        return;
    }
    // Restarts the silence measured against linkLost, so that time spent signed out does not
    // count.
    lastHeard_ = now_;
    // The hello goes out from the frame loop as soon as the link is up (at once when it is).
    if (session_ == 0) {
        helloPending_ = true;
        nextHello_ = now_;
    }
    // An attempt already under way is left to finish; its CONNECTED or CONNECT_FAILED event
    // answers this call as well.
    if (transport_.connected() || connecting_) return;
    // The transport connects on its own threads and says how it went: nothing here waits for the
    // broker, however long it takes to answer.
    connecting_ = transport_.connect();
    if (!connecting_) signInFailed();
}

void OnlineHost::signInFailed() {
    helloPending_ = false;
    if (signInAsked_) tell({'g', 0});
    signInAsked_ = false;
}

// Goes past control_, as there is no session to number it in. helloPending_ stays set, so poll()
// repeats the hello every resendAfter until a WELCOME clears it.
void OnlineHost::sendHello() {
    ServiceRequest hello = ownRequest(ToService::HELLO);
    hello.nonce = identity_.nonce;
    hello.nation = identity_.nation;
    hello.name = identity_.name;
    transport_.publish(outbox_, Frame{FrameType::CONTROL, 0, 0, 0, hello.encode()}.encode());
    helloPending_ = true;
    nextHello_ = now_ + settings_.resendAfter;
}

ServiceRequest OnlineHost::ownRequest(ToService kind) const {
    ServiceRequest r;
    r.kind = kind;
    return r;
}

void OnlineHost::request(ToService kind, int32_t points, const std::string& name) {
    ServiceRequest r = ownRequest(kind);
    r.points = points;
    r.name = name;
    std::vector<uint8_t> payload = r.encode();
    // Without a session there is no numbering yet: the encoded request waits, and the WELCOME
    // notice sends the waiting ones in the order they were asked.
    if (session_ == 0) {
        beforeWelcome_.push_back(std::move(payload));
        return;
    }
    if (auto seq = control_.send(payload, now_)) transmitControl(*seq, payload);
}

void OnlineHost::transmitControl(uint32_t sequence, const std::vector<uint8_t>& payload) {
    // Each control frame also carries how far the service's own frames have been delivered here,
    // so it acknowledges them on the way.
    transport_.publish(outbox_,
                       Frame{FrameType::CONTROL, session_, sequence, control_.delivered(), payload}.encode());
}

void OnlineHost::transmitGame(uint32_t sequence, const std::vector<uint8_t>& payload) {
    if (!match_) return;
    transport_.publish(
        matchSubject(match_->shard, match_->id, identity_.player),
        Frame{FrameType::GAME, match_->id, sequence, match_->channel.delivered(), payload}.encode());
}

void OnlineHost::sendMove(GameMove move, uint8_t value) {
    // Moves made before START or after the match was left are dropped, not queued.
    if (!match_ || !match_->started) return;
    std::vector<uint8_t> payload{static_cast<uint8_t>(move)};
    // A throw of 5 is two bytes, the move and 5; the end of a turn is one byte. onMove() insists
    // on the same sizes.
    if (move == GameMove::THROW) payload.push_back(value);
    if (auto seq = match_->channel.send(payload, now_)) transmitGame(*seq, payload);
}

void OnlineHost::sendHeartbeat() {
    ServiceRequest beat = ownRequest(ToService::HEARTBEAT);
    beat.background = background_;
    // Sequence 0 keeps the heartbeat out of the resending: a lost one is simply followed by the
    // next.
    transmitControl(0, beat.encode());
}

// ---- the frame loop --------------------------------------------------------------------------

void OnlineHost::poll(double now) {
    // Set first, as the event handlers and all sending below take their time from it.
    now_ = now;
    for (const TransportEvent& e : transport_.drain()) onEvent(e);

    // Comes after the events, so a CONNECTED just drained lets the hello out in the same poll, and
    // acknowledgements just received spare a needless resend below.
    if (helloPending_ && transport_.connected() && now_ >= nextHello_) sendHello();
    if (session_ != 0 && transport_.connected()) {
        if (now_ >= nextHeartbeat_) {
            sendHeartbeat();
            nextHeartbeat_ = now_ + settings_.heartbeat;
        }
        for (const auto& out : control_.due(now_)) transmitControl(out.sequence, out.payload);
        if (match_)
            for (const auto& out : match_->channel.due(now_)) transmitGame(out.sequence, out.payload);
    }
    // Silence matters only while a search or match is at stake. With linkLost at 10, last heard at
    // 50, the report comes in the first poll after 60. linkReported_ then holds back another until
    // the service is heard on the control side.
    if ((searching_ || match_) && !linkReported_ && now_ - lastHeard_ > settings_.linkLost) {
        linkReported_ = true;
        leaveMatchState();
        tellByte('e');
    }

    // The game hears of it only now, on this thread, in the order it came.
    std::vector<std::function<void()>> calls = std::exchange(calls_, {});
    // calls_ was emptied beforehand, so a callback may call hostMessage() and queue new messages
    // without disturbing this loop; those run in the next poll.
    for (const auto& call : calls) call();
}

// The earliest time at which poll() has something to do, for a loop that sleeps in between;
// nullopt when nothing is scheduled. With a heartbeat due at 12.0, a resend at 11.4 and the link
// limit at 20.0, it is 11.4.
std::optional<double> OnlineHost::nextDeadline() const {
    std::optional<double> when;
    auto consider = [&when](std::optional<double> t) {
        if (t && (!when || *t < *when)) when = t;
    };
    if (helloPending_) consider(nextHello_);
    if (session_ != 0) {
        consider(nextHeartbeat_);
        consider(control_.nextDue());
        if (match_) consider(match_->channel.nextDue());
    }
    if ((searching_ || match_) && !linkReported_) consider(lastHeard_ + settings_.linkLost);
    return when;
}

void OnlineHost::onEvent(const TransportEvent& event) {
    switch (event.kind) {
        case TransportEvent::Kind::MESSAGE:
            // Other subjects are ignored, and so is a frame that does not decode.
            if (event.subject != inbox_) return;
            if (auto frame = Frame::decode(event.data)) onFrame(*frame);
            break;
        case TransportEvent::Kind::RECONNECTED:
            // What waited for an acknowledgement goes again at once, and the service hears that
            // this player is there.
            if (session_ != 0) {
                sendHeartbeat();
                nextHeartbeat_ = now_ + settings_.heartbeat;
                // all() rather than due(): frames sent while the link was down need not wait out
                // their resend time.
                for (const auto& out : control_.all(now_)) transmitControl(out.sequence, out.payload);
                if (match_)
                    for (const auto& out : match_->channel.all(now_)) transmitGame(out.sequence, out.payload);
            } else if (helloPending_) {
                sendHello();
            }
            break;
        case TransportEvent::Kind::CONNECTED:
            // The hello waiting for the link goes out in this poll.
            connecting_ = false;
            lastHeard_ = now_;
            break;
        case TransportEvent::Kind::CONNECT_FAILED:
            // An attempt that SignOut gave up may still report its failure; connecting_ is false
            // by then and the game is not told twice.
            if (!connecting_) return;
            connecting_ = false;
            signInFailed();
            break;
        // Session and match survive a broken link. If it stays silent too long, poll() ends the
        // match; if it returns, RECONNECTED picks up where it stopped.
        case TransportEvent::Kind::DISCONNECTED:
        case TransportEvent::Kind::CLOSED:
            break;
    }
}

void OnlineHost::onFrame(const Frame& frame) {
    switch (frame.type) {
        case FrameType::CONTROL: {
            auto notice = PlayerNotice::decode(frame.payload);
            if (frame.sequence == 0) {
                // Sent once, never numbered: only "who are you" is sent that way.
                if (notice && notice->kind == ToPlayer::RESET) {
                    lastHeard_ = now_;
                    // Read before the two calls below clear it. sendHello() in turn has to follow
                    // dropSession(), which would otherwise wipe the helloPending_ it sets.
                    const bool hadGame = searching_ || match_;
                    dropSession();
                    leaveMatchState();
                    if (hadGame) tellByte('e');
                    if (transport_.connected()) sendHello();
                }
                return;
            }
            // Handled ahead of the epoch test below, which would refuse it while session_ is still
            // 0. A repeated WELCOME of the current session skips this block and is just
            // acknowledged again.
            if (notice && notice->kind == ToPlayer::WELCOME && frame.sequence == 1 &&
                notice->session != session_) {
                // A new session: both numberings start again, under this epoch.
                if (!helloPending_) return;  // a welcome to a hello of another run
                // Before receive(), so that this frame counts as number 1 of the new numbering.
                control_.reset();
                session_ = notice->session;
                epoch_ = frame.matchId;
            }
            // Late frames of an earlier session carry another epoch and must not touch the present
            // numbering.
            if (session_ == 0 || frame.matchId != epoch_) return;
            lastHeard_ = now_;
            linkReported_ = false;
            control_.acknowledge(frame.ack);
            std::vector<std::vector<uint8_t>> ready = control_.receive(frame.sequence, frame.payload);
            // Sent after receive(), so delivered() takes this frame into account, and sent even if
            // nothing became ready: the earlier acknowledgement may have been lost.
            transport_.publish(outbox_, Frame{FrameType::ACK, session_, 0, control_.delivered(),
                                              ownRequest(ToService::ACK).encode()}
                                            .encode());
            for (const auto& payload : ready)
                if (auto n = PlayerNotice::decode(payload)) onNotice(*n);
            break;
        }
        case FrameType::ACK: {
            if (frame.payload.empty()) return;
            // The first payload byte tells which numbering is meant; the session's is matched by
            // epoch, the game's by match id.
            if (frame.payload[0] == uint8_t(AckOf::CONTROL)) {
                if (session_ == 0 || frame.matchId != epoch_) return;
                lastHeard_ = now_;
                linkReported_ = false;
                control_.acknowledge(frame.ack);
            } else if (frame.payload[0] == uint8_t(AckOf::GAME)) {
                if (!match_ || frame.matchId != match_->id) return;
                lastHeard_ = now_;
                match_->channel.acknowledge(frame.ack);
            }
            break;
        }
        case FrameType::GAME: {
            // Frames of a previous match are dropped here, since their numbers would mix with
            // those of the new channel.
            if (!match_ || frame.matchId != match_->id || frame.sequence == 0) return;
            lastHeard_ = now_;
            match_->channel.acknowledge(frame.ack);
            std::vector<std::vector<uint8_t>> ready = match_->channel.receive(frame.sequence, frame.payload);
            transport_.publish(
                matchSubject(match_->shard, match_->id, identity_.player),
                Frame{FrameType::ACK, match_->id, 0, match_->channel.delivered(), {}}.encode());
            for (const auto& payload : ready) onMove(payload);
            break;
        }
    }
}

void OnlineHost::onNotice(const PlayerNotice& n) {
    switch (n.kind) {
        case ToPlayer::WELCOME: {
            helloPending_ = false;
            // Makes the first heartbeat due at once, in this same poll while the link is up.
            nextHeartbeat_ = now_;
            if (signInAsked_) tell({'g', 1});
            // session_ was set in onFrame() before this, so the waiting requests leave under the
            // new session.
            std::vector<std::vector<uint8_t>> waiting = std::exchange(beforeWelcome_, {});
            for (auto& payload : waiting)
                if (auto seq = control_.send(payload, now_)) transmitControl(*seq, payload);
            break;
        }
        case ToPlayer::PAIRED: {
            searching_ = false;
            Match m;
            m.id = n.match;
            m.shard = n.shard;
            m.nation = n.nation.empty() ? "none" : n.nation;
            m.name = n.name;
            // A fresh channel per match: numbering starts again and no unacknowledged move of the
            // last opponent is carried over.
            m.channel = ReliableChannel(channelSettings(settings_));
            match_ = std::move(m);
            // The strings are copied into the call, because match_ may be gone by the time poll()
            // runs it. The nation is read from match_, as m has been moved from.
            calls_.emplace_back([this, name = n.name, nation = match_->nation] {
                if (callbacks_.enemyName) callbacks_.enemyName(name);
                if (callbacks_.enemyNation) callbacks_.enemyNation(nation);
            });
            if (readyOwed_) {
                // The board is already built and waits: no "w", which would leave the flag set.
                readyOwed_ = false;
                request(ToService::READY, points_);
            } else {
                tellByte('w');
            }
            break;
        }
        case ToPlayer::LOBBY:
            tellByte('l');
            break;
        case ToPlayer::START: {
            // A START for a match already left or replaced is ignored.
            if (!match_ || match_->id != n.match) return;
            // From here on sendMove() lets moves through.
            match_->started = true;
            // Name, nation and points before "c": the bottom panels read them at the start.
            calls_.emplace_back([this, name = match_->name, nation = match_->nation, points = n.points] {
                if (callbacks_.enemyName) callbacks_.enemyName(name);
                if (callbacks_.enemyNation) callbacks_.enemyNation(nation);
                if (callbacks_.enemyPoint) callbacks_.enemyPoint(points);
            });
            tell({'c', n.side});
            break;
        }
        case ToPlayer::LEFT:
            if (!match_ || match_->id != n.match) return;
            leaveMatchState();
            tellByte(n.during ? 'o' : 'x');
            break;
        case ToPlayer::FAILURE:
            leaveMatchState();
            tellByte('e');
            break;
        case ToPlayer::SEARCH_ENDED:
            // The search may have ended here first, by a pairing or by the player; the game then
            // gets no "b".
            if (!searching_) return;
            searching_ = false;
            readyOwed_ = false;
            tellByte('b');
            break;
        case ToPlayer::INVITED:
            tellByte('i');
            break;
        case ToPlayer::RANKED:
            // Entries gather here until OWN_RANK closes the list and hands it over.
            ranking_.top.push_back(Ranking::Entry{n.rank, n.name, n.points});
            break;
        case ToPlayer::OWN_RANK: {
            // Leaves ranking_ empty for the next answer. With 10 entries gathered and a count of
            // 8, the first 8 are kept.
            Ranking answer = std::exchange(ranking_, {});
            // The channel delivers in order, so the top came whole; a longer list is cut to what
            // the service said it sent.
            if (answer.top.size() > n.count) answer.top.resize(n.count);
            answer.ownRank = n.rank;
            answer.ownPoints = n.points;
            calls_.emplace_back([this, answer = std::move(answer)] {
                if (onRanking_) onRanking_(answer);
            });
            break;
        }
        case ToPlayer::RESET:
            break;
    }
}

void OnlineHost::onMove(const std::vector<uint8_t>& payload) {
    if (payload.empty()) return;
    // Anything but a whole throw of 1 to 6 or a bare turn end is dropped without a word to the
    // game.
    if (payload[0] == uint8_t(GameMove::THROW) && payload.size() == 2 && payload[1] >= 1 && payload[1] <= 6) {
        tell({'m', payload[1]});
    } else if (payload[0] == uint8_t(GameMove::TURN_OVER) && payload.size() == 1) {
        tellByte('t');
    }
}

// Forgets match and search on this side only, along with moves still unacknowledged; a caller that
// wants the service to know sends its request as well.
void OnlineHost::leaveMatchState() {
    match_.reset();
    searching_ = false;
    readyOwed_ = false;
}

// Leaves match_ and searching_ alone, so callers pair it with leaveMatchState(). Requests still
// waiting for a WELCOME are lost, while messages already queued in calls_ still reach the game.
void OnlineHost::dropSession() {
    ranking_ = {};
    session_ = 0;
    epoch_ = 0;
    helloPending_ = false;
    control_.reset();
    beforeWelcome_.clear();
}

void OnlineHost::tell(std::vector<uint8_t> bytes) {
    // Only queued: the game gets it at the end of poll(), in order with the other calls, never
    // from inside hostMessage().
    calls_.emplace_back([this, bytes = std::move(bytes)] {
        if (callbacks_.message) callbacks_.message(bytes);
    });
}

}  // namespace online
