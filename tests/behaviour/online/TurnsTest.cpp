// The turns of an online match on the real board: what the local turn tells the host, the turn
// cursor, the shared cell, the turn time limit and its toasts, both watchdogs, the bottom panels and
// the pause popup that pauses nothing.
#include <algorithm>

#include "hud/MyColonNumberLayer.h"
#include "hud/PauseLayer.h"
#include "support/OnlineFixture.h"

namespace {

using support::OnlineFixture;

// Adds times to the fixture's record of host calls: toasts and watchdog reports are noted with the
// clock at the moment of the call, so the tests can measure when a limit fired and not just that
// it did.
class Turns : public OnlineFixture {
protected:
    void SetUp() override {
        // The base comes first because the driver is used below. The two lists are cleared by hand
        // since some tests call SetUp again for each row on the same object, and entries of the
        // previous row would be counted.
        OnlineFixture::SetUp();
        toastTimes.clear();
        watchdogTimes.clear();
        timed_ = driver().onHostCall([this](const host::Call& c) {
            // The check for arguments stands before std::get, because args[0] of an empty list
            // must not be read.
            if (c.method == "doMsgToast" && !c.args.empty())
                toastTimes.push_back({now(), std::get<std::string>(c.args[0])});
            if (c.method == "doJniMessage" && !c.args.empty() && std::get<int32_t>(c.args[0]) == 66)
                watchdogTimes.push_back(now());
        });
    }
    /// The argument of each doJniMessage with `code` since the last clearHostCalls.
    std::vector<int> argsOf(HostMessage code) const {
        std::vector<int> out;
        for (const auto& c : callsOf(host::method::doJniMessage))
            if (c.args.size() >= 2 && std::get<int32_t>(c.args[0]) == static_cast<int>(code))
                out.push_back(std::get<int32_t>(c.args[1]));
        return out;
    }
    // Keeps the order in which the search finds the nodes; the tests rely on the own panel's name
    // coming before the opponent's.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (eng::Node* n : findAllByTag(BoardTag::BottomPanel, board()))
            if (auto* l = dynamic_cast<eng::Label*>(n)) out.push_back(l->getString());
        return out;
    }
    // Nodes without a picture, such as the labels, give an empty name and are left out.
    std::vector<std::string> panelPictures() const {
        std::vector<std::string> out;
        for (eng::Node* n : findAllByTag(BoardTag::BottomPanel, board()))
            if (!picture(n).empty()) out.push_back(picture(n));
        return out;
    }
    struct Timed {
        double time;
        std::string text;
    };
    std::vector<Timed> toastTimes;
    std::vector<double> watchdogTimes;

private:
    // Declared after the lists its callback writes to. Members are destroyed in reverse order, so
    // the subscription goes before them.
    GameDriver::Subscription timed_;
};

TEST_F(Turns, TheBuiltBoardSendsItsPointsThenThatItIsBuiltAndWaitsInItsStandby) {
    // Set before the board is opened, because the points are sent while it is being built. The
    // expected calls also fix the order: points first, then the message that the board is built.
    bridge()->meInfo->point = 1234;
    clearHostCalls();
    openBoard();
    std::vector<std::string> calls;
    for (const host::Call& c : hostCalls)
        if (c.method == "doJniMessageInt" || c.method == "doJniMessage")
            calls.push_back(c.method + " " + std::to_string(std::get<int32_t>(c.args[0])) + " " +
                            std::to_string(std::get<int32_t>(c.args[1])));
    EXPECT_EQ(calls, (std::vector<std::string>{"doJniMessageInt 54 1234", "doJniMessage 53 0"}));
    EXPECT_EQ(phase(), TurnPhase::Built);
    const auto standby = findAllByTag(BoardTag::OnlineStandby, board());
    ASSERT_EQ(standby.size(), 3u) << "band, text, turning picture";
    for (eng::Node* n : standby) EXPECT_EQ(n->getLocalZOrder(), 102);
    bool text = false;
    for (eng::Node* n : standby)
        if (auto* l = dynamic_cast<eng::Label*>(n)) text = l->getString() == "Processing, please wait …";
    EXPECT_TRUE(text);
    eng::Node* loading = nullptr;
    for (eng::Node* n : standby)
        if (picture(n) == "game/game_img_loading.png") loading = n;
    ASSERT_NE(loading, nullptr);
    const float angle = loading->getRotation();
    // 0.35 s holds three steps of 0.1 s, so -90 degrees, and ends halfway to the fourth, which
    // keeps a frame more or less from changing the result.
    advance(0.35);
    EXPECT_FLOAT_EQ(loading->getRotation(), angle - 90.f) << "-30 degrees every 0.1 s";
}

