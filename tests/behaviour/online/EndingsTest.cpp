// Every end of an online match with its result and points, the rematch, and the notices popup on
// the board in each of its modes.
#include <algorithm>

#include "hud/HudConstants.h"
#include "menu/MainMenuScene.h"
#include "menu/NoticesLayer.h"
#include "support/OnlineFixture.h"

namespace {

using support::OnlineFixture;

// Drives online matches by the messages that would arrive from outside and checks the result, the
// points and what is reported to the host. Endings::play brings a match to a chosen end, and
// Rematch builds on that fixture to answer the result with a retry. Notices opens the popup on the
// board and follows its buttons back into the match or out to the menu. Host calls gather in one
// list, so clearHostCalls has to come before the action whose messages are compared. After a
// message the tests run at least a frame before they look at its effect.
constexpr int kOwnPoints = 100;    // the local total before the match
constexpr int kEnemyPoints = 350;  // the opponent's, as the host reported it

class Endings : public OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // Set after the base SetUp, which prepares the bridge, and before a match starts, so the
        // totals below count from 100.
        bridge()->meInfo->point = kOwnPoints;
    }
    /// The blue "+n" figure's text on the result.
    std::string gainedFigure() const {
        // The texture of its digits tells this figure from other labels in the result. Without
        // such a label the text is empty and matches no number, not even "0".
        for (eng::Node* n : allNodes(result()))
            if (auto* a = dynamic_cast<eng::LabelAtlas*>(n);
                a && a->getTexture() && a->getTexture()->getPath() == "game/label/game_ttf_bluenum.png")
                return a->getString();
        return "";
    }
    // Gives the ids in tree order, so a comparison covers which buttons there are and how they are
    // ordered. Items with a negative id are left out.
    std::vector<int> resultButtons() const {
        std::vector<int> out;
        for (eng::Node* n : allNodes(result()))
            if (auto* item = dynamic_cast<eng::MenuItem*>(n); item && item->getUserValue() >= 0)
                out.push_back(item->getUserValue());
        return out;
    }
    /// The local piece throws 3 from cell 97, the opponent's on cell 41.
    void winLocally() {
        // 97 + 3 = 100 is the goal. The opponent's cell matters for the points, since it is added
        // to their total: 350 + 41 = 391.
        placePiece(0, 97);
        placePiece(1, 41);
        ASSERT_TRUE(localTurn(3, TurnPhase::Over));
    }
    enum class End { LocalGoal, OpponentGoal, OpponentLeft, OpponentGone, LeftBeforeTheStart, TimeOut };
    /// A match played to the end `end`; the local piece ends on cell 11 unless it wins.
    void play(End end) {
        // The board is opened but no match is started, so the 'o' arrives before the pieces are
        // there. The opponent's points are reported by hand here, because this end does not go
        // through startOnline.
        if (end == End::LeftBeforeTheStart) {
            openBoard();
            driver().hostCallback("doneGooPlayEnemyPoint", "350");
            clearHostCalls();
            message('o');
            frames(1);
            return;
        }
        startOnline();
        // Drops the messages of the start, so that the counts of 78 and 75 concern the end alone.
        clearHostCalls();
        switch (end) {
            case End::LocalGoal:
                winLocally();
                return;
            case End::TimeOut:
                // Nobody throws, so the local turn runs out by itself. The 22 s are the limit of
                // the wait, not the length of a turn.
                ASSERT_TRUE(untilPhase(TurnPhase::Over, 22.0));
                return;
            default:
                break;
        }
        // The throw of 1 below takes the local piece from 10 to 11, the number it gets as points
        // if the match ends without its goal.
        placePiece(0, 10);
        if (end == End::OpponentGoal) placePiece(1, 97);
        ASSERT_TRUE(localTurn(1));
        if (end == End::OpponentGoal) {
            // From 97 a 4 would lead to 101; going past 100 still counts as reaching the goal.
            message({'m', 4});
            ASSERT_TRUE(untilPhase(TurnPhase::Over, 5.0));
        } else {
            message(end == End::OpponentLeft ? 'o' : 'd');
            frames(1);
        }
    }
};

