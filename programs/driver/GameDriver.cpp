/*
 * Runs the whole game inside a program: it sets up the engine, loads and launches the application,
 * feeds it input and frames, and reports what it does. `setUpEngine` takes its settings from
 * `options_`, so `restart` can build the same session again. Frames pass through `runFrame`,
 * reached either from `frames`, which waits before each frame, or from `step`, which runs those
 * already due. Both share `paceStart_` and `pacedFrames_` as their timetable. Engine, host and
 * game events reach subscribers through `observers_`, which outlives the engine and stays in place
 * across a restart.
 */
#include "GameDriver.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/AppMain.h"
#include "app/services/AppConstants.h"
#include "app/services/hNetworkMessage.h"
#include "engine/backend/Backend.h"
#include "state/hGamehandler.h"

namespace {

namespace fs = std::filesystem;

// Longer than any transfer can last with the HTTP client's timeouts.
constexpr double kHttpWaitSeconds = 60;
// A run following the wall clock that fell this far behind (a stall) starts counting afresh
// rather than racing to catch up.
constexpr double kMaxLagSeconds = 0.25;

// Uses the steady clock, so a change of the system time neither stalls nor rushes the pacing; only
// differences between two readings mean anything.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// Subscribers of one kind. A subscriber may come or go while they are told: each is called
/// through a copy, one that went is skipped, one that came is told too, and the list is tidied
/// only when nobody is being told.
template <class... Args>
class ObserverList {
public:
    int add(std::function<void(Args...)> f) {
        // Erasing moves later entries down, which would make a running `notify` skip some, so
        // removed entries are dropped only when no call is in progress.
        if (telling_ == 0) std::erase_if(list_, [](const Entry& e) { return !e.f; });
        list_.push_back({++lastId_, std::move(f)});
        return lastId_;
    }
    // Only empties the function and leaves the entry in place, so the indices of a running
    // `notify` stay valid. An unknown id changes nothing.
    void remove(int id) {
        for (Entry& e : list_)
            if (e.id == id) e.f = nullptr;
    }
    void notify(Args... args) {
        // A counter rather than a flag, because a subscriber may set off another `notify` on the
        // same list; only the outermost one brings it back to 0.
        ++telling_;
        // The size is read again each round, which is how a subscriber added during the loop still
        // gets its call.
        for (size_t i = 0; i < list_.size(); ++i) {
            if (!list_[i].f) continue;
            // The copy is needed because `add` may reallocate the list and `remove` may empty this
            // very entry while the function runs.
            const std::function<void(Args...)> f = list_[i].f;
            f(args...);
        }
        --telling_;
    }

private:
    struct Entry {
        int id;
        std::function<void(Args...)> f;
    };
    std::vector<Entry> list_;
    int lastId_ = 0;
    int telling_ = 0;
};

}  // namespace

// Kept behind a shared pointer: the driver owns it, subscriptions hold it weakly, and the engine,
// host and phase hooks use a raw pointer to it. Those hooks must therefore be gone before the
// driver lets go of it.
struct GameDriver::Observers {
    ObserverList<const host::Call&> hostCalls;
    ObserverList<const eng::AudioEvent&> audio;
    ObserverList<eng::Scene*> scenes;
    ObserverList<> frames;
    ObserverList<const std::vector<uint8_t>&> onlineMessages;
    ObserverList<TurnPhase, TurnPhase> phases;
};

// ---- subscriptions ---------------------------------------------------------------------------

GameDriver::Subscription& GameDriver::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // The subscription held so far ends first; overwriting it would leave its observer on the
        // list with nothing able to remove it.
        cancel();
        cancel_ = std::move(other.cancel_);
        // A moved-from `std::function` has no guaranteed state, so it is emptied by hand;
        // otherwise both objects might cancel the same id.
        other.cancel_ = nullptr;
    }
    return *this;
}

void GameDriver::Subscription::cancel() {
    // Emptied before it is called, so a second cancel, even one made from within the first, does
    // nothing.
    if (cancel_) std::exchange(cancel_, nullptr)();
}