TEST_F(Turns, TheLocalTurnTellsTheHostItsThrowAndItsEndAndWaitsForTheOpponentsTurnOver) {
    startOnline();
    clearHostCalls();
    ASSERT_TRUE(localTurn(3));
    EXPECT_EQ(argsOf(HostMessage::OwnThrow), std::vector<int>{3});
    EXPECT_EQ(count(HostMessage::OwnTurnOver), 1);
    EXPECT_EQ(turn(), 1);

    clearHostCalls();
    ASSERT_TRUE(opponentTurn(2));
    EXPECT_EQ(phase(), TurnPhase::OpponentMoved);
    // The turn index already names the local side when the opponent's piece has landed, but the
    // phase stays at OpponentMoved. Only the turn-over message opens the throw, and the 3 s below
    // show that time alone does not.
    EXPECT_EQ(turn(), 0);
    EXPECT_TRUE(jniMessages().empty()) << "the opponent's move tells the host nothing";
    advance(3.0);
    EXPECT_EQ(phase(), TurnPhase::OpponentMoved) << "the local turn waits for the turn-over";
    message('t');
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 1.0));
    EXPECT_EQ(piece(0)->cellIndex, 3);
    EXPECT_EQ(piece(1)->cellIndex, 2);
}

TEST_F(Turns, ALandingOnTheOtherPieceSpreadsThemAndPassesTheTurnWithoutAMessage) {
    struct Case {
        const char* name;
        bool localLands;
    };
    for (const Case& c : {Case{"the local piece lands on the opponent's", true},
                          Case{"the opponent's piece lands on the local one", false}}) {
        SCOPED_TRACE(c.name);
        if (c.localLands) {
            startOnline(false);
            // Puts the opponent's piece on cell 3 and hands over the turn, so the local throw of 3
            // lands on it. The other branch has the local piece there first.
            ASSERT_TRUE(opponentTurnAndOver(3));
            clearHostCalls();
            queueDice({3});
            tapDice();
            ASSERT_TRUE(untilPhase(TurnPhase::OpponentThrow, 10.0));
            EXPECT_EQ(argsOf(HostMessage::OwnThrow), std::vector<int>{3});
            EXPECT_EQ(turn(), 1);
        } else {
            startOnline();
            ASSERT_TRUE(localTurn(3));
            clearHostCalls();
            message({'m', 3});
            // Both possible ends are accepted, so a match that stops in OpponentMoved is reported
            // by the next check at once instead of by a time-out.
            ASSERT_TRUE(until(
                [this] { return phase() == TurnPhase::WaitThrow || phase() == TurnPhase::OpponentMoved; },
                10.0));
            EXPECT_EQ(phase(), TurnPhase::WaitThrow) << "no turn-over message is waited for";
            EXPECT_EQ(turn(), 0);
        }
        EXPECT_EQ(count(HostMessage::OwnTurnOver), 0);
        EXPECT_EQ(piece(0)->cellIndex, 3);
        EXPECT_EQ(piece(1)->cellIndex, 3);
        const eng::Vec2 cell = board()->cells[3]->position;
        // The piece that arrived last takes the last slot.
        const int arrived = c.localLands ? 0 : 1;
        EXPECT_EQ(piece(arrived)->ponSprite->getPosition(), cell + Board::cellSlotOffset[4]);
        // 1 - arrived is the index of the other piece. The one that stood on the cell is moved to
        // slot 1, and both offsets count from the cell's own position.
        EXPECT_EQ(piece(1 - arrived)->ponSprite->getPosition(), cell + Board::cellSlotOffset[1]);
        TearDown();
        SetUp();
    }
}

