/*
 * Executes a line-based scenario script against the game and writes a trace of what happens. Each
 * line is split into words and dispatched in runLine, which checks the arguments and then acts on
 * the engine's singletons or calls a helper. Commands that need the game to move go through
 * frames, which turns the director's main loop. Observers installed by the constructor turn host
 * calls, sounds and scene changes into trace lines, so these appear among the command errors in
 * the order they occur. Bad input produces an error line and the script goes on, while quit or an
 * ended director stops it.
 */
#include "ScriptRunner.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/AppMain.h"
#include "app/services/hNetworkMessage.h"
#include "engine/Engine.h"
#include "host/Host.h"

namespace {

namespace fs = std::filesystem;

// Seconds per frame, about 59.94 frames a second, used by `advance` when the director reports no
// positive interval.
constexpr double kDefaultInterval = 0.016683351;
// Beyond these a number is a typing slip, and would not survive the conversion to a frame count or
// a float coordinate.
constexpr double kMaxAdvanceSeconds = 100000;  // a little over a day of game time
constexpr double kMaxCoordinate = 1e6;
// Longer than any transfer can last with the client's timeouts.
constexpr double kHttpWaitSeconds = 60;

// Splits on whitespace without any quoting, so an argument cannot hold a space. A '#' opens a
// comment only at the start of a word: "tap 10 20 # here" gives three words, while "a#b" stays
// one.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        words.push_back(w);
    }
    return words;
}

// The whole word must be a finite number: "1.5x" leaves characters behind, an empty string
// consumes none, and "nan", "inf" or an overflowing "1e999" fail the last test. The output is
// written even when the result is false.
bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0' && std::isfinite(out);
}

bool parseInt64(const std::string& s, long long& out) {
    char* end = nullptr;
    // On overflow strtoll returns a clamped value and reports it only through errno, which a
    // successful call does not reset, so it is cleared first.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return end != s.c_str() && *end == '\0' && errno == 0;
}

std::string formatNumber(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

// Escapes newlines, quotes and backslashes so that any text stays on one output line and its end
// can be found; other bytes pass through unchanged.
std::string quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "\"";
}

std::string argText(const host::Arg& a) {
    if (auto* i = std::get_if<int32_t>(&a)) return std::to_string(*i);
    if (auto* b = std::get_if<bool>(&a)) return *b ? "true" : "false";
    // Whatever is neither an int32_t nor a bool must be a string here, since std::get throws on
    // any other alternative. A new argument type needs its own branch above.
    return quote(std::get<std::string>(a));
}

// The picture a node shows as a whole: a sprite's or a nine-slice sprite's, a progress timer's
// sprite's, a picture button's normal image's.
eng::Texture* pictureOf(eng::Node* n) {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(n)) return sprite->getTexture();
    if (auto* nine = dynamic_cast<eng::Scale9Sprite*>(n)) return nine->getTexture();
    if (auto* timer = dynamic_cast<eng::ProgressTimer*>(n))
        return timer->getSprite() ? pictureOf(timer->getSprite()) : nullptr;
    if (auto* item = dynamic_cast<eng::MenuItemSprite*>(n)) {
        auto* normal = dynamic_cast<eng::Sprite*>(item->getNormalImage());
        return normal ? normal->getTexture() : nullptr;
    }
    return nullptr;
}

}  // namespace

// options_ is declared before out_, so it is already filled when the reference binds to its
// stream. A stream passed in must outlive the runner, because the destructor's shutdown can still
// write trace lines.
ScriptRunner::ScriptRunner(Options options)
    : options_(std::move(options)), out_(options_.out ? *options_.out : std::cout) {
    writableDir_ = options_.writableDir;
    if (writableDir_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "torvanel-sim-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable, terminated copy of the
        // pattern. Only a directory made here is marked as owned and deleted at shutdown; one
        // named by the caller, or the fallback, is left alone.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (char* made = mkdtemp(buf.data())) {
            writableDir_ = made;
            ownsWritableDir_ = true;
        } else {
            writableDir_ = "./torvanel-sim-data";
        }
    }
    std::error_code ec;
    fs::create_directories(writableDir_, ec);

    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({options_.assetDir});
    files->setWritablePath(writableDir_);
    // The directory as the engine resolved it (absolute), so that the program's own files there
    // (host log, screenshots) and the engine's name the same place.
    writableDir_ = files->getWritablePath();
    installObservers();
}