namespace {

/// Takes a subscriber off its list, unless the driver went first.
template <class List>
std::function<void()> canceller(const std::shared_ptr<GameDriver::Observers>& all,
                                List GameDriver::Observers::*list, int id) {
    // The weak pointer lets a subscription outlive the driver: cancelling then finds no list and
    // does nothing.
    return [weak = std::weak_ptr<GameDriver::Observers>(all), list, id] {
        if (auto o = weak.lock()) ((*o).*list).remove(id);
    };
}

}  // namespace

// The observer joins the list first, and the id it receives goes into the canceller. The other
// subscribing methods work the same way on their own lists.
GameDriver::Subscription GameDriver::onHostCall(std::function<void(const host::Call&)> observer) {
    return Subscription(
        canceller(observers_, &Observers::hostCalls, observers_->hostCalls.add(std::move(observer))));
}

GameDriver::Subscription GameDriver::onAudio(std::function<void(const eng::AudioEvent&)> observer) {
    return Subscription(canceller(observers_, &Observers::audio, observers_->audio.add(std::move(observer))));
}

GameDriver::Subscription GameDriver::onSceneChange(std::function<void(eng::Scene*)> observer) {
    return Subscription(
        canceller(observers_, &Observers::scenes, observers_->scenes.add(std::move(observer))));
}

GameDriver::Subscription GameDriver::onFrame(std::function<void()> observer) {
    return Subscription(
        canceller(observers_, &Observers::frames, observers_->frames.add(std::move(observer))));
}

// The observer receives the phase left and then the phase entered.
GameDriver::Subscription GameDriver::onPhaseChange(std::function<void(TurnPhase, TurnPhase)> observer) {
    return Subscription(
        canceller(observers_, &Observers::phases, observers_->phases.add(std::move(observer))));
}

// Told by `onlineMessage` once the game has handled the message.
GameDriver::Subscription GameDriver::onOnlineMessage(
    std::function<void(const std::vector<uint8_t>&)> observer) {
    return Subscription(canceller(observers_, &Observers::onlineMessages,
                                  observers_->onlineMessages.add(std::move(observer))));
}

// ---- the session -----------------------------------------------------------------------------

GameDriver::GameDriver() : GameDriver(Options()) {}

GameDriver::GameDriver(Options options)
    : options_(std::move(options)), observers_(std::make_shared<Observers>()) {
    if (options_.searchPaths.empty()) options_.searchPaths = {TORVANEL_ASSET_DIR};
    writableDir_ = options_.writableDir;
    if (writableDir_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "torvanel-sim-XXXXXX").string();
        // `mkdtemp` writes the final name over the six X's, so it needs a writable buffer ending
        // in a zero byte.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (char* made = mkdtemp(buf.data())) {
            writableDir_ = made;
            // Set only for a directory made here; `shutdown` deletes that one and leaves a
            // directory given by the caller, or the fallback, in place.
            ownsWritableDir_ = true;
        } else {
            writableDir_ = "./torvanel-sim-data";
        }
    }
    std::error_code ec;
    fs::create_directories(writableDir_, ec);

    host::clearRegistry();
    // The hooks are in place before `setUpEngine`, which already loads the library, so calls made
    // during loading are seen as well.
    host::setCallObserver([o = observers_.get()](const host::Call& c) { o->hostCalls.notify(c); });
    hGamehandler::setPhaseObserver(
        [](void* o, TurnPhase from, TurnPhase to) { static_cast<Observers*>(o)->phases.notify(from, to); },
        observers_.get());
    setUpEngine();
    // The directory as the engine resolved it (absolute), so that a program's own files there
    // (host log, screenshots) and the engine's name the same place.
    writableDir_ = eng::FileUtils::getInstance()->getWritablePath();
}

GameDriver::~GameDriver() {
    shutdown();
}

