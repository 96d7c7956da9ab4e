// Seeded matches under random input: taps anywhere at any time, buttons, repeated back keys and
// pauses in the middle of moves and rides. The match never breaks, never shows two result screens
// and, once the players let it, still plays to its end.
#include <random>

#include "menu/PlayerSelectLayer.h"
#include "support/MatchFixture.h"

namespace {

using support::MatchFixture;

class Robustness : public MatchFixture {
protected:
    void TearDown() override {
        lastResult.reset();  // before the engine goes
        MatchFixture::TearDown();
    }

    /// Starts a match whose pieces stand near the goal, so that many random matches end.
    void startNearGoal(GameMode mode, std::mt19937& rng) {
        startMatch(mode);
        if (!untilWaiting(5.0)) return;
        for (int i = 0; i < 7; ++i)
            if (piece(i)) placePiece(i, 60 + int(rng() % 40));
    }

    /// What must hold after every input.
    void checkInvariants() {
        if (!board()) return;
        // Every result screen of a computer match writes its win or loss exactly once.
        if (eng::Node* result = board()->getChildByTag(BoardTag::Result);
            result && result != lastResult.get()) {
            lastResult.reset(result);
            if (state()->gameMode == GameMode::Computer) ++computerResults;
        }
        ASSERT_EQ(state()->winCount + state()->loseCount, computerResults);
        ASSERT_LE(countTag(BoardTag::Result), 1u);
        ASSERT_LE(countTag(BoardTag::PausePopup), 1u);
        ASSERT_LE(countTag(BoardTag::PlayerDice), 1u);
        if (board()->getChildByTag(BoardTag::Result)) {
            ASSERT_EQ(phase(), TurnPhase::Over);
        }
        // A paused engine always has the popup that resumes it.
        if (director()->isPaused()) {
            ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
        }
        const TurnPhase p = phase();
        ASSERT_TRUE(p == TurnPhase::Built || p == TurnPhase::WaitThrow || p == TurnPhase::Thrown ||
                    p == TurnPhase::Moving || p == TurnPhase::Over)
            << p;
        for (int i = 0; i < 7; ++i)
            if (PlayerInfo* piece = this->piece(i)) {
                ASSERT_GE(piece->cellIndex, 0);
                ASSERT_LE(piece->cellIndex, 100);
            }
    }

    /// The records the seed's matches wrote agree with the results shown.
    void checkRecords() {
        auto expected = [](int n) { return n == 0 ? std::string() : std::to_string(n); };
        EXPECT_EQ(record("SaveKind_WinCount"), expected(state()->winCount));
        EXPECT_EQ(record("SaveKind_LoseCount"), expected(state()->loseCount));
    }

    /// Held, so that a new result screen cannot take the old one's address.
    eng::RefPtr<eng::Node> lastResult;
    int computerResults = 0;