TEST_F(Turns, TheTurnCursorStandsAtEachSidesPanelAndOpensTheTurnAfterItsBlink) {
    startOnline(false);
    eng::Node* cursor = board()->getChildByTag(BoardTag::TurnCursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(picture(cursor), "game/game_img_turncursor.png");
    // The opponent's panel, since that side opens; the local side's position below differs only in
    // x, 120 instead of 360.
    EXPECT_EQ(cursor->getPosition(), eng::Vec2(360, 48));
    EXPECT_FLOAT_EQ(cursor->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(cursor->getScaleY(), 1.f);
    EXPECT_EQ(cursor->getOpacity(), 180);
    message({'m', 2});
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentMoved));
    message('t');
    frames(1);
    const double begun = now();
    // Looked up again for the new turn, since the node found in the opponent's turn need not be
    // the one shown now.
    cursor = board()->getChildByTag(BoardTag::TurnCursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->getPosition(), eng::Vec2(120, 48));
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 1.0));
    EXPECT_NEAR(now() - begun, 0.4, 0.02) << "the online cursor does not wait after its blink";
}

TEST_F(Turns, TheTurnTimeLimitWarnsCountsDownAndEndsTheMatchAsALossAt21Seconds) {
    startOnline();
    // startOnline() returns with the turn open, 0.4 s after the cursor appeared, and the limit
    // counts from there. All expected times below are measured from this earlier moment.
    const double begun = now() - 0.4;  // the turn opened after the cursor's blink
    clearHostCalls();
    toastTimes.clear();
    // Brings the clock to about 20.9 s of the 21. The pause popup is opened in the last tenth of a
    // second to show that it does not hold up the limit and is removed when the match ends.
    advance(20.5);
    tapPause();
    ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    EXPECT_EQ(result(), nullptr);
    ASSERT_TRUE(untilPhase(TurnPhase::Over, 1.0));
    const double over = now() - begun;
    EXPECT_NEAR(over, 21.0, 0.05);

    std::vector<std::string> texts;
    for (const Timed& t : toastTimes) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Game Over( after 10 seconds)", "5", "4", "3", "2", "1"}));
    // The warning comes at 10 s, then the count from 5 to 1 runs from 15 to 19 s. The match ends 2
    // s after the last toast.
    const double expected[] = {10, 15, 16, 17, 18, 19};
    // Bounded by both lists, as a wrong number of toasts fails the check above without ending the
    // test.
    for (size_t i = 0; i < toastTimes.size() && i < 6; ++i)
        EXPECT_NEAR(toastTimes[i].time - begun, expected[i], 0.05) << texts[i];

    EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(count(HostMessage::GiveUp), 2) << "the HUD's, then the result screen's";
    EXPECT_TRUE(shows("game/result/game_img_lose.png", result()));
    std::vector<int> buttons;
    for (eng::Node* n : allNodes(result()))
        if (auto* item = dynamic_cast<eng::MenuItem*>(n); item && item->getUserValue() >= 0)
            buttons.push_back(item->getUserValue());
    EXPECT_EQ(buttons, std::vector<int>{2}) << "only the menu button, with the kind";
    EXPECT_EQ(record("SaveKind_MultiGamePoint"), "") << "nothing written";
    // The ended match must not run into its limit or show its end again, so there is still one
    // result screen after 5 s.
    advance(5.0);
    EXPECT_EQ(results(), 1u);
}

