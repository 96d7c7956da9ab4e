// The game driver: the engine a session sets up, how the session ends and starts again, its
// observers, and the inputs that take more than one frame's thought (time, node taps, the HTTP
// wait, a picture without a frame).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "app/AppMain.h"
#include "app/services/hNetworkMessage.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "support/LoopbackServer.h"
#include "support/TestDir.h"

namespace {

namespace fs = std::filesystem;

// Runs game sessions in one process on the headless engine and checks what the driver promises its
// callers. Each test builds a GameDriver, which sets up the engine singletons the test then reads
// through eng::Director and its neighbours, so the driver has to exist first and one session ends
// before the next begins. Game time moves as the test runs frames, advances, steps or runs the
// loop; where wall time matters, a plain double plays the clock. The shared fixture supplies a
// fixed seed, a fixed clock and a fresh directory.
constexpr int64_t kClock = 1767225600;

// A fresh directory for each test keeps the record file of one test from being counted as an
// earlier launch by the next.
class Driver : public ::testing::Test {
protected:
    void SetUp() override { dir = support::freshTestDir(); }

    // Returned by value, so a test can change a field for one driver without affecting the options
    // of another.
    GameDriver::Options options() const {
        GameDriver::Options o;
        o.writableDir = dir;
        o.seed = 3;
        o.clock = kClock;
        return o;
    }
    // Gives null when the director's render device is not the headless one, which is why the first
    // test asserts on it before reading any count.
    static eng::headless::HeadlessRenderDevice* device() {
        return dynamic_cast<eng::headless::HeadlessRenderDevice*>(
            eng::Director::getInstance()->getRenderDevice());
    }

    std::string dir;  // ends with "/"
};

TEST_F(Driver, SetsTheEngineUpAsThePlatformWould) {
    struct Case {
        const char* name;
        eng::Size view;
        double interval;
        bool drawing;
    };
    const Case cases[] = {
        {"the phone's screen", {480, 800}, app::kFrameInterval, true},
        {"a larger window, not drawn", {960, 1600}, 1.0 / 60.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameDriver::Options o = options();
        o.viewSize = c.view;
        o.frameInterval = c.interval;
        o.drawing = c.drawing;
        // Built inside the loop, so its destructor ends this session before the next case sets the
        // engine up again.
        GameDriver driver(o);
        auto* director = eng::Director::getInstance();
        eng::View* view = director->getView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getFrameSize(), c.view);
        // The design size is the same in both cases. With EXACT_FIT the 960 by 1600 window shows
        // the same 480 by 800 coordinates at twice the size.
        EXPECT_EQ(view->getDesignResolutionSize(), eng::Size(480, 800));
        EXPECT_EQ(view->getResolutionPolicy(), eng::ResolutionPolicy::EXACT_FIT);
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), c.interval);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the first search path begins with the asset directory.
        EXPECT_EQ(eng::FileUtils::getInstance()->getSearchPaths().front().rfind(TORVANEL_ASSET_DIR, 0), 0u);
        EXPECT_EQ(eng::FileUtils::getInstance()->getWritablePath(), dir);
        EXPECT_EQ(eng::Clock::now(), kClock);
        // The seed cannot be read back, so the first number drawn is compared with the first one
        // after seeding with 3 again. A draw added before this line would use up that first number
        // and break the comparison.
        const int32_t first = eng::Random::next();
        eng::Random::seed(3);
        EXPECT_EQ(first, eng::Random::next()) << "seeded at the set-up";

        director->runWithScene(eng::Scene::create());
        director->getRunningScene()->addChild(eng::LayerColor::create(eng::Color4B(9, 9, 9, 255)));
        driver.frames(2);
        ASSERT_NE(device(), nullptr) << "the headless backend's device, handed over explicitly";
        EXPECT_EQ(device()->framesDrawn(), c.drawing ? 2u : 0u);
    }
}

