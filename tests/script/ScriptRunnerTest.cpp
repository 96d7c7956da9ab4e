// The scenario driver's script language: every command, its trace lines and its errors, on the
// real application, headless.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "ScriptRunner.h"
#include "app/services/hNetworkMessage.h"
#include "engine/Engine.h"
#include "support/TestDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

bool contains(const std::vector<std::string>& ls, const std::string& line) {
    for (const auto& l : ls)
        if (l == line) return true;
    return false;
}

// The lines that end with `suffix` after the time stamp ("1.018 scene MainMenuScene" for
// "scene MainMenuScene").
std::vector<std::string> withWord(const std::vector<std::string>& ls, const std::string& word) {
    std::vector<std::string> out;
    for (const auto& l : ls) {
        size_t space = l.find(' ');
        if (space != std::string::npos && l.compare(space + 1, word.size(), word) == 0) out.push_back(l);
    }
    return out;
}

class Script : public ::testing::Test {
protected:
    void SetUp() override { dir = support::freshTestDir("script."); }
    void TearDown() override { end(); }

    /// Runs the script (lines joined by '\n') in one session; returns the output so far.
    std::vector<std::string> run(const std::string& script) {
        if (!runner) {
            GameDriver::Options o;
            o.writableDir = dir;
            o.httpRepliesInNextFrame = true;
            driver = std::make_unique<GameDriver>(o);
            runner = std::make_unique<ScriptRunner>(*driver, out);
        }
        std::istringstream in(script);
        runner->run(in);
        return lines(out.str());
    }
    /// Ends the session (traced), so that the next run() starts a fresh one.
    void end() {
        if (driver) driver->shutdown();
        runner.reset();
        driver.reset();
    }

    std::string dir;
    std::ostringstream out;
    std::unique_ptr<GameDriver> driver;
    std::unique_ptr<ScriptRunner> runner;
};

TEST_F(Script, EveryEventLineHasATimeAndAStableWord) {
    auto ls = run("seed 7\nclock 1767225600\nlaunch\nadvance 1.2\ntap 137 472\nadvance 1.5\nbogus\n");
    const std::regex event(
        R"(^\d+\.\d{3} (host \S+ \S+ \S+( .+)?|sound \S+|music play \S+|music stop|scene \w+|phase -?\d|error .+)$)");
    ASSERT_FALSE(ls.empty());
    for (const auto& l : ls) EXPECT_TRUE(std::regex_match(l, event)) << l;
    // The real application: its intro first, the menu after the logo's second, then the board.
    const auto scenes = withWord(ls, "scene ");
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0], "0.000 scene IntroScene");
    EXPECT_NE(scenes[1].find("scene MainMenuScene"), std::string::npos);
    EXPECT_NE(scenes[2].find("scene TorvanelScene"), std::string::npos);
    EXPECT_TRUE(contains(ls, "0.000 host com/brelvox/util/GdprManager consentRequest ()Z"))
        << "host calls that nobody answers are traced too";
    EXPECT_FALSE(withWord(ls, "music play sound/title_bgm.ogg").empty());
    EXPECT_FALSE(withWord(ls, "sound sound/button.ogg").empty());
    EXPECT_EQ(withWord(ls, "error ").size(), 1u);
}

TEST_F(Script, TimesCountFromTheLaunch) {
    auto ls = run("advance 2\nlaunch\nadvance 1.2\n");
    ASSERT_FALSE(ls.empty());
    EXPECT_EQ(withWord(ls, "scene ").front(), "0.000 scene IntroScene");
}

