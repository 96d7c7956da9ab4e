// The local and computer matches: automatic play, pause, retry, the result screen and its records.
#include "hud/ResultLayer.h"
#include "menu/MainMenuScene.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// The tests play a match through the fixture's simulated time and then read what it left behind:
// nodes under the board, host messages, sounds and saved records. The helpers here look things up
// anew at each call instead of keeping pointers, because a retry or a way out replaces or releases
// what they point to.
class Modes : public MatchFixture {
protected:
    // The board is null once the match has been left for the main menu; the check makes that count
    // as no result instead of a null dereference.
    bool resultShown() const { return board() && board()->getChildByTag(BoardTag::Result) != nullptr; }
    // Goes from the button to its normal image and on to the tagged picture, whose tint shows
    // whether automatic play is on: gray for on, white for off. The tests use the returned pointer
    // unchecked, so a missing picture ends the run.
    eng::Node* autoPicture(int id) const {
        auto* item = dynamic_cast<eng::MenuItemSprite*>(buttonWithId(id, board()));
        return item ? item->getNormalImage()->getChildByTag(BoardTag::AutoPicture) : nullptr;
    }
    std::vector<std::string> resultPictures() const {
        std::vector<std::string> out;
        // Sprites without a texture are skipped, as they have no path to compare.
        for (eng::Node* n : allNodes(board()->getChildByTag(BoardTag::Result)))
            if (auto* s = dynamic_cast<eng::Sprite*>(n); s && s->getTexture())
                out.push_back(s->getTexture()->getPath());
        return out;
    }
    // Matches the whole path, folder and extension included, not a part of it.
    bool hasPicture(const std::string& path) const {
        auto pics = resultPictures();
        return std::find(pics.begin(), pics.end(), path) != pics.end();
    }
};

TEST_F(Modes, AutoButtonThrowsAtOnceForTheWaitingPlayerAndOnlyMarksTheOthers) {
    startMatch(GameMode::Local2);
    ASSERT_TRUE(untilWaiting());
    ASSERT_EQ(turn(), 0);
    tapButton(HudId::AutoFirst + 1);  // the other player's
    EXPECT_TRUE(piece(1)->autoPlay);
    EXPECT_EQ(phase(), TurnPhase::WaitThrow) << "only marked";
    EXPECT_EQ(autoPicture(HudId::AutoFirst + 1)->getColor(), eng::Color3B::kGray);

    // The dice are used up in turn order: the 2 goes to player 1, the 3 to player 2, whose piece
    // therefore ends on cell 3 below.
    queueDice({2, 3});
    tapButton(HudId::AutoFirst);  // the waiting player's
    EXPECT_TRUE(piece(0)->autoPlay);
    EXPECT_EQ(phase(), TurnPhase::Thrown) << "thrown at once";
    EXPECT_EQ(timesOf(Sounds::DiceUp).size(), 1u);

    // Switching it off does not take back the throw already made; it makes player 1 wait when the
    // turn comes round again.
    tapButton(HudId::AutoFirst);  // off again, during the move
    EXPECT_FALSE(piece(0)->autoPlay);
    EXPECT_EQ(autoPicture(HudId::AutoFirst)->getColor(), eng::Color3B::kWhite);

    // Player 2 throws by itself; player 1 waits again for the dice button.
    ASSERT_TRUE(until([&] { return turn() == 0 && piece(1)->cellIndex == 3; }, 10.0));
    ASSERT_TRUE(untilWaiting());
    // Three idle seconds would be ample for an automatic throw, so the phase and the sound count
    // after them show that player 1's mark is really off.
    advance(3.0);
    EXPECT_EQ(phase(), TurnPhase::WaitThrow);
    // One throw by each player: player 1's on the tap, player 2's by the mark.
    EXPECT_EQ(timesOf(Sounds::DiceUp).size(), 2u);
}

