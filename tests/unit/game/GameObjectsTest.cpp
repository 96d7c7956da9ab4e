// The game object's objects: each made at once, in the order declared, by the object that holds it
// (GamePart), destroyed in the reverse order, and reached through its accessor only while a game
// exists; making a game reads no file, since the phone's host sets the writable directory and the
// asset path only before the launch.
#include <fstream>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/services/GamePart.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "consent/AgreeManager.h"
#include "consent/GdprManager.h"
#include "more/MoreManager.h"
#include "state/hGamehandler.h"
#include "support/EngineTest.h"

namespace {

/// What the probes below saw as they were made and destroyed.
std::vector<std::string> g_seen;

const char* there(const void* p) {
    return p ? "there" : "missing";
}

struct First : eng::Ref {
    First() { g_seen.emplace_back("first made"); }
    ~First() override { g_seen.emplace_back("first goes"); }
};

struct Second : eng::Ref {
    Second() { g_seen.push_back(std::string("second made, first ") + there(GamePart<First>::current())); }
    ~Second() override {
        g_seen.push_back(std::string("second goes, first ") + there(GamePart<First>::current()) +
                         ", itself " + there(GamePart<Second>::current()));
    }
};

/// A node part: counts its own timer's calls.
struct Ticker : eng::Node {
    bool init() override {
        if (!eng::Node::init()) return false;
        onEnter();  // as the bridge does: no scene holds it
        schedule([this](float) { ++ticks; }, 0, "tick");
        return true;
    }
    int ticks = 0;
};

/// Two parts declared as the game object declares its own.
struct TwoParts {
    GamePart<First> first;
    GamePart<Second> second;
};

class GameParts : public support::EngineTest {};

TEST_F(GameParts, AreMadeInDeclaredOrderAndGoInTheReverseReachableWhileTheyGo) {
    g_seen.clear();
    {
        const TwoParts parts;
        EXPECT_EQ(GamePart<First>::get(), &*parts.first);
        EXPECT_EQ(GamePart<Second>::get(), &*parts.second);
    }
    EXPECT_EQ(g_seen, (std::vector<std::string>{"first made", "second made, first there",
                                                "second goes, first there, itself there", "first goes"}));
    EXPECT_EQ(GamePart<First>::current(), nullptr);
    EXPECT_EQ(GamePart<Second>::current(), nullptr);
}

TEST_F(GameParts, ANodeRunsItsTimersOnlyWhileItsPartLasts) {
    eng::RefPtr<Ticker> kept;
    {
        const GamePart<Ticker> ticker;
        EXPECT_TRUE(ticker->isRunning());
        frames(3);
        EXPECT_EQ(ticker->ticks, 3);
        kept = eng::RefPtr<Ticker>(&*ticker);  // someone else still holds it when the part goes
    }
    EXPECT_FALSE(kept->isRunning());
    frames(3);
    EXPECT_EQ(kept->ticks, 3) << "its timers went with its part";
}

TEST_F(GameParts, AnAccessorWithoutAGameOrASecondGameIsAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH((void)GamePart<First>::get(), "no game");
    EXPECT_DEBUG_DEATH(
        {
            const GamePart<First> one;
            const GamePart<First> two;
        },
        "one game at a time");
}

// The session's set-up loads the library, as the phone's load hook does: its game is there.
class GameObjects : public support::EngineTest {
protected:
    size_t preloads() const {
        size_t n = 0;
        for (const eng::AudioEvent& e : audio)
            n += e.kind == eng::AudioEvent::Kind::PRELOAD_MUSIC ||
                 e.kind == eng::AudioEvent::Kind::PRELOAD_EFFECT;
        return n;
    }
};

TEST_F(GameObjects, EveryAccessorReachesTheGameOfTheRunBeforeAnyLaunch) {
    EXPECT_FALSE(driver().launched());
    EXPECT_EQ(hNetworkMessage::SharedInstance(), GamePart<hNetworkMessage>::current());
    EXPECT_EQ(hSound::sharedInstand(), GamePart<hSound>::current());
    EXPECT_EQ(hGamehandler::sharedInstand(), GamePart<hGamehandler>::current());
    EXPECT_EQ(AgreeManager::getInstance(), GamePart<AgreeManager>::current());
    EXPECT_EQ(GdprManager::getInstance(), GamePart<GdprManager>::current());
    EXPECT_EQ(MoreManager::getInstance(), GamePart<MoreManager>::current());
    EXPECT_NE(hNetworkMessage::SharedInstance(), nullptr);
    EXPECT_TRUE(hNetworkMessage::SharedInstance()->isRunning()) << "the bridge's timers run at once";

    torvanelDestroyApplication();
    EXPECT_EQ(GamePart<hNetworkMessage>::current(), nullptr);
    EXPECT_EQ(GamePart<hSound>::current(), nullptr);
    EXPECT_EQ(GamePart<hGamehandler>::current(), nullptr);
    EXPECT_EQ(GamePart<AgreeManager>::current(), nullptr);
    EXPECT_EQ(GamePart<GdprManager>::current(), nullptr);
    EXPECT_EQ(GamePart<MoreManager>::current(), nullptr);
}

TEST_F(GameObjects, MakingTheGameReadsNoFileTheLaunchReadsThem) {
    std::ofstream(writableDir + hGamehandler::kRecordFile)
        << "<plist version=\"1.0\"><dict><key>SaveKind_WinCount</key><string>7</string>"
           "<key>eSaveKind_Sound</key><string>0</string></dict></plist>";
    const uint64_t lookups = eng::FileUtils::getInstance()->fileLookups();
    driver().loadLibrary();
    EXPECT_EQ(eng::FileUtils::getInstance()->fileLookups(), lookups);
    EXPECT_EQ(preloads(), 0u);
    EXPECT_EQ(hGamehandler::sharedInstand()->winCount, 0);
    EXPECT_TRUE(hSound::sharedInstand()->soundOn);

    ASSERT_EQ(driver().launch(), GameDriver::LaunchResult::LAUNCHED);
    EXPECT_EQ(hGamehandler::sharedInstand()->winCount, 7);
    EXPECT_FALSE(hSound::sharedInstand()->soundOn);
    EXPECT_GT(preloads(), 0u) << "the launch preloads the sounds";
}

}  // namespace