TEST_F(Endings, EachEndShowsItsResultAndAddsItsPoints) {
    struct Case {
        const char* name;
        End end;
        bool won;
        int gained;       // the "+n" figure
        bool written;     // save kind 3 (host messages 78 and 75)
        int enemyPoints;  // after
        std::vector<int> buttons;
    };
    // The goal is worth 200, and the side that missed it gets its cell number, 41 or 11. When the
    // opponent leaves or is gone during the match, the local side still gets its 11 while the
    // opponent's total stays 350. A timeout, or an end before the pieces are there, gives 0 and
    // saves nothing.
    const Case cases[] = {
        {"the local piece reaches the goal", End::LocalGoal, true, 200, true, kEnemyPoints + 41, {0, 1}},
        {"the opponent's piece reaches the goal",
         End::OpponentGoal,
         false,
         11,
         true,
         kEnemyPoints + 200,
         {0, 1}},
        {"the opponent leaves during the match", End::OpponentLeft, true, 11, true, kEnemyPoints, {3}},
        {"the opponent's phone is gone during the match",
         End::OpponentGone,
         true,
         11,
         true,
         kEnemyPoints,
         {3}},
        {"the opponent leaves before the pieces are there",
         End::LeftBeforeTheStart,
         true,
         0,
         false,
         kEnemyPoints,
         {3}},
        {"the local turn's time runs out", End::TimeOut, false, 0, false, kEnemyPoints, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(c.end);
        ASSERT_NE(result(), nullptr);
        EXPECT_EQ(result()->getLocalZOrder(), 101);
        EXPECT_EQ(phase(), TurnPhase::Over);
        EXPECT_TRUE(
            shows(c.won ? "game/result/game_img_win.png" : "game/result/game_img_lose.png", result()));
        EXPECT_EQ(gainedFigure(), std::to_string(c.gained));
        // A local goal gives 100 + 200 = 300, an end on cell 11 with a save gives 111, and without
        // a save the total stays 100.
        const int total = kOwnPoints + (c.written ? c.gained : 0);
        EXPECT_EQ(bridge()->meInfo->point, total);
        // The starting 100 was set in memory only, so the record stays empty unless the end of the
        // match writes it.
        EXPECT_EQ(record("SaveKind_MultiGamePoint"), c.written ? std::to_string(total) : "");
        const auto ints = intMessages();
        // Counts the exact pair of number and value, so a message sent twice or with another value
        // fails. After a local goal 78 carries 200 and 75 carries 300, once each.
        EXPECT_EQ(std::count(ints.begin(), ints.end(), std::make_pair(78, c.gained)), c.written ? 1 : 0);
        EXPECT_EQ(std::count(ints.begin(), ints.end(), std::make_pair(75, total)), c.written ? 1 : 0);
        EXPECT_EQ(bridge()->enemyInfo->point, c.enemyPoints);
        EXPECT_EQ(resultButtons(), c.buttons);
        EXPECT_TRUE(shows("game/game_text_score.png", result()));
        EXPECT_TRUE(shows("game/game_text_total.png", result()));
        // Whatever follows, the match is over: one result, the points written once.
        message('o');
        message({'m', 6});
        message('t');
        advance(3.0);
        EXPECT_EQ(results(), 1u);
        EXPECT_EQ(bridge()->meInfo->point, total);
        TearDown();
        SetUp();
    }
}

TEST_F(Endings, TheOpponentsPointsStayInRangeWhateverTheHostReported) {
    startOnline();
    // Sent after startOnline, so that it replaces the 350 of the start. Adding the goal's 200
    // would pass 2147483647, the largest signed 32-bit value, so the sum has to stop there instead
    // of wrapping to a negative number.
    driver().hostCallback("doneGooPlayEnemyPoint", "2147483600");
    placePiece(0, 10);
    placePiece(1, 97);
    ASSERT_TRUE(localTurn(1));
    message({'m', 4});
    ASSERT_TRUE(untilPhase(TurnPhase::Over, 5.0));
    EXPECT_EQ(bridge()->enemyInfo->point, 2147483647);
}

TEST_F(Endings, AGoalByALadderEndsTheMatchForEitherPiece) {
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "local" : "opponent");
        startOnline();
        if (local) {
            // 78 + 2 and, for the opponent, 77 + 3 both land on 80, whose ladder leads to 100, so
            // neither throw reaches the goal by its own count.
            placePiece(0, 78);
            ASSERT_TRUE(localTurn(2, TurnPhase::Over));
        } else {
            // This match opens with the local turn, so it has to be played before the opponent's
            // throw can arrive.
            placePiece(0, 10);
            placePiece(1, 77);
            ASSERT_TRUE(localTurn(1));
            message({'m', 3});
            ASSERT_TRUE(untilPhase(TurnPhase::Over, 10.0));
        }
        EXPECT_EQ(piece(local ? 0 : 1)->cellIndex, 100);
        EXPECT_TRUE(
            shows(local ? "game/result/game_img_win.png" : "game/result/game_img_lose.png", result()));
        TearDown();
        SetUp();
    }
}