// Also used by `restart`, so it must set everything a new engine needs. The seed, the clock and
// the devices come before `loadLibrary`, so the game's objects are created under those settings.
void GameDriver::setUpEngine() {
    engine_ = std::make_unique<eng::Engine>(options_.backend);
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths(options_.searchPaths);
    files->setWritablePath(writableDir_);
    if (options_.seed) eng::Random::seed(*options_.seed);
    if (options_.clock) eng::Clock::setFixed(*options_.clock);
    eng::SimpleAudio::getInstance()->setObserver(
        [o = observers_.get()](const eng::AudioEvent& e) { o->audio.notify(e); });

    auto* director = eng::Director::getInstance();
    eng::View* view = eng::View::createWithRect(
        app::kViewTitle, eng::Rect(0, 0, options_.viewSize.width, options_.viewSize.height));
    view->setDesignResolutionSize(app::kDesignWidth, app::kDesignHeight, eng::ResolutionPolicy::EXACT_FIT);
    view->setLetterbox(options_.letterbox);
    director->setView(view);
    director->setAnimationInterval(options_.frameInterval);
    director->setDrawingEnabled(options_.drawing);
    director->setDrawingOnlyChanges(options_.drawOnlyChanges);
    director->setSceneChangedCallback([o = observers_.get()](eng::Scene* s) { o->scenes.notify(s); });
    if (options_.installDevices) options_.installDevices();
    launched_ = false;
    launchTime_ = 0;
    // The host loads the library as the process starts, as the phone's load hook does: the
    // application and the game's objects exist from here on, before any launch.
    loadLibrary();
}

void GameDriver::endGame() {
    // The application first, while everything it says is still seen (the music stopping): it ends
    // the running scene, then its game object destroys the game's objects.
    torvanelDestroyApplication();
}

void GameDriver::endEngine() {
    engine_.reset();
}

// Runs once: the destructor calls it too, so an earlier call by the program turns that one into
// nothing.
void GameDriver::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    torvanelDestroyApplication();
    // What the scene says to the host while it goes is no longer the game's doing.
    host::setCallObserver(nullptr);
    host::clearRegistry();
    endGame();
    // The hook holds a raw pointer to `observers_`, so it is taken out before the driver's members
    // are destroyed.
    hGamehandler::setPhaseObserver(nullptr, nullptr);
    endEngine();
    if (ownsWritableDir_) {
        std::error_code ec;
        fs::remove_all(writableDir_, ec);
    }
}

// The game ends before the engine it runs on. Subscriptions and registered host answers stay, but
// the new application is only loaded, so `launch` must be called again.
void GameDriver::restart() {
    endGame();
    endEngine();
    setUpEngine();
}

// ---- the application -------------------------------------------------------------------------

void GameDriver::loadLibrary() {
    torvanelLibraryLoaded();
}

GameDriver::LaunchResult GameDriver::launch() {
    // The application loaded with the process is the one launched, with what the host told it
    // before; a second launch in the same process loads the library again.
    if (launched_ || !torvanelApplication()) loadLibrary();
    launched_ = true;
    // Game time need not be 0 here, since frames may run before the launch; `secondsSinceLaunch`
    // subtracts this value.
    launchTime_ = eng::Director::getInstance()->getGameTime();
    eng::Application* app = eng::Application::getInstance();
    if (!app) return LaunchResult::NO_APPLICATION;
    app->initGLContextAttrs();
    return app->applicationDidFinishLaunching() ? LaunchResult::LAUNCHED : LaunchResult::REFUSED;
}

bool GameDriver::background() {
    eng::Application* app = eng::Application::getInstance();
    if (!app || !launched_) return false;
    app->applicationDidEnterBackground();
    return true;
}

bool GameDriver::foreground() {
    eng::Application* app = eng::Application::getInstance();
    if (!app || !launched_) return false;
    app->applicationWillEnterForeground();
    return true;
}

// ---- time and input --------------------------------------------------------------------------

void GameDriver::frames(int n) {
    // The director is asked for again every frame: a frame may end it, or the engine.
    for (int i = 0; i < n && !eng::Director::getInstance()->isEnded(); ++i) {
        // The wait comes before the input is read, so input arriving during the wait still counts
        // for this frame.
        paceFrame();
        if (!pumpInput()) break;
        runFrame();
    }
}

void GameDriver::runFrame() {
    if (options_.httpRepliesInNextFrame) {
        auto* http = eng::HttpClient::getInstance();
        // Waiting here until no request is pending ties replies to a frame instead of to network
        // speed, so runs repeat more evenly.
        if (http->pending() > 0) {
            if (options_.beforeWait) options_.beforeWait();
            http->waitUntilIdle(kHttpWaitSeconds);
        }
    }
    eng::Director::getInstance()->mainLoop();
    observers_->frames.notify();
}

