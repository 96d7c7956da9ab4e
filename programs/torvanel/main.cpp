// torvanel: the desktop game. A window of the design size (the mouse is the finger, Escape or
// Backspace the back key), or with --headless the software renderer in memory, no display and no
// sound card. --script FILE runs the driver's script language plus `screenshot PATH` and
// `type TEXT` (typed into the host's name field).
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "ContinueQuestion.h"
#include "DesktopHost.h"
#include "GameDriver.h"
#include "MatchJournal.h"
#include "NatsNetwork.h"
#include "OnlineSession.h"
#include "ScriptRunner.h"
#include "app/services/AppConstants.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "host/online/NatsTransport.h"
#include "state/GameMode.h"
#include "state/TurnPhase.h"
#include "state/hGamehandler.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDesignWidth = static_cast<int>(app::kDesignWidth);
constexpr int kDesignHeight = static_cast<int>(app::kDesignHeight);
// Without a script a headless run shows the first screens and keeps their picture.
constexpr double kHeadlessDefaultSeconds = 2.0;
constexpr const char* kVersion = "1.0";
constexpr unsigned kMaxSpeed = 50;

// Set by SIGUSR1: write a screenshot at the next frame (tests, and a user without a keyboard).
volatile std::sig_atomic_t g_screenshotRequested = 0;
extern "C" void requestScreenshot(int) {
    g_screenshotRequested = 1;
}

struct Options {
    bool headless = false;
    std::string script;
    std::string writable;
    std::string assets = TORVANEL_ASSET_DIR;
    bool hasSeed = false;
    uint32_t seed = 0;
    bool trace = false;  // the script language's trace on standard output
    int language = -1;   // -1: from the locale
    unsigned speed = 1;  // engine frames per animation interval of wall time
    std::string online;  // the broker's URL; empty: no online play
    std::string caFile;
    std::string guest;
    std::string name;
    std::string invite;
    bool gl = false;          // the window drawn through OpenGL instead of the software renderer
    bool frameStats = false;  // once a second, the frames run and drawn on standard error
    std::string resume;       // an interrupted match: "yes" continue it, "no" drop it, "": ask
};

int usage(std::ostream& out, int rc) {
    out << "usage: torvanel [--headless] [--script FILE] [--trace] [--writable DIR] [--seed N] [--lang N] "
           "[--speed N] [--assets DIR]\n"
           "  --headless      software rendering in memory: no display, no sound card\n"
           "  --script FILE   run the driver's script (with `screenshot PATH`) instead of playing\n"
           "  --trace         print the trace of what the game does (host calls, sounds, scenes)\n"
           "  --writable DIR  records and host log (default $XDG_DATA_HOME/torvanel)\n"
           "  --seed N        seed of the random engine\n"
           "  --lang N        language 0..15 (0 English, 1 Korean, ...) or a code such as ko\n"
           "  --speed N       play N times faster (1..50)\n"
           "  --online URL    online play through a broker: nats://host:port or tls://..., or several\n"
           "                  of a cluster's nodes separated by commas\n"
           "  --ca FILE       the authorities a tls:// broker's certificate comes from\n"
           "  --guest FILE    the guest's credentials, with which a new player registers at its first\n"
           "                  sign-in (its own are then kept in the writable directory)\n"
           "  --name NAME     the name the opponent sees (default: the login name)\n"
           "  --invite NAME   once signed in, invite the player of that name\n"
           "  --gl            draw the window through OpenGL (default: the software renderer)\n"
           "  --frame-stats   say once a second how many frames ran and how many were drawn\n"
           "  --resume yes|no continue (or drop) an interrupted match without asking\n"
           "F12 (or the signal SIGUSR1) writes a screenshot into the writable directory.\n";
    return rc;
}

/// The decimal number `s` spells, when it is one of 0..max.
[[nodiscard]] std::optional<unsigned long long> parseUnsigned(const std::string& s, unsigned long long max) {
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    errno = 0;
    const unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno != 0 || v > max) return std::nullopt;
    return v;
}