// ---- the rematch ----------------------------------------------------------------------------------

class Rematch : public Endings {
protected:
    // Id 1 is the retry button, which the result offers after a goal by either side. The check
    // comes first so that a missing button is reported and not tapped.
    void retry() {
        eng::MenuItem* button = buttonWithId(1, result());
        ASSERT_NE(button, nullptr);
        tapNode(button);
    }
};

TEST_F(Rematch, RetryAsksForItAndWaitsInTheStandbyUntilTheOpponentAsksToo) {
    startOnline();
    winLocally();
    clearHostCalls();
    retry();
    EXPECT_EQ(jniMessages(), std::vector<HostMessage>{HostMessage::Rematch});
    EXPECT_EQ(result(), nullptr);
    EXPECT_EQ(phase(), TurnPhase::Rematch);
    EXPECT_EQ(countTag(BoardTag::OnlineStandby), 3u);
    EXPECT_EQ(piece(0), nullptr) << "the pieces go until the match starts again";
    EXPECT_TRUE(board()->isKeyHandling());
    // Takes the wait past its watchdog. The host is told once, and the phase stays Rematch, so the
    // opponent's answer can still start the match afterwards.
    advance(20.5);
    EXPECT_EQ(count(HostMessage::WaitWatchdog), 1);
    EXPECT_EQ(phase(), TurnPhase::Rematch);

    // The opponent's 'z' completes the agreement: the standby goes and new pieces stand on cell 0,
    // with no further tap on this side.
    message('z');
    frames(2);
    EXPECT_EQ(countTag(BoardTag::OnlineStandby), 0u);
    ASSERT_NE(piece(0), nullptr);
    EXPECT_EQ(piece(0)->cellIndex, 0);
    EXPECT_EQ(turn(), 0) << "the same start sides";
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 3.0));
    EXPECT_EQ(bridge()->meInfo->startSide, 0);
}

TEST_F(Rematch, WhenTheOpponentAskedFirstRetryStartsAtOnceAndFlipsTheStartSideForTheNextStart) {
    startOnline();
    winLocally();
    // Here the 'z' comes before the local answer, so it only changes the phase. The later tap on
    // retry then starts the match without another message from the opponent.
    message('z');
    frames(2);
    EXPECT_EQ(phase(), TurnPhase::OpponentRematch);
    EXPECT_NE(result(), nullptr) << "the result stays until this side answers";
    clearHostCalls();
    retry();
    EXPECT_EQ(count(HostMessage::Rematch), 1);
    EXPECT_EQ(countTag(BoardTag::OnlineStandby), 0u);
    ASSERT_NE(piece(0), nullptr);
    EXPECT_EQ(turn(), 0) << "this start keeps the old sides";
    // The flip must not reach the start already being made: turn is still 0, from the old side,
    // while startSide already holds the new value.
    EXPECT_EQ(bridge()->meInfo->startSide, 6) << "flipped for the next start";
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 3.0));
}

TEST_F(Rematch, AFreshStartFromTheHostEndsTheWait) {
    startOnline();
    winLocally();
    retry();
    // This 'c' with a 1 starts a match in which the opponent throws first, and it ends the standby
    // although no 'z' has come.
    message({'c', 1});
    frames(2);
    EXPECT_EQ(turn(), 1);
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentThrow, 3.0));
    EXPECT_EQ(countTag(BoardTag::OnlineStandby), 0u);
}