ScriptRunner::~ScriptRunner() {
    shutdown();
}

// The callbacks capture this, so they are valid only while this runner exists at the same address;
// the deleted copy operations help to keep that true.
void ScriptRunner::installObservers() {
    host::setCallObserver([this](const host::Call& c) {
        std::string line = "host " + c.className + " " + c.method + " " + c.signature;
        for (const auto& a : c.args) line += " " + argText(a);
        trace(line);
    });
    eng::SimpleAudio::getInstance()->setObserver([this](const eng::AudioEvent& e) {
        switch (e.kind) {
            case eng::AudioEvent::Kind::PLAY_EFFECT:
                trace("sound " + e.path);
                break;
            case eng::AudioEvent::Kind::PLAY_MUSIC:
                trace("music play " + e.path);
                break;
            case eng::AudioEvent::Kind::STOP_MUSIC:
                trace("music stop");
                break;
            default:
                break;
        }
    });
    eng::Director::getInstance()->setSceneChangedCallback([this](eng::Scene* scene) {
        std::string name = "Scene";
        // A scene is reported by the type name of its first child; a null or empty scene keeps the
        // plain fallback name.
        if (scene && !scene->getChildren().empty()) name = scene->getChildren().front()->getTypeName();
        trace("scene " + name);
    });
}

void ScriptRunner::trace(const std::string& text) {
    char stamp[32];
    // Before `launch` the start time is 0, so stamps then show the director's own game time. With
    // a launch at 2.5, an event at 3.25 is stamped "0.750"; a difference below zero prints as
    // 0.000.
    const double sinceLaunch = eng::Director::getInstance()->getGameTime() - launchTime_;
    std::snprintf(stamp, sizeof stamp, "%.3f ", sinceLaunch > 0 ? sinceLaunch : 0.0);
    out_ << stamp << text << "\n";
}

void ScriptRunner::error(const std::string& text) {
    trace("error " + text);
}

void ScriptRunner::frames(int n) {
    auto* d = eng::Director::getInstance();
    // The end of the game is checked before each frame, so a long `advance` stops early once the
    // director has ended.
    for (int i = 0; i < n && !d->isEnded(); ++i) {
        // A reply lands in the first frame after its request, however long the transfer took, so
        // that a script's trace does not depend on the network's speed.
        auto* http = eng::HttpClient::getInstance();
        if (http->pending() > 0) http->waitUntilIdle(kHttpWaitSeconds);
        d->mainLoop();
        if (options_.afterFrame) options_.afterFrame();
    }
}

void ScriptRunner::launch() {
    if (launched_) {
        error("launch: already launched");
        return;
    }
    // Set before the application is looked up, so an attempt that finds none also counts: a second
    // `launch` is refused, and shutdown still destroys the application.
    launched_ = true;
    // Taken before any game code of the launch runs, so that trace lines written during startup
    // count from this moment too.
    launchTime_ = eng::Director::getInstance()->getGameTime();
    torvanelLibraryLoaded();
    eng::Application* app = eng::Application::getInstance();
    if (!app) {
        error("launch: no application");
        return;
    }
    app->initGLContextAttrs();
    app->applicationDidFinishLaunching();
}

// Runs once, whether called directly or by the destructor. The application ends first, while the
// observers can still trace what its end does; then the host's observer and handlers go, then the
// engine. An owned directory is removed last, after those that use it.
void ScriptRunner::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (launched_) torvanelDestroyApplication();
    host::setCallObserver(nullptr);
    host::clearRegistry();
    eng::shutdownEngine();
    if (ownsWritableDir_) {
        std::error_code ec;
        fs::remove_all(writableDir_, ec);
    }
}

// Makes a host method give one fixed answer whatever its arguments. The type of the answer comes
// from the JNI signature, where the return type follows the closing parenthesis.
void ScriptRunner::setHostAnswer(const std::string& method, const std::string& value) {
    // The host methods the game calls: `host METHOD VALUE` needs only the method's name.
    const host::Method* known = host::findMethod(method);
    if (!known) {
        error("host: unknown method " + method);
        return;
    }
    // Tested before the return type, so "none" always removes the handler and cannot be the text
    // that a string method answers.
    if (value == "none") {
        host::unregisterMethod(*known);
        return;
    }
    std::string sig = known->signature;
    char ret = sig.back();
    host::Result answer;
    if (sig.ends_with(")Z")) {
        if (value != "true" && value != "false") {
            error("host: " + method + " answers true or false");
            return;
        }
        answer = (value == "true");
    } else if (sig.find(")Ljava/lang/String;") != std::string::npos) {
        // A string return ends in ';', so it is recognised by its full descriptor and not by the
        // last character. A void method passes with an empty result and its value is ignored; any
        // other type, such as "()I", is refused.
        answer = value;
    } else if (ret != 'V') {
        error("host: cannot answer " + method);
        return;
    }
    host::registerMethod(*known, [answer](const std::vector<host::Arg>&) { return answer; });
}

