// The overlays of a match: the player count selection, the pause popup and the score counter.
#include "app/services/SceneTags.h"
#include "app/services/hNetworkMessage.h"
#include "hud/MyColonNumberLayer.h"
#include "hud/PauseLayer.h"
#include "hud/ResultLayer.h"
#include "menu/MainMenuScene.h"
#include "menu/MenuConstants.h"
#include "menu/PlayerSelectLayer.h"
#include "menu/ReviewLayer.h"
#include "state/NationWordTable.h"
#include "state/RecordConstants.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

// Both helpers look at the live scene and hold no state, so they can be called again after a retry
// or a new SetUp.
class Popups : public MatchFixture {
protected:
    PlayerSelectLayer* openSelection() {
        state()->gameMode = GameMode::LocalUnchosen;
        // The mode must be set before the scene is created: with the count still unchosen, the
        // board opens the selection instead of a match.
        director()->runWithScene(TorvanelScene::scene());
        // Whether the wait succeeded is not reported here; if the popup does not come up within a
        // second, the lookup below returns null.
        until([this] { return findFirst<PlayerSelectLayer>() != nullptr; }, 1.0);
        return findFirst<PlayerSelectLayer>();
    }
    int pieces() const {
        int n = 0;
        // Adds 1 for each of the seven slots that holds a piece.
        for (int i = 0; i < 7; ++i) n += piece(i) != nullptr;
        return n;
    }
};

// Follows a choice from the saved count through the taps to Play, and checks what Play leaves
// behind: the mode, the pieces, the record and the messages to the host.
TEST_F(Popups, PlayerCountSelectionStartsTheChosenCountAndRemembersIt) {
    struct Case {
        const char* name;
        int saved;              // the count in the records when the popup opens
        std::vector<int> taps;  // count button ids before Play
        int players;
    };
    // In "three then two" the later tap wins. The saved 7 lies outside 2 to 4, so no button is
    // marked, and Play falls back to two players.
    const Case cases[] = {{"fresh install: two", 2, {}, 2},
                          {"three then two", 2, {PlayerSelect::Three, PlayerSelect::Two}, 2},
                          {"four", 2, {PlayerSelect::Four}, 4},
                          {"a saved count out of range selects none and plays two", 7, {}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the popup opens, as the popup takes its first selection from it.
        state()->localPlayerCount = c.saved;
        PlayerSelectLayer* select = openSelection();
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(board()->getChildByTag(BoardTag::PlayerSelect), select);
        EXPECT_EQ(select->getLocalZOrder(), BoardDepth::PlayerSelect);
        // For a saved 7 the comparison is false for each n, which demands that no button be
        // marked.
        for (int n = 2; n <= 4; ++n) EXPECT_EQ(select->isShownSelected(n), n == c.saved) << n;
        EXPECT_EQ(jniMessages(), std::vector<HostMessage>{HostMessage::PopupOpened});
        tapDice();  // the board under the popup takes no taps
        EXPECT_EQ(timesOf(Sounds::DiceUp).size(), 0u);
        for (int id : c.taps) tapButton(id, select);
        // Without a tap there is nothing new to see, and in the out-of-range case two players are
        // started although the button for two is not marked.
        if (!c.taps.empty()) {
            EXPECT_TRUE(select->isShownSelected(c.players));
        }
        tapButton(PlayerSelect::Play, select);
        EXPECT_EQ(findFirst<PlayerSelectLayer>(), nullptr);
        EXPECT_EQ(state()->gameMode, localMatchOf(c.players));
        EXPECT_EQ(pieces(), c.players);
        EXPECT_EQ(record("eSaveKind_234PMode"), std::to_string(c.players));
        EXPECT_EQ(jniMessages().back(), HostMessage::PopupClosed);
        // Play reports the local match achievement before the popup closes.
        const auto messages = callsOf(host::method::doJniMessage);
        // Opened, achievement and closed make at least three messages; the check also keeps the
        // index size - 2 valid.
        ASSERT_GE(messages.size(), 3u);
        const host::Call& achievement = messages[messages.size() - 2];
        EXPECT_EQ(HostMessage(std::get<int32_t>(achievement.args.at(0))), HostMessage::Achievement);
        EXPECT_EQ(std::get<int32_t>(achievement.args.at(1)), records::kLocalMatchAchievement);
        ASSERT_TRUE(untilWaiting());
        EXPECT_EQ(turn(), 0);
        TearDown();
        SetUp();
    }
}

// Nobody taps a count in the second popup: the four must come from what the first Play stored, and
// a retry of a local match must lead back to the selection.
TEST_F(Popups, TheSelectionOpensWithTheLastCountPlayed) {
    PlayerSelectLayer* select = openSelection();
    tapButton(PlayerSelect::Four, select);
    tapButton(PlayerSelect::Play, select);
    ASSERT_TRUE(untilWaiting());
    tapPause();
    tapButton(PauseId::Retry);
    // The first popup closed at Play, so its pointer is stale and the new popup has to be looked
    // up.
    select = findFirst<PlayerSelectLayer>();
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->isShownSelected(4));
    EXPECT_FALSE(select->isShownSelected(2));
    tapButton(PlayerSelect::Play, select);
    EXPECT_EQ(pieces(), 4);
}