/// -1 when `arg` is neither an index 0..15 nor a known language code.
int parseLanguage(const std::string& arg) {
    if (const auto v = parseUnsigned(arg, DesktopHost::kLanguageCount - 1)) return int(*v);
    return DesktopHost::languageIndexForLocale(arg);
}

/// Fills `o` from the arguments. The exit code when the program ends here (help, a bad argument),
/// nothing when it runs.
[[nodiscard]] std::optional<int> parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--gl") {
            o.gl = true;
        } else if (arg == "--frame-stats") {
            o.frameStats = true;
        } else if (arg == "--resume" && hasValue) {
            o.resume = argv[++i];
            if (o.resume != "yes" && o.resume != "no") {
                std::cerr << "torvanel: --resume wants yes or no\n";
                return 2;
            }
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--script" && hasValue) {
            o.script = argv[++i];
        } else if (arg == "--writable" && hasValue) {
            o.writable = argv[++i];
        } else if (arg == "--assets" && hasValue) {
            o.assets = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            const auto v = parseUnsigned(argv[++i], 0xffffffffull);
            if (!v) {
                std::cerr << "torvanel: --seed wants a number 0..4294967295\n";
                return 2;
            }
            o.hasSeed = true;
            o.seed = uint32_t(*v);
        } else if (arg == "--lang" && hasValue) {
            o.language = parseLanguage(argv[++i]);
            if (o.language < 0) {
                std::cerr << "torvanel: --lang wants 0..15 or a language code\n";
                return 2;
            }
        } else if (arg == "--speed" && hasValue) {
            const auto v = parseUnsigned(argv[++i], kMaxSpeed);
            if (!v || *v == 0) {
                std::cerr << "torvanel: --speed wants 1.." << kMaxSpeed << "\n";
                return 2;
            }
            o.speed = unsigned(*v);
        } else if (arg == "--online" && hasValue) {
            o.online = argv[++i];
        } else if (arg == "--ca" && hasValue) {
            o.caFile = argv[++i];
        } else if (arg == "--guest" && hasValue) {
            o.guest = argv[++i];
        } else if (arg == "--name" && hasValue) {
            o.name = argv[++i];
        } else if (arg == "--invite" && hasValue) {
            o.invite = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            return usage(std::cout, 0);
        } else {
            return usage(std::cerr, 2);
        }
    }
    return std::nullopt;
}

/// The records' directory; empty (a temporary one for this run) when none can be made.
std::string writableDirectory(const std::string& asked) {
    std::string dir = asked;
    if (dir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg == '/')
            dir = std::string(xdg) + "/torvanel";
        else if (home && *home)
            dir = std::string(home) + "/.local/share/torvanel";
    }
    std::error_code ec;
    if (!dir.empty() && (fs::create_directories(dir, ec), fs::is_directory(dir, ec))) return dir;
    std::cerr << "torvanel: cannot use " << (dir.empty() ? std::string("a data directory") : dir)
              << "; records are kept for this run only\n";
    return {};
}

int chooseLanguage(int asked) {
    if (asked >= 0) return asked;
    const std::string locale = GameDriver::localeFromEnvironment();
    const int index = DesktopHost::languageIndexForLocale(locale);
    if (index >= 0) return index;
    if (!locale.empty() && locale != "C" && locale != "POSIX" && locale.rfind("C.", 0) != 0)
        std::cerr << "torvanel: the locale " << locale
                  << " is not one of the game's languages; using English\n";
    return 0;
}

/// The fonts the asset set lists ("SCRIPT FILE" lines); a missing one is reported once, and its
/// texts then come out in whatever other font has the characters.
void checkFonts(const std::string& assets) {
    const fs::path list = fs::path(assets) / "fonts" / "fonts.txt";
    std::ifstream in(list);
    if (!in) {
        std::cerr << "torvanel: no font list at " << list.string()
                  << "; texts use the built-in font choice\n";
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string script, file;
        if (!(words >> script >> file) || script[0] == '#') continue;
        fs::path p = fs::path(file).is_absolute() ? fs::path(file) : fs::path(assets) / "fonts" / file;
        std::error_code ec;
        if (!fs::exists(p, ec))
            std::cerr << "torvanel: font for " << script << " missing (" << p.string()
                      << "); those texts fall back to the other fonts\n";
    }
}