TEST_F(Modes, PauseFreezesTheMatchAndContinueResumesIt) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    // 18 + 2 = 20, a cell from which the piece rides up to 74. The sound awaited below marks the
    // start of that ride.
    placePiece(0, 18);
    queueDice({2});
    tapDice();
    ASSERT_TRUE(until([&] { return !timesOf(Sounds::UpLevel).empty(); }, 5.0));
    advance(0.5);  // in the middle of the ride
    // Drops the messages of the match so far, so that the list below holds the popup's alone.
    clearHostCalls();
    tapPause();
    ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_EQ(jniMessages(), std::vector<HostMessage>{HostMessage::PopupOpened});
    const eng::Vec2 frozen = piece(0)->ponSprite->getPosition();
    tapDice();  // under the popup's backdrops
    // Longer than the 3 s in which the ride has to finish after Continue, so an unfrozen piece
    // would have arrived by now.
    advance(5.0);
    EXPECT_EQ(piece(0)->ponSprite->getPosition(), frozen);
    EXPECT_EQ(piece(0)->targetCell, 0) << "still riding";
    EXPECT_EQ(turn(), 0);

    tapButton(PauseId::Continue);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    EXPECT_EQ(jniMessages().back(), HostMessage::PopupClosed);
    // The target cell stays 0 during the ride and reads 74 at its end, which makes it the sign
    // that the ride went on from where it stopped.
    ASSERT_TRUE(until([&] { return piece(0)->targetCell == 74; }, 3.0));
    EXPECT_EQ(piece(0)->ponSprite->getPosition(), board()->cells[74]->position);
}

// The key has to work while the director is paused, since the second press arrives in that state.
TEST_F(Modes, BackKeyOpensThePauseAndClosesIt) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    keyBack();
    ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    EXPECT_TRUE(director()->isPaused());
    keyBack();
    EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    EXPECT_FALSE(director()->isPaused());
}

TEST_F(Modes, AThrowScheduledBeforeARetryMovesNothingOfTheNewMatch) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    // A six would be plain to see: had the old throw survived the retry, player 1 would stand on
    // cell 6 instead of 0.
    queueDice({6});
    tapDice();
    // The throw is still pending here: 0.5 s of its 1.1 s have passed.
    advance(0.5);
    tapPause();
    tapButton(PauseId::Retry);
    EXPECT_FALSE(director()->isPaused());
    EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    EXPECT_EQ(countTag(BoardTag::PlayerDice), 0u) << "the old throw's dice is cleared";
    // One start sound comes from the first opening and one from the retry.
    EXPECT_EQ(timesOf(Sounds::StartGame).size(), 2u) << "the match starts again";
    // More than a whole throw's time, so the old one would be noticed even if its delay had begun
    // afresh at the retry.
    advance(1.2);  // past the old throw's 1.1 s
    EXPECT_EQ(piece(0)->cellIndex, 0);
    EXPECT_EQ(piece(1)->cellIndex, 0);
    ASSERT_TRUE(untilWaiting());
    EXPECT_EQ(turn(), 0);
    EXPECT_EQ(piece(0)->cellIndex, 0);
}

TEST_F(Modes, ARetryFromAPauseOpenedBeforeTheFirstStartStartsOnce) {
    state()->gameMode = GameMode::Computer;
    // The scene is run directly, not through startMatch, because the test must act before the
    // set-up has taken place.
    director()->runWithScene(TorvanelScene::scene());
    keyBack();  // in the first frame, before the set-up's 0.01 s
    ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
    tapButton(PauseId::Retry);
    // Leaves ample time for both the delayed set-up and the retry's own start; if both went
    // through, the start sound would be counted twice.
    advance(1.0);
    EXPECT_EQ(timesOf(Sounds::StartGame).size(), 1u);
    ASSERT_TRUE(untilWaiting());
    EXPECT_EQ(turn(), 0);
}

