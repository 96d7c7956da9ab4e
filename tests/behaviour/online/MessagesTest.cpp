// The online messages as the host hands them over: what each kind does at once (the message table),
// and how the board's network update takes the queued events, each only in the phase it waits for.
#include <optional>

#include "board/OnlineProtocol.h"
#include "hud/DiceThrowLayer.h"
#include "menu/NoticesLayer.h"
#include "support/OnlineFixture.h"

namespace {

using support::OnlineFixture;

// Spelled as a plain number because the expected queues are lists of integer codes, compared with
// what queued() returns.
constexpr int kQueued = 203;  // the event every case finds waiting: an earlier throw of 4

class Messages : public OnlineFixture {};

// Each row puts the bridge into the same start state, sends raw bytes through the driver and
// checks at once. No frame is advanced between the message and the checks, so a row sees only what
// the message itself did and nothing of the board's update.
TEST_F(Messages, EachKindSetsItsFlagOrQueuesItsEventAndShortOrUnknownOnesChangeNothing) {
    // A row names only what differs from these defaults. The default value 4 is that of the
    // waiting throw, so a row that changes nothing also proves that this throw is still the last
    // event.
    struct Case {
        const char* name;
        std::vector<int> bytes;
        std::vector<int> queue;  // the codes afterwards
        int value = 4;           // the last event's value
        GameMode mode = GameMode::Online;
        TurnPhase phase = TurnPhase::Built;
        bool cancelled = false, ready = false, signedIn = false;
        int meSide = -1, enemySide = -1;
    };
    const std::vector<int> untouched{kQueued};
    const Case cases[] = {
        {.name = "search ended", .bytes = {'b'}, .queue = untouched, .cancelled = true},
        {.name = "room ready", .bytes = {'w'}, .queue = untouched, .ready = true},
        {.name = "signed in",
         .bytes = {'g', 1},
         .queue = untouched,
         .mode = GameMode::Menu,
         .signedIn = true},
        {.name = "signed in, any flag", .bytes = {'g', 200}, .queue = untouched, .signedIn = true},
        {.name = "start, this side opens",
         .bytes = {'c', 0},
         .queue = {kQueued, 200},
         .value = 0,
         .meSide = 0,
         .enemySide = 6},
        {.name = "start, the other side opens",
         .bytes = {'c', 1},
         .queue = {kQueued, 200},
         .value = 0,
         .meSide = 6,
         .enemySide = 0},
        {.name = "start, any other byte",
         .bytes = {'c', 255},
         .queue = {kQueued, 200},
         .value = 0,
         .meSide = 6,
         .enemySide = 0},
        {.name = "throw of 1", .bytes = {'m', 1}, .queue = {kQueued, 203}, .value = 1},
        {.name = "throw of 6", .bytes = {'m', 6}, .queue = {kQueued, 203}, .value = 6},
        {.name = "turn over", .bytes = {'t'}, .queue = {kQueued, 204}, .value = 0},
        {.name = "rematch", .bytes = {'z'}, .queue = {kQueued, 201}, .value = 0},
        {.name = "opponent left: overtakes the queue", .bytes = {'o'}, .queue = {205}, .value = 0},
        {.name = "network error: overtakes the queue", .bytes = {'e'}, .queue = {206}, .value = 0},
        {.name = "connection lost: overtakes the queue", .bytes = {'x'}, .queue = {207}, .value = 0},
        {.name = "gone during the match",
         .bytes = {'d'},
         .queue = {205},
         .value = 0,
         .phase = TurnPhase::OpponentThrow},
        {.name = "gone on the built board", .bytes = {'d'}, .queue = {207}, .value = 0},
        {.name = "gone while a rematch waits",
         .bytes = {'d'},
         .queue = {207},
         .value = 0,
         .phase = TurnPhase::Rematch},
        {.name = "gone after the match",
         .bytes = {'d'},
         .queue = {207},
         .value = 0,
         .phase = TurnPhase::Over},
        {.name = "gone outside online play: queued behind",
         .bytes = {'d'},
         .queue = {kQueued, 205},
         .value = 0,
         .mode = GameMode::Computer,
         .phase = TurnPhase::Moving},
        {.name = "gone on the menu: queued behind",
         .bytes = {'d'},
         .queue = {kQueued, 207},
         .value = 0,
         .mode = GameMode::Menu,
         .phase = TurnPhase::None},
        {.name = "extra bytes are not read", .bytes = {'t', 'm', 9}, .queue = {kQueued, 204}, .value = 0},
        {.name = "a start's extra bytes are not read",
         .bytes = {'c', 0, 'e'},
         .queue = {kQueued, 200},
         .value = 0,
         .meSide = 0,
         .enemySide = 6},
        // What cannot be played changes nothing.
        {.name = "throw of 0", .bytes = {'m', 0}, .queue = untouched},
        {.name = "throw of 7", .bytes = {'m', 7}, .queue = untouched},
        {.name = "throw of -1", .bytes = {'m', 255}, .queue = untouched},
        {.name = "throw of -128", .bytes = {'m', 128}, .queue = untouched},
        {.name = "no bytes", .bytes = {}, .queue = untouched},
        {.name = "a throw without its value", .bytes = {'m'}, .queue = untouched},
        {.name = "a start without its side", .bytes = {'c'}, .queue = untouched},
        {.name = "a sign-in without its flag", .bytes = {'g'}, .queue = untouched},
        {.name = "f", .bytes = {'f'}, .queue = untouched},
        {.name = "q", .bytes = {'q'}, .queue = untouched},
        {.name = "unknown kind", .bytes = {'y', 1}, .queue = untouched},
        {.name = "byte 0", .bytes = {0, 'm', 5}, .queue = untouched},
        {.name = "byte 255", .bytes = {255}, .queue = untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bridge serves every row, so flags, sides and queue are reset by hand. A side of
        // -1 marks that no start has written it: {'c', 0} turns the pair into 0 and 6, {'c', 1}
        // into 6 and 0, and the other rows must leave both at -1.
        hNetworkMessage* b = bridge();
        b->signedIn = b->matchReady = b->matchCancelled = false;
        b->meInfo->startSide = b->enemyInfo->startSide = -1;
        b->clearEventQueue();
        b->queueEvent(OnlineEvent::OpponentThrew, 4);
        // Mode and phase have to stand before the message arrives, because 'd' picks its event
        // from them. Online in OpponentThrow it leaves 205 alone in the queue, online on the built
        // board 207 alone; in Computer mode 205 goes behind the waiting 203.
        state()->gameMode = c.mode;
        state()->enterPhase(c.phase);

        // The rows hold ints and are narrowed here one by one, so 255 and 128 arrive as the bytes
        // 0xFF and 0x80, which are -1 and -128 when read as signed. Those are the throws the rows
        // are named after.
        std::vector<uint8_t> raw(c.bytes.begin(), c.bytes.end());
        driver().onlineMessage(raw);

        EXPECT_EQ(queued(), c.queue);
        // A failed EXPECT_EQ on the queue does not end the row, so the queue may be empty here,
        // and back() on an empty container is undefined.
        if (!b->eventQueue.empty()) {
            EXPECT_EQ(b->eventQueue.back()->eventValue, c.value);
        }
        EXPECT_EQ(b->matchCancelled, c.cancelled);
        EXPECT_EQ(b->matchReady, c.ready);
        EXPECT_EQ(b->signedIn, c.signedIn);
        EXPECT_EQ(b->meInfo->startSide, c.meSide);
        EXPECT_EQ(b->enemyInfo->startSide, c.enemySide);
    }
}

TEST_F(Messages, SignOutClearsTheFlag) {
    // Set first, since the check would otherwise pass on a flag that was never raised. With the
    // {'g', 200} row of the table above, this shows that 0 clears the flag while another value
    // sets it.
    bridge()->signedIn = true;
    message({'g', 0});
    EXPECT_FALSE(bridge()->signedIn);
}

TEST_F(Messages, EveryKindOfTheTableHasOneRowWithTheLengthItReads) {
    // Two-byte kinds carry a value; every other kind is one byte long.
    for (char kind : {'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'l', 'm', 'o', 'q', 't', 'w', 'x', 'z'}) {
        SCOPED_TRACE(kind);
        const OnlineProtocol::Message* row = OnlineProtocol::find(static_cast<uint8_t>(kind));
        // An assertion rather than an expectation: the row is dereferenced below, and a kind that
        // is missing from the table yields nullptr.
        ASSERT_NE(row, nullptr);
        const bool carriesValue = kind == 'c' || kind == 'g' || kind == 'm';
        EXPECT_EQ(row->length, carriesValue ? 2u : 1u);
    }
    // The loop finds 16 different kinds, so a table of exactly 16 rows has no room for a second
    // row of one kind or for a kind not listed above.
    EXPECT_EQ(OnlineProtocol::table().size(), 16u);
    EXPECT_EQ(OnlineProtocol::find('a'), nullptr);
}

// ---- the network update -------------------------------------------------------------------------

class Waiting : public OnlineFixture {
protected:
    /// The dice layer of the opponent's throw, or nullptr.
    DiceThrowLayer* opponentDice() const {
        // The tag alone does not tell the layer from other nodes that carry it, so the type
        // decides. Tests that need everything of the throw gone count the tag instead.
        for (eng::Node* n : findAllByTag(BoardTag::EnemyDice, board()))
            if (auto* d = dynamic_cast<DiceThrowLayer*>(n)) return d;
        return nullptr;
    }
    // A dynamic_cast of a null pointer gives null, so the result is null both when no notice
    // stands and when the node found is of another type.
    NoticesLayer* shownNotice() const { return dynamic_cast<NoticesLayer*>(notice()); }
    // Reads the mode off the notice's buttons: the first menu item with a user value above 0 gives
    // it, and -1 means there is none. The tests below expect 7 for a lost connection and 3 for a
    // network error.
    int noticeMode() const {
        for (eng::Node* n : allNodes(notice()))
            if (auto* item = dynamic_cast<eng::MenuItem*>(n); item && item->getUserValue() > 0)
                return item->getUserValue();
        return -1;
    }
};

TEST_F(Waiting, AnEventWaitsAtTheHeadUntilItsPhaseAndHoldsEverythingBehindIt) {
    // The match is held in one phase; the event sent must stay queued, and so must a start behind it.
    struct Case {
        const char* name;
        TurnPhase phase;
        std::vector<int> bytes;
        int code;
    };
    const Case cases[] = {
        {"a throw during the local throw", TurnPhase::WaitThrow, {'m', 5}, 203},
        {"a throw during the local move", TurnPhase::Moving, {'m', 5}, 203},
        {"a throw once the opponent has moved", TurnPhase::OpponentMoved, {'m', 5}, 203},
        {"a throw while a rematch waits", TurnPhase::Rematch, {'m', 5}, 203},
        {"a turn over during the local throw", TurnPhase::WaitThrow, {'t'}, 204},
        {"a turn over before the opponent's move ended", TurnPhase::OpponentThrow, {'t'}, 204},
        {"connection lost during the local throw", TurnPhase::WaitThrow, {'x'}, 207},
        {"connection lost during the local move", TurnPhase::Moving, {'x'}, 207},
        {"connection lost during the opponent's turn", TurnPhase::OpponentThrow, {'x'}, 207},
        {"connection lost after the opponent's move", TurnPhase::OpponentMoved, {'x'}, 207},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOnline();
        // The match is frozen before the phase is forced. Otherwise its own timers and running
        // steps could move it to another phase during the 2 s below, and the event would be taken
        // for that reason.
        board()->stopMatchTimers();
        board()->haltMatch();
        state()->enterPhase(c.phase);
        std::vector<uint8_t> raw(c.bytes.begin(), c.bytes.end());
        driver().onlineMessage(raw);
        // A start is normally taken within two frames even in a running match, so its staying at
        // the second place shows that the head event blocks it. It is sent last because 'x'
        // empties the queue and would remove a start sent earlier.
        message({'c', 1});
        advance(2.0);
        EXPECT_EQ(queued(), (std::vector<int>{c.code, 200}));
        EXPECT_EQ(phase(), c.phase);
        EXPECT_EQ(notice(), nullptr);
        // Gives the next row a fresh fixture. The order matters: ending on SetUp leaves the
        // fixture standing for the TearDown that the test framework runs after the test.
        TearDown();
        SetUp();
    }
}

// Side 0 gives the first turn to the local player, and the two other values tried, 1 and 6, give
// it to the opponent. The pieces keep their places whoever opens: index 0 is the local one with
// player index 0, index 1 the opponent's with player index 4.
TEST_F(Waiting, TheStartSideChoosesWhoOpens) {
    struct Case {
        int side;
        int turn;
        TurnPhase open;
    };
    for (const Case& c : {Case{0, 0, TurnPhase::WaitThrow}, Case{1, 1, TurnPhase::OpponentThrow},
                          Case{6, 1, TurnPhase::OpponentThrow}}) {
        SCOPED_TRACE(c.side);
        openBoard();
        EXPECT_EQ(phase(), TurnPhase::Built);
        EXPECT_NE(board()->getChildByTag(BoardTag::OnlineStandby), nullptr);
        message({'c', c.side});
        frames(2);
        EXPECT_EQ(board()->getChildByTag(BoardTag::OnlineStandby), nullptr)
            << "the start removes the standby";
        EXPECT_EQ(turn(), c.turn);
        // The turn index is set as soon as the start is taken, but the phase opens only after the
        // turn cursor's blink, hence the wait.
        ASSERT_TRUE(untilPhase(c.open, 3.0));
        ASSERT_NE(piece(0), nullptr);
        ASSERT_NE(piece(1), nullptr);
        EXPECT_EQ(piece(0)->playerIndex, 0);
        EXPECT_EQ(piece(1)->playerIndex, 4);
        TearDown();
        SetUp();
    }
}

TEST_F(Waiting, AThrowDuringTheLocalMoveIsPlayedOnceTheOpponentsTurnOpens) {
    startOnline();
    // The face is fixed before the tap, so the local piece is known to travel from cell 0 to cell
    // 5. The opponent's 5 is sent right after the tap and must outlast the whole local move.
    queueDice({5});
    tapDice();
    message({'m', 5});
    ASSERT_TRUE(untilPhase(TurnPhase::Moving, 2.0));
    advance(0.5);
    EXPECT_EQ(queued(), std::vector<int>{203}) << "still the local move";
    EXPECT_EQ(opponentDice(), nullptr);
    // The dice layer appears when the queued throw is played, so this is the moment to compare:
    // the phase has already passed to the opponent, the local piece has arrived on 5 and the queue
    // is empty.
    ASSERT_TRUE(until([this] { return opponentDice() != nullptr; }, 10.0));
    EXPECT_EQ(phase(), TurnPhase::OpponentThrow);
    EXPECT_EQ(piece(0)->cellIndex, 5);
    EXPECT_EQ(opponentDice()->diceValue(), 5);
    EXPECT_TRUE(queued().empty());
}

TEST_F(Waiting, TheOpponentsFirstThrowFadesItsPieceInThenShowsTheDiceThenMoves) {
    // With false the opponent opens, so the throw can be played at once. Its piece is still
    // invisible, and this first throw has to bring it in before the dice are shown.
    startOnline(false);
    eng::Sprite* pic = piece(1)->ponSprite;
    EXPECT_EQ(pic->getOpacity(), 0);
    message({'m', 3});
    frames(2);
    // Taken after two frames, when the throw has already left the queue; the tolerance of 0.05 s
    // covers that small offset.
    const double t0 = now();
    EXPECT_EQ(pic->getPosition(), board()->cells[0]->position);
    ASSERT_TRUE(until([this] { return opponentDice() != nullptr; }, 2.0));
    EXPECT_NEAR(now() - t0, 0.5, 0.05) << "the fade-in comes first";
    EXPECT_EQ(pic->getOpacity(), 255);
    EXPECT_EQ(opponentDice()->getPosition(), board()->cells[0]->position + eng::Vec2(-27, 30));
    EXPECT_FLOAT_EQ(opponentDice()->getScale(), 0.5f);
    EXPECT_TRUE(shows("game/dice/game_img_enemydicebg.png"));
    ASSERT_NE(pic->getChildByTag(BoardTag::PieceShadow), nullptr);

    const double shown = now();
    ASSERT_TRUE(until([this] { return opponentDice() == nullptr; }, 2.0));
    EXPECT_NEAR(now() - shown, 1.1, 0.05) << "the move starts 1.1 s after the dice";
    // opponentDice() sees only the layer, while the count also covers other nodes under the tag.
    EXPECT_EQ(countTag(BoardTag::EnemyDice), 0u);
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentMoved, 3.0));
    // Measured from the appearance of the dice: 1.1 s of showing them and 3 hops of 0.4 s make 2.3
    // s.
    EXPECT_NEAR(now() - shown, 1.1 + 3 * 0.4, 0.1) << "three hops of 0.4 s";
    EXPECT_EQ(piece(1)->cellIndex, 3);
    EXPECT_EQ(pic->getPosition(), board()->cells[3]->position);
}

TEST_F(Waiting, ASecondThrowWaitsForTheOpponentsNextTurn) {
    // The opponent's first throw ends on the local piece: the pieces spread and the turn passes
    // without a turn-over message, so the second throw is next played in the opponent's next turn.
    startOnline();
    ASSERT_TRUE(localTurn(3));
    message({'m', 3});
    // Both throws arrive in one opponent's turn. The first 3 meets the local piece on cell 3,
    // where the later arrival takes slot 4, and the 6 stays queued because the phase has moved on
    // to the local turn.
    message({'m', 6});
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 10.0));
    EXPECT_EQ(piece(1)->cellIndex, 3) << "one throw a turn";
    EXPECT_EQ(piece(1)->cellSlot, 4);
    EXPECT_EQ(queued(), std::vector<int>{203});
    // No further message is sent. Once this local turn ends, the waiting 6 is played and takes the
    // opponent's piece from cell 3 to cell 9.
    ASSERT_TRUE(localTurn(2));
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentMoved, 5.0));
    EXPECT_EQ(piece(1)->cellIndex, 9);
    EXPECT_TRUE(queued().empty());
}

