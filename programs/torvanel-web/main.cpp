// torvanel-web: the game in a browser. The page (page/index.html) mounts the browser's lasting
// storage (IndexedDB) at /records, loads it, then calls torvanel_start: the game runs in the
// browser's frame loop, its canvas the window (the mouse and touch are the finger, Escape or the
// page's back button the back key), its records and key-value store in /records, copied back to
// IndexedDB after every file the game or its host writes there. The page's host (page/host.js)
// answers the host's method table; the host's own screens (achievements, rankings, the search for
// an opponent) are the desktop's, drawn on the canvas.
//
// With the page's ?online=ws://HOST:PORT the game plays online through the broker's WebSocket
// listener (WebNetwork.h): a new player registers with the guest's credentials (?guest=, a URL the
// page fetches) and keeps its own, made here, in /records with the rest of its records.
//
// For tests the page exposes torvanel_run (one line of the driver's script language, e.g.
// `records`) and torvanel_trace (what the game did since the last call, as the script language
// traces it), and counts the storage's syncs.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "OnlineSession.h"
#include "ScriptRunner.h"
#include "WebHost.h"
#include "WebNetwork.h"
#include "app/services/AppConstants.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/web/WebBackend.h"

namespace {

constexpr const char* kRecordsDir = "/records";
constexpr const char* kAssetsDir = "/assets";
constexpr const char* kVersion = "1.0";
constexpr int kMaxSpeed = 50;

// clang-format off
// Copies /records to IndexedDB; when one copy is running the next waits for it (the page's
// torvanelStorage, page/storage.js).
EM_JS(void, torvanel_sync_records, (), { if (globalThis.torvanelStorage) globalThis.torvanelStorage.save(); });
// The canvas's size in device pixels, fitted in the page with the design area's aspect.
EM_JS(int, torvanel_canvas_width, (), { return globalThis.torvanelPage ? globalThis.torvanelPage.canvasWidth() : 480; });
EM_JS(int, torvanel_canvas_height, (), { return globalThis.torvanelPage ? globalThis.torvanelPage.canvasHeight() : 800; });
EM_JS(void, torvanel_ready, (), { if (globalThis.torvanelPage) globalThis.torvanelPage.ready(); });
// One of the page's online settings (page/online.js: url, guestFile, name), "" for none; freed by
// the caller.
EM_JS(char*, torvanel_online_setting, (const char* key), {
    const settings = (globalThis.torvanelOnline && globalThis.torvanelOnline.settings) || {};
    const text = String(settings[UTF8ToString(key)] || "");
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

std::string onlineSetting(const char* key) {
    char* text = torvanel_online_setting(key);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

class WebGame {
public:
    WebGame(int language, const std::string& languageTag, int speed, uint32_t seed)
        : host_(language, kRecordsDir, [this] { changed_ = true; }) {
        int w = torvanel_canvas_width(), h = torvanel_canvas_height();
        window_ = eng::sdl::SdlRenderDevice::createWindow("Torvanel", w, h, eng::sdl::WindowDrawing::GL)
                      .value_or(nullptr);
        if (window_) window_->windowSize(w, h);
        GameDriver::Options go;
        go.writableDir = kRecordsDir;
        go.searchPaths = {kAssetsDir};
        go.seed = seed;
        go.viewSize = eng::Size(float(w), float(h));
        go.letterbox = true;
        go.backend = eng::web::backend();
        // The browser's frame loop drives the driver's steps, at `speed` frames per frame time.
        go.wallClockSpeed = speed;
        go.wallClock = [] { return emscripten_get_now() / 1000.0; };
        go.pumpInput = [this] { return events_.pump(); };
        go.drawOnlyChanges = true;
        go.installDevices = [this] {
            if (!window_) return;
            render_ = window_.get();
            eng::Director::getInstance()->setRenderDevice(std::move(window_));
            eng::SimpleAudio::getInstance()->setDevice(std::make_unique<eng::sdl::SdlAudioDevice>());
        };
        driver_ = std::make_unique<GameDriver>(go);
        eng::FileUtils::getInstance()->setChangeListener([this](const std::string& path) {
            if (path.rfind(kRecordsDir, 0) == 0) changed_ = true;
        });
        host_.install();
        // The host's own screens see the page's input before the game, and follow each frame.
        events_.setEventFilter([this](const SDL_Event& e) { return host_.takeEvent(e); });
        hostPolling_ = driver_->onFrame([this] { host_.poll(); });
        runner_ = std::make_unique<ScriptRunner>(*driver_, trace_);
        // For the page's tests: a label of the player's fonts, its left end at a design point, on a
        // black band over the scene: `label X Y SIZE TEXT`.
        runner_->add(
            {"label",
             {ScriptRunner::Arg::COORDINATE, ScriptRunner::Arg::COORDINATE, ScriptRunner::Arg::INTEGER},
             ScriptRunner::Arg::TEXT,
             [this](const ScriptRunner::Call& c) { addLabel(c); }});
        driver_->hostCallback("doneLangageCode", std::to_string(language));
        driver_->hostCallback("doneVerCode", kVersion);
        if (const std::string url = onlineSetting("url"); !url.empty()) startOnline(url, languageTag);
        runner_->runLine("launch");
    }

    /// One turn of the browser's frame loop: the driver's step (the input, then the engine frames
    /// whose time has come, the last one drawn if the picture changed), then the storage when a
    /// file changed. Between turns the browser waits for its next frame: with nothing moving,
    /// nothing is drawn and the canvas keeps its picture.
    void frame() {
        auto* director = eng::Director::getInstance();
        if (director->isEnded()) {
            emscripten_cancel_main_loop();
            return;
        }
        driver_->step();
        if (changed_) {
            changed_ = false;
            torvanel_sync_records();
        }
        if (!readySaid_ && director->getTotalFrames() > 0) {
            readySaid_ = true;
            torvanel_ready();
        }
    }

    /// The last frame drawn, RGBA rows from the top; false before the first.
    bool pixels(int& width, int& height, std::vector<uint8_t>& rgba) {
        if (!render_) return false;
        std::optional<eng::FramePixels> frame = render_->readPixels();
        if (!frame) return false;
        width = frame->width;
        height = frame->height;
        rgba = std::move(frame->rgba);
        return true;
    }
    double gameTime() const { return driver_->secondsSinceLaunch(); }
    double framesDrawn() const { return render_ ? double(render_->framesDrawn()) : 0; }

    std::string takeTrace() {
        std::string text = trace_.str();
        trace_.str({});
        return text;
    }
    void runLine(const std::string& line) { runner_->runLine(line); }

private:
    /// Online play through the broker's WebSocket listener at `url`: the game's online host codes
    /// go to the session, which hands the game what arrived once a frame; the trace shows both.
    void startOnline(const std::string& url, const std::string& languageTag) {
        OnlineSession::Options o;
        o.network = webNetwork(url, [this] { changed_ = true; });
        o.name = onlineSetting("name");
        if (o.name.empty()) o.name = "Player";
        o.locale = languageTag;
        std::replace(o.locale.begin(), o.locale.end(), '-', '_');
        o.guest = onlineSetting("guestFile");
        OnlineSession::Made made = OnlineSession::create(*driver_, o);
        if (!made.session) {
            emscripten_log(EM_LOG_ERROR, "torvanel: no online play (%s)", made.error.c_str());
            return;
        }
        online_ = std::move(made.session);
        emscripten_log(EM_LOG_CONSOLE, "torvanel: online as %s", online_->describe().c_str());
        online_->setObserver([this](const std::string& told) { runner_->trace("online " + told); });
        host_.setOnline([this](int32_t code, int32_t arg) {
            if (!online::OnlineHost::handles(code)) return false;
            online_->hostMessage(code, arg);
            return true;
        });
        // The host's invitation screen and rankings, as on the desktop.
        HostGameService& service = host_.gameService();
        service.setInvite([this](const std::string& name) { online_->invite(name); });
        service.setRankingAsk([this, &service] {
            return online_->askRanking(
                [&service](const online::OnlineHost::Ranking& r, const std::string& ownName) {
                    service.screens().showGlobalRanking(r, ownName);
                });
        });
        onlinePolling_ = driver_->onFrame([this] { online_->poll(); });
    }

    void addLabel(const ScriptRunner::Call& c) {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        const long long size = c.integer(2);
        if (!scene || size < 4 || size > 200) {
            runner_->error("label: no scene, or a size outside 4..200");
            return;
        }
        eng::Label* label = eng::Label::createWithSystemFont(c.text(3), "Helvetica", float(size));
        if (!label) {
            runner_->error("label: no label for that text");
            return;
        }
        // On a black band across the screen, so that its pixels tell the text alone.
        const float y = float(c.number(1)), h = float(size) * 1.6f;
        eng::LayerColor* band = eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), app::kDesignWidth, h);
        band->setPosition(0, y - h / 2);
        scene->addChild(band, 10000);
        label->setPosition(float(c.number(0)), y);
        label->setAnchorPoint(eng::Vec2(0, 0.5f));
        scene->addChild(label, 10001);
    }

    std::unique_ptr<eng::sdl::SdlRenderDevice> window_;  // until the driver installs it
    eng::sdl::SdlRenderDevice* render_ = nullptr;
    std::unique_ptr<GameDriver> driver_;
    std::ostringstream trace_;
    std::unique_ptr<ScriptRunner> runner_;
    std::unique_ptr<OnlineSession> online_;  // with ?online=
    GameDriver::Subscription onlinePolling_;
    eng::sdl::SdlEvents events_;
    WebHost host_;
    GameDriver::Subscription hostPolling_;
    bool changed_ = false;
    bool readySaid_ = false;
};

WebGame* g_game = nullptr;  // lives as long as the page
std::string g_traceOut;

void frame() {
    if (g_game) g_game->frame();
}

/// A key pressed and released, as the window's keyboard gives it.
void pressKey(SDL_Keycode key, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scancode;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

}  // namespace

extern "C" {

/// The page calls it once the records are loaded: `languageTag` the browser's ("ko-KR"), `speed`
/// engine frames per frame interval (1..50, the page's ?speed=), `seed` of the random engine.
EMSCRIPTEN_KEEPALIVE void torvanel_start(const char* languageTag, int speed, unsigned seed) {
    if (g_game) return;
    if (const eng::Result<void> video = eng::sdl::initVideo(false); !video) {
        emscripten_log(EM_LOG_ERROR, "torvanel: no video (%s)", video.error().c_str());
        return;
    }
    g_game = new WebGame(WebHost::languageIndexForTag(languageTag), languageTag ? languageTag : "",
                         std::clamp(speed, 1, kMaxSpeed), seed);
    emscripten_set_main_loop(frame, 0, 0);
}

/// The page's back button: the back key, pressed and released.
EMSCRIPTEN_KEEPALIVE void torvanel_back() {
    pressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
}

/// Text from the page's field for a phone's keyboard, typed as the window's keys type it.
EMSCRIPTEN_KEEPALIVE void torvanel_type(const char* utf8) {
    std::string text = utf8 ? utf8 : "";
    // An event holds a few bytes: the text goes in pieces, never split inside a character.
    constexpr size_t kPiece = sizeof(SDL_TextInputEvent::text) - 1;
    while (!text.empty()) {
        size_t end = std::min(kPiece, text.size());
        while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (end == 0) break;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text.data(), end);
        SDL_PushEvent(&e);
        text.erase(0, end);
    }
}

/// The phone keyboard's key that takes the last letter back (Backspace).
EMSCRIPTEN_KEEPALIVE void torvanel_erase() {
    pressKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
}

/// One line of the script language (tests); what it prints comes with the next torvanel_trace.
EMSCRIPTEN_KEEPALIVE void torvanel_run(const char* line) {
    if (g_game && line) g_game->runLine(line);
}

/// Seconds of game time since the launch (tests wait on it, not on the wall clock).
EMSCRIPTEN_KEEPALIVE double torvanel_game_time() {
    return g_game ? g_game->gameTime() : -1;
}

/// How many frames the canvas was drawn (a frame whose picture did not change is not).
EMSCRIPTEN_KEEPALIVE double torvanel_frames_drawn() {
    return g_game ? g_game->framesDrawn() : 0;
}

/// The last frame drawn as RGBA rows from the top, `size` = width and height; nullptr before the
/// first. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const uint8_t* torvanel_pixels(int* size) {
    static std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!g_game || !g_game->pixels(w, h, rgba)) return nullptr;
    size[0] = w;
    size[1] = h;
    return rgba.data();
}

/// The trace since the last call; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* torvanel_trace() {
    g_traceOut = g_game ? g_game->takeTrace() : std::string();
    return g_traceOut.c_str();
}
}

int main() {
    // ICU finds its data (the break rules, packed with the assets) there.
    setenv("ICU_DATA", "/icu", 1);
    // SDL's video and audio are the page's canvas and Web Audio.
    setenv("SDL_VIDEODRIVER", "emscripten", 1);
    // The page starts the game (torvanel_start) once the records are loaded.
    return 0;
}