TEST_F(Driver, ATemporaryWritableDirectoryGoesWithTheSession) {
    // Declared outside the block so the path can still be checked once the driver's destructor has
    // run at the closing brace. The driver inside gets no options and therefore makes its own
    // directory.
    std::string made;
    {
        GameDriver driver;
        made = driver.writableDir();
        EXPECT_TRUE(fs::is_directory(made));
        EXPECT_EQ(driver.launch(), GameDriver::LaunchResult::LAUNCHED);
        driver.frames(1);
        EXPECT_FALSE(fs::is_empty(made)) << "the record file is written there";
    }
    EXPECT_FALSE(fs::exists(made));
    {
        GameDriver driver(options());
        EXPECT_EQ(driver.writableDir(), dir);
        driver.launch();
    }
    EXPECT_TRUE(fs::exists(dir + "GameData.plist")) << "a directory given is the caller's";
}

TEST_F(Driver, RestartKeepsTheFilesTheClockTheHostAnswersAndTheObservers) {
    GameDriver driver(options());
    std::vector<std::string> scenes;
    // The subscription must be kept in a variable: dropping it would end the observer before the
    // first launch.
    const GameDriver::Subscription sub =
        driver.onSceneChange([&](eng::Scene* s) { scenes.push_back(GameDriver::sceneName(s)); });
    ASSERT_EQ(driver.launch(), GameDriver::LaunchResult::LAUNCHED);
    driver.frames(1);
    EXPECT_EQ(driver.record("SaveKind_GameStartCount"), "1");
    eng::KeyValueStore::getInstance()->setStringForKey("KEPT", "yes");
    // Flushed so that the value is in the file, not just in memory, when the session is torn down.
    ASSERT_TRUE(eng::KeyValueStore::getInstance()->flush());
    // One day later, so that the time read after the restart can be told from the kClock the
    // options started with.
    driver.setClock(kClock + 86400);
    // A device in a consent region, from the next launch on.
    driver.answer(host::method::agm_getLanguage, std::string("en"));
    driver.answer(host::method::consentRequest, false);

    driver.restart();
    EXPECT_NE(torvanelApplication(), nullptr) << "the library is loaded with the process";
    EXPECT_FALSE(driver.launched());
    EXPECT_EQ(driver.screen(), "");
    EXPECT_EQ(eng::Clock::now(), kClock + 86400);
    EXPECT_EQ(eng::KeyValueStore::getInstance()->getStringForKey("KEPT"), "yes");

    ASSERT_EQ(driver.launch(), GameDriver::LaunchResult::LAUNCHED);
    driver.frames(1);
    // The count reaches 2 only if the second launch read the record the first one wrote.
    EXPECT_EQ(driver.record("SaveKind_GameStartCount"), "2");
    // One name for each launch: the first ran before the consent answers were given and showed the
    // intro, the second got them and showed the consent scene. The list also proves that the
    // observer outlived the restart and that the restart reported no scene of its own.
    EXPECT_EQ(scenes, (std::vector<std::string>{"IntroScene", "GdprScene"}));
    EXPECT_DOUBLE_EQ(eng::Director::getInstance()->getAnimationInterval(), app::kFrameInterval);
}

// The process starts, runs, stops and starts again, as a phone's activity does, each time with the
// menu's exit popup open and objects waiting in the release pool; the last run is left going for
// the driver's end. Under the sanitizers nothing may be touched after it went, nor leak.
TEST_F(Driver, ARunStopsAndStartsAgainWithObjectsWaitingInTheReleasePool) {
    GameDriver driver(options());
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_EQ(driver.launch(), GameDriver::LaunchResult::LAUNCHED);
        // Long enough for the intro to give way to the menu. The assertion below ends the test
        // otherwise, since the BACK key would reach some other screen.
        driver.advance(1.5);
        ASSERT_EQ(driver.screen(), "MainMenuScene");
        driver.key(eng::KeyCode::BACK);  // the exit popup
        EXPECT_EQ(driver.record("SaveKind_GameStartCount"), std::to_string(run));
        // These nodes have no parent and no RefPtr, so the pool holds the one reference to each
        // and they are freed only when it lets go.
        for (int i = 0; i < 3; ++i) (void)eng::Node::create();  // left to the pool
        ASSERT_GE(eng::AutoreleasePool::pending(), 3u);
        if (run < 3) driver.restart();
    }
}

