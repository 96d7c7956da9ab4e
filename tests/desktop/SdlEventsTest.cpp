// Window events to engine events: the mouse is the finger, Escape and Backspace the back key,
// minimising and hiding move the application between background and foreground (the focus does not).
#include <SDL.h>

#include <algorithm>
#include <optional>

#include "SdlRenderFixture.h"

namespace desktop_test {
namespace {

struct RecordingApp : eng::Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationScreenSizeChanged(int w, int h) override {
        calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    std::vector<std::string> calls;
};

/// A press or release of `button` at the window pixel `at`.
SDL_Event mouseButton(Uint32 type, Uint8 button, SDL_Point at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

/// The window's size changed to w x h.
SDL_Event sizeChanged(int w, int h) {
    SDL_Event e = window(SDL_WINDOWEVENT_SIZE_CHANGED);
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

class SdlEventsTest : public SdlRenderFixture {
protected:
    void SetUp() override {
        SdlRenderFixture::SetUp();
        // The current application from here on: made after the session's own (the one its set-up
        // loaded with the library), which it stands in for.
        app.emplace();
        setUpListeners();
    }
    void TearDown() override {
        app.reset();
        SdlRenderFixture::TearDown();
    }
    /// Listeners on a scene of its own that note every touch and key they get.
    void setUpListeners() {
        auto* touches = eng::EventListenerTouchOneByOne::create();
        auto note = [this](const char* phase, eng::Touch* t) {
            const eng::Vec2 p = t->getLocation();
            seen.push_back(std::string(phase) + " " + std::to_string(int(std::lround(p.x))) + "," +
                           std::to_string(int(std::lround(p.y))));
        };
        touches->onTouchBegan = [note](eng::Touch* t, eng::Event*) {
            note("began", t);
            return true;
        };
        touches->onTouchMoved = [note](eng::Touch* t, eng::Event*) { note("moved", t); };
        touches->onTouchEnded = [note](eng::Touch* t, eng::Event*) { note("ended", t); };
        touches->onTouchCancelled = [note](eng::Touch* t, eng::Event*) { note("cancelled", t); };
        auto* keys = eng::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](eng::KeyCode k, eng::Event*) {
            seen.push_back("key down " + std::to_string(int(k)));
        };
        keys->onKeyReleased = [this](eng::KeyCode k, eng::Event*) {
            seen.push_back("key up " + std::to_string(int(k)));
        };
        touchListener.listenWithSceneGraphPriority(touches, scene());
        keyListener.listenWithSceneGraphPriority(keys, scene());
        frame();  // the scene is running and its listeners are live
    }

    /// Feeds the events, then runs the frame that dispatches what they queued.
    void feed(const std::vector<SDL_Event>& events) {
        for (const SDL_Event& e : events) EXPECT_TRUE(events_.handle(e));
        eng::Director::getInstance()->mainLoop();
    }

    std::optional<RecordingApp> app;
    eng::sdl::SdlEvents events_;
    std::vector<std::string> seen;
    eng::ListenerHandle touchListener, keyListener;  // on the scene, for the whole test
};

TEST_F(SdlEventsTest, LeftMouseButtonIsTheFingerInDesignCoordinates) {
    // Window pixels (top left origin) of a 480 x 800 window are design units with y flipped.
    feed({mouseMotion(10, 10),  // no button held: nothing
          mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, {50, 50}),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, {50, 50}),
          mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {100, 700}), mouseMotion(120, 650),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {130, 640})});
    EXPECT_EQ(seen, (std::vector<std::string>{"began 100,100", "moved 120,150", "ended 130,160"}));
}

// In a letterboxed window (960 x 800, the design area in the middle 480 pixels) the mouse maps
// through the same viewport as the picture: the design area's corners are the design's corners.
class LetterboxedEventsTest : public SdlEventsTest {
protected:
    void SetUp() override {
        setUpSurface(960, 800, true);
        SdlEventsTest::setUpListeners();
    }
};

TEST_F(LetterboxedEventsTest, TheMouseMapsThroughTheLetterbox) {
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {240, 800}), mouseMotion(480, 400),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {720, 0})});
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0,0", "moved 240,400", "ended 480,800"}));
    seen.clear();
    // In a bar: left of the design area, where nothing of the game is.
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {120, 400}),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {120, 400})});
    EXPECT_EQ(seen, (std::vector<std::string>{"began -120,400", "ended -120,400"}));
}

