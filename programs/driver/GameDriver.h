#pragma once
// One game session without a phone: the engine set up as the phone's platform sets it up (render
// and audio devices, the asset set on the search path, a writable directory, the 480 x 800 view,
// the frame interval, a seeded random engine, a fixed clock when asked), the library loaded in it
// (the application object and the game's objects, as the phone's load hook makes them), the
// application launched, and everything a player or the host application does to it (taps, keys, game time,
// background and foreground, host answers and callbacks, online messages, the process ending and
// starting again). What it does is seen through observers: host calls, audio, scene changes,
// frames.
//
// torvanel-sim, the desktop program, the tests and the benchmarks all run the game on it. Main
// thread only. The engine's and the game's single objects belong to the session: one driver at a
// time, and each starts from a fresh engine. Time passes only through frames(), advance(), tap()
// and key().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/AppConstants.h"
#include "engine/Engine.h"
#include "engine/headless/HeadlessDevices.h"
#include "host/Host.h"
#include "state/TurnPhase.h"

class GameDriver {
public:
    struct Options {
        /// Searched in this order for assets; empty: the generated asset set.
        std::vector<std::string> searchPaths;
        /// Where the record file, the key-value store and the host's files live. Empty: a fresh
        /// temporary directory, removed with the driver.
        std::string writableDir;
        /// Seeds the random engine at every set-up; none: the engine's own default sequence.
        std::optional<uint32_t> seed;
        /// What the engine clock reports (seconds since the epoch); none: the system clock.
        std::optional<int64_t> clock;
        double frameInterval = app::kFrameInterval;
        /// The window in pixels; the design area is stretched over it.
        eng::Size viewSize{app::kDesignWidth, app::kDesignHeight};
        /// The devices the engine draws and plays through.
        eng::Backend backend = eng::headless::backend();
        /// The window is one the user can make any shape (the desktop's): the design area keeps
        /// its aspect in it, with bars around it, instead of being stretched (the view's letterbox).
        bool letterbox = false;
        /// False: frames are not drawn (simulations and tests that need no pictures).
        bool drawing = true;
        /// Hands the director and the audio player devices of its own making, at the first set-up
        /// and at every restart (a window). Unset: the backend's.
        std::function<void()> installDevices;
        /// Each frame first waits (up to a minute) for the HTTP replies pending, so that a reply
        /// lands in the first frame after its request however fast the network is: a script's
        /// trace then does not depend on it. Off, replies come when they come.
        bool httpRepliesInNextFrame = false;
        /// Above 0: game time follows the wall clock times this factor (a frame runs only when
        /// its time has come), so that two processes meet on a broker. 0: frames run as fast as
        /// they are asked for, and game time owes nothing to the wall clock.
        double wallClockSpeed = 0;
        /// How a run following the wall clock waits for the next frame's time: at most `seconds`,
        /// back earlier when something arrives (a window's event, the online host's link). Unset:
        /// it sleeps.
        std::function<void(double seconds)> idle;
        /// Called before a frame waits, for its time or for HTTP replies: what the run wrote so
        /// far can be handed on there (the simulator flushes its buffered trace).
        std::function<void()> beforeWait;
        /// Before each frame frames() runs and at each step(): hands the program's input to the
        /// engine (a window's events). False: the user asked to quit, and the director ends.
        std::function<bool()> pumpInput;
        /// The wall clock that pacing follows, in seconds from any start. Unset: the steady clock.
        std::function<double()> wallClock;
        /// A frame draws only when the picture changed (Director::setDrawingOnlyChanges): a
        /// window keeps its last picture. Off: every frame draws (benchmarks of drawing).
        bool drawOnlyChanges = false;
    };

