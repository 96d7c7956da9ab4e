// The director: deferred scene replacement, the order of one frame, the frame loop switches, the
// autorelease pool, drawing through the render device, and the view's mapping of the window.
#include "CoreFixtures.h"
#include "engine/headless/HeadlessDevices.h"

using namespace eng;
using fixture::joined;
using fixture::Probe;

namespace {

// These tests start with an empty scene already running, drawing switched off and an empty log,
// all from CoreTest's SetUp. The tests switch drawing on themselves where they need it.
class DirectorTest : public fixture::CoreTest {};
// Derives from EngineTest directly because its test has to make the first runWithScene call
// itself; CoreTest's SetUp would have made it already.
class DirectorStartTest : public support::EngineTest {};

}  // namespace

TEST_F(DirectorStartTest, RunWithSceneStartsAtOnceAndReportsTheChange) {
    std::vector<Scene*> changes;
    // The callback is set before the scene runs, so the change made inside runWithScene is
    // recorded. Comparing the whole vector also proves that it was reported exactly once.
    director()->setSceneChangedCallback([&](Scene* s) { changes.push_back(s); });
    Scene* first = Scene::create();
    director()->runWithScene(first);
    EXPECT_EQ(runningScene(), first);
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(changes, std::vector<Scene*>{first});
    // The test never sets a size: a new scene already has that of the 480 x 800 design area.
    EXPECT_EQ(first->getContentSize(), Size(480, 800));
}

TEST_F(DirectorTest, ReplaceSceneTakesEffectAtTheStartOfTheNextFrame) {
    // The counter behind alive() is static and outlives a single test, so the checks compare with
    // this starting value and not with zero.
    const int before = Probe::alive();
    Probe* oldLayer = Probe::create("old", &log);
    scene->addChild(oldLayer);
    Scene* next = Scene::create();
    next->addChild(Probe::create("new", &log));
    int oldTicks = 0;
    // An interval of 0 fires once in every frame, so oldTicks counts the frames in which the old
    // scene's timers ran.
    oldLayer->schedule([&](float) { ++oldTicks; }, 0.f, "tick");

    // A button flow: replace the scene, then go on using the old one in the same callback.
    Node* popup = Node::create();
    scene->addChild(popup, 10, 77);
    oldLayer->scheduleOnce(
        [&](float) {
            // The switch is only noted here. The lines after it still work on the old scene, which
            // must stay the running one until the callback and its frame are over.
            director()->replaceScene(next);
            scene->removeChildByTag(77);
            oldLayer->setPosition(5, 5);
            log.push_back("asked");
        },
        0.f, "go");
    frames(1);
    EXPECT_EQ(runningScene(), scene);
    EXPECT_EQ(director()->getNextScene(), next);
    EXPECT_TRUE(oldLayer->isRunning());
    EXPECT_EQ(scene->getChildByTag(77), nullptr);
    // The "new" probe has logged nothing yet: its scene waits as the next scene and has not been
    // entered.
    EXPECT_EQ(joined(log), "old:enter asked");
    log.clear();

    // Without this reference the switch would free the old scene, and with it oldLayer, which the
    // checks below still read.
    RefPtr<Scene> oldScene(scene);
    frames(1);
    EXPECT_EQ(runningScene(), next);
    EXPECT_EQ(director()->getNextScene(), nullptr);
    // The old scene exits and is cleaned up completely before the new one enters, so the two never
    // run at the same time.
    EXPECT_EQ(joined(log), "old:exit old:cleanup new:enter");
    EXPECT_FALSE(oldScene->isRunning());
    // The one tick comes from the first frame. The second frame switches scenes before it gets to
    // the timers, so it adds none.
    EXPECT_EQ(oldTicks, 1) << "the old scene's timers stop with the switch";
    EXPECT_FALSE(oldLayer->isScheduled("tick"));
    // Drops the last reference to the old scene. Of the two probes made here, the one left is
    // "new", owned by the running scene; hence before + 1.
    oldScene = nullptr;
    EXPECT_EQ(Probe::alive(), before + 1) << "the old scene and its children are gone";
}