TEST_F(Script, LinesThatCannotRunAreReportedAndTheScriptGoesOn) {
    // Each with the text that says why, checked once for every command before its handler runs.
    struct Bad {
        const char* line;
        const char* error;
    };
    const Bad bad[] = {
        {"seed", "seed: expects 1 argument(s)"},
        {"seed x", "seed: not a number: x"},
        {"seed 1 2", "seed: expects 1 argument(s)"},
        {"random -1", "random: not a value: -1"},
        {"random 5 x", "random: not a value: x"},
        {"random 2147483648", "random: not a value: 2147483648"},
        {"advance", "advance: expects 1 argument(s)"},
        {"advance -1", "advance: not a duration: -1"},
        {"advance soon", "advance: not a duration: soon"},
        {"advance nan", "advance: not a duration: nan"},
        {"advance 1e300", "advance: not a duration: 1e300"},
        {"tap 10", "tap: expects 2 argument(s)"},
        {"tap a b", "tap: not a position"},
        {"tap 1e300 5", "tap: not a position"},
        {"key", "key: expects 1 argument(s)"},
        {"key back twice", "key: expects 1 argument(s)"},
        {"host", "host: expects 2 argument(s)"},
        {"host agm_nope ko", "host: unknown method agm_nope"},
        {"host consentRequest maybe", "host: consentRequest answers true or false"},
        {"callback", "callback: expects a name"},
        {"callback nope 1", "callback: cannot run nope 1"},
        {"callback doneLangageCode x", "callback: cannot run doneLangageCode x"},
        {"message 256", "message: bytes are characters or numbers 0..255"},
        {"message ab", "message: bytes are characters or numbers 0..255"},
        {"message -1", "message: bytes are characters or numbers 0..255"},
        {"clock", "clock: expects 1 argument(s)"},
        {"clock tomorrow", "clock: not a number: tomorrow"},
        {"frobnicate", "unknown command: frobnicate"},
        {"background", "background: not launched"},
        {"foreground", "foreground: not launched"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.line);
        out.str("");
        auto ls = run(std::string(b.line) + "\n");
        ASSERT_EQ(ls.size(), 1u);
        EXPECT_TRUE(std::regex_match(ls[0], std::regex(R"(^\d+\.\d{3} error .+)"))) << ls[0];
        EXPECT_EQ(ls[0].substr(ls[0].find(" error ") + 7), b.error);
    }
    // Commands that take no arguments do not look at any.
    out.str("");
    EXPECT_EQ(run("dump now\nrecords all\nstore all\n"), std::vector<std::string>{"(no scene)"});
    out.str("");
    auto ls = run("launch\nlaunch\n");
    EXPECT_EQ(withWord(ls, "error ").size(), 1u) << "a second launch is refused";
    // Comments and blank lines are no commands.
    out.str("");
    ls = run("# a comment\n\n   \nseed 3 # and a trailing one\n");
    EXPECT_TRUE(ls.empty());
}

TEST_F(Script, HostAnswersChangeTheFirstScene) {
    struct Case {
        const char* script;
        const char* scene;
    };
    const Case cases[] = {
        {"launch\n", "IntroScene"},
        {"host agm_getLanguage ko\nlaunch\n", "AgreeLayer"},
        {"host agm_getLanguage en\nhost consentRequest false\nlaunch\n", "GdprScene"},
        {"host consentRequest true\nlaunch\n", "IntroScene"},
        // "none" withdraws an answer: the method cannot be found again.
        {"host consentRequest false\nhost consentRequest none\nlaunch\n", "IntroScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        end();
        out.str("");
        auto ls = run(c.script);
        const auto scenes = withWord(ls, "scene ");
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0], std::string("0.000 scene ") + c.scene);
    }
}

TEST_F(Script, RandomValuesComeBeforeTheSeededSequence) {
    run("seed 11\nrandom 5 2147483647 0\n");
    EXPECT_EQ(eng::Random::next(), 5);
    EXPECT_EQ(eng::Random::next(), eng::Random::kMax);
    EXPECT_EQ(eng::Random::next(), 0);
    const int32_t resumed = eng::Random::next();
    eng::Random::seed(11);
    EXPECT_EQ(resumed, eng::Random::next());
}

