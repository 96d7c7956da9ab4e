// The desktop program as an online player: two of them, headless, each with a script, a writable
// directory and a player of its own, play a whole match and the rematch through the broker and the
// match service, as two people at their computers would.
#include <gtest/gtest.h>

#include "online/TwoGames.h"

namespace {

class DesktopGames : public relay::TwoGames {};

TEST_F(DesktopGames, TwoDesktopProgramsPlayAMatchAndARematchThroughTheBrokerEachToOneWinAndOneLoss) {
    ASSERT_NO_FATAL_FAILURE(startCluster(gameLimits()));
    const std::string script = resultScript() + rematchScript() + resultScript();
    // Game time at ten times the wall clock; the trace on standard output.
    ASSERT_NO_FATAL_FAILURE(startPrograms([&](const Player& p) {
        return std::vector<std::string>{TORVANEL_DESKTOP,
                                        "--headless",
                                        "--trace",
                                        "--writable",
                                        p.writable,
                                        "--online",
                                        cluster->playerUrl(p.id),
                                        "--name",
                                        p.name,
                                        "--speed",
                                        "10",
                                        "--script",
                                        writeScript(p, quickMatchScript(p) + script)};
    }));
    for (Player& p : players) ASSERT_NO_FATAL_FAILURE(expectEndsWell(p, 300));
    expectMirroredMatches(players[0].program.output(), players[1].program.output(), 2);
    EXPECT_TRUE(cluster->service().waitForOutput(" won by ", 5));
    EXPECT_EQ(cluster->service().output().find("violation"), std::string::npos);
}

}  // namespace