TEST_F(Driver, WhatTheHostSaysBeforeTheLaunchStaysForTheRun) {
    GameDriver driver(options());
    // The argument travels as text and arrives as the number 3. The bridge that stores it exists
    // before the launch, and the launch must not replace it; the restart below does, which puts
    // the index back to 0.
    ASSERT_TRUE(driver.hostCallback("doneLangageCode", "3"));  // before any launch, as the desktop does
    EXPECT_EQ(hNetworkMessage::SharedInstance()->languageIndex, 3);
    ASSERT_EQ(driver.launch(), GameDriver::LaunchResult::LAUNCHED);
    EXPECT_EQ(hNetworkMessage::SharedInstance()->languageIndex, 3) << "the launch is the loaded game's";
    driver.restart();
    EXPECT_EQ(hNetworkMessage::SharedInstance()->languageIndex, 0) << "a fresh bridge";
    // Two kinds of refusal, both told by the return value: an argument that is not a number, and a
    // callback name nobody knows.
    EXPECT_FALSE(driver.hostCallback("doneLangageCode", "three"));
    EXPECT_FALSE(driver.hostCallback("noSuchCallback", "1"));
}

TEST_F(Driver, ObserversComeAndGoEvenWhileTheyAreTold) {
    // On the heap, so the test can destroy the driver at the end while a subscription to it still
    // exists.
    auto driver = std::make_unique<GameDriver>(options());
    std::vector<std::string> told;
    // Makes one host call by hand, so each use tells the observers exactly one round.
    auto call = [] { host::callStaticVoid("a/B", "ping", "()V"); };

    GameDriver::Subscription a =
        driver->onHostCall([&](const host::Call& c) { told.push_back("a:" + c.method); });
    GameDriver::Subscription gone = driver->onHostCall([&](const host::Call&) { told.push_back("gone"); });
    gone.cancel();
    // Declared before it is assigned, because the lambda captures it by reference and cancels
    // through it. The cancel happens while the driver is going through its observers, so that walk
    // has to cope with an entry that ends itself.
    GameDriver::Subscription self;
    self = driver->onHostCall([&](const host::Call&) {
        told.push_back("once");
        self.cancel();  // from inside its own call
    });
    call();
    call();
    // The first call tells "a" and then "once"; by the second, "once" has cancelled itself. "gone"
    // was cancelled before either call and does not appear.
    EXPECT_EQ(told, (std::vector<std::string>{"a:ping", "once", "a:ping"}));

    // A subscription moved keeps its observer; dropping it ends it.
    told.clear();
    // The first call below still reaches the observer, now through `moved`. The block then moves
    // it into `dropped`, which ends at the brace, so the second call finds nobody and one entry is
    // all there is.
    GameDriver::Subscription moved = std::move(a);
    call();
    { GameDriver::Subscription dropped = std::move(moved); }
    call();
    EXPECT_EQ(told, std::vector<std::string>{"a:ping"});

    // One that comes while they are told is told too, and stays.
    told.clear();
    // The check for an active subscription stops the second call from registering a replacement.
    // The first call adds "later" and tells it in the same round, the second tells it again: two
    // entries.
    GameDriver::Subscription later;
    GameDriver::Subscription adder = driver->onHostCall([&](const host::Call&) {
        if (!later.active()) later = driver->onHostCall([&](const host::Call&) { told.push_back("later"); });
    });
    call();
    call();
    EXPECT_EQ(told, (std::vector<std::string>{"later", "later"}));

    int frames = 0;
    GameDriver::Subscription counter = driver->onFrame([&] { ++frames; });
    driver->frames(3);
    EXPECT_EQ(frames, 3);
    // The driver may go first: the subscription outlives it harmlessly.
    driver.reset();
    counter.cancel();
}

TEST_F(Driver, FramesStopWhenTheApplicationEnds) {
    GameDriver driver(options());
    int frames = 0;
    const GameDriver::Subscription counter = driver.onFrame([&] { ++frames; });
    driver.frames(2);
    eng::Director::getInstance()->end();
    // After the end neither way of running frames does anything: five frames and a whole second
    // are asked for, yet the observer's count and the director's both stay at 2.
    driver.frames(5);
    driver.advance(1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 2u);
}