bool ScriptRunner::hostCallback(const std::string& name, const std::string& arg) {
    return hNetworkMessage::hostCallback(name, arg);
}

// Builds the whole message before delivering it, so one bad word means that nothing is sent.
// "message A 7 200" yields the bytes 65, 7, 200: a single non-digit stands for its character code,
// but a single digit is a number, so 7 is not 55. The loop starts at 1 to pass over the command
// word.
bool ScriptRunner::onlineMessage(const std::vector<std::string>& words) {
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        long long v = 0;
        if (w.size() == 1 && !std::isdigit(static_cast<unsigned char>(w[0]))) {
            bytes.push_back(static_cast<uint8_t>(w[0]));
        } else if (parseInt64(w, v) && v >= 0 && v <= 255) {
            bytes.push_back(static_cast<uint8_t>(v));
        } else {
            return false;
        }
    }
    hNetworkMessage::SharedInstance()->doneGooPlayMessage(bytes.data(), bytes.size());
    return true;
}

void ScriptRunner::dump() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        out_ << "(no scene)\n";
        return;
    }
    // A std::function, because the lambda has to call itself. Parents are printed before their
    // children, with two spaces of indent per level.
    std::function<void(eng::Node*, int)> walk = [&](eng::Node* n, int depth) {
        std::string line(size_t(depth) * 2, ' ');
        // World coordinates, so a node's printed position already includes the offsets of its
        // parents.
        eng::Vec2 p = n->getWorldAnchorPosition();
        eng::Size s = n->getContentSize();
        line += n->getTypeName() + " tag=" + std::to_string(n->getTag()) +
                " z=" + std::to_string(n->getLocalZOrder()) + " pos=" + formatNumber(p.x) + "," +
                formatNumber(p.y) + " size=" + formatNumber(s.width) + "," + formatNumber(s.height) +
                " opacity=" + std::to_string(int(n->getOpacity())) +
                " visible=" + (n->isVisible() ? "1" : "0");
        // These tests are independent of each other, so a node that matches several of them gets
        // each of the extra fields.
        if (eng::Texture* picture = pictureOf(n)) line += " pic=" + picture->getPath();
        if (auto* label = dynamic_cast<eng::Label*>(n)) line += " text=" + quote(label->getString());
        if (auto* atlas = dynamic_cast<eng::LabelAtlas*>(n)) line += " text=" + quote(atlas->getString());
        if (auto* item = dynamic_cast<eng::MenuItem*>(n))
            line +=
                " id=" + std::to_string(item->getUserValue()) + " enabled=" + (item->isEnabled() ? "1" : "0");
        out_ << line << "\n";
        for (eng::Node* c : n->getChildren()) walk(c, depth + 1);
    };
    walk(scene, 0);
}

