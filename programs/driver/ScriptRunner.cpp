#include "ScriptRunner.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/Engine.h"
#include "host/Host.h"
#include "host/MethodSignature.h"

namespace {

// Beyond these a number is a typing slip, and would not survive the conversion to a frame count or
// a float coordinate.
constexpr double kMaxAdvanceSeconds = 100000;  // a little over a day of game time
constexpr double kMaxCoordinate = 1e6;
constexpr double kMaxWallClockSpeed = 50;

using Arg = ScriptRunner::Arg;
using Value = ScriptRunner::Value;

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

bool parseDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end != s.c_str() && *end == '\0' && std::isfinite(out);
}

bool parseInt64(const std::string& s, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return end != s.c_str() && *end == '\0' && errno == 0;
}

/// The value of one word of kind `kind`, or nullopt with the reason in `why`.
std::optional<Value> parseArg(Arg kind, const std::string& w, std::string& why) {
    long long i = 0;
    double d = 0;
    switch (kind) {
        case Arg::WORD:
        case Arg::NAME:
        case Arg::TEXT:
        case Arg::IGNORED:
            return Value(w);
        case Arg::INTEGER:
            if (parseInt64(w, i)) return Value(i);
            why = "not a number: " + w;
            return std::nullopt;
        case Arg::DURATION:
            if (parseDouble(w, d) && d >= 0 && d <= kMaxAdvanceSeconds) return Value(d);
            why = "not a duration: " + w;
            return std::nullopt;
        case Arg::COORDINATE:
            if (parseDouble(w, d) && std::fabs(d) <= kMaxCoordinate) return Value(d);
            why = "not a position";
            return std::nullopt;
        case Arg::RANDOM_VALUE:
            if (parseInt64(w, i) && i >= 0 && i <= eng::Random::kMax) return Value(i);
            why = "not a value: " + w;
            return std::nullopt;
        case Arg::BYTE:
            if (w.size() == 1 && !std::isdigit(static_cast<unsigned char>(w[0])))
                return Value(static_cast<long long>(static_cast<unsigned char>(w[0])));
            if (parseInt64(w, i) && i >= 0 && i <= 255) return Value(i);
            why = "bytes are characters or numbers 0..255";
            return std::nullopt;
    }
    return std::nullopt;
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

ScriptRunner::ScriptRunner(GameDriver& driver, std::ostream& out) : driver_(driver), out_(out) {
    addBuiltIns();
    subscriptions_.push_back(driver_.onHostCall([this](const host::Call& c) {
        std::string line = "host " + c.className + " " + c.method + " " + c.signature;
        for (const auto& a : c.args) line += " " + argText(a);
        trace(line);
    }));
    subscriptions_.push_back(driver_.onAudio([this](const eng::AudioEvent& e) {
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
    }));
    subscriptions_.push_back(
        driver_.onSceneChange([this](eng::Scene* scene) { trace("scene " + GameDriver::sceneName(scene)); }));
    subscriptions_.push_back(driver_.onPhaseChange(
        [this](TurnPhase, TurnPhase to) { trace("phase " + std::to_string(static_cast<int>(to))); }));
    subscriptions_.push_back(driver_.onOnlineMessage([this](const std::vector<uint8_t>& bytes) {
        if (!bytes.empty()) ++messagesHanded_[bytes[0]];
    }));
}

void ScriptRunner::addBuiltIns() {
    const std::vector<Command> builtIns = {
        {"seed",
         {Arg::INTEGER},
         {},
         [this](const Call& c) { driver_.seed(static_cast<uint32_t>(c.integer(0))); }},
        {"random",
         {},
         Arg::RANDOM_VALUE,
         [](const Call& c) {
             std::vector<int64_t> values;
             for (size_t i = 0; i < c.values.size(); ++i) values.push_back(c.integer(i));
             eng::Random::queue(values);
         }},
        {"launch", {}, Arg::IGNORED, [this](const Call& c) { launch(c); }},
        {"advance", {Arg::DURATION}, {}, [this](const Call& c) { driver_.advance(c.number(0)); }},
        {"tap",
         {Arg::COORDINATE, Arg::COORDINATE},
         {},
         [this](const Call& c) { driver_.tap(float(c.number(0)), float(c.number(1))); }},
        {"key",
         {Arg::WORD},
         {},
         [this](const Call& c) {
             driver_.key(c.text(0) == "back" ? eng::KeyCode::BACK : eng::KeyCode::OTHER);
         }},
        {"background",
         {},
         Arg::IGNORED,
         [this](const Call& c) {
             if (!driver_.background()) error(c.name + ": not launched");
         }},
        {"foreground",
         {},
         Arg::IGNORED,
         [this](const Call& c) {
             if (!driver_.foreground()) error(c.name + ": not launched");
         }},
        {"quit", {}, Arg::IGNORED, [this](const Call&) { stop(); }},
        {"host", {Arg::WORD, Arg::WORD}, {}, [this](const Call& c) { setHostAnswer(c); }},
        {"callback",
         {Arg::NAME},
         Arg::TEXT,
         [this](const Call& c) {
             if (!driver_.hostCallback(c.text(0), c.text(1)))
                 error("callback: cannot run " + c.line.substr(c.line.find(c.words[0])));
         }},
        {"message",
         {},
         Arg::BYTE,
         [this](const Call& c) {
             std::vector<uint8_t> bytes;
             for (size_t i = 0; i < c.values.size(); ++i) bytes.push_back(static_cast<uint8_t>(c.integer(i)));
             driver_.onlineMessage(bytes);
         }},
        {"clock", {Arg::INTEGER}, {}, [this](const Call& c) { driver_.setClock(c.integer(0)); }},
        {"realtime",
         {Arg::DURATION},
         {},
         [this](const Call& c) {
             if (c.number(0) > kMaxWallClockSpeed) {
                 error("realtime: the speed is 0 (off) to " + std::to_string(int(kMaxWallClockSpeed)));
                 return;
             }
             driver_.setWallClockSpeed(c.number(0));
         }},
        {"await", {Arg::INTEGER, Arg::DURATION}, {}, [this](const Call& c) { await(c); }},
        {"awaitmessage", {Arg::BYTE, Arg::DURATION}, {}, [this](const Call& c) { awaitMessage(c); }},
        {"dump", {}, Arg::IGNORED, [this](const Call&) { dump(); }},
        {"records",
         {},
         Arg::IGNORED,
         [this](const Call&) {
             for (const auto& [key, value] : driver_.records())
                 out_ << "record " << key << " " << value.asString() << "\n";
         }},
        {"store",
         {},
         Arg::IGNORED,
         [this](const Call&) {
             for (const auto& [key, value] : eng::KeyValueStore::getInstance()->values())
                 out_ << "store " << key << " " << value.asString() << "\n";
         }},
    };
    for (const Command& c : builtIns) add(c);
}

void ScriptRunner::add(Command command) {
    std::string name = command.name;
    commands_.insert_or_assign(std::move(name), std::move(command));
}

std::string ScriptRunner::byteWords(const std::vector<uint8_t>& bytes) {
    std::string words;
    for (uint8_t b : bytes) {
        if (!words.empty()) words += ' ';
        const bool character = b > ' ' && b < 0x7f && b != '#' && !std::isdigit(b);
        words += character ? std::string(1, static_cast<char>(b)) : std::to_string(b);
    }
    return words;
}

void ScriptRunner::trace(const std::string& text) {
    char stamp[32];
    const double sinceLaunch = driver_.secondsSinceLaunch();
    std::snprintf(stamp, sizeof stamp, "%.3f ", sinceLaunch > 0 ? sinceLaunch : 0.0);
    // The whole line at once: whoever reads the trace as it goes never sees half of one.
    std::string line = stamp;
    line += text;
    line += '\n';
    out_ << line;
}

void ScriptRunner::error(const std::string& text) {
    trace("error " + text);
    if (errors_) *errors_ << errorPrefix_ << "error " << text << "\n" << std::flush;
}

std::optional<std::vector<Value>> ScriptRunner::check(const Command& command,
                                                      const std::vector<std::string>& words) {
    const size_t fixed = command.args.size();
    if (!command.more && words.size() != fixed) {
        error(command.name + ": expects " + std::to_string(fixed) + " argument(s)");
        return std::nullopt;
    }
    if (words.size() < fixed) {
        error(command.name + ": expects " +
              (command.args[words.size()] == Arg::NAME
                   ? std::string("a name")
                   : "at least " + std::to_string(fixed) + " argument(s)"));
        return std::nullopt;
    }
    std::vector<Value> values;
    std::string why;
    for (size_t i = 0; i < words.size(); ++i) {
        const Arg kind = i < fixed ? command.args[i] : *command.more;
        if (kind == Arg::TEXT) {
            std::string rest;
            for (size_t j = i; j < words.size(); ++j) rest += (j > i ? " " : "") + words[j];
            values.emplace_back(std::move(rest));
            return values;
        }
        std::optional<Value> v = parseArg(kind, words[i], why);
        if (!v) {
            error(command.name + ": " + why);
            return std::nullopt;
        }
        values.push_back(std::move(*v));
    }
    // A text with no words is an empty one.
    if (command.more == Arg::TEXT) values.emplace_back(std::string());
    return values;
}

bool ScriptRunner::runLine(const std::string& line) {
    stopped_ = false;
    std::vector<std::string> w = splitWords(line);
    if (w.empty()) return true;
    auto found = commands_.find(w[0]);
    if (found == commands_.end()) {
        error("unknown command: " + w[0]);
    } else {
        const Command& command = found->second;
        std::vector<std::string> args(w.begin() + 1, w.end());
        if (std::optional<std::vector<Value>> values = check(command, args)) {
            const Call call{line, command.name, std::move(args), std::move(*values)};
            command.run(call);
        }
    }
    if (stopped_) return false;
    return !eng::Director::getInstance()->isEnded();
}

void ScriptRunner::run(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!runLine(line)) break;
    }
}