TEST_F(SdlEventsTest, ATouchScreensFingerPlaysLikeTheMouse) {
    // SDL turns a touch screen's finger into left-button events from its touch "mouse".
    SDL_Event down = mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {200, 300});
    SDL_Event move = mouseMotion(210, 310);
    SDL_Event up = mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {220, 320});
    down.button.which = up.button.which = move.motion.which = SDL_TOUCH_MOUSEID;
    feed({down, move, up});
    EXPECT_EQ(seen, (std::vector<std::string>{"began 200,500", "moved 210,490", "ended 220,480"}));
}

TEST_F(SdlEventsTest, LosingTheWindowMidTouchCancelsIt) {
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {100, 700}), window(SDL_WINDOWEVENT_LEAVE),
          mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, {100, 700})});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "began 100,100");
    EXPECT_EQ(seen[1].rfind("cancelled", 0), 0u) << seen[1];
}

TEST_F(SdlEventsTest, EscapeAndBackspaceAreTheBackKeyOthersGoToTheHook) {
    std::vector<int> others;
    events_.setOtherKeyHook([&](int k) { others.push_back(k); });
    feed({key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true), key(SDL_KEYUP, SDLK_ESCAPE),
          key(SDL_KEYDOWN, SDLK_BACKSPACE), key(SDL_KEYUP, SDLK_BACKSPACE), key(SDL_KEYDOWN, SDLK_F12),
          key(SDL_KEYUP, SDLK_F12)});
    EXPECT_EQ(seen, (std::vector<std::string>{"key down 6", "key up 6", "key down 6", "key up 6"}));
    EXPECT_EQ(others, std::vector<int>{SDLK_F12});
}

TEST_F(SdlEventsTest, MinimisingAndHidingMoveBetweenBackgroundAndForegroundTheFocusDoesNot) {
    using Calls = std::vector<std::string>;
    const struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        Calls calls;
        bool background;
    } cases[] = {
        // Another window of the desktop takes the focus: the game goes on (an online match too).
        {"focus lost", {window(SDL_WINDOWEVENT_FOCUS_LOST)}, {}, false},
        {"focus lost and back",
         {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {},
         false},
        {"minimised",
         {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED)},
         {"background"},
         true},
        {"minimised and restored",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED),
          window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {"background", "foreground"},
         false},
        // Hidden, the focus coming back does not bring the game to the front: being shown does.
        {"hidden, focus, shown",
         {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_FOCUS_GAINED),
          window(SDL_WINDOWEVENT_SHOWN)},
         {"background", "foreground"},
         false},
        {"minimised then hidden: one background",
         {window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_SHOWN),
          window(SDL_WINDOWEVENT_RESTORED)},
         {"background", "foreground"},
         false},
        {"sizes", {sizeChanged(300, 500), sizeChanged(1, 1)}, {"size 300x500", "size 1x1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events_ = eng::sdl::SdlEvents();
        app->calls.clear();
        feed(c.events);
        EXPECT_EQ(app->calls, c.calls);
        EXPECT_EQ(events_.inBackground(), c.background);
    }
}

TEST_F(SdlEventsTest, MinimisedAndTinyWindowsAreSaidOnceEach) {
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3; ++round)
        feed({window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED), sizeChanged(1, 1),
              sizeChanged(1, 300), sizeChanged(480, 800)});
    const std::string said = testing::internal::GetCapturedStderr();
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("minimised"), 1u) << said;
    EXPECT_EQ(count("too small"), 1u) << said;
    EXPECT_EQ(count("\n"), 2u) << said;  // nothing else
    // The game still heard every change.
    EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "background"), 3);
    EXPECT_EQ(std::count(app->calls.begin(), app->calls.end(), "size 1x1"), 3);
}

TEST_F(SdlEventsTest, AnUncoveredWindowAsksForItsPictureAgainEvenInTheBackground) {
    int exposed = 0;
    events_.setExposedHook([&] { ++exposed; });
    feed({window(SDL_WINDOWEVENT_EXPOSED), window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_EXPOSED),
          window(SDL_WINDOWEVENT_MOVED)});
    EXPECT_EQ(exposed, 2);
    EXPECT_TRUE(events_.inBackground());
    device_->presentAgain();  // the offscreen surface has no window to show it in: nothing happens
}

TEST_F(SdlEventsTest, GoingToTheBackgroundMidTouchCancelsItAndQuitEndsThePump) {
    feed({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {240, 400}), window(SDL_WINDOWEVENT_MINIMIZED)});
    EXPECT_TRUE(events_.inBackground());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].rfind("cancelled", 0), 0u);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(events_.handle(quit));
}

}  // namespace
}  // namespace desktop_test