bool GameDriver::pumpInput() {
    // Without a `pumpInput` option there is nothing to ask and the run goes on. An answer of false
    // ends the director, which also stops `run`.
    if (!options_.pumpInput || options_.pumpInput()) return true;
    eng::Director::getInstance()->end();
    return false;
}

double GameDriver::wallNow() const {
    return options_.wallClock ? options_.wallClock() : wallSeconds();
}

// Wall-clock seconds per frame: an interval of 1/60 at speed 2 gives 1/120. The speed must be
// above 0; `step` puts 1 in place of 0, and `paceFrame` returns before calling this.
double GameDriver::frameStep(double speed) {
    const double interval = eng::Director::getInstance()->getAnimationInterval();
    return (interval > 0 ? interval : app::kFrameInterval) / speed;
}

// Runs every frame due by now without waiting and returns the seconds until the next one. A result
// of 0 means that the run has ended, or that the next frame is due already.
double GameDriver::step() {
    auto* director = eng::Director::getInstance();
    if (director->isEnded() || !pumpInput()) return 0;
    const double step = frameStep(options_.wallClockSpeed > 0 ? options_.wallClockSpeed : 1);
    const double now = wallNow();
    // A negative start means that no timetable exists yet. The new one makes frame 0 due at once,
    // so the first call runs one frame.
    if (paceStart_ < 0 || now - (paceStart_ + double(pacedFrames_) * step) > kMaxLagSeconds) {
        paceStart_ = now;
        pacedFrames_ = 0;
    }
    // Frame k is due at paceStart_ + k * step; every one due by now runs.
    const auto due = static_cast<long long>(std::floor((now - paceStart_) / step)) + 1;
    while (pacedFrames_ < due && !director->isEnded()) {
        // Faster play runs more frames than the screen shows: only the last one is drawn.
        director->setDrawingEnabled(options_.drawing && pacedFrames_ + 1 == due);
        runFrame();
        ++pacedFrames_;
    }
    director->setDrawingEnabled(options_.drawing);
    return std::max(0.0, paceStart_ + double(pacedFrames_) * step - wallNow());
}

void GameDriver::run() {
    while (!eng::Director::getInstance()->isEnded()) {
        const double wait = step();
        // With no time to wait, the loop goes straight on: it either catches up or finds the
        // director ended and stops.
        if (wait <= 0 || eng::Director::getInstance()->isEnded()) continue;
        if (options_.beforeWait) options_.beforeWait();
        if (options_.idle)
            options_.idle(wait);
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
}

// Waits until the next single frame is due, where `step` runs several. At speed 0 it returns at
// once and frames run as fast as they can. A lag of up to `kMaxLagSeconds` is made up by frames
// that do not wait.
void GameDriver::paceFrame() {
    const double speed = options_.wallClockSpeed;
    if (speed <= 0) return;
    const double step = frameStep(speed);
    double now = wallNow();
    if (paceStart_ < 0 || now - (paceStart_ + double(pacedFrames_) * step) > kMaxLagSeconds) {
        paceStart_ = now;
        pacedFrames_ = 0;
    }
    const double due = paceStart_ + double(pacedFrames_) * step;
    if (now < due && options_.beforeWait) options_.beforeWait();
    // The clock is read again after each wait, because `idle` may return early.
    while (now < due) {
        if (options_.idle)
            options_.idle(due - now);
        else
            std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
        now = wallNow();
    }
    ++pacedFrames_;
}

void GameDriver::setWallClockSpeed(double speed) {
    options_.wallClockSpeed = speed > 0 ? speed : 0;
    // Drops the timetable, since the frames counted so far would be measured with the new step.
    // After 600 frames at 1/60 s, halving the speed would make the next frame due 20 s after the
    // start instead of 10, and the game would freeze for 10 s.
    paceStart_ = -1;
}

long long GameDriver::framesFor(double seconds) {
    const double interval = eng::Director::getInstance()->getAnimationInterval();
    // Rounds up, so 6.6 frames become 7. The small amount taken off keeps a quotient that rounding
    // left just above 6 from becoming 7.
    const double n = std::ceil(seconds / (interval > 0 ? interval : app::kFrameInterval) - 1e-6);
    // Capped at `INT_MAX`, because `advance` passes the result on as an int.
    return n < double(INT_MAX) ? static_cast<long long>(n) : INT_MAX;
}

// Asks before each frame and once more after the last, so a condition met by the final frame still
// counts. With 0 seconds it only asks and runs nothing.
bool GameDriver::runUntil(const std::function<bool()>& done, double seconds) {
    // Counted in frames, as advance() does: in the background game time stands still.
    const long long count = framesFor(seconds);
    for (long long i = 0; i < count && !eng::Director::getInstance()->isEnded(); ++i) {
        if (done()) return true;
        frames(1);
    }
    return done();
}

void GameDriver::advance(double seconds) {
    frames(static_cast<int>(framesFor(seconds)));
}

// Both phases are queued under the same touch id and go out with the one frame run here.
void GameDriver::tap(float x, float y) {
    using P = eng::EventDispatcher::TouchPhase;
    auto* director = eng::Director::getInstance();
    director->queueTouch(P::BEGAN, 1, eng::Vec2(x, y));
    director->queueTouch(P::ENDED, 1, eng::Vec2(x, y));
    frames(1);
}

// Taps the middle of the node's content, converted to world coordinates. The result true only says
// that the tap was sent, not that the node reacted to it.
bool GameDriver::tapNode(eng::Node* node) {
    if (!node) return false;
    const eng::Size size = node->getContentSize();
    const eng::Vec2 centre = node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
    tap(centre.x, centre.y);
    return true;
}

void GameDriver::key(eng::KeyCode code) {
    auto* director = eng::Director::getInstance();
    director->queueKey(code, true);
    director->queueKey(code, false);
    frames(1);
}

bool GameDriver::drawScene() {
    return eng::Director::getInstance()->drawScene();
}

// Takes the first variable that is set and not empty: with an empty `LC_ALL`, no `LC_MESSAGES` and
// `LANG` at `de_DE.UTF-8`, the last is returned whole.
std::string GameDriver::localeFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return v;
    return {};
}