// Both ways out must look alike to the host, the popup closing before the return to the menu, and
// must leave no player count behind.
TEST_F(Popups, CancelAndTheBackKeyLeaveTheSelectionForTheMainMenu) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "cancel");
        PlayerSelectLayer* select = openSelection();
        // Drops the message of the popup's opening, so that a PopupClosed found below belongs to
        // the way out.
        clearHostCalls();
        if (backKey)
            keyBack();
        else
            tapButton(PlayerSelect::Cancel, select);
        // No time is advanced before this check: the selection releases the board at once, unlike
        // the pause popup, which takes 0.4 s.
        EXPECT_EQ(board(), nullptr);
        EXPECT_EQ(state()->gameMode, GameMode::Menu);
        const auto codes = jniMessages();
        auto leave = std::find(codes.begin(), codes.end(), HostMessage::BackToMenu);
        ASSERT_NE(leave, codes.end());
        // With BackToMenu in first place there would be no message before it, and the step back
        // below would leave the list.
        ASSERT_NE(leave, codes.begin());
        EXPECT_EQ(*(leave - 1), HostMessage::PopupClosed);
        frames(2);
        EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
        EXPECT_EQ(findFirst<PlayerSelectLayer>(), nullptr);
        EXPECT_TRUE(record("eSaveKind_234PMode").empty());
        TearDown();
        SetUp();
    }
}

TEST_F(Popups, PauseShowsItsButtonsInAColumnAndTogglesTheSound) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    tapPause();
    auto* pause = dynamic_cast<PauseLayer*>(board()->getChildByTag(BoardTag::PausePopup));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getLocalZOrder(), BoardDepth::PausePopup);
    // Listed from top to bottom; the loop compares each button with the one beneath it.
    const int column[] = {PauseId::SoundOn, PauseId::Menu, PauseId::Retry, PauseId::Continue};
    for (int i = 0; i + 1 < 4; ++i) {
        eng::Node* upper = buttonWithId(column[i], pause);
        eng::Node* lower = buttonWithId(column[i + 1], pause);
        ASSERT_TRUE(upper && lower);
        // From the lower edge of one button to the upper edge of the next, with y growing upwards,
        // so an overlap would give a negative gap.
        const float gap = upper->getBoundingBox().getMinY() - lower->getBoundingBox().getMaxY();
        EXPECT_NEAR(gap, 10.f, 0.01f);
    }
    // Reads the picture anew at each call, since a tap on the button exchanges it.
    auto soundPicture = [&] {
        return dynamic_cast<eng::Sprite*>(pause->soundButton->getNormalImage())->getTexture()->getPath();
    };
    // The tap also changes the button's id from SoundOn to SoundOff, so the second tap has to ask
    // for the new id.
    tapButton(PauseId::SoundOn, pause);
    EXPECT_EQ(pause->soundButton->getUserValue(), PauseId::SoundOff);
    EXPECT_EQ(soundPicture(), "game/popup/gamepopup_btn_soundoff.png");
    EXPECT_EQ(record("eSaveKind_Sound"), "0");
    tapButton(PauseId::SoundOff, pause);
    EXPECT_EQ(pause->soundButton->getUserValue(), PauseId::SoundOn);
    EXPECT_EQ(soundPicture(), "game/popup/gamepopup_btn_soundon.png");
    EXPECT_EQ(record("eSaveKind_Sound"), "1");
    EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), pause) << "the popup stays open";
    EXPECT_TRUE(director()->isPaused());
}