    /// Lets the match finish by itself: popups closed, every player on automatic play.
    bool playOut() {
        for (int guard = 0; guard < 50 && board(); ++guard) {
            if (board()->getChildByTag(BoardTag::Result)) return true;
            if (board()->getChildByTag(BoardTag::PausePopup)) {
                tapButton(PauseId::Continue);
                continue;
            }
            if (auto* select = findFirst<PlayerSelectLayer>()) {
                tapButton(PlayerSelect::Play, select);
                continue;
            }
            for (int i = 0; i < 7; ++i)
                if (PlayerInfo* p = piece(i)) p->autoPlay = true;
            if (phase() == TurnPhase::WaitThrow) tapDice();
            until([this] { return !board() || board()->getChildByTag(BoardTag::Result); }, 120.0);
        }
        if (board() && !board()->getChildByTag(BoardTag::Result)) {
            std::printf("stuck: phase %d turn %d mode %d paused %d keys %d\n", int(phase()), turn(),
                        int(state()->gameMode), director()->isPaused(), board()->isKeyHandling());
            for (int i = 0; i < 7; ++i)
                if (PlayerInfo* p = piece(i))
                    std::printf(" piece %d cell %d target %d slot %d actions %zu\n", i, p->cellIndex,
                                p->targetCell, p->cellSlot, p->ponSprite->getNumberOfRunningActions());
            for (eng::Node* n : board()->getChildren())
                if (n->getTag() != -1)
                    std::printf(" tag %d actions %zu\n", n->getTag(), n->getNumberOfRunningActions());
        }
        return board() && board()->getChildByTag(BoardTag::Result);
    }
};

TEST_F(Robustness, RandomInputNeverBreaksAMatch) {
    const GameMode modes[] = {GameMode::Local2, GameMode::Local3, GameMode::Local4, GameMode::Computer};
    const int buttons[] = {
        HudId::AutoFirst,  HudId::AutoFirst + 1, HudId::AutoFirst + 2, HudId::AutoFirst + 3, PauseId::SoundOn,
        PauseId::SoundOff, PauseId::Retry,       PauseId::Continue,    PauseId::Menu,        ResultId::Retry,
        ResultId::Share,   PlayerSelect::Play,   PlayerSelect::Four};
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        lastResult.reset();
        computerResults = 0;
        std::mt19937 rng(seed);
        eng::Random::seed(seed);
        startNearGoal(modes[seed % 4], rng);
        for (int step = 0; step < 400; ++step) {
            if (!board()) {
                // Back on the main menu: the next match starts, as a player would start it.
                frames(1);
                startNearGoal(modes[rng() % 4], rng);
                ASSERT_NE(board(), nullptr);
            }
            const auto pick = static_cast<unsigned>(rng() % 100);
            if (pick < 35) {
                advance(double(rng() % 2000) / 1000.0);
            } else if (pick < 60) {
                tap(float(rng() % 480), float(rng() % 800));
            } else if (pick < 72) {
                tapDice();
            } else if (pick < 78) {
                keyBack();
            } else if (pick < 83) {
                tapPause();
            } else if (eng::MenuItem* b = buttonWithId(buttons[rng() % std::size(buttons)])) {
                // Menu ids 0 and 3 also lead out; keep most matches on the board.
                if (b->isVisible() && (rng() % 4 == 0 || b->getUserValue() != PauseId::Menu)) tapNode(b);
            }
            if (!board()) continue;
            checkInvariants();
            if (HasFatalFailure()) return;
        }
        advance(0.5);  // a way out already taken (0.4 s) ends the match first
        if (board() && findFirst<TorvanelScene>() == board()) {
            EXPECT_TRUE(playOut()) << "the match still plays to its end";
            checkInvariants();
        }
        checkRecords();
        TearDown();
        SetUp();
    }
}

TEST_F(Robustness, PauseAndBackKeysDuringEveryPartOfATurn) {
    // Pause at every tenth of a second of a ride turn (throw, hops, ride, next cursor); each time
    // the ride must still end where it leads, and the computer's piece must not have moved.
    struct Case {
        const char* name;
        int from, face, to;
    };
    for (const Case& c : {Case{"ladder", 18, 2, 74}, Case{"snake", 62, 4, 14}}) {
        SCOPED_TRACE(c.name);
        for (int stop = 0; stop < 40; ++stop) {
            SCOPED_TRACE(stop);
            startMatch(GameMode::Computer);
            ASSERT_TRUE(untilWaiting());
            placePiece(0, c.from);
            queueDice({c.face});
            tapDice();
            advance(0.1 * stop);
            for (int k = 0; k < 3; ++k) keyBack();  // open, close, open
            advance(3.0);
            ASSERT_NE(board()->getChildByTag(BoardTag::PausePopup), nullptr);
            keyBack();
            ASSERT_TRUE(
                until([&] { return piece(0)->targetCell == c.to && piece(0)->cellIndex == c.to; }, 10.0));
            EXPECT_EQ(piece(1)->cellIndex, 0);
            EXPECT_EQ(piece(0)->ponSprite->getPosition(), board()->cells[size_t(c.to)]->position);
            TearDown();
            SetUp();
        }
    }
}

}  // namespace
