// The application entry and the engine's teardown.
#include <random>
#include <string>
#include <vector>

#include "CoreFixtures.h"
#include "engine/headless/HeadlessDevices.h"

using namespace eng;

namespace {

class ApplicationTest : public support::EngineTest {};

class CountingApp : public Application {
public:
    bool launchResult = true;
    bool stopLoop = false;
    int launched = 0;
    bool applicationDidFinishLaunching() override {
        ++launched;
        if (!launchResult) return false;
        auto* scene = Scene::create();
        // Ends the run after three frames, or stops the frame loop then.
        scene->schedule(
            [this](float) {
                if (++frames != 3) return;
                if (stopLoop)
                    Director::getInstance()->stopAnimation();
                else
                    Director::getInstance()->end();
            },
            0.f, "count");
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int frames = 0;
};

}  // namespace

TEST_F(ApplicationTest, RunLaunchesAndRunsFramesUntilTheDirectorEnds) {
    {
        CountingApp app;
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.run(100), 0);
        EXPECT_EQ(app.launched, 1);
        EXPECT_EQ(app.frames, 3);
        EXPECT_EQ(director()->getTotalFrames(), 3u);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        // A stopped frame loop ends the run too: nothing could start it again.
        Director::destroyInstance();  // a director that has not ended
        CountingApp stopping;
        stopping.stopLoop = true;
        EXPECT_EQ(stopping.run(), 0);
        EXPECT_EQ(stopping.frames, 3);
        EXPECT_EQ(director()->getTotalFrames(), 3u);
    }
    CountingApp failing;
    failing.launchResult = false;
    EXPECT_EQ(failing.run(100), 1);
}

TEST_F(ApplicationTest, PlatformLogWritesOneTaggedLine) {
    testing::internal::CaptureStderr();
    platformLog("main", "loaded");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/main: loaded\n");

    // A host's own log gets the same lines while its sink is set, and none after.
    std::vector<std::string> sunk;
    setPlatformLogSink(
        [](void* context, const char* tag, const char* text) {
            static_cast<std::vector<std::string>*>(context)->push_back(std::string(tag) + "|" + text);
        },
        &sunk);
    testing::internal::CaptureStderr();
    platformLog("records", "not saved");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/records: not saved\n");
    setPlatformLogSink(nullptr, &sunk);
    platformLog("main", "after");
    EXPECT_EQ(sunk, std::vector<std::string>{"records|not saved"});
}

// The engine owns every single object of the engine: dropping it, with a scene running and objects
// still waiting in the release pool, leaves nothing behind, and the next engine starts fresh.
TEST(EngineLifetime, DroppingTheEngineLeavesNothingBehindAndTheNextStartsFresh) {
    const int before = fixture::Probe::alive();
    {
        Engine engine(headless::backend());
        Director* director = Director::getInstance();
        director->setView(View::createWithRect("test", Rect(0, 0, 480, 800)));
        director->runWithScene(Scene::create());
        director->getRunningScene()->addChild(fixture::Probe::create("p"));
        director->getRunningScene()->schedule([](float) {}, 0.f, "t");
        for (int i = 0; i < 2; ++i) director->mainLoop();
        Random::seed(7);
        Random::next();
        fixture::Probe::create("waiting");  // still in the release pool when the engine goes
        ASSERT_GT(AutoreleasePool::pending(), 0u);
    }
    EXPECT_EQ(Engine::current(), nullptr);
    EXPECT_EQ(fixture::Probe::alive(), before);

    Engine next(headless::backend());
    EXPECT_EQ(Director::peekInstance(), nullptr);
    EXPECT_EQ(AutoreleasePool::pending(), 0u);
    // The random engine is back at the standard's default seed.
    std::mt19937 reference(5489u);
    EXPECT_EQ(Random::next(), int32_t(reference() >> 1));
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}