TEST_F(DirectorTest, TheLastReplacementAskedForWins) {
    const int before = Probe::alive();
    Scene* a = Scene::create();
    a->addChild(Probe::create("a", &log));
    Scene* b = Scene::create();
    b->addChild(Probe::create("b", &log));
    director()->replaceScene(a);
    // Overwrites the pending scene a before any frame has run. As a was never entered, it logs
    // neither an enter nor an exit, and once the frame has released it just b's probe is left.
    director()->replaceScene(b);
    frames(1);
    EXPECT_EQ(runningScene(), b);
    EXPECT_EQ(joined(log), "b:enter");
    EXPECT_EQ(Probe::alive(), before + 1) << "the scene never shown is released";
}

TEST_F(DirectorTest, OneFrameRunsInputThenUpdatesThenTimersThenActionsThenDrawing) {
    Probe* p = Probe::create("p", &log, Size(480, 800));
    scene->addChild(p);
    // The listener does not take the touch, so it logs "touch" for the began phase and nothing
    // afterwards.
    fixture::touchLogger(p, "touch", log);
    p->scheduleUpdate();
    p->schedule([&](float) { log.push_back("timer"); }, 0.f, "t");
    p->runAction(CallFunc::create([&] { log.push_back("action"); }));
    director()->setDrawingEnabled(true);
    // The "p:draw" entry at the end needs both drawing switched on and a device to draw through.
    director()->setRenderDevice(std::make_unique<headless::HeadlessRenderDevice>());
    // The touch is queued, not dispatched at once. The log is cleared after this line, so a
    // "touch" entry can only come from inside the frame.
    director()->queueTouch(EventDispatcher::TouchPhase::BEGAN, 1, Vec2(1, 1));
    log.clear();
    frames(1);
    EXPECT_EQ(joined(log), "touch p:update timer action p:draw");
}

TEST_F(DirectorTest, StoppedAnimationAndEndRunNoFrames) {
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, 0.f, "t");
    // While the animation is stopped a frame is skipped as a whole: no timer runs, and neither the
    // frame count nor the game time moves on.
    director()->stopAnimation();
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_DOUBLE_EQ(director()->getGameTime(), 0.0);
    director()->startAnimation();
    frames(2);
    EXPECT_EQ(ticks, 2);
    // Unlike stopAnimation, this is checked through isEnded as well. The tick count stays at the 2
    // reached before it, although two more frames are asked for.
    director()->end();
    EXPECT_TRUE(director()->isEnded());
    frames(2);
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, FramesDrawThroughTheRenderDeviceOnlyWhenDrawingIsOn) {
    auto device = std::make_unique<headless::HeadlessRenderDevice>();
    // The director takes over ownership of the device below, so this plain pointer is kept for
    // reading the counters. It is valid as long as the director holds the device.
    headless::HeadlessRenderDevice* dev = device.get();
    director()->setRenderDevice(std::move(device));
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 120)));
    LayerColor* hidden = LayerColor::create(Color4B(255, 0, 0, 255), 10, 10);
    hidden->setVisible(false);
    scene->addChild(hidden);
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 0)));  // fully transparent: not drawn
    // Drawing is still off from SetUp, so this frame runs without reaching the device.
    frames(1);
    EXPECT_EQ(dev->framesDrawn(), 0u);
    director()->setDrawingEnabled(true);
    frames(2);
    EXPECT_EQ(dev->framesDrawn(), 2u);
    // One filled rectangle is two triangles, so just the half-transparent layer was drawn; the
    // hidden or the transparent one would have added two more each. The figure belongs to the last
    // frame, not to the sum of both.
    EXPECT_EQ(dev->lastFrame().triangles, 2u);
}