void ScriptRunner::launch(const Call& call) {
    if (driver_.launched()) {
        error(call.name + ": already launched");
        return;
    }
    if (driver_.launch() == GameDriver::LaunchResult::NO_APPLICATION) error(call.name + ": no application");
}

void ScriptRunner::await(const Call& call) {
    const long long code = call.integer(0);
    bool seen = false;
    // A host message is a doJniMessage or doJniMessageInt call whose first argument is its code.
    const GameDriver::Subscription watch = driver_.onHostCall([&](const host::Call& c) {
        if (c.className != host::kBridgeClass || c.args.empty()) return;
        if (c.method != host::method::doJniMessage.name && c.method != host::method::doJniMessageInt.name)
            return;
        if (const auto* first = std::get_if<int32_t>(&c.args[0]); first && *first == code) seen = true;
    });
    if (!driver_.runUntil([&] { return seen; }, call.number(1)))
        error("await: no host message " + std::to_string(code) + " within " + call.words[1] + " s");
}

void ScriptRunner::awaitMessage(const Call& call) {
    const auto kind = static_cast<uint8_t>(call.integer(0));
    // The one after those that earlier lines waited for: one that came while another line ran
    // (the tap that asked for it) is not missed.
    const unsigned long long wanted = ++messagesAwaited_[kind];
    if (!driver_.runUntil([&] { return messagesHanded_[kind] >= wanted; }, call.number(1))) {
        error("awaitmessage: no online message " + call.words[0] + " within " + call.words[1] + " s");
        messagesAwaited_[kind] = messagesHanded_[kind];  // the next line waits for one from now on
    }
}