/// The window's size: the design size, scaled down to fit a smaller screen.
void windowSizeFor(int& w, int& h) {
    w = kDesignWidth;
    h = kDesignHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < h + 60) {
        const float s = float(usable.h - 60) / float(h);
        w = std::max(1, int(float(w) * s));
        h = std::max(1, int(float(h) * s));
    }
}

class Game {
public:
    Game(Options options) : o_(std::move(options)) {}

    int run() {
        if (!o_.headless) {
            if (const eng::Result<void> video = eng::sdl::initVideo(false); !video) {
                std::cerr << "torvanel: no display (" << video.error() << "); rendering headless\n";
                o_.headless = true;
            }
        }
        GameDriver::Options go;
        go.writableDir = writableDirectory(o_.writable);
        checkFonts(o_.assets);
        const int language = chooseLanguage(o_.language);
        go.searchPaths = {o_.assets};
        go.seed = o_.hasSeed ? o_.seed : std::random_device{}();
        prepareDevices(go);
        const bool interactive = o_.script.empty() && !o_.headless;
        if (interactive) {
            // Play follows the wall clock; between frames the loop sleeps until the next one is
            // due or the window has an event, and a frame that changed nothing is not drawn.
            go.wallClockSpeed = o_.speed;
            go.drawOnlyChanges = true;
            go.pumpInput = [this] { return pumpPlayerInput(); };
            go.idle = [](double seconds) { SDL_WaitEventTimeout(nullptr, int(std::ceil(seconds * 1000.0))); };
        } else {
            // A script's trace does not depend on the network's speed.
            go.httpRepliesInNextFrame = true;
            go.drawOnlyChanges = true;
            if (!o_.headless) go.pumpInput = [this] { return pumpScriptWindow(); };
            if (!o_.online.empty()) {
                // A script's game time follows the wall clock, so that the other side meets it;
                // the wait for the next frame is a wait on the broker's link.
                go.wallClockSpeed = o_.speed;
                go.idle = [this](double seconds) {
                    if (online_) online_->idle(seconds);
                };
            }
        }
        GameDriver driver(go);
        driver_ = &driver;
        writable_ = driver.writableDir();
        if (!render_) {
            std::cerr << "torvanel: cannot render (" << deviceError_ << ")\n";
            return 1;
        }

        DesktopHost::Options ho;
        ho.writableDir = driver.writableDir();
        ho.languageIndex = language;
        ho.openLinks = !o_.headless;
        DesktopHost host(ho);
        host_ = &host;
        host.install();
        // The one line every start says: where the player's files are.
        std::string shown = writable_;
        while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
        std::cerr << "torvanel: records in " << shown << ", host log " << host.logPath() << "\n";
        render_->setOverlay([this](eng::DrawContext& ctx) { host_->drawOverlay(ctx); });
        // What the phone's host reports before the first screen.
        driver.hostCallback("doneLangageCode", std::to_string(language));
        driver.hostCallback("doneVerCode", kVersion);
        // What the desktop's host does once a frame (the toast's time, the browsers it started).
        const GameDriver::Subscription hostPolling = driver.onFrame([this] { host_->poll(); });
        const GameDriver::Subscription stats =
            o_.frameStats ? driver.onFrame([this] { countFrame(); }) : GameDriver::Subscription();
        GameDriver::Subscription onlinePolling;
        if (!o_.online.empty()) {
            OnlineSession::Made made =
                OnlineSession::create(driver, {natsNetwork(o_.online, o_.caFile), o_.name,
                                               GameDriver::localeFromEnvironment(), o_.invite, o_.guest});
            if (made.session) {
                online_ = std::move(made.session);
                std::cerr << "torvanel: online as " << online_->describe() << "\n";
                host.setOnline([this](int32_t code, int32_t arg) { online_->hostMessage(code, arg); });
                host.setInvite([this](const std::string& name) { online_->invite(name); });
                host.setRankingAsk([this, &host] {
                    return online_->askRanking(
                        [&host](const online::OnlineHost::Ranking& r, const std::string& ownName) {
                            host.screens().showGlobalRanking(r, ownName);
                        });
                });
                onlinePolling = driver.onFrame([this] { online_->poll(); });
            } else {
                std::cerr << "torvanel: no online play (" << made.error << ")\n";
            }
        }

        // Without --trace the trace goes nowhere; a script line that cannot run is still said.
        std::ostream nowhere(nullptr);
        ScriptRunner runner(driver, o_.trace ? std::cout : nowhere);
        if (!o_.trace) runner.setErrorStream(&std::cerr, "torvanel: script: ");
        if (online_)
            online_->setObserver([&runner](const std::string& told) { runner.trace("online " + told); });
        runner.add(
            {"screenshot", {ScriptRunner::Arg::WORD}, {}, [this, &runner](const ScriptRunner::Call& c) {
                 if (const eng::Result<void> shot = screenshot(c.text(0)); !shot)
                     runner.error("screenshot: " + shot.error());
             }});
        // What the player types into a field of the host's screens (the invitation's name).
        runner.add({"type", {ScriptRunner::Arg::WORD}, {}, [this, &runner](const ScriptRunner::Call& c) {
                        if (!host_->screens().type(c.text(0))) runner.error("type: no field takes text");
                    }});
        // A local, computer or survival match is journalled so that it can come back after the
        // program was closed or killed (not online: the other side went on without it).
        MatchJournal journal(writable_);
        if (o_.online.empty()) watchMatches(driver, journal);
        bool launched = false;
        if (journal_)
            launched = resumeInterrupted(driver, runner, go.seed.value_or(0), language, interactive);
        if (journal_ && !launched) startJournal(go.seed.value_or(0), language);
        int rc = 0;
        if (!o_.script.empty()) {
            std::ifstream in(o_.script);
            if (!in) {
                std::cerr << "torvanel: cannot read " << o_.script << "\n";
                rc = 1;
            } else {
                runner.run(in);
            }
        } else if (o_.headless) {
            runHeadlessDefault(runner);
        } else {
            if (!launched) runner.runLine("launch");
            play(driver);
        }
        journalWatch_.clear();
        journal_ = nullptr;
        onlinePolling.cancel();
        if (online_) online_->setObserver(nullptr);
        driver.shutdown();  // the director (and with it the render device) goes here
        online_.reset();
        online::NatsTransport::shutdownLibrary();
        render_ = nullptr;
        host_ = nullptr;
        driver_ = nullptr;
        std::signal(SIGUSR1, SIG_DFL);
        SDL_Quit();
        return rc;
    }

private:
    /// The window, or the software renderer in memory when there is no window, for the driver to
    /// install.
    void prepareDevices(GameDriver::Options& go) {
        int w = kDesignWidth, h = kDesignHeight;
        if (!o_.headless) {
            windowSizeFor(w, h);
            eng::Result<std::unique_ptr<eng::sdl::SdlRenderDevice>> window =
                eng::sdl::SdlRenderDevice::createWindow(
                    "Torvanel", w, h,
                    o_.gl ? eng::sdl::WindowDrawing::GL : eng::sdl::WindowDrawing::SOFTWARE);
            if (window) window_ = std::move(*window);
            if (!window_) {
                std::cerr << "torvanel: cannot open a window (" << window.error()
                          << "); rendering headless\n";
                o_.headless = true;
                w = kDesignWidth;
                h = kDesignHeight;
            } else {
                window_->windowSize(w, h);
            }
        }
        // The platform's view, as a phone makes it before the game launches: the window's size.
        go.viewSize = eng::Size(float(w), float(h));
        // A window resized to any shape shows the phone's screen at its own aspect, bars around it.
        go.letterbox = true;
        // Nobody sees a headless frame: drawing each one would only cost time (a match's minutes of
        // game time take seconds without it).
        go.drawing = !o_.headless;
        go.backend = eng::sdl::backend();
        go.installDevices = [this, w, h] {
            if (window_) {
                render_ = window_.get();
                eng::Director::getInstance()->setRenderDevice(std::move(window_));
                eng::SimpleAudio::getInstance()->setDevice(std::make_unique<eng::sdl::SdlAudioDevice>());
            } else {
                eng::Result<eng::sdl::SdlRenderDevice*> installed = eng::sdl::installOffscreen(w, h);
                deviceError_ = installed.error();
                render_ = std::move(installed).value_or(nullptr);
            }
        };
    }