TEST_F(DirectorTest, AFrameDrawsOnlyWhenThePictureChangedWhenAskedTo) {
    auto device = std::make_unique<headless::HeadlessRenderDevice>();
    headless::HeadlessRenderDevice* dev = device.get();
    director()->setRenderDevice(std::move(device));
    director()->setDrawingEnabled(true);
    director()->setDrawingOnlyChanges(true);
    Sprite* sprite = Sprite::create();
    Label* label = Label::createWithSystemFont("7", "", 20);
    ASSERT_NE(label, nullptr);
    ProgressTimer* gauge = ProgressTimer::create(Sprite::create());
    ASSERT_NE(gauge, nullptr);
    for (Node* n : {static_cast<Node*>(sprite), static_cast<Node*>(label), static_cast<Node*>(gauge)})
        scene->addChild(n);
    Node* offstage = Node::create();  // in no running scene
    // Nodes without a parent go when the pool is drained at the end of a frame. These references
    // keep offstage and spare alive over the many frames before their rows use them.
    RefPtr<Node> keepOffstage(offstage);
    Node* spare = Node::create();
    RefPtr<Node> keepSpare(spare);

    // One step of a running sequence: the change to make between two frames, and whether the next
    // frame has to draw because of it.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool drawn;
    };
    // The order of the rows matters, as each starts from the state the earlier ones left. "The
    // same place again" draws nothing because the row before it already moved the sprite to (3,
    // 4). The sprite stays hidden from "hidden" on, yet its later changes still count as changes.
    // Replacing the scene comes near the end because the sprite, label and gauge belong to the old
    // scene.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a move", [&] { sprite->setPosition(3, 4); }, true},
        {"the same place again", [&] { sprite->setPosition(3, 4); }, false},
        {"a scale", [&] { sprite->setScale(2.f); }, true},
        {"a turn", [&] { sprite->setRotation(90.f); }, true},
        {"hidden", [&] { sprite->setVisible(false); }, true},
        {"hidden again", [&] { sprite->setVisible(false); }, false},
        {"a fade", [&] { scene->setOpacity(100); }, true},
        {"a colour", [&] { sprite->setColor(Color3B(1, 2, 3)); }, true},
        {"a flip", [&] { sprite->setFlippedX(true); }, true},
        {"another z-order", [&] { sprite->setLocalZOrder(5); }, true},
        {"a text", [&] { label->setString("8"); }, true},
        {"the same text", [&] { label->setString("8"); }, false},
        {"a text colour", [&] { label->setTextColor(Color4B(9, 9, 9, 255)); }, true},
        {"a gauge", [&] { gauge->setPercentage(40.f); }, true},
        {"the same gauge", [&] { gauge->setPercentage(40.f); }, false},
        {"a node added", [&] { scene->addChild(spare); }, true},
        {"a node removed", [&] { spare->removeFromParent(); }, true},
        {"a node outside the scene moved", [&] { offstage->setPosition(9, 9); }, false},
        {"an action moving a node", [&] { sprite->runAction(MoveBy::create(1.f, Vec2(10, 0))); }, true},
        {"that action still going", [] {}, true},
        {"a change beside the scene", [&] { director()->markChanged(); }, true},
        {"a view of another size", [&] { director()->getView()->setFrameSize(240, 400); }, true},
        {"another scene", [&] { director()->replaceScene(Scene::create()); }, true},
        {"the new scene standing still", [] {}, false},
    };
    // Draws the set-up itself, so the first row, "nothing", starts with no change waiting.
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device counts all frames since it was made, so each row looks at the difference: 1
        // if its frame drew, 0 if not.
        const uint64_t before = dev->framesDrawn();
        c.change();
        frames(1);
        EXPECT_EQ(dev->framesDrawn() - before, c.drawn ? 1u : 0u);
        EXPECT_FALSE(director()->hasChangesToDraw()) << "a drawing takes what changed with it";
    }
    director()->setDrawingOnlyChanges(false);
    const uint64_t before = dev->framesDrawn();
    // Nothing changes between these two frames, yet both must draw once the switch is off.
    frames(2);
    EXPECT_EQ(dev->framesDrawn() - before, 2u) << "off, every frame draws";
}

