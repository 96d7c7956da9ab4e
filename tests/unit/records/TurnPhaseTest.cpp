// The turn cycle's contract (state/TurnPhase.h): the changes of phase a match may make, and the
// one setter through which every change goes.
#include <utility>
#include <vector>

#include "RecordsFixture.h"
#include "state/TurnPhase.h"

namespace records_test {
namespace {

using P = TurnPhase;

TEST(TurnPhaseContract, AllowsTheTurnCycleAndNothingThatSkipsAStep) {
    const struct {
        P from, to;
        bool allowed;
    } cases[] = {
        // the cycle of a turn
        {P::None, P::Built, true},
        {P::Built, P::WaitThrow, true},
        {P::WaitThrow, P::Thrown, true},
        {P::Thrown, P::Moving, true},
        {P::Moving, P::WaitThrow, true},
        {P::Moving, P::Over, true},
        {P::WaitThrow, P::WaitThrow, true},  // an automatic throw enters it again
        // online
        {P::Built, P::OpponentThrow, true},
        {P::Moving, P::OpponentThrow, true},
        {P::OpponentThrow, P::OpponentMoved, true},
        {P::OpponentThrow, P::WaitThrow, true},  // its move ended on the local piece
        {P::OpponentMoved, P::WaitThrow, true},
        {P::OpponentThrow, P::Over, true},
        {P::Built, P::Over, true},
        {P::Over, P::Rematch, true},
        {P::Over, P::OpponentRematch, true},
        {P::Rematch, P::Built, true},
        {P::OpponentRematch, P::Built, true},
        {P::Rematch, P::Over, true},
        // a new board from anywhere
        {P::Over, P::Built, true},
        {P::Moving, P::Built, true},
        // skipped steps and dead ends
        {P::None, P::WaitThrow, false},
        {P::Built, P::Thrown, false},
        {P::WaitThrow, P::Moving, false},
        {P::Thrown, P::WaitThrow, false},
        {P::Over, P::WaitThrow, false},
        {P::Over, P::Moving, false},
        {P::Moving, P::OpponentMoved, false},
        {P::OpponentMoved, P::OpponentThrow, false},
        {P::WaitThrow, P::Rematch, false},
        {P::Rematch, P::WaitThrow, false},
        {P::None, P::Over, false},
        {P::Moving, P::None, false},
        {P::WaitThrow, P::Sleeping, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phaseChangeAllowed(c.from, c.to), c.allowed)
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
}

// What the setter tells its observer: each change once, with the phase left; entering the phase
// the match is in, or the sleeping pseudo-phase, tells nothing and changes nothing.
TEST_F(RecordsTest, EveryChangeOfPhaseGoesThroughEnterPhaseAndIsTold) {
    std::vector<std::pair<P, P>> told;
    hGamehandler::setPhaseObserver(
        [](void* context, P from, P to) {
            static_cast<std::vector<std::pair<P, P>>*>(context)->emplace_back(from, to);
        },
        &told);
    hGamehandler* s = state();
    s->enterPhase(P::Built);
    s->enterPhase(P::WaitThrow);
    s->enterPhase(P::WaitThrow);
    s->enterPhase(P::Sleeping);
    EXPECT_EQ(s->turnPhase, P::WaitThrow);
    s->enterPhase(P::Thrown);
    hGamehandler::setPhaseObserver(nullptr, nullptr);
    s->enterPhase(P::Moving);
    EXPECT_EQ(s->turnPhase, P::Moving);
    const std::vector<std::pair<P, P>> expected = {
        {P::None, P::Built}, {P::Built, P::WaitThrow}, {P::WaitThrow, P::Thrown}};
    EXPECT_EQ(told, expected);
}

}  // namespace
}  // namespace records_test