TEST_F(Modes, RetryFromTheResultRebuildsTheSamePlayers) {
    startMatch(GameMode::Local3);
    ASSERT_TRUE(untilWaiting());
    // Player 3 is not on turn, so this only marks the button. The mark is there to be cleared by
    // the retry.
    tapButton(HudId::AutoFirst + 2);
    placePiece(0, 99);
    // A piece in mid-board, to show that the losers return to the first cell as well as the
    // winner.
    placePiece(1, 40 + 1);
    queueDice({1});
    tapDice();
    ASSERT_TRUE(until([&] { return resultShown(); }, 5.0));
    clearHostCalls();

    tapButton(ResultId::Retry, board()->getChildByTag(BoardTag::Result));
    EXPECT_FALSE(resultShown());
    EXPECT_EQ(state()->gameMode, GameMode::Local3);
    // Goes through all seven piece slots: a three-player match fills 0 to 2 and must leave the
    // others null.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        if (i < 3) {
            ASSERT_NE(piece(i), nullptr);
            EXPECT_EQ(piece(i)->cellIndex, 0);
            EXPECT_FALSE(piece(i)->autoPlay);
            EXPECT_EQ(piece(i)->ponSprite->getPosition(), board()->cells[0]->position);
        } else {
            EXPECT_EQ(piece(i), nullptr);
        }
    }
    EXPECT_EQ(autoPicture(HudId::AutoFirst + 2)->getColor(), eng::Color3B::kWhite);
    ASSERT_TRUE(untilWaiting());
    EXPECT_EQ(turn(), 0);
    // The result screen takes key handling away from the board; without its return the back key
    // would no longer open the pause.
    EXPECT_TRUE(board()->isKeyHandling());
}

// Either retry opens the new match as a fresh one does: no dice of the old match on the dice
// button, and the first wait shows the animated hint, not the arrow of later turns.
TEST_F(Modes, EveryRetryOpensTheNewMatchOnTheIdleDiceWithTheAnimatedHint) {
    enum class From { Pause, Result };
    for (From from : {From::Pause, From::Result}) {
        SCOPED_TRACE(from == From::Pause ? "the pause popup's retry" : "the result screen's retry");
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        if (from == From::Result) placePiece(0, 99);
        // The same throw serves both cases: from cell 0 it is an ordinary step that the pause
        // interrupts, from 99 it reaches 100 and ends the match.
        queueDice({1});
        tapDice();
        if (from == From::Pause) {
            advance(0.8);  // the face shows
            ASSERT_EQ(countTag(BoardTag::PlayerDice), 1u);
            tapPause();
            tapButton(PauseId::Retry);
        } else {
            ASSERT_TRUE(until([&] { return resultShown(); }, 5.0));
            ASSERT_EQ(countTag(BoardTag::PlayerDice), 1u) << "the winning throw's face is still shown";
            tapButton(ResultId::Retry, board()->getChildByTag(BoardTag::Result));
        }
        EXPECT_EQ(countTag(BoardTag::PlayerDice), 0u);
        EXPECT_EQ(countTag(BoardTag::EnemyDice), 0u);
        EXPECT_EQ(countTag(BoardTag::DiceHintArrow), 0u);
        ASSERT_TRUE(untilWaiting());
        EXPECT_EQ(turn(), 0);
        EXPECT_EQ(countTag(BoardTag::DiceHint), 1u) << "the animated hint of a first turn";
        EXPECT_EQ(countTag(BoardTag::DiceHintArrow), 0u);
        // Gives the next case a new fixture within the same test. The SetUp after the last case is
        // needed too, since the framework runs its own TearDown when the body ends.
        TearDown();
        SetUp();
    }
}

