// The desktop renderer's costs: one frame of a game screen drawn into a 480 x 800 surface in memory
// (the scene tree as the game left it, drawn again and again: drawing only, no game logic), and the
// start-up of the whole game to its first main-menu frame in that renderer. Beside each frame:
// the memory its drawing read and wrote, and the floor that puts under its time at this machine's
// rate of copying a frame (the best of many copies of a frame-sized buffer, read and write counted).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "ScriptRunner.h"
#include "app/services/AppConstants.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"

namespace {

constexpr int kWidth = static_cast<int>(app::kDesignWidth), kHeight = static_cast<int>(app::kDesignHeight);

/// A game run in the software renderer, in a temporary writable directory.
class Game {
public:
    explicit Game(bool drawing) {
        GameDriver::Options o;
        o.drawing = drawing;
        o.backend = eng::sdl::backend();
        o.installDevices = [this] {
            device_ = eng::sdl::installOffscreen(kWidth, kHeight).value_or(nullptr);
        };
        driver_ = std::make_unique<GameDriver>(o);
        runner_ = std::make_unique<ScriptRunner>(*driver_, trace_);
    }
    ~Game() { driver_->shutdown(); }
    void run(const std::string& line) { runner_->runLine(line); }
    bool traced(const std::string& s) const { return trace_.str().find(s) != std::string::npos; }
    GameDriver& driver() { return *driver_; }
    eng::sdl::SdlRenderDevice* device() const { return device_; }

private:
    std::ostringstream trace_;
    std::unique_ptr<GameDriver> driver_;
    std::unique_ptr<ScriptRunner> runner_;
    eng::sdl::SdlRenderDevice* device_ = nullptr;
};

struct Screen {
    const char* name;
    std::vector<std::string> script;
};

// Button positions (design units) as the menu and the HUD lay them out: the mode buttons, the
// player count and play buttons, the survival tip's OK, the pieces' auto buttons.
const Screen kScreens[] = {
    {"menu", {"seed 5", "launch", "advance 1.5"}},
    {"computer match",
     {"seed 5", "launch", "advance 1.5", "tap 137 472", "advance 1.5", "tap 48 48", "advance 12"}},
    {"4-player match",
     {"seed 5", "launch", "advance 1.5", "tap 343 472", "advance 0.5", "tap 357 296", "tap 240 200",
      "advance 1.5", "tap 57.6 48", "tap 134.4 48", "tap 345.6 48", "tap 422.4 48", "advance 12"}},
    // The seeded match is decided after about 55 s; the panel has arrived well before 120 s.
    {"result over the board",
     {"seed 5", "launch", "advance 1.5", "tap 137 472", "advance 1.5", "tap 48 48", "advance 120"}},
    {"survival board",
     {"seed 5", "launch", "advance 1.5", "tap 240 328", "advance 1.5", "tap 240 212", "advance 1",
      "tap 48 48", "advance 12"}},
};

/// Bytes a second this machine reads plus writes copying one frame: the best of many copies.
double copyRate() {
    static const double rate = [] {
        const size_t bytes = size_t(kWidth) * size_t(kHeight) * 4;
        std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
        double best = 1e9;
        for (int i = 0; i < 400; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            best = std::min(best,
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            std::swap(from, to);
        }
        return 2.0 * double(bytes) / best;
    }();
    return rate;
}

void BM_RenderFrame(benchmark::State& state) {
    const Screen& screen = kScreens[state.range(0)];
    Game game(false);  // reaching the screen is not measured; its frames need no pictures
    for (const std::string& line : screen.script) game.run(line);
    eng::sdl::SdlRenderDevice* device = game.device();
    if (!device || !game.driver().drawScene()) {
        state.SkipWithError("the game did not reach the screen");
        return;
    }
    for (auto _ : state) game.driver().drawScene();
    state.SetLabel(screen.name);
    state.counters["triangles"] = double(device->lastFrameTriangles());
    state.counters["by_sdl"] = double(device->lastFrameSdlTriangles());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const double bytes = double(device->lastFrameOwnBytes());
    state.counters["MB"] = bytes / 1e6;
    state.counters["floor_ms"] = bytes / copyRate() * 1e3;
}
BENCHMARK(BM_RenderFrame)->DenseRange(0, int(std::size(kScreens)) - 1)->Unit(benchmark::kMillisecond);

// From nothing (no engine, no game) to the first frame that shows the main menu: loading the
// library, the launch sequence, the intro's second of frames, every one drawn.
void BM_StartupToMainMenu(benchmark::State& state) {
    for (auto _ : state) {
        auto game = std::make_unique<Game>(true);
        game->run("launch");
        int frames = 0;
        while (!game->traced("scene MainMenuScene") && frames < 600) {
            game->run("advance 0.01");  // one frame
            ++frames;
        }
        if (!game->traced("scene MainMenuScene")) {
            state.SkipWithError("no main menu");
            return;
        }
        game->run("advance 0.01");  // the first frame drawn with the menu
        state.PauseTiming();        // the clean-up is not part of the start
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToMainMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef TORVANEL_PROGRAM
// The desktop program from its start as a process to its first drawn menu frame: headless (SDL's
// software renderer into memory), a script that launches, lets the intro's second pass and writes
// the frame as a PNG file, then quits. The process's whole life, the file's writing included.
void BM_DesktopProgramToFirstMenuFrame(benchmark::State& state) {
    const std::string dir =
        std::filesystem::temp_directory_path() / ("bench-render." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = dir + "/first-menu.script";
    std::ofstream(script) << "launch\nadvance 1.1\nscreenshot " << dir << "/menu.png\nquit\n";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(TORVANEL_PROGRAM, TORVANEL_PROGRAM, "--headless", "--writable", dir.c_str(), "--script",
                    script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(dir + "/menu.png")) {
            state.SkipWithError("the program did not draw its menu");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DesktopProgramToFirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
#endif

}  // namespace

BENCHMARK_MAIN();