    /// Or why there is none.
    [[nodiscard]] eng::Result<void> screenshot(const std::string& path) {
        // Headless frames are drawn only when a picture is asked for: the scene as the last frame
        // left it, which is what that frame would have shown.
        if (o_.headless && driver_) driver_->drawScene();
        const std::optional<eng::FramePixels> frame = render_ ? render_->readPixels() : std::nullopt;
        if (!frame) return eng::Failure{"no frame drawn yet"};
        if (eng::Result<void> written = eng::sdl::writePng(path, frame->width, frame->height, frame->rgba);
            !written)
            return eng::Failure{path + ": " + written.error()};
        return {};
    }

    /// F12 and SIGUSR1: the current frame into the writable directory.
    void userScreenshot() {
        const uint64_t frame = eng::Director::getInstance()->getTotalFrames();
        const std::string path =
            (fs::path(writable_) / ("screenshot-" + std::to_string(frame) + ".png")).string();
        if (const eng::Result<void> shot = screenshot(path)) {
            std::cerr << "torvanel: screenshot " << path << "\n";
        } else {
            std::cerr << "torvanel: no screenshot: " << shot.error() << "\n";
        }
    }

    /// A script runs frames as fast as it asks for them; the window only needs to stay alive and
    /// follow its size. False when it was closed.
    bool pumpScriptWindow() {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                open = false;
            } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                events_.handle(e);
            } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                render_->presentAgain();
            }
            // The script is the input: the mouse, the keys and the window's focus do not play, or
            // a click elsewhere would send the game to the background and stop the script's time.
        }
        return open;
    }

    /// The player's window events for the next frame, and a screenshot asked for; false when the
    /// window was closed.
    bool pumpPlayerInput() {
        if (replaying_) return pumpScriptWindow();  // the journal is the input
        const bool wasBackground = events_.inBackground();
        const bool open = events_.pump();
        if (journal_ && events_.inBackground() != wasBackground) journal_->moved(events_.inBackground());
        if (g_screenshotRequested) {
            g_screenshotRequested = 0;
            userScreenshot();
        }
        return open;
    }

    /// The journal follows every input, every throw and the match's start and end.
    void watchMatches(GameDriver& driver, MatchJournal& journal) {
        journal_ = &journal;
        observeInput();
        journalWatch_.push_back(driver.onPhaseChange([this](TurnPhase from, TurnPhase to) {
            const GameMode mode = hGamehandler::sharedInstand()->gameMode;
            const bool journalled =
                isLocalMatch(mode) || mode == GameMode::Computer || mode == GameMode::Survival;
            if (to == TurnPhase::WaitThrow && from == TurnPhase::Built && journalled) journal_->matchOn(true);
            if (to == TurnPhase::Over) journal_->matchOn(false);
            if (to != TurnPhase::Thrown || !journal_->isMatchOn()) return;
            const uint64_t value = MatchJournal::stateCheck();
            if (!replaying_) {
                journal_->check(value);
                return;
            }
            const auto [first, last] = replayed_->checks.equal_range(journal_->frameNow());
            bool found = false;
            for (auto it = first; it != last; ++it) found = found || it->second == value;
            if (found)
                ++checksMatched_;
            else
                mismatch_ = true;
        }));
        journalWatch_.push_back(driver.onSceneChange([this](eng::Scene* scene) {
            // Leaving the board (back to the menu) ends the match as far as the journal goes.
            if (!replaying_ && journal_->isMatchOn() && GameDriver::sceneName(scene) != "TorvanelScene")
                journal_->matchOn(false);
        }));
    }

    void observeInput() {
        eng::Director::getInstance()->setInputObserver([this](const eng::Director::Input& in) {
            if (journal_ && !replaying_) journal_->input(in);
        });
    }

    /// The session starts again from nothing, in the same window, as the program's start left it.
    void freshEngine(GameDriver& driver, int language) {
        auto* director = eng::Director::getInstance();
        if (render_ && render_->isWindow())
            window_.reset(static_cast<eng::sdl::SdlRenderDevice*>(director->takeRenderDevice().release()));
        driver.restart();
        observeInput();
        driver.hostCallback("doneLangageCode", std::to_string(language));
        driver.hostCallback("doneVerCode", kVersion);
    }

    /// A launch journalled from its first frame, with the seed it plays with.
    void startJournal(uint32_t seed, int language) {
        eng::Random::seed(seed);
        journal_->begin(seed, eng::Clock::now(), language);
        journal_->setFrameBase(eng::Director::getInstance()->getTotalFrames());
    }

    /// Offers the interrupted match, if one is left, and when it is taken replays it headless to
    /// its last throw; true when the game was launched that way. A journal whose replay does not
    /// match is dropped, and the game starts afresh.
    bool resumeInterrupted(GameDriver& driver, ScriptRunner& runner, uint32_t seed, int language,
                           bool interactive) {
        const std::optional<MatchJournal::Session> session = journal_->pending();
        if (!session) return false;
        bool wanted = o_.resume == "yes";
        if (o_.resume.empty()) {
            if (!interactive) return false;  // a script says --resume when it wants one
            wanted = askToContinue(driver, language);
            freshEngine(driver, language);
        }
        if (!wanted) {
            journal_->discard();
            return false;
        }
        // The records as that launch found them, in a place of their own while the match replays.
        const fs::path scratch = fs::path(writable_) / MatchJournal::kDirName / "replay";
        std::error_code ec;
        fs::remove_all(scratch, ec);
        fs::create_directories(scratch, ec);
        for (const auto& [name, bytes] : session->files)
            std::ofstream(scratch / name, std::ios::binary) << bytes;
        auto* files = eng::FileUtils::getInstance();
        files->setWritablePath(scratch.string() + "/");
        driver.hostCallback("doneLangageCode", std::to_string(session->language));
        journal_->resume(*session);
        replayed_ = &*session;
        replaying_ = true;
        checksMatched_ = 0;
        mismatch_ = false;
        const double speed = driver.wallClockSpeed();
        driver.setWallClockSpeed(0);
        auto* director = eng::Director::getInstance();
        director->setDrawingEnabled(false);
        eng::Random::seed(session->seed);
        journal_->setFrameBase(director->getTotalFrames());
        runner.runLine("launch");
        const uint64_t last = session->lastCheckFrame();
        for (uint64_t f = journal_->frameNow() + 1; f <= last && !mismatch_ && !director->isEnded(); ++f) {
            const auto [bFirst, bLast] = session->background.equal_range(f);
            for (auto it = bFirst; it != bLast; ++it) it->second ? driver.background() : driver.foreground();
            const auto [iFirst, iLast] = session->inputs.equal_range(f);
            for (auto it = iFirst; it != iLast; ++it) director->queueInput(it->second);
            driver.frames(1);
        }
        replaying_ = false;
        replayed_ = nullptr;
        files->setWritablePath(writable_);
        fs::remove_all(scratch, ec);
        director->setDrawingEnabled(!o_.headless);
        director->markChanged();
        driver.setWallClockSpeed(speed);
        if (!mismatch_ && checksMatched_ == session->checks.size()) {
            std::cerr << "torvanel: the interrupted match continues (frame " << last << ")\n";
            return true;
        }
        std::cerr << "torvanel: the interrupted match does not replay as it was played (another build "
                     "of the game?); it is dropped and the game starts afresh\n";
        journal_->discard();
        freshEngine(driver, language);
        startJournal(seed, language);
        runner.runLine("launch");
        return true;
    }

    /// "continue the match?" in a scene of its own until the player answers (yes: true); the
    /// session then starts again from a fresh engine in the same window.
    bool askToContinue(GameDriver& driver, int language);

    /// --frame-stats: once a second of wall time, the frames run and the frames drawn in it.
    void countFrame() {
        ++statFrames_;
        const uint64_t now = SDL_GetTicks64();
        if (statStart_ == 0) statStart_ = now;
        if (now - statStart_ < 1000) return;
        const uint64_t drawn = render_ ? render_->framesDrawn() : 0;
        std::cerr << "torvanel: frames " << statFrames_ << " run, " << drawn - statDrawn_ << " drawn in "
                  << now - statStart_ << " ms\n";
        statFrames_ = 0;
        statDrawn_ = drawn;
        statStart_ = now;
    }

    void runHeadlessDefault(ScriptRunner& runner) {
        const std::string path = (fs::path(writable_) / "frame.png").string();
        runner.runLine("launch");
        std::ostringstream advance;
        advance << "advance " << kHeadlessDefaultSeconds;
        runner.runLine(advance.str());
        runner.runLine("screenshot " + path);
        std::cerr << "torvanel: headless run without a script; frame written to " << path << "\n";
    }

    /// The interactive frame loop: the driver's, one engine frame per animation interval of wall
    /// time (--speed times as many), asleep in between.
    void play(GameDriver& driver) {
        events_.setOtherKeyHook([](int key) {
            if (key == SDLK_F12) g_screenshotRequested = 1;
        });
        events_.setExposedHook([this] { render_->presentAgain(); });
        events_.setEventFilter([this](const SDL_Event& e) { return host_->takeEvent(e); });
        std::signal(SIGUSR1, requestScreenshot);
        driver.run();
    }

    Options o_;
    std::string writable_;
    std::unique_ptr<eng::sdl::SdlRenderDevice> window_;  // until the driver installs it
    std::string deviceError_;
    GameDriver* driver_ = nullptr;
    eng::sdl::SdlRenderDevice* render_ = nullptr;  // owned by the director
    DesktopHost* host_ = nullptr;
    std::unique_ptr<OnlineSession> online_;
    eng::sdl::SdlEvents events_;
    uint64_t statStart_ = 0, statFrames_ = 0, statDrawn_ = 0;
    MatchJournal* journal_ = nullptr;
    std::vector<GameDriver::Subscription> journalWatch_;
    const MatchJournal::Session* replayed_ = nullptr;  // while a journal is replayed
    bool replaying_ = false;
    size_t checksMatched_ = 0;
    bool mismatch_ = false;
};

bool Game::askToContinue(GameDriver& driver, int language) {
    auto* director = eng::Director::getInstance();
    std::optional<bool> answer;
    eng::Scene* scene = continuequestion::scene(language, [&answer](bool yes) { answer = yes; });
    director->runWithScene(scene);
    std::cerr << "torvanel: an interrupted match is left: continue the match?\n";
    while (!answer && !director->isEnded()) {
        const double wait = driver.step();
        if (wait > 0 && !answer) SDL_WaitEventTimeout(nullptr, int(std::ceil(wait * 1000.0)));
    }
    return answer.value_or(false);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // The trace is read line by line by people and tests while the game runs.
    std::cout.setf(std::ios::unitbuf);
    if (const std::optional<int> exitNow = parseArgs(argc, argv, options)) return *exitNow;
    return Game(std::move(options)).run();
}
