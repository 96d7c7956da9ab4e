// Incoming online messages over a headless game: any bytes become messages the host hands over
// (mostly of the protocol's kinds, now and then anything), in any order and at any moment of an
// online match, mixed with game time, the local throws, the auto and the other buttons on the
// screen, the back key and the opponent's callbacks. The game starts on the online board's standby
// or, now and then, on the main menu. After every step no piece stands outside cells 0..100 and at
// most one result screen is shown.
//
// Each step takes one byte for its kind and the bytes of its arguments; a missing byte reads 0, so
// every input plays. With TORVANEL_FUZZ_ONLINE set, the steps go to standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "GameDriver.h"
#include "ScratchDir.h"
#include "ScreenProbe.h"
#include "app/services/hNetworkMessage.h"
#include "board/OnlineProtocol.h"
#include "board/TorvanelScene.h"
#include "engine/Engine.h"
#include "state/hGamehandler.h"

namespace {

using fuzz::buttons;
using fuzz::Bytes;
using fuzz::resultScreens;

// Bounds that keep one input to a fraction of a second: steps, and game time over all of them.
constexpr int kMaxSteps = 200;
constexpr double kMaxGameSeconds = 300;
constexpr int64_t kEpoch = 1767225600;

enum class Op { MESSAGE, RAW_MESSAGE, FRAMES, SECONDS, DICE, BUTTON, KEY, CALLBACK };
// The kind byte's low four bits: messages and time come up most.
constexpr Op kOps[16] = {Op::MESSAGE, Op::MESSAGE, Op::MESSAGE, Op::MESSAGE, Op::MESSAGE, Op::RAW_MESSAGE,
                         Op::FRAMES,  Op::FRAMES,  Op::FRAMES,  Op::SECONDS, Op::SECONDS, Op::DICE,
                         Op::BUTTON,  Op::BUTTON,  Op::KEY,     Op::CALLBACK};

constexpr const char* kCallbacks[] = {"doneGooPlayEnemyName", "doneGooPlayEnemyNation", "doneGooPlayNation",
                                      "doneGooPlayEnemyPoint"};
constexpr const char* kCallbackArgs[] = {"Ben",        "kr",          "../../x", "",
                                         "2147483647", "-2147483648", "none",    "jp"};

class Session {
public:
    explicit Session(bool verbose) : verbose_(verbose), driver_(options()) {}

    /// The online board in its standby, as a ready room opens it; or the launched main menu.
    void begin(bool onMenu) {
        if (onMenu) {
            driver_.launch();
            driver_.advance(1.2);
            return;
        }
        driver_.loadLibrary();
        hGamehandler::sharedInstand()->gameMode = GameMode::Online;
        eng::Director::getInstance()->runWithScene(TorvanelScene::scene());
        driver_.frames(1);
    }

    /// One step; false when the game has ended.
    bool step(Bytes& in) {
        const uint8_t kind = in.next();
        switch (kOps[kind % 16]) {
            case Op::MESSAGE: {
                // A kind of the table with a value that is mostly one it can take.
                const auto table = OnlineProtocol::table();
                std::vector<uint8_t> bytes{table[in.next() % table.size()].kind};
                const uint8_t v = in.next();
                if (v < 160)
                    bytes.push_back(bytes[0] == 'm' ? uint8_t(1 + v % 6) : uint8_t(v % 2));
                else if (v < 240)
                    bytes.push_back(in.next());
                say("message " + std::string(1, char(bytes[0])) +
                    (bytes.size() > 1 ? " " + std::to_string(bytes[1]) : std::string()));
                driver_.onlineMessage(bytes);
                break;
            }
            case Op::RAW_MESSAGE: {
                std::vector<uint8_t> bytes(in.next() % 5);
                for (uint8_t& b : bytes) b = in.next();
                say("raw message of " + std::to_string(bytes.size()) + " bytes");
                driver_.onlineMessage(bytes);
                break;
            }
            case Op::FRAMES:
                return run(1 + in.next() % 64);
            case Op::SECONDS:
                return run(int((1 + in.next() % 32) / app::kFrameInterval));
            case Op::DICE:
                say("dice");
                driver_.tap(240.f, 62.f);
                break;
            case Op::BUTTON: {
                std::vector<eng::Node*> shownButtons;
                if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
                    buttons(scene, shownButtons);
                const uint8_t pick = in.next();
                if (shownButtons.empty()) break;
                say("button " + std::to_string(pick % shownButtons.size()));
                driver_.tapNode(shownButtons[pick % shownButtons.size()]);
                break;
            }
            case Op::KEY:
                say("key back");
                driver_.key(eng::KeyCode::BACK);
                break;
            case Op::CALLBACK: {
                const uint8_t pick = in.next();
                driver_.hostCallback(kCallbacks[pick % 4], kCallbackArgs[(pick / 4) % 8]);
                break;
            }
        }
        check();
        return !eng::Director::getInstance()->isEnded();
    }

private:
    static GameDriver::Options options() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(fuzz::scratchDir(), ec))
            std::filesystem::remove_all(entry.path(), ec);
        GameDriver::Options o;
        o.writableDir = fuzz::scratchDir();
        o.drawing = false;
        o.clock = kEpoch;
        o.seed = 7;
        return o;
    }

    /// Frames one at a time, checking after each; false when the game has ended.
    bool run(int frames) {
        say("frames " + std::to_string(frames));
        for (int i = 0; i < frames && gameSeconds_ < kMaxGameSeconds; ++i) {
            driver_.frames(1);
            gameSeconds_ += app::kFrameInterval;
            if (eng::Director::getInstance()->isEnded()) return false;
            check();
        }
        return true;
    }

    void check() {
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
            if (resultScreens(scene) > 1) fail("two result screens");
        if (TorvanelScene* board = TorvanelScene::current())
            for (const auto& p : board->pons)
                if (p && (p->cellIndex < 0 || p->cellIndex > 100)) fail("a piece off the board");
    }

    [[noreturn]] void fail(const char* what) {
        std::fprintf(stderr, "%s\n", what);
        __builtin_trap();
    }

    void say(const std::string& text) {
        if (verbose_) std::fprintf(stderr, "> %s\n", text.c_str());
    }

    bool verbose_;
    double gameSeconds_ = 0;
    GameDriver driver_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool verbose = std::getenv("TORVANEL_FUZZ_ONLINE") != nullptr;
    Bytes in(data, size);
    {
        Session session(verbose);
        session.begin(in.next() % 8 == 7);
        for (int steps = 0; steps < kMaxSteps && !in.done(); ++steps)
            if (!session.step(in)) break;
    }  // the session's end takes its engine with it
    return 0;
}