TEST_F(Rematch, TheSecondMatchShowsThePointsTheFirstOneAdded) {
    startOnline();
    winLocally();
    retry();
    message('z');
    ASSERT_TRUE(untilPhase(TurnPhase::WaitThrow, 3.0));
    // Reads the labels directly under the bottom panel in tree order, own points first: 100 + 200
    // = 300 and 350 + 41 = 391. Their texts have to be numbers, or stoi throws.
    std::vector<int> points;
    for (eng::Node* n : allNodes(board()))
        if (auto* a = dynamic_cast<eng::LabelAtlas*>(n);
            a && a->getParent()->getTag() == BoardTag::BottomPanel)
            points.push_back(std::stoi(a->getString()));
    EXPECT_EQ(points, (std::vector<int>{kOwnPoints + 200, kEnemyPoints + 41}));
}

// ---- the notices popup on the board ----------------------------------------------------------------

class Notices : public OnlineFixture {
protected:
    // Null when there is no notice and also when the node found is not a NoticesLayer, so one
    // check covers both.
    NoticesLayer* shown() const { return dynamic_cast<NoticesLayer*>(notice()); }
    /// The give-up question, as the pause popup's menu button asks it.
    void askToGiveUp() {
        // Goes through the real pause popup, so the tests that call this go on with two popups on
        // the board.
        tapPause();
        eng::Node* pause = board()->getChildByTag(BoardTag::PausePopup);
        ASSERT_NE(pause, nullptr);
        tapButton(PauseId::Menu, pause);
        ASSERT_NE(shown(), nullptr);
    }
    bool onMenu() const { return findFirst<MainMenuScene>() != nullptr; }
};

TEST_F(Notices, EachModeShowsItsTextAndOnlyTheQuestionsHaveACloseButton) {
    struct Case {
        int mode;
        const char* text;
        bool close;
    };
    const Case cases[] = {
        {3, "You must be connected\nto a network.\nPlease check your wifi\nnetwork connection status.",
         false},
        {5, "Do you want to\nforfeit the game?", true},
        {7, "Opponent connection lost.\nProceeding to main menu.", false},
        {8, "Your friend invited you to multiplay.\nDo you agree?", true},
    };
    openBoard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared before the popup is made, so that its opening message is the only one in the
        // list.
        clearHostCalls();
        NoticesLayer* popup = NoticesLayer::createWithNoticesMode(static_cast<_nationWord>(c.mode));
        ASSERT_NE(popup, nullptr);
        board()->addChild(popup, 103, 13);
        EXPECT_EQ(jniMessages(), std::vector<HostMessage>{HostMessage::PopupOpened});
        eng::Label* label = findFirst<eng::Label>(popup);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        // The panel's inside (its rim is 18) above OK (60 high at y 185) and a gap of 6.
        EXPECT_EQ(label->getContentSize(), eng::Size(400 - 2 * 18, (800 / 3.f - 15 + 120 - 18) - (215 + 6)));
        // The free space runs from 215 + 6 = 221 up to about 353.7, so the label is about 132.7
        // high and its middle lies near y 287.3.
        EXPECT_FLOAT_EQ(label->getPosition().y, ((800 / 3.f - 15 + 120 - 18) + (215 + 6)) / 2);
        // OK carries the popup's mode as its id and the close button carries 0, so the taps on 5,
        // 3 and 7 in the tests below press OK.
        eng::MenuItem* ok = buttonWithId(c.mode, popup);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->getParent()->getPosition(), eng::Vec2(240, 185));
        eng::MenuItem* close = buttonWithId(0, popup);
        EXPECT_EQ(close != nullptr, c.close);
        if (close) {
            // 480 x 0.93 = 446.4 and 800 x 0.49 - 17 = 375.
            EXPECT_EQ(close->getParent()->getPosition(), eng::Vec2(480 * 0.93f, 800 * 0.49f - 17));
        }
        clearHostCalls();
        // No button is tapped: removing the popup is enough to send the message.
        popup->removeFromParent();
        frames(1);
        EXPECT_EQ(jniMessages(), std::vector<HostMessage>{HostMessage::PopupClosed}) << "its end says so";
    }
}