TEST_F(Turns, TheThrowStopsTheTimeLimit) {
    startOnline();
    // With the 0.4 s of the blink this is 14.4 s into the limit: past the warning and just short
    // of the first count at 15 s. A limit that ran on after the throw would show a toast almost at
    // once.
    advance(14.0);
    toastTimes.clear();
    clearHostCalls();
    ASSERT_TRUE(localTurn(2));
    advance(10.0);
    EXPECT_TRUE(toastTimes.empty());
    EXPECT_EQ(count(HostMessage::GiveUp), 0);
    EXPECT_EQ(phase(), TurnPhase::OpponentThrow);
    // The next local turn counts from 20 again.
    ASSERT_TRUE(opponentTurnAndOver(1));
    toastTimes.clear();
    const double begun = now() - 0.4;
    // Ends about 10.6 s into the new turn, after the warning at 10 s and before the count at 15 s,
    // so exactly one toast is due.
    advance(10.2);
    ASSERT_EQ(toastTimes.size(), 1u);
    EXPECT_NEAR(toastTimes[0].time - begun, 10.0, 0.05);
}

TEST_F(Turns, TheWatchdogTellsTheHostOfALongWaitAndEndsNothing) {
    struct Case {
        const char* name;
        bool opponentsTurn;  // else the standby before the start
        double after;
    };
    for (const Case& c : {Case{"the standby", false, 20.0}, Case{"the opponent's turn", true, 30.0}}) {
        SCOPED_TRACE(c.name);
        double begun = 0;
        if (c.opponentsTurn) {
            startOnline(false);
            // The opponent's wait also counts from the cursor's appearance, 0.4 s before its turn
            // opens. For the standby the start lies one frame interval before openBoard() returns.
            begun = now() - 0.4;
        } else {
            openBoard();
            begun = now() - kInterval;
        }
        const TurnPhase waiting = phase();
        // Runs 10 s beyond the report, which shows that it comes once and that neither the phase
        // changes nor a result or notice appears afterwards.
        advance(c.after + 10.0);
        ASSERT_EQ(watchdogTimes.size(), 1u);
        EXPECT_NEAR(watchdogTimes[0] - begun, c.after, 0.05);
        EXPECT_EQ(phase(), waiting);
        EXPECT_EQ(result(), nullptr);
        EXPECT_EQ(notice(), nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(Turns, TheWatchdogIsCancelledByTheStartAndByTheLocalTurnAndIsSilentOnceTheMatchIsOver) {
    openBoard();
    advance(10.0);
    message({'c', 1});
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentThrow, 3.0));
    advance(15.0);  // 25 s after the standby: its watchdog went with the start
    EXPECT_TRUE(watchdogTimes.empty());
    ASSERT_TRUE(opponentTurnAndOver(2));
    advance(10.0);  // 30 s after the opponent's turn began: the local turn cancelled it
    EXPECT_TRUE(watchdogTimes.empty());

    ASSERT_TRUE(localTurn(1));
    state()->enterPhase(TurnPhase::Over);
    // The local turn before this started the opponent's wait, whose watchdog is due after 30 s.
    // Having passed that time, it must keep quiet because the match is over.
    advance(31.0);
    EXPECT_TRUE(watchdogTimes.empty());
}

TEST_F(Turns, TheBottomPanelsShowBothParticipantsNamesFlagsAndPoints) {
    // Nation and points are given before the match is started, so that the panels are built with
    // them. The opponent's name, flag and 350 points come from the fixture.
    driver().hostCallback("doneGooPlayNation", "jp");
    bridge()->meInfo->point = 1200;
    startOnline();
    EXPECT_EQ(labels(), (std::vector<std::string>{"me", "Ben"}));
    const auto pictures = panelPictures();
    for (const char* p : {"game/game_img_infobg.png", "game/game_img_vscominfobg.png", "flag/jp.png",
                          "flag/kr.png", "global/global_text_p.png", "game/game_unit_smallpon4.png"})
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), p), pictures.end()) << p;
    std::vector<int> points;
    for (eng::Node* n : findAllByTag(BoardTag::BottomPanel, board()))
        if (auto* counter = dynamic_cast<MyColonNumberLayer*>(n)) points.push_back(counter->shownValue());
    EXPECT_EQ(points, (std::vector<int>{1200, 350}));
    for (eng::Node* n : findAllByTag(BoardTag::BottomPanel, board())) {
        if (auto* l = dynamic_cast<eng::Label*>(n)) {
            // Both names at one size, each in a box on its panel that draws a long one smaller.
            EXPECT_FLOAT_EQ(l->getSystemFontSize(), 14.f) << l->getString();
            EXPECT_EQ(l->getContentSize(), eng::Size(76.f, 22.f));
        }
    }
    // The cursor's x for each side, indexed by turn: 0 for the local player, 1 for the opponent.
    EXPECT_FLOAT_EQ(board()->cursorX[0], 120.f);
    EXPECT_FLOAT_EQ(board()->cursorX[1], 360.f);
}