TEST_F(Waiting, ATurnOverWaitsForTheOpponentsMoveToEndHere) {
    startOnline(false);
    message({'m', 5});
    message('t');
    frames(3);
    // Three frames are enough for the throw to be taken, which leaves the turn-over at the head.
    // It stays there until the piece has made its five hops and the phase is OpponentMoved.
    EXPECT_EQ(queued(), std::vector<int>{204});
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 5.0)) << "the turn-over opens the local turn after the move";
    EXPECT_EQ(piece(1)->cellIndex, 5);
    EXPECT_EQ(turn(), 0);
    EXPECT_TRUE(queued().empty());
}

TEST_F(Waiting, AStartDuringARunningMatchStartsItOverWithTheNewSides) {
    startOnline();
    ASSERT_TRUE(localTurn(3));
    message({'m', 2});
    advance(1.3);  // the opponent's piece in the middle of its move
    message({'c', 1});
    frames(2);
    EXPECT_EQ(piece(0)->cellIndex, 0);
    EXPECT_EQ(piece(1)->cellIndex, 0);
    EXPECT_EQ(turn(), 1);
    EXPECT_EQ(countTag(BoardTag::EnemyDice), 0u);
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentThrow, 3.0));
    // The old throw of 2 would need at most 0.5 s of fade-in, 1.1 s of dice and 2 hops of 0.4 s,
    // 2.4 s together. Waiting 3 s therefore gives a leftover step time to show itself by moving
    // the piece off cell 0.
    advance(3.0);
    EXPECT_EQ(piece(1)->cellIndex, 0) << "nothing of the old move goes on";
    EXPECT_EQ(phase(), TurnPhase::OpponentThrow);
}

