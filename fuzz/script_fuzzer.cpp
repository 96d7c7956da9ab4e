// The driver's script language over the whole game: any bytes become command lines that look
// right (launch, advance, taps anywhere and on the buttons shown, keys, background and foreground,
// forced random values, host answers, callbacks), played by the real script runner on a fresh
// headless session. After every line at most one result screen is shown, and after the input a
// scene runs unless the game has ended. Online messages are left to a target of their own.
//
// Each command takes one byte for its kind and the bytes of its arguments; a missing byte reads
// 0, so every input plays. With TORVANEL_FUZZ_SCRIPT set, the lines and their trace go to
// standard error: the way to read what a finding does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "GameDriver.h"
#include "ScratchDir.h"
#include "ScreenProbe.h"
#include "ScriptRunner.h"
#include "engine/Engine.h"
#include "host/HostMethods.h"
#include "host/MethodSignature.h"

namespace {

using fuzz::buttons;
using fuzz::Bytes;
using fuzz::resultScreens;

// Bounds that keep one input to a fraction of a second: lines, and game time over all advances.
constexpr int kMaxLines = 160;
constexpr double kMaxGameSeconds = 900;
// The launch time the engine clock reports (2026-01-01), unless a `clock` line says otherwise.
constexpr int64_t kEpoch = 1767225600;
// The policy check goes to a loopback port nobody listens on: refused at once, never the network.
constexpr const char* kNoPolicyServer = "http://127.0.0.1:1";

enum class Op {
    ADVANCE,
    TAP,
    TAP_BUTTON,
    KEY,
    BACKGROUND,
    FOREGROUND,
    RANDOM,
    HOST,
    CALLBACK,
    SETTING,
    SHOW
};
// The kind byte's low four bits: time and the buttons on the screen come up most.
constexpr Op kOps[16] = {Op::ADVANCE,    Op::ADVANCE,    Op::ADVANCE,    Op::TAP_BUTTON,
                         Op::TAP_BUTTON, Op::TAP_BUTTON, Op::TAP,        Op::TAP,
                         Op::KEY,        Op::BACKGROUND, Op::FOREGROUND, Op::RANDOM,
                         Op::HOST,       Op::CALLBACK,   Op::SETTING,    Op::SHOW};

constexpr const char* kIntCallbacks[] = {"doneCountryCode", "doneLangageCode", "doneNowVer",
                                         "doneGooPlayEnemyPoint"};
constexpr const char* kTextCallbacks[] = {"doneGooPlayEnemyName", "doneGooPlayEnemyNation",
                                          "doneGooPlayNation", "doneVerCode"};
constexpr const char* kIntArgs[] = {"0",  "1",          "2",           "3",  "15", "16",         "-1",
                                    "99", "2147483647", "-2147483648", "+4", "x",  "99999999999"};
constexpr const char* kLanguages[] = {"ko", "en", "KO_kr", "ja", "zh", "none", "k", "th"};

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

/// A word of one to twelve bytes, none of them white space or a comment's start; any other byte
/// goes, so texts that are not UTF-8 come up too.
std::string word(Bytes& in) {
    std::string w;
    const int length = 1 + in.next() % 12;
    for (int i = 0; i < length; ++i) {
        auto c = static_cast<char>(in.next());
        if (c == '#' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' ||
            c == '\0')
            c = 'a';
        w += c;
    }
    return w;
}

std::string tapAnywhere(Bytes& in) {
    // A little beyond the 480 x 800 design area on every side.
    const double x = double(in.next16() % 5400) / 10 - 30;
    const double y = double(in.next16() % 8600) / 10 - 30;
    return "tap " + number(x) + " " + number(y);
}

std::string hostAnswer(Bytes& in) {
    const host::Method& m = host::kMethods[in.next() % host::kMethodCount];
    const auto signature = host::MethodSignature::parse(m.signature);
    const host::JavaType result = signature ? signature->result : host::JavaType::Void;
    std::string value;
    if (result == host::JavaType::Boolean) {
        const char* answers[] = {"true", "false", "none"};
        value = answers[in.next() % 3];
    } else if (result == host::JavaType::String) {
        const uint8_t pick = in.next();
        value = pick < 200 ? kLanguages[pick % std::size(kLanguages)] : word(in);
    } else {
        value = in.next() % 2 ? "none" : "ok";
    }
    return std::string("host ") + m.name + " " + value;
}

std::string callback(Bytes& in) {
    const uint8_t pick = in.next();
    if (pick % 2 == 0)
        return std::string("callback ") + kIntCallbacks[(pick / 2) % std::size(kIntCallbacks)] + " " +
               kIntArgs[in.next() % std::size(kIntArgs)];
    const std::string name =
        pick == 255 ? "doneNothing" : kTextCallbacks[(pick / 2) % std::size(kTextCallbacks)];
    return "callback " + name + (in.next() % 8 == 0 ? "" : " " + word(in));
}

class Session {
public:
    explicit Session(bool verbose) : verbose_(verbose), driver_(options()), runner_(driver_, out()) {}