TEST_F(Driver, AdvanceRunsWholeFramesRoundedUp) {
    struct Case {
        double interval;
        double seconds;
        uint64_t frames;
    };
    // Seconds divided by the interval, rounded up: 1.5 intervals make 2 frames, and 0.001 s at
    // 1/60 is 0.06 of a frame and makes 1. The quotient for a whole second may come out a hair
    // above 60, so rounding up has to allow for that.
    const Case cases[] = {
        {app::kFrameInterval, 0, 0},
        {app::kFrameInterval, app::kFrameInterval, 1},
        {app::kFrameInterval, app::kFrameInterval * 1.5, 2},
        {app::kFrameInterval, 1.0, 60},  // 59.94 frames a second
        {1.0 / 60.0, 1.0, 60},           // not 61 for the rounding of the interval
        {1.0 / 60.0, 0.001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.interval);
        GameDriver::Options o = options();
        o.frameInterval = c.interval;
        // A driver for each case starts the director's total at zero, so it can be compared
        // directly with the case's count.
        GameDriver driver(o);
        driver.advance(c.seconds);
        EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), c.frames);
    }
}

TEST_F(Driver, TimesCountFromTheLaunch) {
    GameDriver driver(options());
    // Before a launch the time runs from the driver's set-up, so this reads as about 2; the launch
    // then puts it back to exactly 0. The tolerance is one frame because advance rounds up to
    // whole frames.
    driver.advance(2);
    EXPECT_NEAR(driver.secondsSinceLaunch(), 2.0, app::kFrameInterval);
    driver.launch();
    EXPECT_EQ(driver.secondsSinceLaunch(), 0.0);
    driver.advance(1);
    EXPECT_NEAR(driver.secondsSinceLaunch(), 1.0, app::kFrameInterval);
}

TEST_F(Driver, TapsANodeAtItsCentreAsShown) {
    GameDriver driver(options());
    auto* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    int taps = 0;
    // An item takes a normal and a selected picture. Bare nodes with a size are enough to give it
    // an area to hit, and each call makes a separate one.
    auto picture = [] {
        eng::Node* n = eng::Node::create();
        n->setContentSize(eng::Size(40, 20));
        return n;
    };
    eng::MenuItemSprite* item = eng::MenuItemSprite::create(picture(), picture(), [&](eng::Ref*) { ++taps; });
    eng::Menu* menu = eng::Menu::create(item);
    menu->setPosition(300, 500);
    menu->setScale(2.f);  // what is shown, not the node's own units
    director->getRunningScene()->addChild(menu);
    driver.frames(1);

    // The 40 by 20 item is shown 80 by 40, so its centre has to be carried through the menu's
    // position and scale before the touch is sent.
    EXPECT_TRUE(driver.tapNode(item));
    EXPECT_EQ(taps, 1);
    const uint64_t before = director->getTotalFrames();
    EXPECT_FALSE(driver.tapNode(nullptr));
    EXPECT_EQ(director->getTotalFrames(), before) << "no node, no frame";
}

TEST_F(Driver, AReplyLandsInTheFirstFrameWhenTheDriverWaitsForIt) {
    GameDriver::Options o = options();
    // Makes the frame wait for the reply. Without it, the count after one frame would depend on
    // how soon the worker thread gives up.
    o.httpRepliesInNextFrame = true;
    GameDriver driver(o);
    int replies = 0;
    // Nobody listens there: the transfer fails on the client's worker, as fast or slow as it is.
    const std::string url = "https://127.0.0.1:" + std::to_string(support::closedLoopbackPort()) + "/policy";
    eng::HttpClient::getInstance()->get({.url = url}, [&](const eng::HttpResponse& r) {
        EXPECT_FALSE(r.succeed);
        ++replies;
    });
    driver.frames(1);
    EXPECT_EQ(replies, 1);
}

TEST_F(Driver, DrawsTheRunningSceneWithoutRunningAFrame) {
    GameDriver::Options o = options();
    o.drawing = false;
    GameDriver driver(o);
    EXPECT_FALSE(driver.drawScene()) << "no scene yet";
    auto* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    director->getRunningScene()->addChild(eng::LayerColor::create(eng::Color4B(9, 9, 9, 255), 10, 10));
    driver.frames(1);  // the scene starts running; nothing is drawn
    ASSERT_EQ(device()->framesDrawn(), 0u);
    // An explicit request draws even though drawing is switched off, and it leaves the director's
    // frame total at 1.
    EXPECT_TRUE(driver.drawScene());
    EXPECT_EQ(device()->framesDrawn(), 1u);
    EXPECT_GT(device()->lastFrame().triangles, 0u);
    EXPECT_EQ(director->getTotalFrames(), 1u);
}