TEST_F(DirectorTest, DestroyingTheDirectorEndsTheSceneAndFreesEverything) {
    const int before = Probe::alive();
    Probe* p = Probe::create("p", &log);
    scene->addChild(p);
    // The endless action, the timer and the touch listener are all still attached to p when the
    // director goes; none of them may keep it alive.
    p->runAction(RepeatForever::create(MoveBy::create(1.f, Vec2(1, 0))));
    p->schedule([](float) {}, 0.f, "t");
    fixture::touchLogger(p, "touch", log);
    frames(1);
    log.clear();
    Director::destroyInstance();
    // Destroying the director takes the scene down in the usual order, exit before clean-up, and
    // not by merely freeing it.
    EXPECT_EQ(joined(log), "p:exit p:cleanup");
    EXPECT_EQ(Director::peekInstance(), nullptr);
    // Releases whatever still waits in the pool, so that the count below shows real leaks and not
    // objects due to go anyway.
    AutoreleasePool::drain();
    EXPECT_EQ(Probe::alive(), before);
}

TEST_F(DirectorTest, ViewMapsWindowPixelsToDesignUnits) {
    // The pixel is given in the window and should map to the design point; visible and origin
    // describe the part of the design space that the frame shows.
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        Vec2 pixel, design;
        Size visible;
        Vec2 origin;
    };
    // Window pixels count down from the top, design units up from the bottom, so pixel (0, 0) is
    // design (0, 800). In "no border crops" the larger scale, 960 / 480 = 2, wins: 800 / 2 = 400
    // units of height stay visible, starting at (800 - 400) / 2 = 200. In the fixed height row the
    // scale is 1, so 960 units of width are visible and the origin lies at (480 - 960) / 2 = -240.
    const Case cases[] = {
        {"exact fit, same size",
         {480, 800},
         ResolutionPolicy::EXACT_FIT,
         {0, 0},
         {0, 800},
         {480, 800},
         {0, 0}},
        {"exact fit, twice",
         {960, 1600},
         ResolutionPolicy::EXACT_FIT,
         {960, 1600},
         {480, 0},
         {480, 800},
         {0, 0}},
        {"exact fit stretches one axis",
         {480, 1000},
         ResolutionPolicy::EXACT_FIT,
         {240, 500},
         {240, 400},
         {480, 800},
         {0, 0}},
        {"show all leaves side borders",
         {960, 800},
         ResolutionPolicy::SHOW_ALL,
         {240, 0},
         {0, 800},
         {480, 800},
         {0, 0}},
        {"no border crops",
         {960, 800},
         ResolutionPolicy::NO_BORDER,
         {480, 400},
         {240, 400},
         {480, 400},
         {0, 200}},
        {"fixed height shows more width on a wide window",
         {960, 800},
         ResolutionPolicy::FIXED_HEIGHT,
         {240, 0},
         {0, 800},
         {960, 800},
         {-240, 0}},
        {"fixed width shows more height on a tall window",
         {480, 1000},
         ResolutionPolicy::FIXED_WIDTH,
         {0, 900},
         {0, 0},
         {480, 1000},
         {0, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View* view = View::createWithRect("t", Rect(Vec2(), c.frame));
        view->setDesignResolutionSize(480, 800, c.policy);
        EXPECT_EQ(view->windowToDesign(c.pixel), c.design);
        EXPECT_EQ(view->getVisibleSize(), c.visible);
        EXPECT_EQ(view->getVisibleOrigin(), c.origin);
    }
    // The views made in the loop stand apart from the director's own, which still reports the
    // original design size.
    EXPECT_EQ(director()->getWinSize(), Size(480, 800));
    EXPECT_EQ(director()->getVisibleSize(), Size(480, 800));

    // A new frame size (a resized window) keeps the design area and its policy.
    View* view = director()->getView();
    view->setFrameSize(960, 1000);
    EXPECT_EQ(view->getFrameSize(), Size(960, 1000));
    // The bottom right pixel maps to the bottom right design corner, with 960 / 480 = 2 across and
    // 1000 / 800 = 1.25 down: the axes are still stretched separately after the resize.
    EXPECT_EQ(view->windowToDesign(Vec2(960, 1000)), Vec2(480, 0));
    EXPECT_EQ(director()->getWinSize(), Size(480, 800));
}

// A letterboxed view shows the whole design area at its own aspect in a frame of any shape, bars
// beside or above and below it, whatever the policy asks; a frame pixel maps to the design point
// drawn there, in the bars too (outside the design area), and a resize keeps the letterbox.
TEST_F(DirectorTest, ALetterboxedViewKeepsTheAspectAndMapsPixelsThroughTheSameViewport) {
    struct Case {
        const char* name;
        Size frame;
        ResolutionPolicy policy;
        Rect viewport;
        Vec2 pixel, design;
    };
    // The scale is the smaller of the two ratios, and the viewport is centred. For the 600 x 400
    // frame that is min(1.25, 0.5) = 0.5, so the viewport is 240 x 400 and starts at (600 - 240) /
    // 2 = 180. Pixel (300, 200) then maps to (300 - 180) / 0.5 = 240 across and (400 - 200) / 0.5
    // = 400 up.
    const Case cases[] = {
        {"the design's own shape fills the frame",
         {240, 400},
         ResolutionPolicy::EXACT_FIT,
         {0, 0, 240, 400},
         {120, 100},
         {240, 600}},
        {"a wide frame: bars left and right",
         {960, 800},
         ResolutionPolicy::EXACT_FIT,
         {240, 0, 480, 800},
         {240, 800},
         {0, 0}},
        {"a wide frame's left bar is left of the design area",
         {960, 800},
         ResolutionPolicy::EXACT_FIT,
         {240, 0, 480, 800},
         {120, 400},
         {-120, 400}},
        {"a tall frame: bars above and below",
         {480, 1000},
         ResolutionPolicy::EXACT_FIT,
         {0, 100, 480, 800},
         {480, 100},
         {480, 800}},
        {"a small wide frame scales down",
         {600, 400},
         ResolutionPolicy::EXACT_FIT,
         {180, 0, 240, 400},
         {300, 200},
         {240, 400}},
        {"no border shows all too",
         {960, 800},
         ResolutionPolicy::NO_BORDER,
         {240, 0, 480, 800},
         {720, 0},
         {480, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View* view = View::createWithRect("t", Rect(Vec2(), c.frame));
        view->setDesignResolutionSize(480, 800, c.policy);
        view->setLetterbox(true);
        EXPECT_EQ(view->getResolutionPolicy(), c.policy) << "the game's policy stays as it set it";
        // One scale for both axes is what keeps the aspect, even under EXACT_FIT, which otherwise
        // stretches each axis on its own.
        EXPECT_EQ(view->getScaleX(), view->getScaleY());
        EXPECT_EQ(view->getViewport().origin, c.viewport.origin);
        EXPECT_EQ(view->getViewport().size, c.viewport.size);
        EXPECT_EQ(view->windowToDesign(c.pixel), c.design);
        // Holds for NO_BORDER too, which without the letterbox shows just 480 x 400 of the design
        // area in this frame.
        EXPECT_EQ(view->getVisibleSize(), Size(480, 800));
        EXPECT_EQ(view->getVisibleOrigin(), Vec2(0, 0));
    }

    View* view = View::createWithRect("t", Rect(0, 0, 480, 800));
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::EXACT_FIT);
    view->setLetterbox(true);
    view->setFrameSize(960, 400);                                          // the window resized
    view->setDesignResolutionSize(480, 800, ResolutionPolicy::EXACT_FIT);  // as the application does then
    // The letterbox has to survive both calls above. The scale is min(960 / 480, 400 / 800) = 0.5,
    // giving a viewport 240 wide with (960 - 240) / 2 = 360 to its left.
    EXPECT_EQ(view->getViewport().origin, Vec2(360, 0));
    EXPECT_EQ(view->getViewport().size, Size(240, 400));
    view->setLetterbox(false);
    EXPECT_EQ(view->getViewport().size, Size(960, 400)) << "without it the frame is stretched over";
}