TEST_F(Popups, PauseMenuLeavesAfterPointFourSecondsWithTheReviewPromptWhenDue) {
    for (bool due : {false, true}) {
        SCOPED_TRACE(due ? "review due" : "not due");
        // The prompt is due at the fifth start and not yet at the fourth. The count is set before
        // the match that will be left.
        state()->gameStartCount = due ? 5 : 4;
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        tapPause();
        clearHostCalls();
        tapButton(PauseId::Menu);
        EXPECT_FALSE(director()->isPaused());
        EXPECT_EQ(jniMessages(),
                  (std::vector<HostMessage>{HostMessage::PopupClosed, HostMessage::BackToMenu}));
        // Counted after the tap on Menu, so the only click that could still be added is one from
        // the back key.
        const size_t clicks = timesOf(Sounds::Button).size();
        keyBack();  // ignored while leaving
        EXPECT_EQ(timesOf(Sounds::Button).size(), clicks) << "not even a click";
        // 0.3 s and then 0.2 s more enclose the 0.4 s of the way out: the board is still there at
        // 0.3 s and gone at 0.5 s.
        advance(0.3);
        EXPECT_NE(board(), nullptr);
        advance(0.2);
        EXPECT_EQ(board(), nullptr);
        frames(1);
        EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
        // The prompt is looked for on the scene now running, the main menu, because the board it
        // was decided on no longer exists.
        eng::Node* review = runningScene()->getChildByTag(menu::kTagReviewPrompt);
        EXPECT_EQ(review != nullptr, due);
        if (review) {
            EXPECT_NE(dynamic_cast<ReviewLayer*>(review), nullptr);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Popups, LeavingFromThePauseStopsTheMatchThatWouldEndMeanwhile) {
    // The computer is one hop from the goal when the player pauses and leaves: the 0.4 s of the
    // way out must not end the match, write a loss or drop the popup that leads out.
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    placePiece(1, 99);
    // The human throws the 2 and the computer the 1, which takes its piece from 99 to 100.
    queueDice({2, 1});
    tapDice();
    // The second dice sound is the computer's throw; the time below is counted from there.
    ASSERT_TRUE(until([&] { return timesOf(Sounds::DiceUp).size() == 2; }, 10.0));
    // 1.1 s for the throw to take effect and 0.2 s of the hop that follows.
    advance(1.1 + 0.2);  // the computer's piece in mid-hop
    tapPause();
    tapButton(PauseId::Menu);
    advance(0.3);
    EXPECT_EQ(board()->getChildByTag(BoardTag::Result), nullptr);
    // The cell index changes when the hop begins, not when it lands, so 100 here does not mean
    // that the match has ended.
    EXPECT_EQ(piece(1)->cellIndex, 100) << "the hop had started";
    advance(0.2);
    EXPECT_EQ(board(), nullptr) << "left for the main menu";
    frames(1);
    EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
    EXPECT_TRUE(record("SaveKind_LoseCount").empty());
    EXPECT_TRUE(timesOf(Sounds::MatchEnd).empty());
}

TEST_F(Popups, TheCounterGroupsDigitsByThreeFromTheRight) {
    struct Case {
        int value;
        std::vector<std::string> groups;  // right to left
        float width;                      // digits 23 wide, half of each 10-wide separator
    };
    // Widths by example: 1000 has four digits and one separator, 4 x 23 + 5 = 97; 1234567 has
    // seven digits and two separators, 7 x 23 + 10 = 171.
    const Case cases[] = {{0, {"0"}, 23.f},
                          {999, {"999"}, 69.f},
                          {1000, {"000", "1"}, 97.f},
                          {123456, {"456", "123"}, 143.f},
                          {1234567, {"567", "234", "1"}, 171.f}};
    startMatch(GameMode::Computer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        MyColonNumberLayer* counter =
            MyColonNumberLayer::createWithResultLayer(c.value, Counter::kStrip, 0.5f);
        ASSERT_NE(counter, nullptr);
        // Redrawing has to replace the old groups; if it added to them, the lists below would come
        // out several times too long.
        for (int redraw = 0; redraw < 3; ++redraw) counter->updateAtlasValues();
        std::vector<std::string> groups;
        int separators = 0;
        for (eng::Node* n : counter->getChildren()) {
            // Digit groups and separators carry the same tag, so they are told apart by type: a
            // LabelAtlas is a group, anything else a separator.
            EXPECT_EQ(n->getTag(), Counter::kGroupTag);
            if (auto* g = dynamic_cast<eng::LabelAtlas*>(n)) {
                groups.push_back(g->getString());
                EXPECT_EQ(g->getAnchorPoint(), eng::Vec2(1.f, 0.f));
            } else {
                ++separators;
            }
        }
        // The children lie in the order in which they were built, from the right, so 1234567 gives
        // "567", "234", "1".
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(separators, int(c.groups.size()) - 1);
        EXPECT_FLOAT_EQ(counter->getSizeWidth(), c.width);
        // The first child is the rightmost group. Anchored at its right edge and placed at 0, it
        // makes the number grow to the left.
        EXPECT_EQ(counter->getChildren().front()->getPosition(), eng::Vec2(0.f, 0.f))
            << "right edge on the origin";
    }
}

// setScore adds its argument to the points in the state and shows the sum; it does not set the
// score. The steps are 40 + 0 = 40, then 40 + 70 = 110, then 5 more.
TEST_F(Popups, CounterAwardsPointsWithAFloatingPlus) {
    startMatch(GameMode::Computer);
    MyColonNumberLayer* counter = MyColonNumberLayer::createWithResultLayer(0, Counter::kStrip, 0.75f);
    board()->addChild(counter);
    state()->survivalPoint = 40;
    // Awarding nothing still refreshes the display from the state, which the counter, created with
    // 0, has not shown yet, and lets no plus float up.
    counter->setScore(0);
    EXPECT_EQ(counter->shownValue(), 40);
    EXPECT_EQ(counter->getChildByTag(Counter::kPlusTag), nullptr);

    counter->setScore(70);
    EXPECT_EQ(state()->survivalPoint, 110);
    EXPECT_EQ(counter->shownValue(), 110);
    // The step from 40 to 110 passes 100, and that is reported once.
    EXPECT_EQ(jniMessageCodes(), std::vector<int>{76}) << "the 100-point score achievement";
    // The second plus starts half a second after the first, so both are in the air together.
    advance(0.5);
    counter->setScore(5);
    EXPECT_EQ(findAllByTag(Counter::kPlusTag, counter).size(), 2u);
    // The first plus is now 1.05 s old and the second 0.55 s; both must be gone, although the
    // second has had only about half the first one's time.
    advance(0.55);
    EXPECT_EQ(findAllByTag(Counter::kPlusTag, counter).size(), 0u) << "the first pop-up's end removes both";

    counter->resetScore();
    EXPECT_EQ(state()->survivalPoint, 0);
    EXPECT_EQ(counter->shownValue(), 0);
}

}  // namespace

namespace {

using support::MatchFixture;

// The tests share two tools: a quick way to a won match and a single entry for keys and buttons,
// so that a table of cases can name its inputs as data.
class Leaving : public MatchFixture {
protected:
    /// A computer match that the player has just won: its result screen is open.
    void winAgainstTheComputer() {
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        // 99 + 1 = 100, so a single throw wins and the computer never gets a turn.
        placePiece(0, 99);
        queueDice({1});
        tapDice();
        ASSERT_TRUE(until([&] { return board()->getChildByTag(BoardTag::Result) != nullptr; }, 5.0));
    }
    enum class Input { Back, Other, Menu, Retry, Share };
    // The three button inputs look for the result under the board and need it open; the two keys
    // go through the key handler and do not.
    void give(Input in) {
        switch (in) {
            case Input::Back:
                keyBack();
                break;
            case Input::Other:
                key(eng::KeyCode::MENU);
                break;
            case Input::Menu:
                tapButton(ResultId::Menu, board()->getChildByTag(BoardTag::Result));
                break;
            case Input::Retry:
                tapButton(ResultId::Retry, board()->getChildByTag(BoardTag::Result));
                break;
            case Input::Share:
                tapButton(ResultId::Share, board()->getChildByTag(BoardTag::Result));
                break;
        }
    }
};

TEST_F(Leaving, TheBackKeyOnTheResultLeavesLikeItsMenuButton) {
    startMatch(GameMode::Computer);
    ASSERT_TRUE(untilWaiting());
    placePiece(0, 99);
    queueDice({1});
    tapDice();
    ASSERT_TRUE(until([&] { return board()->getChildByTag(BoardTag::Result) != nullptr; }, 5.0));
    // With the result open the board no longer handles keys itself, so the back key below has to
    // be answered by the result screen.
    EXPECT_FALSE(board()->isKeyHandling());
    keyBack();
    EXPECT_EQ(state()->gameMode, GameMode::Menu);
    advance(0.5);
    EXPECT_EQ(board(), nullptr);
    EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
}

TEST_F(Leaving, OneKeyOnTheResultScreenClicksOnceAndItsButtonsAreSilent) {
    // The key handler clicks for every key; the result screen's own buttons play nothing, so the
    // back key, which takes the menu button's path, must not click a second time.
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        size_t clicks;
        bool leaves;
    };
    // A key costs one click and a button none. When the way out has already begun, a further back
    // key adds nothing, as the two cases with two inputs show.
    const Case cases[] = {
        {"back key", {Input::Back}, 1, true},
        {"back key twice: the second is ignored while leaving", {Input::Back, Input::Back}, 1, true},
        {"another key", {Input::Other}, 1, false},
        {"menu button", {Input::Menu}, 0, true},
        {"menu button, then the back key while leaving", {Input::Menu, Input::Back}, 0, true},
        {"retry button", {Input::Retry}, 0, false},
        {"share button", {Input::Share}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        winAgainstTheComputer();
        // Only the difference matters, because playing up to the result may have made clicks of
        // its own.
        const size_t before = timesOf(Sounds::Button).size();
        // No time passes between the inputs, so a second one arrives while the way out is still
        // running.
        for (Input in : c.inputs) give(in);
        EXPECT_EQ(timesOf(Sounds::Button).size() - before, c.clicks);
        // The mode tells at once whether the input leaves; the board follows within the next half
        // second.
        EXPECT_EQ(state()->gameMode == GameMode::Menu, c.leaves);
        advance(0.5);
        EXPECT_EQ(board() == nullptr, c.leaves);
        TearDown();
        SetUp();
    }
}

// Builds the result layer directly for each kind, without playing a match to its end, and checks
// the buttons it offers and the messages that the back key sends.
TEST_F(Leaving, EachResultKindOffersItsButtonsAndTheBackKeyTakesItsMenuButton) {
    // A broken-off online match (kinds 2 and 3) offers only the menu button, carrying its kind;
    // only an ordinary end of an online match tells the host that the online match is left.
    struct Case {
        const char* name;
        GameMode mode;
        int kind;
        std::vector<int> buttons;
        std::vector<HostMessage> codes;  // on the back key
    };
    // For the two broken-off kinds the button's id is the kind itself, not ResultId::Menu.
    // LeaveFinishedMatch follows the other two messages, and only for the online match of kind 0.
    const Case cases[] = {
        {"computer match",
         GameMode::Computer,
         0,
         {ResultId::Menu, ResultId::Retry},
         {HostMessage::PopupClosed, HostMessage::BackToMenu}},
        {"online match",
         GameMode::Online,
         0,
         {ResultId::Menu, ResultId::Retry},
         {HostMessage::PopupClosed, HostMessage::BackToMenu, HostMessage::LeaveFinishedMatch}},
        {"online, time limit",
         GameMode::Online,
         ResultId::TimeOver,
         {ResultId::TimeOver},
         {HostMessage::PopupClosed, HostMessage::BackToMenu}},
        {"online, opponent lost",
         GameMode::Online,
         ResultId::OpponentLost,
         {ResultId::OpponentLost},
         {HostMessage::PopupClosed, HostMessage::BackToMenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMatch(GameMode::Computer);
        ASSERT_TRUE(untilWaiting());
        // Set after the start and before the result is created, so that no online opponent is
        // needed and the layer still sees the mode under test.
        state()->gameMode = c.mode;  // the mode's own result pictures aside, the frame is the same
        ResultLayer* result = ResultLayer::createWithMultiResult(c.kind);
        ASSERT_NE(result, nullptr);
        board()->addChild(result, BoardDepth::Result, BoardTag::Result);
        EXPECT_FALSE(board()->isKeyHandling());
        std::vector<int> buttons;
        for (eng::Node* n : allNodes(result->contentLayer))
            if (auto* item = dynamic_cast<eng::MenuItem*>(n)) buttons.push_back(item->getUserValue());
        // Compares the order as well as the ids: Menu comes before Retry.
        EXPECT_EQ(buttons, c.buttons);

        clearHostCalls();
        const size_t before = timesOf(Sounds::Button).size();
        keyBack();
        EXPECT_EQ(jniMessages(), c.codes);
        EXPECT_EQ(timesOf(Sounds::Button).size() - before, 1u);
        EXPECT_EQ(state()->gameMode, GameMode::Menu);
        advance(0.5);
        EXPECT_EQ(board(), nullptr);
        frames(1);
        EXPECT_NE(findFirst<MainMenuScene>(), nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(Leaving, TheWayOutOfTheResultOffersTheReviewPromptWhenDue) {
    struct Case {
        const char* name;
        int launches;
        bool reviewed;
        Input way;
        bool offered;
    };
    // Two conditions have to hold: the launch count has reached five and the prompt has not been
    // shown before. The way out, button or key, makes no difference.
    const Case cases[] = {{"fourth launch", 4, false, Input::Menu, false},
                          {"fifth launch, menu button", 5, false, Input::Menu, true},
                          {"fifth launch, back key", 5, false, Input::Back, true},
                          {"shown before", 5, true, Input::Menu, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state()->gameStartCount = c.launches;
        // Both values are set before the match, so they are in place when the way out decides.
        state()->reviewDone = c.reviewed;
        winAgainstTheComputer();
        give(c.way);
        advance(0.5);
        ASSERT_EQ(board(), nullptr);
        frames(1);
        ASSERT_NE(findFirst<MainMenuScene>(), nullptr);
        eng::Node* review = runningScene()->getChildByTag(menu::kTagReviewPrompt);
        EXPECT_EQ(review != nullptr, c.offered);
        if (review) {
            EXPECT_NE(dynamic_cast<ReviewLayer*>(review), nullptr);
            EXPECT_EQ(review->getLocalZOrder(), menu::kZReviewPrompt);
            // The record is written as soon as the prompt appears; the test gives it no answer.
            EXPECT_EQ(record("eSaveKind_Review"), "1");
        }
        TearDown();
        SetUp();
    }
}

// One press may close one thing only: the notice goes, while the match, pause popup or result
// beneath it stays as it was.
TEST_F(Leaving, TheBackKeyClosesTheInvitationNoticeBeforeAnythingUnderIt) {
    // The notice lies on the running scene above every overlay of the board.
    enum class Under { Match, Pause, Result };
    struct Case {
        const char* name;
        Under under;
    };
    for (const Case& c : {Case{"the match", Under::Match}, Case{"the pause popup", Under::Pause},
                          Case{"the result screen", Under::Result}}) {
        SCOPED_TRACE(c.name);
        if (c.under == Under::Result) {
            winAgainstTheComputer();
        } else {
            startMatch(GameMode::Computer);
            ASSERT_TRUE(untilWaiting());
            // In this case the back key serves to open the pause; the press under test comes
            // later.
            if (c.under == Under::Pause) keyBack();
        }
        // An empty layer is enough here, as the key handler finds the notice by its tag on the
        // running scene.
        runningScene()->addChild(eng::Layer::create(), 1000, SceneTag::InvitationNotice);
        // Cleared after the overlays are open, so that the one PopupClosed below is the notice's.
        clearHostCalls();
        const size_t before = timesOf(Sounds::Button).size();
        keyBack();
        EXPECT_EQ(runningScene()->getChildByTag(SceneTag::InvitationNotice), nullptr);
        EXPECT_EQ(jniMessages(), std::vector<HostMessage>{HostMessage::PopupClosed});
        EXPECT_EQ(timesOf(Sounds::Button).size() - before, 1u);
        // The pause popup must be there just when the case opened it: a key that went on to the
        // match would open one, and a key that went on to the pause would close it.
        EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup) != nullptr, c.under == Under::Pause);
        EXPECT_EQ(board()->getChildByTag(BoardTag::Result) != nullptr, c.under == Under::Result);
        EXPECT_EQ(state()->gameMode, GameMode::Computer);
        advance(0.5);
        EXPECT_NE(board(), nullptr) << "still in the match";
        TearDown();
        SetUp();
    }
}

TEST_F(Leaving, TheBackKeyDismissesTheSurvivalTipLikeItsOkButton) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "OK button");
        // Two earlier dismissals; this one makes three, the value expected in the record.
        state()->survivalPlayCount = 2;
        state()->gameMode = GameMode::Survival;
        director()->runWithScene(TorvanelScene::scene());
        frames(1);
        eng::Node* tip = board()->getChildByTag(BoardTag::SurvivalTip);
        ASSERT_NE(tip, nullptr);
        if (backKey)
            keyBack();
        else
            tapButton(0, tip);
        EXPECT_EQ(board()->getChildByTag(BoardTag::SurvivalTip), nullptr);
        // In the back key's case this shows that the same press did not go on to open the pause.
        EXPECT_EQ(board()->getChildByTag(BoardTag::PausePopup), nullptr);
        EXPECT_EQ(record("eSaveKind_SurvivalPlayCount"), "3");
        // One click either way, although it comes from the key handler in one case and from the OK
        // button in the other.
        EXPECT_EQ(timesOf(Sounds::Button).size(), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(Leaving, TheSurvivalTipTellsItsFourSentencesInThePlayersLanguageInRowOrder) {
    // English, Korean, Thai and Hindi, four different scripts.
    for (int language : {0, 1, 11, 14}) {
        SCOPED_TRACE(language);
        // Set before the scene is created, since the tip's labels get their text when it is built.
        hNetworkMessage::SharedInstance()->languageIndex = language;
        state()->survivalPlayCount = 0;
        state()->gameMode = GameMode::Survival;
        director()->runWithScene(TorvanelScene::scene());
        frames(1);
        eng::Node* tip = board()->getChildByTag(BoardTag::SurvivalTip);
        ASSERT_NE(tip, nullptr);
        std::vector<eng::Label*> labels;
        for (eng::Node* n : allNodes(tip))
            if (auto* l = dynamic_cast<eng::Label*>(n)) labels.push_back(l);
        // An assertion, not an expectation, because the loop below indexes the labels by line
        // number.
        ASSERT_EQ(labels.size(), size_t(nationword::kTipLineCount));
        for (int line = 0; line < nationword::kTipLineCount; ++line) {
            EXPECT_EQ(labels[size_t(line)]->getString(), nationword::tipLine(line, language));
            // Top row first, each in its box beside the picture, none cut.
            if (line > 0) {
                // y grows upwards, so a later sentence must have a smaller y than the one before
                // it.
                EXPECT_LT(labels[size_t(line)]->getPosition().y, labels[size_t(line) - 1]->getPosition().y);
            }
            EXPECT_TRUE(labels[size_t(line)]->getTextLayout().fits);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Leaving, TheSurvivalTipShowsUntilItsFifthDismissal) {
    struct Case {
        int dismissed;
        bool shown;
    };
    // The border lies between 4 and 5: after four dismissals the tip still opens, after five it
    // does not.
    for (const Case& c : {Case{0, true}, Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.dismissed);
        state()->survivalPlayCount = c.dismissed;
        state()->gameMode = GameMode::Survival;
        director()->runWithScene(TorvanelScene::scene());
        frames(1);
        eng::Node* tip = board()->getChildByTag(BoardTag::SurvivalTip);
        // In the last case the tip must stay away, and the checks below, which need it, are left
        // out.
        EXPECT_EQ(tip != nullptr, c.shown);
        if (tip) {
            EXPECT_EQ(tip->getLocalZOrder(), Hud::kDepthTip);
            tapDice();  // under the tip's backdrops
            EXPECT_EQ(timesOf(Sounds::DiceUp).size(), 0u);
            tapButton(0, tip);
            EXPECT_EQ(board()->getChildByTag(BoardTag::SurvivalTip), nullptr);
            // The count in the state and the saved record must advance together, from 4 to 5 in
            // the second case.
            EXPECT_EQ(state()->survivalPlayCount, c.dismissed + 1);
            EXPECT_EQ(record("eSaveKind_SurvivalPlayCount"), std::to_string(c.dismissed + 1));
        }
        TearDown();
        SetUp();
    }
}

}  // namespace