TEST_F(Driver, AStepRunsTheFramesWhoseWallTimeHasComeAndDrawsTheLastOnlyWhenItChanged) {
    double wall = 100;  // a virtual wall clock, moved by the test
    int pumps = 0;
    GameDriver::Options o = options();
    o.wallClock = [&] { return wall; };
    // Counts the calls and answers true each time, since the count is at least 1 after the
    // increment; the user never quits here.
    o.pumpInput = [&] { return ++pumps > 0; };
    o.drawOnlyChanges = true;
    o.wallClockSpeed = 2;  // two frames per frame interval of wall time
    GameDriver driver(o);
    auto* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    eng::Sprite* mover = eng::Sprite::create();
    director->getRunningScene()->addChild(mover);
    // At double speed a frame falls due every half interval of wall time. The table below counts
    // in this unit.
    const double step = app::kFrameInterval / 2;

    struct Turn {
        const char* what;
        double wallAfter;  // seconds after the first step
        bool move;         // the sprite moves before the step
        uint64_t frames;   // frames run in all, after the step
        uint64_t drawn;    // frames drawn in all
        double wait;       // what the step says it may sleep
    };
    // Frames fall due at 0, 1, 2, 3 and so on, in steps. At 3.25 those at 1, 2 and 3 run, making 4
    // in all, and the next is 0.75 away. At 5.5 those at 4 and 5 run, making 6, with 0.5 to wait.
    // After 60 seconds the backlog is dropped: one frame runs and the wait is a full step.
    const Turn turns[] = {
        {"the first frame is due at once, and drawn", 0, false, 1, 1, step},
        {"half a frame later nothing is due", step * 0.5, false, 1, 1, step * 0.5},
        {"three frames due, nothing changed: none drawn", step * 3.25, false, 4, 1, step * 0.75},
        {"the sprite moved: the last of the frames due is drawn", step * 5.5, true, 6, 2, step * 0.5},
        {"a stall: counting starts afresh with one frame", 60, false, 7, 2, step},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.what);
        // Set from the start each turn, not added up. The start is 100 and not 0, so the driver
        // has to measure from its first step.
        wall = 100 + t.wallAfter;
        if (t.move) mover->setPosition(mover->getPosition() + eng::Vec2(1, 0));
        EXPECT_NEAR(driver.step(), t.wait, 1e-9);
        EXPECT_EQ(director->getTotalFrames(), t.frames);
        EXPECT_EQ(device()->framesDrawn(), t.drawn);
    }
    EXPECT_EQ(pumps, 5) << "the input is pumped once a step";
}

TEST_F(Driver, RunWaitsAsTheStepsSayUntilTheInputSaysTheUserQuit) {
    double wall = 0;
    std::vector<double> waits;
    int frames = 0;
    GameDriver::Options o = options();
    o.wallClock = [&] { return wall; };
    // The wait itself moves the clock. Otherwise wall time would stand still, no second frame
    // would fall due and run would not return.
    o.idle = [&](double seconds) {
        waits.push_back(seconds);
        wall += seconds;
    };
    o.pumpInput = [&] { return frames < 3; };
    GameDriver driver(o);
    const GameDriver::Subscription counter = driver.onFrame([&] { ++frames; });
    driver.run();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
    // Three frames' time passed in the waits, none of which was longer than a frame.
    double waited = 0;
    // A wait of 0 would make the loop spin and one longer than a frame would make the next frame
    // late; the small margin absorbs rounding.
    for (double w : waits) {
        EXPECT_GT(w, 0.0);
        EXPECT_LE(w, app::kFrameInterval + 1e-9);
        waited += w;
    }
    // The wait after the third frame still takes place, because the input is asked again only in
    // the following step. Hence three intervals, not two.
    EXPECT_NEAR(waited, 3 * app::kFrameInterval, 1e-9);
    EXPECT_EQ(driver.step(), 0.0) << "nothing runs once ended";
    EXPECT_EQ(frames, 3);
}

}  // namespace
