// Many seeded survival matches under random taps, roulette stops, pauses and auto-play switches:
// whatever the player does, the rules hold and every match ends on one result screen.
#include <random>

#include "hud/MyColonNumberLayer.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

class SurvivalRandom : public MatchFixture {};

TEST_F(SurvivalRandom, SeededMatchesUnderRandomInputKeepTheRulesAndEndOnOneResult) {
    constexpr int kMatches = 24;
    constexpr double kLimit = 900.0;  // game seconds; a match with auto-play ends long before
    int deaths = 0, goals = 0;
    for (int match = 0; match < kMatches; ++match) {
        SCOPED_TRACE(::testing::Message() << "match " << match);
        eng::Random::seed(uint32_t(1000 + match));
        std::mt19937 input{uint32_t(match)};  // the player's hand, apart from the game's random engine
        startSurvival();
        ASSERT_NE(piece(0), nullptr);
        const double end = now() + kLimit;
        bool paused = false;
        int autoSwitches = 0;
        while (!board()->getChildByTag(BoardTag::Result) && now() < end) {
            const auto roll = unsigned(input() % 1000);
            if (paused) {
                if (roll < 100) {
                    keyBack();  // closes the pause again
                    paused = false;
                } else {
                    frames(1);
                }
            } else if (roll < 20) {
                tapDice();
            } else if (roll < 25) {
                tap(float(input() % 480), float(input() % 800));
            } else if (roll < 28) {
                tapButton(HudId::Roulette, board());
            } else if (roll < 40 && board()->getChildByTag(BoardTag::Roulette)) {
                tap(240.f, 160.f);  // the roulette's stop button
            } else if (roll < 42 && !board()->getChildByTag(BoardTag::TurnPanel)) {
                keyBack();  // the pause popup
                paused = board()->getChildByTag(BoardTag::PausePopup) != nullptr;
            } else if (roll < 44 || (autoSwitches % 2 == 0 && roll < 60)) {
                // The auto button (on more often than off, so that every match moves on).
                if (eng::MenuItem* button = buttonWithId(HudId::AutoFirst, board()); button && !paused) {
                    const bool wasOn = piece(0)->autoPlay;
                    tapButton(HudId::AutoFirst, board());
                    if (piece(0)->autoPlay != wasOn) ++autoSwitches;
                } else {
                    frames(1);
                }
            } else {
                frames(1);
            }
            // A random tap may have opened the pause popup: it is closed the same way.
            paused = board()->getChildByTag(BoardTag::PausePopup) != nullptr;
            ASSERT_LE(enemies().size(), 6u);
            for (PlayerInfo* e : enemies()) {
                ASSERT_GE(e->cellIndex, 1);
                ASSERT_LE(e->cellIndex, 100);
            }
            ASSERT_LE(countTag(BoardTag::Result), 1u);
        }
        ASSERT_NE(board()->getChildByTag(BoardTag::Result), nullptr) << "the match did not end";
        advance(3.0);
        EXPECT_EQ(countTag(BoardTag::Result), 1u);
        EXPECT_EQ(phase(), TurnPhase::Over);
        (piece(0)->cellIndex >= 100 ? goals : deaths) += 1;

        // The score is the sum of its parts, and every enemy destroyed was reported once.
        const TorvanelScene::ScoreParts& parts = board()->scoreParts();
        EXPECT_EQ(state()->survivalPoint, parts.landings + 50 * parts.destroyed + parts.tripled);
        int reported = 0;
        for (const host::Call& call : callsOf(host::method::doJniMessageInt))
            if (!call.args.empty() && call.args[0] == host::Arg(int32_t(77))) ++reported;
        EXPECT_EQ(reported, parts.destroyed);
        EXPECT_EQ(board()->scoreCounter->shownValue(), state()->survivalPoint);
        TearDown();
        SetUp();
    }
    // These seeds see both ends of a match.
    EXPECT_GT(deaths, 0);
    EXPECT_GT(goals, 0);
    RecordProperty("deaths", deaths);
    RecordProperty("goals", goals);
}

}  // namespace