TEST_F(Waiting, ALocalThrowLeftFromTheMatchBeforeARestartMovesNothing) {
    startOnline();
    queueDice({6});
    tapDice();
    message({'c', 0});
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 3.0));
    EXPECT_EQ(piece(0)->cellIndex, 0);
    // The first check falls right at the opening of the new turn. These 2 s give a late result of
    // the old throw of 6 its chance to move the piece or change the phase.
    advance(2.0);
    EXPECT_EQ(piece(0)->cellIndex, 0);
    EXPECT_EQ(phase(), TurnPhase::WaitThrow);
}

TEST_F(Waiting, TheConnectionLostNoticeComesOnlyOutsideAMatch) {
    struct Case {
        const char* name;
        bool start;      // a match was started
        TurnPhase held;  // the phase the board is held in
        std::vector<int> bytes;
    };
    const Case cases[] = {
        {"before the first start ('x')", false, TurnPhase::Built, {'x'}},
        {"before the first start ('d')", false, TurnPhase::Built, {'d'}},
        {"during the start message", true, TurnPhase::Built, {'x'}},
        {"after the match ('d')", true, TurnPhase::Over, {'d'}},
        {"while this side waits for a rematch", true, TurnPhase::Rematch, {'x'}},
        {"while the opponent's rematch waits", true, TurnPhase::OpponentRematch, {'d'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.start) {
            startOnline();
            board()->stopMatchTimers();
            // This row gets its phase from the start message itself, which puts a running match
            // back to Built. The other rows of a started match are forced into theirs, with the
            // timers stopped first so that the match does not leave it.
            if (c.held == TurnPhase::Built) {
                message({'c', 0});
                frames(2);
            } else {
                state()->enterPhase(c.held);
            }
        } else {
            openBoard();
        }
        message({'t'});  // a stale event: the leaving message overtakes it
        std::vector<uint8_t> raw(c.bytes.begin(), c.bytes.end());
        driver().onlineMessage(raw);
        frames(2);
        ASSERT_NE(shownNotice(), nullptr);
        EXPECT_EQ(noticeMode(), 7);
        EXPECT_EQ(notice()->getLocalZOrder(), 103);
        EXPECT_TRUE(queued().empty());
        EXPECT_FALSE(board()->isKeyHandling());
        // It matters most for the row with a fresh start, which would go on to WaitThrow after the
        // cursor's blink if the notice did not stop it.
        advance(2.0);
        EXPECT_NE(phase(), TurnPhase::WaitThrow) << "no turn opens under the notice";
        EXPECT_EQ(countTag(BoardTag::NoticePopup), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(Waiting, TheWaitingConnectionLostKeepsTheTimersStoppedAndActsOnceTheMatchEnds) {
    startOnline();
    message('x');
    frames(2);
    EXPECT_EQ(queued(), std::vector<int>{207});
    clearHostCalls();
    // Longer than the 21 s at which an unanswered local turn is lost, and well past the first
    // warning at 10 s, so a running limit would show up both as a toast and as a changed phase.
    advance(25.0);
    EXPECT_EQ(phase(), TurnPhase::WaitThrow) << "no time-out: the turn limit stays stopped";
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(notice(), nullptr);
    // The end is forced, and one frame is then enough: the event that was held through WaitThrow
    // is taken as soon as the phase allows it.
    state()->enterPhase(TurnPhase::Over);
    frames(1);
    EXPECT_EQ(noticeMode(), 7);
    EXPECT_TRUE(queued().empty());
}

TEST_F(Waiting, ANetworkErrorShowsItsNoticeOnceAndEmptiesTheQueue) {
    startOnline();
    // The popup is opened first to show that the notice takes its place. In contrast to 'x', the
    // error does not wait for the match to end: it acts within two frames of a local turn and
    // discards the turn-over queued before it.
    tapPause();
    ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    message('t');
    message('e');
    frames(2);
    EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    ASSERT_NE(shownNotice(), nullptr);
    EXPECT_EQ(noticeMode(), 3);
    EXPECT_EQ(notice()->getLocalZOrder(), 103);
    EXPECT_TRUE(queued().empty());
    EXPECT_FALSE(board()->isKeyHandling());
    message('e');
    frames(2);
    EXPECT_EQ(countTag(BoardTag::NoticePopup), 1u);
}

TEST_F(Waiting, AnEventThatIsNotOneOfTheMatchsWaitsUntilALeavingMessageOvertakesIt) {
    startOnline();
    // Put in through the bridge directly instead of by a message. No phase takes it, so it would
    // hold the 204 behind it for as long as the match runs.
    bridge()->queueEvent(OnlineEvent::Unused, 0);
    message('t');
    frames(3);
    EXPECT_EQ(queued(), (std::vector<int>{202, 204}));
    EXPECT_EQ(phase(), TurnPhase::WaitThrow);
    message('o');
    // Checked before a frame runs: the message itself empties the queue of 202 and 204. The result
    // screen comes only with the next update.
    EXPECT_EQ(queued(), std::vector<int>{205});
    frames(1);
    EXPECT_NE(result(), nullptr);
    EXPECT_TRUE(queued().empty());
}

}  // namespace

namespace {

TEST_F(Waiting, OnlyTheOnlineBoardTakesEventsOffTheQueue) {
    startMatch(GameMode::Computer);
    // The same event brings up the result screen within a frame on the online board. Here it has
    // to stay queued for a whole second without any effect.
    bridge()->queueEvent(OnlineEvent::OpponentLeft);
    advance(1.0);
    EXPECT_EQ(queued(), std::vector<int>{205});
    EXPECT_EQ(result(), nullptr);
}

TEST_F(Waiting, AQueuedThrowThatIsNoFaceOfTheDiceIsDropped) {
    startOnline(false);
    // A message with such a value is refused before it reaches the queue, so the bad throws are
    // queued directly. Each must be dropped instead of blocking the head, and the final cell 2
    // shows that only the valid throw moved the piece.
    bridge()->queueEvent(OnlineEvent::OpponentThrew, 0);
    bridge()->queueEvent(OnlineEvent::OpponentThrew, -3);
    bridge()->queueEvent(OnlineEvent::OpponentThrew, 9);
    message({'m', 2});
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentMoved, 5.0));
    EXPECT_EQ(piece(1)->cellIndex, 2);
    EXPECT_TRUE(queued().empty());
}

}  // namespace