bool ScriptRunner::runLine(const std::string& line) {
    std::vector<std::string> w = splitWords(line);
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    auto* d = eng::Director::getInstance();
    // The count includes the command word: need(2) means one argument. It reports a mismatch
    // itself, so callers only have to stop.
    auto need = [&](size_t n) {
        if (w.size() == n) return true;
        error(cmd + ": expects " + std::to_string(n - 1) + " argument(s)");
        return false;
    };

    if (cmd == "seed") {
        long long v = 0;
        // need has already reported a wrong count; the second branch therefore speaks up only when
        // the count was right but the number was not. The cast wraps, so a seed of -1 becomes
        // 4294967295.
        if (need(2) && parseInt64(w[1], v))
            eng::Random::seed(static_cast<uint32_t>(v));
        else if (w.size() == 2)
            error("seed: not a number: " + w[1]);
    } else if (cmd == "random") {
        // Values are collected first and queued together, so a bad one rejects the whole line.
        std::vector<int64_t> values;
        for (size_t i = 1; i < w.size(); ++i) {
            long long v = 0;
            if (!parseInt64(w[i], v) || v < 0 || v > eng::Random::MAX) {
                error("random: not a value: " + w[i]);
                return true;
            }
            values.push_back(v);
        }
        eng::Random::queue(values);
    } else if (cmd == "launch") {
        launch();
    } else if (cmd == "advance") {
        double seconds = 0;
        if (!need(2)) return true;
        if (!parseDouble(w[1], seconds) || seconds < 0 || seconds > kMaxAdvanceSeconds) {
            error("advance: not a duration: " + w[1]);
            return true;
        }
        double interval = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : kDefaultInterval;
        // A started frame counts as a whole one: 1 second at the default interval is 59.94 frames
        // and runs 60. The small subtraction keeps rounding noise from adding a frame, so a
        // quotient of 3.0000000001 stays 3.
        const double n = std::ceil(seconds / interval - 1e-6);
        // A very small interval could push the count beyond int, and converting such a double is
        // undefined, hence the cap.
        frames(n < double(INT_MAX) ? int(n) : INT_MAX);
    } else if (cmd == "tap") {
        double x = 0, y = 0;
        if (!need(3)) return true;
        if (!parseDouble(w[1], x) || !parseDouble(w[2], y) || std::fabs(x) > kMaxCoordinate ||
            std::fabs(y) > kMaxCoordinate) {
            error("tap: not a position");
            return true;
        }
        using P = eng::EventDispatcher::TouchPhase;
        // Press and release share touch id 1 and are both queued before the single frame that
        // dispatches them.
        d->queueTouch(P::BEGAN, 1, eng::Vec2(float(x), float(y)));
        d->queueTouch(P::ENDED, 1, eng::Vec2(float(x), float(y)));
        frames(1);
    } else if (cmd == "key") {
        if (!need(2)) return true;
        // Any name except "back" is sent as OTHER; it is not an error.
        eng::KeyCode code = w[1] == "back" ? eng::KeyCode::BACK : eng::KeyCode::OTHER;
        d->queueKey(code, true);
        d->queueKey(code, false);
        frames(1);
    } else if (cmd == "background" || cmd == "foreground") {
        eng::Application* app = eng::Application::getInstance();
        if (!app) {
            error(cmd + ": not launched");
        } else if (cmd == "background") {
            app->applicationDidEnterBackground();
        } else {
            app->applicationWillEnterForeground();
        }
    } else if (cmd == "quit") {
        return false;
    } else if (cmd == "host") {
        if (need(3)) setHostAnswer(w[1], w[2]);
    } else if (cmd == "callback") {
        if (w.size() < 2) {
            error("callback: expects a name");
            return true;
        }
        std::string arg;
        // Joins the remaining words with single spaces, so runs of spaces in the script collapse:
        // "a   b" arrives as "a b".
        for (size_t i = 2; i < w.size(); ++i) arg += (i > 2 ? " " : "") + w[i];
        if (!hostCallback(w[1], arg)) error("callback: cannot run " + line.substr(line.find(w[1])));
    } else if (cmd == "message") {
        if (!onlineMessage(w)) error("message: bytes are characters or numbers 0..255");
    } else if (cmd == "clock") {
        long long v = 0;
        if (need(2) && parseInt64(w[1], v))
            eng::Clock::setFixed(v);
        else if (w.size() == 2)
            error("clock: not a number: " + w[1]);
    } else if (cmd == "dump") {
        dump();
    } else if (cmd == "records") {
        std::string path = eng::FileUtils::getInstance()->getWritablePath() + "GameData.plist";
        for (const auto& [key, value] : eng::FileUtils::getInstance()->getValueMapFromFile(path))
            out_ << "record " << key << " " << value.asString() << "\n";
    } else if (cmd == "store") {
        for (const auto& [key, value] : eng::KeyValueStore::getInstance()->values())
            out_ << "store " << key << " " << value.asString() << "\n";
    } else {
        std::string err;
        // Asked last, so an extra command cannot replace a built-in one of the same name.
        if (options_.extraCommand && options_.extraCommand(w, err)) {
            if (!err.empty()) error(err);
        } else {
            error("unknown command: " + cmd);
        }
    }
    // Checked after the command, since the frames it ran may have ended the game.
    return !d->isEnded();
}

void ScriptRunner::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!runLine(line)) break;
    }
}