    /// The next line the bytes make, or "" when they make none.
    std::string nextLine(Bytes& in) {
        const uint8_t kind = in.next();
        switch (kOps[kind % 16]) {
            case Op::ADVANCE: {
                // Mostly a few frames to a few seconds; now and then long enough for a match.
                const uint8_t b = in.next();
                double seconds = b < 192 ? (b + 1) * 0.05 : (b - 191) * 10.0;
                if (seconds > kMaxGameSeconds - gameSeconds_) seconds = kMaxGameSeconds - gameSeconds_;
                if (seconds <= 0) return "";
                gameSeconds_ += seconds;
                return "advance " + number(seconds);
            }
            case Op::TAP:
                return tapAnywhere(in);
            case Op::TAP_BUTTON: {
                std::vector<eng::Node*> shownButtons;
                if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
                    buttons(scene, shownButtons);
                const uint8_t pick = in.next();
                if (shownButtons.empty()) return tapAnywhere(in);
                eng::Node* button = shownButtons[pick % shownButtons.size()];
                const eng::Size size = button->getContentSize();
                const eng::Vec2 centre = button->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
                return "tap " + number(centre.x) + " " + number(centre.y);
            }
            case Op::KEY:
                return in.next() % 4 == 0 ? "key other" : "key back";
            case Op::BACKGROUND:
                return "background";
            case Op::FOREGROUND:
                return "foreground";
            case Op::RANDOM: {
                std::string line = "random";
                const int count = 1 + in.next() % 4;
                for (int i = 0; i < count; ++i) {
                    const uint8_t b = in.next();
                    line += " " + std::to_string(b < 128 ? b % 12 : in.next32() & 0x7FFFFFFFu);
                }
                return line;
            }
            case Op::HOST:
                return hostAnswer(in);
            case Op::CALLBACK:
                return callback(in);
            case Op::SETTING:
                if (in.next() % 2) return "seed " + std::to_string(in.next32());
                return "clock " + std::to_string(kEpoch + int64_t{in.next16()} * 3600 - 30 * 86400);
            case Op::SHOW: {
                const char* shows[] = {"dump", "records", "store"};
                return shows[in.next() % 3];
            }
        }
        return "";
    }

    /// Runs one line; false when the game or the script has ended.
    bool run(const std::string& line) {
        if (verbose_) std::cerr << "> " << line << "\n";
        const bool goesOn = runner_.runLine(line);
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
            if (resultScreens(scene) > 1) {
                std::fprintf(stderr, "two result screens after: %s\n", line.c_str());
                __builtin_trap();
            }
        return goesOn;
    }

    /// After the input: unless the game ended, a scene runs once the next frame has begun.
    void finish() {
        if (!driver_.launched() || eng::Director::getInstance()->isEnded()) return;
        driver_.frames(1);
        if (eng::Director::getInstance()->isEnded()) return;
        if (!eng::Director::getInstance()->getRunningScene()) {
            std::fprintf(stderr, "no running scene\n");
            __builtin_trap();
        }
    }

    GameDriver& driver() { return driver_; }

private:
    static GameDriver::Options options() {
        // The records and the store of the input before are gone: each input is a fresh install.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchDir(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        GameDriver::Options o;
        o.writableDir = fuzz::scratchDir();
        o.drawing = false;
        o.clock = kEpoch;
        o.httpRepliesInNextFrame = true;  // the refused policy check answers in the next frame
        return o;
    }
    std::ostream& out() { return verbose_ ? std::cerr : silent_; }

    bool verbose_;
    std::ostream silent_{nullptr};
    double gameSeconds_ = 0;
    GameDriver driver_;
    ScriptRunner runner_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool verbose = [] {
        setenv("TORVANEL_CDN_BASE_URL", kNoPolicyServer, 1);
        return std::getenv("TORVANEL_FUZZ_SCRIPT") != nullptr;
    }();
    Bytes in(data, size);
    {
        Session session(verbose);
        // The first byte: how many lines come before the launch (host answers, seeds, ...).
        const int beforeLaunch = in.next() % 4;
        bool goesOn = true;
        for (int lines = 0; goesOn && lines < kMaxLines && (!in.done() || !session.driver().launched());
             ++lines) {
            if (lines == beforeLaunch && !session.driver().launched()) {
                goesOn = session.run("launch");
                continue;
            }
            const std::string line = session.nextLine(in);
            if (!line.empty()) goesOn = session.run(line);
        }
        if (goesOn) session.finish();
    }  // the session's end takes its engine with it
    return 0;
}