double GameDriver::secondsSinceLaunch() const {
    return eng::Director::getInstance()->getGameTime() - launchTime_;
}

// Not stored in the options, so `restart` goes back to the seed given there, if there is one.
void GameDriver::seed(uint32_t value) {
    eng::Random::seed(value);
}

void GameDriver::setClock(int64_t epochSeconds) {
    // Stored as well as applied, so the fixed time still holds after a restart.
    options_.clock = epochSeconds;
    eng::Clock::setFixed(epochSeconds);
}

// ---- the host --------------------------------------------------------------------------------

void GameDriver::answer(const host::Method& method, host::Result value) {
    // The lambda keeps its own copy of the value and returns it on each call, whatever the
    // arguments are.
    host::registerMethod(method, [value = std::move(value)](const std::vector<host::Arg>&) { return value; });
}

void GameDriver::withdraw(const host::Method& method) {
    host::unregisterMethod(method);
}

bool GameDriver::hostCallback(const std::string& name, const std::string& arg) {
    return hNetworkMessage::hostCallback(name, arg);
}

void GameDriver::onlineMessage(const std::vector<uint8_t>& bytes) {
    // The game handles the bytes first, so observers see the state that the message led to.
    hNetworkMessage::SharedInstance()->doneGooPlayMessage(bytes.data(), bytes.size());
    observers_->onlineMessages.notify(bytes);
}

// ---- what the game shows and keeps -----------------------------------------------------------

std::string GameDriver::sceneName(eng::Scene* scene) {
    // Names a scene after the type of its first child, the layer holding the actual screen. A null
    // or empty scene gives "Scene", while `screen` gives an empty string when no scene runs.
    if (scene && !scene->getChildren().empty()) return scene->getChildren().front()->getTypeName();
    return "Scene";
}

std::string GameDriver::screen() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? sceneName(scene) : "";
}

// Reads the file anew on each call, so it shows what has been written there, not values the game
// holds only in memory.
eng::ValueMap GameDriver::records() const {
    auto* files = eng::FileUtils::getInstance();
    return files->getValueMapFromFile(files->getWritablePath() + hGamehandler::kRecordFile);
}

std::string GameDriver::record(const std::string& key) const {
    const eng::ValueMap values = records();
    auto it = values.find(key);
    // A missing key and a stored empty text give the same result; use `records` to tell them
    // apart.
    return it == values.end() ? "" : it->second.asString();
}