TEST_F(Script, CallbacksMessagesAndTheClockReachTheGame) {
    run("launch\nclock 1767225600\ncallback doneLangageCode 3\ncallback doneGooPlayEnemyName Kim Lee\n");
    auto* bridge = hNetworkMessage::SharedInstance();
    EXPECT_EQ(bridge->languageIndex, 3);
    EXPECT_EQ(bridge->enemyInfo->name, "Kim Lee") << "a text argument keeps its spaces";
    EXPECT_EQ(eng::Clock::now(), 1767225600);

    std::vector<std::vector<uint8_t>> received;
    bridge->setOnlineMessageHandler(
        [&](const uint8_t* bytes, size_t n) { received.emplace_back(bytes, bytes + n); });
    auto ls = run("message c 0\nmessage 200 7 a\nmessage 9\n");
    EXPECT_TRUE(withWord(ls, "error ").empty());
    const std::vector<std::vector<uint8_t>> expected = {{'c', 0}, {200, 7, 'a'}, {9}};
    EXPECT_EQ(received, expected) << "a character is its byte, a number the byte's value";
}

TEST_F(Script, KeysTapsAndTheBackgroundDriveTheGame) {
    auto ls = run("launch\nadvance 1.2\nbackground\nforeground\nkey back\nadvance 0.2\n");
    const auto music = withWord(ls, "music ");
    ASSERT_GE(music.size(), 3u);
    EXPECT_NE(music[music.size() - 2].find("music stop"), std::string::npos)
        << "the background stops the music";
    EXPECT_NE(music.back().find("music play sound/title_bgm.ogg"), std::string::npos);
    // The back key on the main menu asks whether to quit; its "yes" ends the application and the
    // script with it.
    ls = run("tap 91 105\nadvance 1\nseed x\n");
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
    EXPECT_TRUE(withWord(ls, "error ").empty()) << "nothing runs after the game ended";
}

TEST_F(Script, DumpShowsThePictureOfEveryPictureNode) {
    // The options popup: a nine-slice panel and picture buttons over the menu.
    auto ls = run("launch\nadvance 1.2\ntap 432 698\nadvance 0.2\ndump\n");
    bool nine = false, item = false;
    for (const auto& l : ls) {
        const std::string type =
            l.substr(l.find_first_not_of(' '), l.find(" tag=") - l.find_first_not_of(' '));
        if (type == "Scale9Sprite")
            nine = nine || l.find(" pic=global/global_popup_bg.png") != std::string::npos;
        if (type == "MenuItemSprite" && l.find(" pic=") != std::string::npos) item = true;
    }
    EXPECT_TRUE(nine) << "the options panel is a nine-slice sprite";
    EXPECT_TRUE(item);
}

TEST_F(Script, AProgramAddsItsOwnCommandsToTheSameTable) {
    using Arg = ScriptRunner::Arg;
    run("");
    std::vector<std::string> ran;
    runner->add({"shout", {Arg::WORD, Arg::INTEGER}, {}, [&](const ScriptRunner::Call& c) {
                     ran.push_back(c.text(0) + " " + std::to_string(c.integer(1)));
                 }});
    runner->add({"say", {Arg::WORD}, Arg::TEXT, [&](const ScriptRunner::Call& c) {
                     ran.push_back(c.text(0) + ":" + c.text(1));
                 }});
    // A built-in command is replaced by a program's own of the same name.
    runner->add({"dump", {}, Arg::IGNORED, [&](const ScriptRunner::Call&) { ran.push_back("dump"); }});
    auto ls = run("shout\nshout hi x\nshout hi 3 # loud\nsay\nsay to  you all\ndump\n");
    EXPECT_EQ(ran, (std::vector<std::string>{"hi 3", "to:you all", "dump"}));
    const std::vector<std::string> errors = {"0.000 error shout: expects 2 argument(s)",
                                             "0.000 error shout: not a number: x",
                                             "0.000 error say: expects at least 1 argument(s)"};
    EXPECT_EQ(ls, errors);
}

TEST_F(Script, QuitStopsTheScript) {
    auto ls = run("seed 1\nquit\nbogus\n");
    EXPECT_TRUE(ls.empty());
}