TEST_F(Turns, TheOwnPanelShowsThePlayersNameWhereTheHostGaveOne) {
    // Without this call the own panel shows "me", as the test above expects.
    driver().hostCallback("doneGooPlayName", "Ana");
    startOnline();
    EXPECT_EQ(labels(), (std::vector<std::string>{"Ana", "Ben"}));
}

TEST_F(Turns, ANationWithoutAFlagOrThatIsNoPlainCodeShowsTheFlagOfNoNation) {
    // "zz" has the form of a code but no flag; the others are empty or hold characters that do not
    // belong in one, such as dots, slashes or a space.
    for (const char* nation : {"zz", "", "../flag/kr", "/etc/passwd", "kr.png", "k r"}) {
        SCOPED_TRACE(nation);
        driver().hostCallback("doneGooPlayNation", nation);
        startOnline();
        const auto pictures = panelPictures();
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "flag/none.png"), 1);
        // An exact count, because the opponent's flag is kr as well: a second one would mean that
        // a name like "kr.png" had been accepted for the own panel.
        EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "flag/kr.png"), 1) << "the opponent's";
        TearDown();
        SetUp();
    }
}

TEST_F(Turns, TheAutoButtonThrowsAtOnceAndPlaysTheLocalTurnsByItself) {
    startOnline();
    eng::MenuItem* autoButton = buttonWithId(HudId::AutoFirst, board());
    ASSERT_NE(autoButton, nullptr);
    EXPECT_EQ(autoButton->getParent()->getPosition(), eng::Vec2(30, 64));
    EXPECT_FLOAT_EQ(autoButton->getScale(), 1.5f);
    clearHostCalls();
    // The 2 is for the throw made by the tap on the button, the 5 for the one that must follow by
    // itself. With the opponent's 1 the pieces stand on different cells, so the turns pass in the
    // ordinary way with a turn-over.
    queueDice({2, 5});
    tap(48, 64 + 40);  // inside the doubled touch area, above the picture
    EXPECT_TRUE(piece(0)->autoPlay);
    EXPECT_EQ(phase(), TurnPhase::Thrown);
    EXPECT_EQ(count(HostMessage::OwnThrow), 1);
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentThrow));
    ASSERT_TRUE(opponentTurn(1));
    // Cleared before the turn-over, so that the one throw counted below is the new one. Nothing is
    // tapped in between.
    clearHostCalls();
    message('t');
    ASSERT_TRUE(until([this] { return count(HostMessage::OwnThrow) == 1; }, 2.0))
        << "the next throw by itself";
}

TEST_F(Turns, ThePausePopupPausesNothingAndOffersNoRetry) {
    startOnline(false);
    tapPause();
    auto* pause = dynamic_cast<PauseLayer*>(board()->getChildByTag(BoardTag::PausePopup));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(buttonWithId(PauseId::Retry, pause), nullptr);
    ASSERT_NE(buttonWithId(PauseId::Menu, pause), nullptr);
    ASSERT_NE(buttonWithId(PauseId::Continue, pause), nullptr);
    // Sent while the popup is open. The move must run to its end on cell 2 beneath it, and the
    // popup must still stand afterwards.
    message({'m', 2});
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentMoved, 5.0)) << "the opponent moves under the popup";
    EXPECT_EQ(piece(1)->cellIndex, 2);
    EXPECT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
}

}  // namespace