void ScriptRunner::setHostAnswer(const Call& call) {
    const std::string& method = call.text(0);
    const std::string& value = call.text(1);
    // The host methods the game calls: `host METHOD VALUE` needs only the method's name.
    const host::Method* known = host::findMethod(method);
    if (!known) {
        error("host: unknown method " + method);
        return;
    }
    if (value == "none") {
        driver_.withdraw(*known);
        return;
    }
    const auto signature = host::MethodSignature::parse(known->signature);
    host::Result answer;
    switch (signature ? signature->result : host::JavaType::Int) {
        case host::JavaType::Boolean:
            if (value != "true" && value != "false") {
                error("host: " + method + " answers true or false");
                return;
            }
            answer = (value == "true");
            break;
        case host::JavaType::String:
            answer = value;
            break;
        case host::JavaType::Void:
            break;
        case host::JavaType::Int:  // no host method answers a number
            error("host: cannot answer " + method);
            return;
    }
    driver_.answer(*known, answer);
}

void ScriptRunner::dump() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        out_ << "(no scene)\n";
        return;
    }
    std::function<void(eng::Node*, int)> walk = [&](eng::Node* n, int depth) {
        std::string line(size_t(depth) * 2, ' ');
        eng::Vec2 p = n->getWorldAnchorPosition();
        eng::Size s = n->getContentSize();
        line += n->getTypeName() + " tag=" + std::to_string(n->getTag()) +
                " z=" + std::to_string(n->getLocalZOrder()) + " pos=" + formatNumber(p.x) + "," +
                formatNumber(p.y) + " size=" + formatNumber(s.width) + "," + formatNumber(s.height) +
                " opacity=" + std::to_string(int(n->getOpacity())) +
                " visible=" + (n->isVisible() ? "1" : "0");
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