    /// Keeps an observer subscribed until it is dropped; harmless after the driver went.
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { cancel(); }
        Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) {
            other.cancel_ = nullptr;
        }
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        void cancel();
        bool active() const { return bool(cancel_); }

    private:
        friend class GameDriver;
        explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
        std::function<void()> cancel_;
    };

    enum class LaunchResult {
        LAUNCHED,
        NO_APPLICATION,  // loading the library made no application object
        REFUSED,         // the launch sequence answered false
    };

    /// The headless defaults: every frame drawn, no seed, the system clock.
    GameDriver();
    explicit GameDriver(Options options);
    /// Ends the session (see shutdown()).
    ~GameDriver();
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    /// Ends the application, then the engine, as a process exit would; removes the temporary
    /// writable directory. Nothing may be done with the driver afterwards.
    void shutdown();
    /// The process ends and starts again: the application, the game's objects and the engine go,
    /// then the engine is set up afresh on the same writable directory (so the record file and the
    /// key-value store carry over), with the same options and clock, and the library is loaded
    /// in it. Host answers stay, and so do the observers. The application is not launched again.
    void restart();

    // ---- the application ----------------------------------------------------------------------
    /// The host loads the library again: a new application object with new game objects (the old
    /// ones go), not launched. The set-up (the constructor, restart()) loads it already.
    void loadLibrary();
    /// Runs the launch sequence on the application loaded with the process (loading the library
    /// again first when it was launched before or there is none). Trace times count from here.
    LaunchResult launch();
    /// Whether launch() was called since the engine was last set up.
    bool launched() const { return launched_; }
    /// The application goes to the background / comes back; false (and nothing happens) before
    /// the launch, as the phone's activity reports neither before it starts the game.
    bool background();
    bool foreground();

    // ---- time and input ----------------------------------------------------------------------
    /// Runs n frames (fewer when the application ends on the way).
    void frames(int n);
    /// One turn of a frame loop that follows the wall clock (at the wall clock speed, 1 while that
    /// is 0): the input (Options::pumpInput), then every frame whose time has come, each told to
    /// the frame observers, only the last of them drawn, and that only when drawing (and, with
    /// drawOnlyChanges, only when the picture changed). A loop that fell far behind (a stall)
    /// starts counting afresh rather than racing. Returns the seconds until the next frame is due:
    /// how long the loop may wait (for an event, at most). For a main loop outside the program
    /// (a browser's), one call per turn; run() is the program's own loop.
    double step();
    /// step(), then the wait it allows (Options::idle), until the director ends.
    void run();
    /// Runs frames for that much game time, rounded up to whole frames of the current interval.
    void advance(double seconds);
    /// Runs frames until `done` holds (asked after each frame) or `seconds` of game time pass;
    /// whether it came to hold.
    bool runUntil(const std::function<bool()>& done, double seconds);
    /// Game time follows the wall clock times `speed` from now on (0: it does not); see Options.
    void setWallClockSpeed(double speed);
    double wallClockSpeed() const { return options_.wallClockSpeed; }
    /// A finger down and up at design coordinates (origin bottom left); runs the frame that
    /// dispatches it.
    void tap(float x, float y);
    /// A tap on the centre of a node as shown on the screen; false (and no frame) for no node.
    bool tapNode(eng::Node* node);
    /// A key pressed and released; runs the frame that dispatches it.
    void key(eng::KeyCode code);
    /// Draws the running scene into the render device once, as a frame would, without running
    /// one (no time passes): the picture a program that does not draw its frames shows when asked.
    /// False when there is no scene or view to draw.
    bool drawScene();

    /// Seconds of game time since the last launch (since the set-up before one).
    double secondsSinceLaunch() const;
    /// Seeds the random engine now.
    void seed(uint32_t value);
    /// The current time the engine clock reports from now on, restarts included.
    void setClock(int64_t epochSeconds);
    std::optional<int64_t> clock() const { return options_.clock; }

    // ---- the host ----------------------------------------------------------------------------
    /// The native host's static method (a row of host/HostMethods.h) answers `value` from now on
    /// (nothing for a void method).
    void answer(const host::Method& method, host::Result value);
    /// The method cannot be found again.
    void withdraw(const host::Method& method);
    /// An exported host callback by name (doneLangageCode 1); false when none has that name or the
    /// argument does not fit it.
    bool hostCallback(const std::string& name, const std::string& arg);
    /// An online message, as the host hands it over.
    void onlineMessage(const std::vector<uint8_t>& bytes);

    /// The locale the user's messages are shown in: LC_ALL, else LC_MESSAGES, else LANG ("" when
    /// none is set). The programs take their language and the player's nation from it.
    static std::string localeFromEnvironment();

    // ---- what the game shows and keeps ---------------------------------------------------------
    /// The class of the main layer of a scene (its first child), "Scene" for an empty one: what
    /// a scene change is called in the trace.
    static std::string sceneName(eng::Scene* scene);
    /// sceneName() of the running scene, "" when none runs.
    std::string screen() const;
    /// The record file as keys and values (empty when it is missing or unreadable).
    eng::ValueMap records() const;
    /// One value of the record file, "" when missing.
    std::string record(const std::string& key) const;
    /// The one given or the temporary one made for the session, absolute (a relative one is the
    /// working directory's), ending with "/".
    const std::string& writableDir() const { return writableDir_; }

    // ---- observers ---------------------------------------------------------------------------
    /// Every host static call after it was made, found or not.
    [[nodiscard]] Subscription onHostCall(std::function<void(const host::Call&)> observer);
    /// Every audio event (effects, music, the audio engine's end).
    [[nodiscard]] Subscription onAudio(std::function<void(const eng::AudioEvent&)> observer);
    /// Every new running scene.
    [[nodiscard]] Subscription onSceneChange(std::function<void(eng::Scene*)> observer);
    /// After every frame the driver runs.
    [[nodiscard]] Subscription onFrame(std::function<void()> observer);
    /// Every online message after the game was handed it (by a script or by a host side).
    [[nodiscard]] Subscription onOnlineMessage(std::function<void(const std::vector<uint8_t>&)> observer);
    /// Every change of the turn phase, with the phase left and the one entered.
    [[nodiscard]] Subscription onPhaseChange(std::function<void(TurnPhase from, TurnPhase to)> observer);

    struct Observers;  // the subscribers, shared with their subscriptions

private:
    /// The frames that `seconds` of game time take at the frame interval, at most INT_MAX.
    static long long framesFor(double seconds);
    void setUpEngine();
    /// In the wall clock's mode, waits until the next frame's time has come.
    void paceFrame();
    /// One frame: the HTTP replies it waits for, the director's frame, the frame observers.
    void runFrame();
    /// Options::pumpInput; false (and the director ended) when the user quit.
    bool pumpInput();
    double wallNow() const;
    /// Seconds of wall time per frame at `speed`.
    static double frameStep(double speed);
    void endGame();
    void endEngine();

    Options options_;
    std::unique_ptr<eng::Engine> engine_;
    std::string writableDir_;
    bool ownsWritableDir_ = false;
    bool launched_ = false;
    bool shutDown_ = false;
    double launchTime_ = 0;  // game time at launch()
    double paceStart_ = -1;  // wall clock seconds when pacing last started (-1: not yet)
    long long pacedFrames_ = 0;
    std::shared_ptr<Observers> observers_;
};
