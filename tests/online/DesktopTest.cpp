// The desktop program as an online player: two of them, headless, each with a script, a writable
// directory and a player of its own, play a whole match and the rematch through the broker and the
// match service, as two people at their computers would.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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
                                        cluster->url(),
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

// An invitation from the host's own screen: Ann types Ben's name on the side bar's invitation
// card and sends it; the service finds Ben, whose game shows the invitation notice it has.
TEST_F(DesktopGames, ANameTypedOnTheInvitationCardBringsTheNoticeToThatPlayersGame) {
    ASSERT_NO_FATAL_FAILURE(startCluster(gameLimits()));
    auto start = [&](Player& p, const std::string& script) {
        const std::vector<std::string> argv{TORVANEL_DESKTOP,
                                            "--headless",
                                            "--trace",
                                            "--writable",
                                            p.writable,
                                            "--online",
                                            cluster->url(),
                                            "--name",
                                            p.name,
                                            "--script",
                                            writeScript(p, script)};
        ASSERT_TRUE(p.program.start(argv, p.writable + "game.log")) << p.name;
    };
    // The side bar and its sign-in button, then the service's answer.
    const std::string signIn =
        "launch\nadvance 1.2\ntap 432 33\nadvance 0.3\ntap 312 160\nawaitmessage g 60\n";
    Player& ann = players[0];
    Player& ben = players[1];
    ASSERT_NO_FATAL_FAILURE(start(ben, signIn + "awaitmessage i 120\nadvance 1\n"));
    ASSERT_TRUE(ben.program.waitForOutput("online message g 1", 60)) << "Ben signed in";
    // The card's name field, the name typed, its Invite button.
    ASSERT_NO_FATAL_FAILURE(
        start(ann, signIn + "tap 314 307\nadvance 0.2\ntype Ben\ntap 314 256\nadvance 1\n"));
    ASSERT_TRUE(ben.program.waitForOutput("online message i", 60)) << "the invitation reached Ben";
    // The notice it already has: the popup over Ben's menu.
    EXPECT_TRUE(ben.program.waitForOutput("doJniMessage (III)V 80 0 0", 30));
    for (Player& p : players) ASSERT_NO_FATAL_FAILURE(expectEndsWell(p, 120));
    std::ifstream log(ann.writable + "host.log");
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(" invite Ben\n"), std::string::npos) << logged;
}

}  // namespace