TEST_F(Script, DumpRecordsAndStorePrintWithoutTime) {
    auto ls = run("dump\n");
    EXPECT_EQ(ls, std::vector<std::string>{"(no scene)"});
    out.str("");
    eng::KeyValueStore::getInstance()->setStringForKey("POLICY_VER", "20220101");
    ls = run("launch\nadvance 1.2\ndump\nrecords\nstore\n");

    const std::regex node(
        R"(^( *)(\w+) tag=-?\d+ z=-?\d+ pos=-?[\d.]+,-?[\d.]+ size=[\d.]+,[\d.]+ opacity=\d+ visible=[01]( .*)?$)");
    size_t nodes = 0, sprites = 0, items = 0;
    bool root = false, records = false, store = false;
    for (const auto& l : ls) {
        std::smatch m;
        if (std::regex_match(l, m, node)) {
            ++nodes;
            EXPECT_EQ(m[1].length() % 2, 0) << l;
            if (nodes == 1) root = l == "Scene tag=-1 z=0 pos=240,400 size=480,800 opacity=255 visible=1";
            if (m[2] == "Sprite" && l.find(" pic=") != std::string::npos) ++sprites;
            if (l.find(" id=") != std::string::npos) {
                ++items;
                EXPECT_TRUE(std::regex_search(l, std::regex(R"( id=-?\d+ enabled=[01]$)"))) << l;
            }
            if (m[2] == "Label") {
                EXPECT_NE(l.find(" text=\""), std::string::npos) << l;
            }
        }
        records = records || l == "record SaveKind_GameStartCount 1";
        store = store || l == "store POLICY_VER 20220101";
    }
    EXPECT_TRUE(root) << "the scene comes first, unindented";
    EXPECT_GT(sprites, 0u);
    EXPECT_GT(items, 0u);
    EXPECT_TRUE(records) << "records come from the record file in the writable directory";
    EXPECT_TRUE(store);
    EXPECT_TRUE(fs::exists(fs::path(dir) / "GameData.plist"));
}

}  // namespace

namespace {

// What two processes need to meet through a broker: a wait for a host message, bounded, and game
// time that follows the wall clock.
TEST_F(Script, AwaitRunsUntilTheHostMessageAndNoLongerThanItsBound) {
    // The intro says 82 when it has finished (after its second), then the menu is built.
    auto ls = run("launch\nawait 82 5\nrecords\n");
    const auto finished = withWord(ls, "host com/brelvox/Torvanel/NetworkJNI doJniMessage (III)V 82");
    ASSERT_EQ(finished.size(), 1u);
    const double at = std::stod(finished[0]);
    EXPECT_NEAR(driver->secondsSinceLaunch(), at, 0.02) << "no frame more than the one that sent it";
    EXPECT_TRUE(withWord(ls, "error ").empty());

    ls = run("await 123 2\n");
    const auto errors = withWord(ls, "error ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("error await: no host message 123 within 2 s"), std::string::npos) << errors[0];
    EXPECT_NEAR(driver->secondsSinceLaunch(), at + 2, 0.02);

    ls = run("background\nawait 123 1\nforeground\n");
    EXPECT_EQ(withWord(ls, "error await").size(), 2u) << "in the background too it ends at its bound";
}

// What a host side hands the game comes in between frames: `awaitmessage` runs frames until it
// has come, the one after those earlier lines waited for, so that one that came while another line
// ran (the tap that asked for it) is not missed.
TEST_F(Script, AwaitMessageRunsUntilTheGameIsHandedOneMoreMessageOfTheKind) {
    run("launch\nadvance 1.2\n");
    // The host side, as a program's frame hook: an opponent's throw, then a start, then another.
    int frame = 0;
    const GameDriver::Subscription host = driver->onFrame([&] {
        ++frame;
        if (frame == 10) driver->onlineMessage({'m', 3});
        if (frame == 30) driver->onlineMessage({'c', 1});
        if (frame == 40) driver->onlineMessage({'c', 0});
    });
    const double from = driver->secondsSinceLaunch();
    auto ls = run("awaitmessage c 5\n");
    EXPECT_TRUE(withWord(ls, "error ").empty());
    EXPECT_EQ(frame, 30) << "a message of another kind does not end it";

    // The second start came while the line below ran: the wait after it sees it at once.
    ls = run("advance 1\nawaitmessage c 5\n");
    EXPECT_EQ(frame, 30 + 60) << "no frame more than the advance";
    EXPECT_TRUE(withWord(ls, "error ").empty());

    // No third one: the wait ends at its bound, and a script's own message counts too.
    ls = run("awaitmessage c 0.5\nmessage c 0\nawaitmessage 200 0.5\nawaitmessage c 5\n");
    const auto errors = withWord(ls, "error ");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("error awaitmessage: no online message c within 0.5 s"), std::string::npos);
    EXPECT_NE(errors[1].find("error awaitmessage: no online message 200 within 0.5 s"), std::string::npos);
    EXPECT_NEAR(driver->secondsSinceLaunch(), from + 30 * app::kFrameInterval + 1 + 0.5 + 0.5, 0.05);

    out.str("");
    ls = run("awaitmessage cc 1\nawaitmessage c\n");
    EXPECT_EQ(withWord(ls, "error awaitmessage: bytes are characters or numbers 0..255").size(), 1u);
    EXPECT_EQ(withWord(ls, "error awaitmessage: expects 2 argument(s)").size(), 1u);
}

// How a program traces the bytes a host side hands the game: as `message` reads them, so that a
// traced line played again as a script line hands the game the same bytes.
TEST_F(Script, ByteWordsAreWhatTheMessageCommandReads) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* words;
    };
    const Case cases[] = {
        {{'m', 3}, "m 3"},
        {{'c', 0}, "c 0"},
        {{'t'}, "t"},
        {{}, ""},
        // A digit, a space, '#' (it would start a comment) and bytes outside printable ASCII are
        // numbers.
        {{'5', ' ', '#', 0x7f, 200, '~', '!'}, "53 32 35 127 200 ~ !"},
    };
    run("launch\n");
    std::vector<uint8_t> received;
    hNetworkMessage::SharedInstance()->setOnlineMessageHandler(
        [&](const uint8_t* bytes, size_t n) { received.assign(bytes, bytes + n); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(ScriptRunner::byteWords(c.bytes), c.words);
        if (c.bytes.empty()) continue;  // `message` with no bytes hands nothing over
        received.clear();
        EXPECT_TRUE(withWord(run(std::string("message ") + c.words + "\n"), "error ").empty());
        EXPECT_EQ(received, c.bytes);
    }
}