TEST_F(Modes, LocalResultRanksByCellAndKeepsPlayerOrderOnTies) {
    struct Case {
        int cell1, cell2;                 // players 2 and 3
        std::vector<std::string> ranked;  // labels of ranks 2 and 3, left to right
        std::vector<int> pictures;        // their player numbers
    };
    // On a tie such as 33 and 33, player 2 stays ahead of player 3; with 33 and 35, player 3 moves
    // up to rank 2.
    const Case cases[] = {
        {33, 33, {"33", "33"}, {2, 3}},
        {33, 35, {"35", "33"}, {3, 2}},
        {37, 35, {"37", "35"}, {2, 3}},
    };
    for (const Case& c : cases) {
        // Names the case by a single number, 3335 for cells 33 and 35.
        SCOPED_TRACE(c.cell1 * 100 + c.cell2);
        startMatch(GameMode::Local3);
        ASSERT_TRUE(untilWaiting());
        // Player 1 wins with 99 + 1 = 100, which leaves ranks 2 and 3 to the two pieces placed
        // next.
        placePiece(0, 99);
        placePiece(1, c.cell1);
        placePiece(2, c.cell2);
        queueDice({1});
        tapDice();
        ASSERT_TRUE(until([&] { return resultShown(); }, 5.0));
        eng::Node* result = board()->getChildByTag(BoardTag::Result);
        std::vector<std::pair<float, std::string>> labels;
        for (eng::Node* n : allNodes(result))
            if (auto* l = dynamic_cast<eng::Label*>(n))
                labels.emplace_back(l->getWorldAnchorPosition().x, l->getString());
        // Pairs sort by their first member, the x position, so the labels come out left to right
        // whatever the order of the nodes.
        std::sort(labels.begin(), labels.end());
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_FLOAT_EQ(labels[0].first, 120.f);
        EXPECT_FLOAT_EQ(labels[1].first, 240.f);
        EXPECT_EQ(labels[0].second, c.ranked[0]);
        EXPECT_EQ(labels[1].second, c.ranked[1]);
        // r counts from 0 while the ranks shown start at 2: r = 0 is rank 2 at x = 120, r = 1 is
        // rank 3 at x = 240.
        for (int r = 0; r < 2; ++r) {
            bool found = false;
            for (eng::Node* n : allNodes(result))
                if (auto* s = dynamic_cast<eng::Sprite*>(n);
                    s && s->getTexture() &&
                    s->getWorldAnchorPosition() == eng::Vec2(120.f * float(r + 1), 400.f))
                    found = s->getTexture()->getPath() ==
                            "game/game_unit_pon" + std::to_string(c.pictures[size_t(r)]) + ".png";
            EXPECT_TRUE(found) << "rank " << r + 2;
        }
        EXPECT_TRUE(hasPicture("game/game_unit_pon1.png"));
        EXPECT_TRUE(hasPicture("game/result/result_btn_share.png"));
        EXPECT_TRUE(record("SaveKind_WinCount").empty()) << "no record for a local match";
        TearDown();
        SetUp();
    }
}

TEST_F(Modes, AComputerMatchWritesItsWinOrLoss) {
    struct Case {
        const char* name;
        bool humanWins;
    };
    for (const Case& c : {Case{"win", true}, Case{"loss", false}}) {
        SCOPED_TRACE(c.name);
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        // The win takes one throw, 98 + 2 = 100. For the loss the human throws the 1 first, and
        // then the computer reaches 97 + 3 = 100.
        if (c.humanWins) {
            placePiece(0, 98);
            queueDice({2});
        } else {
            placePiece(1, 97);
            queueDice({1, 3});
        }
        tapDice();
        ASSERT_TRUE(until([&] { return resultShown(); }, 10.0));
        // A record that was never written reads as an empty string, not as "0", so the other count
        // must stay untouched.
        EXPECT_EQ(record("SaveKind_WinCount"), c.humanWins ? "1" : "");
        EXPECT_EQ(record("SaveKind_LoseCount"), c.humanWins ? "" : "1");
        EXPECT_EQ(state()->winCount, c.humanWins ? 1 : 0);
        EXPECT_EQ(state()->loseCount, c.humanWins ? 0 : 1);
        EXPECT_EQ(hasPicture("game/result/result_btn_share.png"), c.humanWins);
        EXPECT_EQ(hasPicture(c.humanWins ? "game/result/game_img_win.png" : "game/result/game_img_lose.png"),
                  true);
        EXPECT_EQ(callsOf(host::method::doAnalytics_Event).size(), c.humanWins ? 1u : 0u);
        TearDown();
        SetUp();
    }
}

