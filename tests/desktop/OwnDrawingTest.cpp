// The renderer's own drawing of a surface in memory against SDL's: every screen of the game, drawn
// both ways, is the same picture, pixel for pixel.
#include <gtest/gtest.h>

#include <sstream>

#include "GameDriver.h"
#include "ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "support/TestDir.h"

namespace {

// Plays a short script through GameDriver on an offscreen SDL device until the wanted screen is
// up, then draws that scene twice and compares the frames read back. The first draw uses the
// device as installed, the second follows setOwnDrawing(false). No script line runs between them,
// so both show the same moment of the game.
constexpr int kWidth = 480, kHeight = 800;

struct Screen {
    const char* name;
    // Lines run in order on one driver, and the time advanced picks the screen: intro and menu
    // differ only in 0.5 against 1.5.
    std::vector<std::string> script;
};

// Button positions as the menu and the HUD lay them out (the render benchmark's screens, and the
// popups of a match).
const Screen kScreens[] = {
    {"intro", {"seed 5", "launch", "advance 0.5"}},
    {"menu", {"seed 5", "launch", "advance 1.5"}},
    {"computer match",
     {"seed 5", "launch", "advance 1.5", "tap 137 472", "advance 1.5", "tap 48 48", "advance 12"}},
    {"4-player match",
     {"seed 5", "launch", "advance 1.5", "tap 343 472", "advance 0.5", "tap 357 296", "tap 240 200",
      "advance 1.5", "tap 57.6 48", "tap 134.4 48", "tap 345.6 48", "tap 422.4 48", "advance 12"}},
    {"result over the board",
     {"seed 5", "launch", "advance 1.5", "tap 137 472", "advance 1.5", "tap 48 48", "advance 120"}},
    {"survival board",
     {"seed 5", "launch", "advance 1.5", "tap 240 328", "advance 1.5", "tap 240 212", "advance 1",
      "tap 48 48", "advance 12"}},
    {"pause popup",
     {"seed 5", "launch", "advance 1.5", "tap 137 472", "advance 1.5", "key back", "advance 0.3"}},
    {"exit question", {"seed 5", "launch", "advance 1.5", "key back", "advance 0.2"}},
};

class OwnDrawing : public ::testing::TestWithParam<Screen> {};

TEST_P(OwnDrawing, DrawsTheScreenAsSdlDoes) {
    const std::string dir = support::freshTestDir("own.");
    std::ostringstream trace;
    eng::sdl::SdlRenderDevice* device = nullptr;
    GameDriver::Options o;
    o.writableDir = dir;
    o.drawing = false;
    o.backend = eng::sdl::backend();
    // Fills the local device pointer by reference. A failed install leaves it null, which the
    // assertion after the script catches before the pointer is used.
    o.installDevices = [&device] { device = eng::sdl::installOffscreen(kWidth, kHeight).value_or(nullptr); };
    GameDriver driver(o);
    ScriptRunner runner(driver, trace);
    for (const std::string& line : GetParam().script) runner.runLine(line);
    ASSERT_NE(device, nullptr);

    ASSERT_TRUE(driver.drawScene());
    std::optional<eng::FramePixels> ownFrame = device->readPixels();
    device->setOwnDrawing(false);
    ASSERT_TRUE(driver.drawScene());
    std::optional<eng::FramePixels> sdlFrame = device->readPixels();
    ASSERT_TRUE(ownFrame && sdlFrame);
    const int w = ownFrame->width;
    const std::vector<uint8_t>& own = ownFrame->rgba;
    const std::vector<uint8_t>& sdl = sdlFrame->rgba;
    // The loop below indexes both buffers with one offset, so their sizes must agree first.
    ASSERT_EQ(own.size(), sdl.size());
    size_t differing = 0;
    int worst = 0, firstX = -1, firstY = -1;
    for (size_t i = 0; i < own.size(); i += 4) {
        int d = 0;
        // A pixel's difference is that of its worst colour channel; alpha is not compared. For
        // example (10, 20, 30) against (10, 22, 29) gives 2.
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(own[i + c]) - int(sdl[i + c])));
        if (d == 0) continue;
        if (differing++ == 0) {
            // The byte offset divided by 4 is the pixel's index, counted row by row. At width 480,
            // offset 7688 is pixel 1922, so x is 2 and y is 4.
            firstX = int(i / 4) % w;
            firstY = int(i / 4) / w;
        }
        worst = std::max(worst, d);
    }
    EXPECT_EQ(differing, 0u) << "largest difference " << worst << ", first at " << firstX << "," << firstY;
    driver.shutdown();
}

INSTANTIATE_TEST_SUITE_P(Screens, OwnDrawing, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& tested) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "4-player match" becomes "4_player_match".
                             std::string n;
                             for (const char* p = tested.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

}  // namespace