TEST_F(Script, RealtimePacesGameTimeByTheWallClock) {
    auto ls = run("realtime 51\nrealtime -1\n");
    const auto errors = withWord(ls, "error realtime");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("the speed is 0 (off) to 50"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("not a duration: -1"), std::string::npos) << errors[1];
    const auto start = std::chrono::steady_clock::now();
    run("launch\nrealtime 50\nadvance 0.5\nrealtime 0\nadvance 10\n");
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(wall, 0.5 / 50 * 0.9) << "half a second of game time at 50 times the wall clock";
    EXPECT_NEAR(driver->secondsSinceLaunch(), 10.5, 0.05) << "game time still counts frames";
    EXPECT_EQ(driver->wallClockSpeed(), 0);
}

// A run that follows the wall clock says so before each frame waits for its time, with every line
// traced so far already written (the simulator flushes its buffered trace there); frames that run
// as fast as they are asked for never wait.
TEST_F(Script, EveryWaitForAFramesTimeIsAnnouncedFirst) {
    GameDriver::Options o;
    o.writableDir = dir;
    std::ostringstream trace;
    std::vector<size_t> tracedAtWait;
    o.beforeWait = [&] { tracedAtWait.push_back(trace.str().size()); };
    GameDriver paced(o);
    ScriptRunner tracer(paced, trace);
    std::istringstream fast("launch\nadvance 1\n");
    tracer.run(fast);
    EXPECT_TRUE(tracedAtWait.empty()) << "no frame waited";
    const size_t before = trace.str().size();
    std::istringstream slow("realtime 50\nadvance 0.5\n");
    tracer.run(slow);
    ASSERT_FALSE(tracedAtWait.empty());
    EXPECT_GE(tracedAtWait.front(), before) << "the lines of the first second were there at the first wait";
    for (const size_t n : tracedAtWait) EXPECT_EQ(trace.str().substr(0, n).back(), '\n') << "whole lines";
}

}  // namespace