TEST_F(Notices, TheGiveUpQuestionClosedOnlyGoesAndTheMatchPlaysOn) {
    // With false the opponent throws first, so the 'm' at the end can be played without a local
    // turn before it.
    startOnline(false);
    askToGiveUp();
    EXPECT_EQ(notice()->getLocalZOrder(), 107);
    EXPECT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr) << "the pause stays under it";
    clearHostCalls();
    tapButton(0, notice());
    EXPECT_EQ(notice(), nullptr);
    // One PopupClosed belongs to the tapped button and one to the removal of the popup. The pause
    // popup stays and so adds none.
    EXPECT_EQ(jniMessages(), (std::vector<HostMessage>{HostMessage::PopupClosed, HostMessage::PopupClosed}));
    EXPECT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    message({'m', 2});
    ASSERT_TRUE(untilPhase(TurnPhase::OpponentMoved, 5.0));
}

TEST_F(Notices, GivingUpTellsTheHostAtOnceAndLeavesForTheMenuAfterAPauseInWhichNothingActs) {
    startOnline();
    askToGiveUp();
    clearHostCalls();
    tapButton(5, notice());
    // All three messages go out with the tap, before the pause starts, so the host does not have
    // to wait for the change of scene.
    EXPECT_EQ(jniMessages(), (std::vector<HostMessage>{HostMessage::PopupClosed, HostMessage::BackToMenu,
                                                       HostMessage::GiveUp}));
    // Key handling is already off while the popup is still shown, which is why the back key below
    // has no effect.
    EXPECT_FALSE(board()->isKeyHandling());
    clearHostCalls();
    keyBack();
    message('o');  // the opponent's leaving, too late: the match was given up
    advance(0.3);
    EXPECT_TRUE(jniMessages().empty()) << "the back key does nothing meanwhile";
    EXPECT_EQ(result(), nullptr);
    EXPECT_NE(notice(), nullptr);
    // 0.3 s lie inside the pause and 0.5 s past it, so the change to the menu falls between the
    // two checks.
    advance(0.2);
    frames(1);
    EXPECT_TRUE(onMenu());
    EXPECT_EQ(board(), nullptr);
    EXPECT_GE(count(HostMessage::PopupClosed), 1);
    // Giving up saves no points, although the match was under way: the record stays empty.
    EXPECT_EQ(record("SaveKind_MultiGamePoint"), "");
}

TEST_F(Notices, TheNetworkErrorNoticeLeadsToTheMenuAtOnce) {
    startOnline();
    message('e');
    frames(1);
    ASSERT_NE(shown(), nullptr);
    clearHostCalls();
    tapButton(3, notice());
    // One frame is enough, since this notice leads on without a pause. Unlike the give-up question
    // and the lost connection, it sends no BackToMenu.
    frames(1);
    EXPECT_TRUE(onMenu());
    EXPECT_EQ(board(), nullptr);
    const auto codes = jniMessages();
    ASSERT_FALSE(codes.empty());
    // Only the first message is fixed; others may follow while the board is taken down.
    EXPECT_EQ(codes.front(), HostMessage::PopupClosed);
    EXPECT_EQ(count(HostMessage::BackToMenu), 0);
}

TEST_F(Notices, TheConnectionLostNoticeLeadsToTheMenuAfterAPause) {
    openBoard();
    // No match has been started here, so the loss arrives while the board is only open.
    message('x');
    frames(1);
    ASSERT_NE(shown(), nullptr);
    clearHostCalls();
    tapButton(7, notice());
    // The same opening as for giving up, but without GiveUp, because here it was the connection
    // that ended the match.
    EXPECT_EQ(jniMessages(), (std::vector<HostMessage>{HostMessage::PopupClosed, HostMessage::BackToMenu}));
    advance(0.3);
    EXPECT_FALSE(onMenu());
    advance(0.2);
    frames(1);
    EXPECT_TRUE(onMenu());
    EXPECT_EQ(board(), nullptr);
    // The mode is held apart from the board and outlives it, so a change of scene alone would not
    // be enough.
    EXPECT_EQ(state()->gameMode, GameMode::Menu);
}

}  // namespace