TEST_F(Modes, TheShareButtonOfAWonMatchBobsAndTellsTheHost) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    placePiece(0, 99);
    queueDice({1});
    tapDice();
    ASSERT_TRUE(until([&] { return resultShown(); }, 5.0));
    auto* result = dynamic_cast<ResultLayer*>(board()->getChildByTag(BoardTag::Result));
    ASSERT_NE(result, nullptr);
    ASSERT_NE(result->shareMenu, nullptr);
    EXPECT_EQ(result->shareMenu->getParent(), result) << "on the layer itself, not its content";
    EXPECT_EQ(result->shareMenu->getPosition(), eng::Vec2(432.f, 560.f));
    advance(1.2);
    // The button rises 12 units in 1.2 s and sinks back in the next 1.2 s; the tolerance allows
    // for the step of a frame.
    EXPECT_NEAR(result->shareMenu->getPosition().y, 572.f, 0.5f);
    advance(1.2);
    EXPECT_NEAR(result->shareMenu->getPosition().y, 560.f, 0.5f);

    // Opening a won result has already sent an analytics event, which would otherwise be counted
    // with those of the taps.
    clearHostCalls();
    // Two taps show that sharing can be repeated: each sends its own message and event.
    for (int i = 0; i < 2; ++i) tapButton(ResultId::Share, result);
    EXPECT_EQ(jniMessages(), (std::vector<HostMessage>{HostMessage::Share, HostMessage::Share}));
    const auto events = callsOf(host::method::doAnalytics_Event);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].args, (std::vector<host::Arg>{std::string("RESULT"), std::string("CLICK"),
                                                      std::string("RESULT_SHARED")}));
    EXPECT_EQ(board()->getChildByTag(BoardTag::Result), result) << "sharing leaves the result open";
    EXPECT_EQ(state()->gameMode, GameMode::Computer);
}

TEST_F(Modes, TheResultMenuButtonLeavesForTheMainMenu) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    placePiece(0, 99);
    queueDice({1});
    tapDice();
    ASSERT_TRUE(until([&] { return resultShown(); }, 5.0));
    clearHostCalls();
    tapButton(ResultId::Menu, board()->getChildByTag(BoardTag::Result));
    // The mode changes at the tap itself, while the board lives on until the way out is over.
    EXPECT_EQ(state()->gameMode, GameMode::Menu);
    EXPECT_EQ(jniMessages(), (std::vector<HostMessage>{HostMessage::PopupClosed, HostMessage::BackToMenu}));
    keyBack();  // a second way out while leaving does nothing more
    advance(0.45);
    EXPECT_EQ(board(), nullptr) << "the board is released";
    ASSERT_NE(runningScene(), nullptr);
    EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
    // The calls were not cleared after the tap, so this list covers both the button and the later
    // back key.
    const auto codes = jniMessages();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), HostMessage::BackToMenu), 1);
}

TEST_F(Modes, AComputerMatchWithTheAutoButtonOnPlaysItselfToItsResult) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    tapButton(HudId::AutoFirst);
    // No dice are queued, so the length of the match is open; the limit is 900 s of the fixture's
    // time.
    ASSERT_TRUE(until([&] { return resultShown(); }, 900.0));
    const int winner = piece(0)->cellIndex == 100 ? 0 : 1;
    EXPECT_EQ(piece(winner)->cellIndex, 100);
    EXPECT_LT(piece(1 - winner)->cellIndex, 100);
    // Time for a match that failed to stop: a further throw or ending would add a second result or
    // count another win or loss.
    advance(10.0);
    EXPECT_EQ(countTag(BoardTag::Result), 1u);
    EXPECT_EQ(state()->winCount + state()->loseCount, 1);
}

}  // namespace
