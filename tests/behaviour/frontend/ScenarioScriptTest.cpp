// The scenario scripts that ship beside torvanel-sim, played through the real script driver: each
// runs without an error line, goes through the screens it says in that order, and its trace holds
// the host calls, sounds and saved values that show every step did what its comment says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "ScriptRunner.h"
#include "behaviour/consent/PolicyServer.h"
#include "support/FrontendFixture.h"
#include "support/TestDir.h"

namespace {

namespace fs = std::filesystem;
using support::ScopedEnv;

constexpr const char* kMessage = "host com/brelvox/Torvanel/NetworkJNI doJniMessage (III)V ";
constexpr const char* kEvent =
    "host com/brelvox/Torvanel/NetworkJNI doAnalytics_Event "
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V \"MAINMENU\" \"SELECT\" ";

std::string message(int code) {
    return kMessage + std::to_string(code) + " 0 0";
}
std::string event(const char* label) {
    return kEvent + std::string("\"") + label + "\"";
}

/// A trace line without its time stamp; lines printed without one stay as they are.
std::string text(const std::string& line) {
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.find_first_not_of("0123456789.") != space) return line;
    return line.substr(space + 1);
}

struct ScenarioCase {
    const char* script;
    /// Launches on the same writable folder before the script's own.
    int earlierLaunches;
    std::vector<std::string> scenes;
    /// Lines (without their times) that must appear in this order, others between them.
    std::vector<std::string> inOrder;
};

void PrintTo(const ScenarioCase& c, std::ostream* os) {
    *os << c.script;
}

class ScenarioScript : public testing::TestWithParam<ScenarioCase> {
protected:
    void SetUp() override { dir = support::freshTestDir("scenario."); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    /// Runs `script` in a fresh driver, as one process of the game; returns the trace lines.
    std::vector<std::string> play(std::istream& script) {
        std::ostringstream out;
        GameDriver::Options options;
        options.writableDir = dir;
        options.httpRepliesInNextFrame = true;
        {
            GameDriver driver(options);
            ScriptRunner runner(driver, out);
            runner.run(script);
            driver.shutdown();  // traced: the application's end stops the music
        }
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(text(line));
        return lines;
    }

    std::string dir;
};

TEST_P(ScenarioScript, PlaysThroughItsScreensAndReadsRight) {
    const ScenarioCase& c = GetParam();
    // The Korean device's policy check goes to a server on this machine, never to the network.
    PolicyServer server;
    server.reply(200, R"({"version": 20240301, "chkday": 10})");
    ScopedEnv cdn("TORVANEL_CDN_BASE_URL", server.base());

    for (int i = 0; i < c.earlierLaunches; ++i) {
        std::istringstream launchOnly("launch\nadvance 1.2\n");
        play(launchOnly);
    }
    std::ifstream file(std::string(TORVANEL_SOURCE_DIR) + "/programs/torvanel-sim/" + c.script);
    ASSERT_TRUE(file) << c.script;
    const std::vector<std::string> lines = play(file);

    std::vector<std::string> scenes;
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("error", 0), 0u) << line;
        if (line.rfind("scene ", 0) == 0) scenes.push_back(line.substr(6));
    }
    EXPECT_EQ(scenes, c.scenes);

    size_t at = 0;
    for (const std::string& wanted : c.inOrder) {
        while (at < lines.size() && lines[at] != wanted) ++at;
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << wanted;
        ++at;
    }
}

const char* const kMenu = "MainMenuScene";
const char* const kBoard = "TorvanelScene";

INSTANTIATE_TEST_SUITE_P(
    Scenario, ScenarioScript,
    testing::Values(
        ScenarioCase{
            "demo.script",
            0,
            {"IntroScene", kMenu, kBoard, kMenu},
            {message(122), message(82), message(81), "music play sound/title_bgm.ogg",
             // options: off, on, close (81 from the button and from the popup's end)
             message(80), "music stop", "music play sound/title_bgm.ogg", message(81), message(81),
             // side bar; a quick match while signed out asks for the sign-in
             event("GOOGLEGAME"), message(50),
             // the achievements lock the leaderboards tap that follows at once
             event("MAIN_ACHIEVEMENTS"), message(71), event("MAIN_LEADERBOARDS"), message(70),
             event("SHARED"), message(92), message(85), event("YOUTUBE"), event("GBRELVOXLINK"), message(101),
             event("MAIN_MOREGAME"), message(101),
             // the match and the way back
             "scene TorvanelScene", "scene MainMenuScene", event("FACEBOOK"), message(109),
             // the quit question: banner, back, no, yes
             message(80), message(81), event("GBRELVOXLINK"), message(101), message(80), message(81),
             message(80), message(81), message(80),
             // "yes" ends the application without another message
             "music stop"},
        },
        ScenarioCase{
            "consent.script",
            0,
            {"AgreeLayer", "GdprScene", "IntroScene", kMenu},
            {"host com/brelvox/util/AgreeManager agm_openUrl (Ljava/lang/String;)V "
             "\"https://policy.brelvox.com/terms?game=com.brelvox.torvanel&lang=ko&os=aos\"",
             "host com/brelvox/util/AgreeManager agm_openUrl (Ljava/lang/String;)V "
             "\"https://policy.brelvox.com/personal?game=com.brelvox.torvanel&lang=ko&os=aos\"",
             "scene GdprScene", "scene IntroScene", "scene MainMenuScene",
             "host com/brelvox/util/GdprManager showPrivacyOptions ()V",
             // the policy file came before OK, so its version is the one accepted
             "store AGREE_SAVETIME 1767225600", "store CDN_CHKDAY 10", "store POLICY_VER 20240301"},
        },
        ScenarioCase{
            "modes.script",
            0,
            {"IntroScene", kMenu, kBoard, kMenu, kBoard, kMenu},
            {"host com/brelvox/Torvanel/NetworkJNI doAnalytics_ScreenName (Ljava/lang/String;)V "
             "\"234PMODE\"",
             "sound sound/start_game.ogg", "scene MainMenuScene",
             "host com/brelvox/Torvanel/NetworkJNI doAnalytics_ScreenName (Ljava/lang/String;)V "
             "\"SURVIVAL\"",
             "scene MainMenuScene", "record eSaveKind_234PMode 3", "record eSaveKind_SurvivalPlayCount 1"}},
        ScenarioCase{"review.script",
                     4,
                     {"IntroScene", kMenu, kBoard, kMenu},
                     {"scene TorvanelScene", message(80), message(80), "scene MainMenuScene", message(102),
                      message(81), "record SaveKind_GameStartCount 5", "record eSaveKind_Review 1"}}),
    [](const testing::TestParamInfo<ScenarioCase>& tested) {
        std::string name = tested.param.script;
        return name.substr(0, name.find('.'));
    });

}  // namespace
