// The pictures as the screens place them, probed by their texels: the local result's "YOU WIN!"
// stays inside the result panel, the computer result's brown bar hides under its rounded panel, the
// menu buttons' labels keep clear of their rims, the idle dice button shows a die that the thrown
// face then covers, and every cell number of the board is readable, neither under the board's own
// ladders and snakes nor under the pictures the HUD stands on the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/BoardConstants.h"
#include "engine/Engine.h"
#include "hud/HudConstants.h"
#include "support/EngineTest.h"

namespace {

constexpr float kWidth = 480.f, kHeight = 800.f;

struct Rgba {
    int r, g, b, a;
};

/// A picture placed as a sprite is: its centre at `at`, scaled; texels looked up by design point.
struct Placed {
    eng::Texture* texture = nullptr;
    eng::Vec2 at;
    float scale = 1.f;

    int w() const { return texture->getPixelsWide(); }
    int h() const { return texture->getPixelsHigh(); }
    Rgba texel(int x, int y) const {
        const uint8_t* p = &texture->getRGBA()[(size_t(y) * size_t(w()) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    /// The design point at the centre of texel (x, y) (row 0 at the top).
    eng::Vec2 point(int x, int y) const {
        return {at.x + (float(x) + 0.5f - float(w()) * 0.5f) * scale,
                at.y + (float(h()) * 0.5f - float(y) - 0.5f) * scale};
    }
    /// The texel under a design point; alpha 0 outside the picture.
    Rgba atPoint(eng::Vec2 p) const {
        const float fx = (p.x - at.x) / scale + float(w()) * 0.5f;
        const float fy = float(h()) * 0.5f - (p.y - at.y) / scale;
        if (fx < 0 || fy < 0 || fx >= float(w()) || fy >= float(h())) return {0, 0, 0, 0};
        return texel(int(fx), int(fy));
    }
};

class ScreenPictures : public support::EngineTest {
protected:
    Placed place(const std::string& path, eng::Vec2 at, float scale = 1.f) {
        Placed p{eng::TextureCache::getInstance()->addImage(path), at, scale};
        EXPECT_NE(p.texture, nullptr) << path;
        return p;
    }
};

TEST_F(ScreenPictures, TheLocalWinPictureStaysInsideTheResultPanelBesideTheWinner) {
    const Placed win = place("game/result/game_img_win.png", {0.7f * kWidth, 0.6f * kHeight});
    const Placed panel =
        place("mainmenu/mainmenu_img_selectbg.png", {0.5f * kWidth, 0.5f * kHeight}, Result::kBgScale);
    // The winner's piece at its largest pulse.
    const Placed winner =
        place("game/game_unit_pon1.png", {0.3f * kWidth, 0.61f * kHeight}, Result::kPulseBig);
    ASSERT_TRUE(win.texture && panel.texture && winner.texture);
    // The panel's wooden rim is 12 texels wide, scaled with it.
    const float rim = 12.f * Result::kBgScale;
    const float left = panel.at.x - float(panel.w()) * Result::kBgScale * 0.5f + rim;
    const float right = panel.at.x + float(panel.w()) * Result::kBgScale * 0.5f - rim;
    int shown = 0, outside = 0, onWinner = 0;
    for (int y = 0; y < win.h(); ++y)
        for (int x = 0; x < win.w(); ++x) {
            if (win.texel(x, y).a < 128) continue;
            ++shown;
            const eng::Vec2 p = win.point(x, y);
            outside += p.x < left || p.x > right || p.x < 0 || p.x > kWidth;
            onWinner += winner.atPoint(p).a >= 128;
        }
    EXPECT_GT(shown, 2000) << "the picture shows its words";
    EXPECT_EQ(outside, 0) << "texels beyond the panel's inner edge or the screen";
    EXPECT_EQ(onWinner, 0) << "texels over the winner's piece";
}

TEST_F(ScreenPictures, TheComputerResultsBarHidesWhollyUnderItsPanel) {
    const Placed panel = place("game/result/game_bg_companel.png", {0.5f * kWidth, 0.5f * kHeight});
    ASSERT_TRUE(panel.texture);
    const float x0 = 0.5f * kWidth - Result::kBarLeft, y0 = 0.5f * kHeight - Result::kBarBelow;
    int showing = 0;
    for (float y = y0 + 0.5f; y < y0 + Result::kBarHeight; y += 1.f)
        for (float x = x0 + 0.5f; x < x0 + Result::kBarWidth; x += 1.f)
            showing += panel.atPoint({x, y}).a < 255;
    EXPECT_EQ(showing, 0) << "points of the brown bar not under an opaque texel of the panel";
}

// White lettering (and white icons, which sit on the left) ends this far inside the picture's
// right edge, the rim being a unit or two inside that edge.
TEST_F(ScreenPictures, MenuButtonLabelsKeepClearOfTheirRims) {
    constexpr int kMargin = 12;
    const char* buttons[] = {
        "mainmenu/mainmenu_btn_computer_0.png", "mainmenu/mainmenu_btn_single_0.png",
        "mainmenu/mainmenu_btn_survival_0.png", "mainmenu/mainmenu_btn_achieve_0.png",
        "mainmenu/mainmenu_btn_leader_0.png",   "mainmenu/mainmenu_btn_moregame.png",
        "mainmenu/mainmenu_button_soundon.png", "mainmenu/mainmenu_button_soundoff.png",
        "mainmenu/option_btn_review.png",       "mainmenu/mainmenu_btn_longfacebook.png",
        "mainmenu/option_btn_gdpr.png",         "mainmenu/mainmenu_btn_play.png",
    };
    for (const char* path : buttons) {
        SCOPED_TRACE(path);
        const Placed b = place(path, {0, 0});
        ASSERT_TRUE(b.texture);
        int rightmost = -1, lettering = 0;
        for (int y = 0; y < b.h(); ++y)
            for (int x = 0; x < b.w(); ++x) {
                const Rgba t = b.texel(x, y);
                if (t.a < 250 || t.r < 240 || t.g < 240 || t.b < 240) continue;
                ++lettering;
                rightmost = std::max(rightmost, x);
            }
        EXPECT_GT(lettering, 100) << "a label to read";
        EXPECT_LE(rightmost, b.w() - 1 - kMargin);
    }
}

TEST_F(ScreenPictures, TheIdleDiceButtonShowsADieThatTheThrownFaceCovers) {
    const Placed button = place("game/dice/game_button_dicebg.png", {0.5f * kWidth, Board::kDiceButtonY});
    ASSERT_TRUE(button.texture);
    // The die's pips are dark blue, its face cream (a little yellow); the "TAP" under it is white.
    auto isDie = [](const Rgba& t) {
        const bool pip = t.r < 90 && t.b - t.r > 25;
        const bool face = t.r >= 245 && t.g >= 240 && t.b >= 200 && t.r - t.b >= 5;
        return t.a > 200 && (pip || face);
    };
    auto isPip = [](const Rgba& t) { return t.a > 200 && t.r < 90 && t.b - t.r > 25; };
    int die = 0, pips = 0;
    for (int y = 0; y < button.h(); ++y)
        for (int x = 0; x < button.w(); ++x) {
            die += isDie(button.texel(x, y));
            pips += isPip(button.texel(x, y));
        }
    EXPECT_GT(die, 600) << "a die on the idle button";
    EXPECT_GT(pips, 40) << "with its pips";
    for (int face = 1; face <= 6; ++face) {
        SCOPED_TRACE(face);
        const Placed thrown = place("game/dice/game_ani_dicenum" + std::to_string(face) + ".png",
                                    {0.5f * kWidth, Board::kDiceLayerY * kHeight});
        ASSERT_TRUE(thrown.texture);
        int peeking = 0;
        for (int y = 0; y < button.h(); ++y)
            for (int x = 0; x < button.w(); ++x)
                if (isDie(button.texel(x, y))) peeking += thrown.atPoint(button.point(x, y)).a < 250;
        EXPECT_EQ(peeking, 0) << "texels of the idle die beside the thrown one";
    }
}

// A cell's number stands in a corner of its tile, 10 units high. Counted there: texels of the
// numbers' brown that no picture of the HUD covers. A number under a ladder's rail, a snake or the
// pause button loses most of them. (numberTexels counts from 3 units inside the corner given.)
TEST_F(ScreenPictures, EveryCellNumberOfTheBoardIsReadable) {
    const Placed board = place("game/game_img_bg.png", {0.5f * kWidth, 0.5f * kHeight});
    const Placed pause = place(Hud::kPauseButton, {Hud::kPauseX * kWidth, Hud::kPauseY * kHeight});
    const Placed goal = place(Hud::kGoal, {Hud::kGoalX * kWidth, Hud::kGoalY * kHeight});
    ASSERT_TRUE(board.texture && pause.texture && goal.texture);
    auto numberTexels = [&](float left, float fromY, int digits) {
        int n = 0;
        for (float y = fromY + 0.5f; y < fromY + 12.f; y += 1.f)
            for (float x = left + 3.5f; x < left + 5.f + 7.f * float(digits); x += 1.f) {
                const eng::Vec2 p{x, y};
                if (pause.atPoint(p).a >= 128 || goal.atPoint(p).a >= 128) continue;
                const Rgba t = board.atPoint(p);
                n += std::abs(t.r - 90) <= 20 && std::abs(t.g - 58) <= 20 && std::abs(t.b - 26) <= 20;
            }
        return n;
    };
    for (int n = 1; n <= 100; ++n) {
        SCOPED_TRACE("cell " + std::to_string(n));
        // The tile: half a column either side of the standing point, from 14.75 below it up to the
        // next row (the top row being 54 high from where the row below ends).
        const int r = (n - 1) / 10, c = (n - 1) % 10;
        const int k = r % 2 == 0 ? c - 4 : 5 - c;
        const double x = kWidth / 2 + Board::kCellOffsetX + k * Board::kCellStepX;
        const double y =
            kHeight / 2 + (r - 5) * Board::kCellStepY + (r == 9 ? Board::kTopRowLift : Board::kRowLift);
        const double left = x - Board::kCellStepX / 2;
        const double bottom =
            r == 9 ? (kHeight / 2 + 3 * Board::kCellStepY + Board::kRowLift) - 14.75 + Board::kCellStepY
                   : y - 14.75;
        const double top = bottom + (r == 9 ? 54.0 : Board::kCellStepY);
        const int digits = n < 10 ? 1 : n < 100 ? 2 : 3;
        // In the upper left corner, or where a ladder, a snake or the HUD takes that one, the upper
        // right or the lower left.
        const float wide = 5.f + 7.f * float(digits);
        const float right = float(left + Board::kCellStepX) - 6.f - wide;
        const int seen = std::max({numberTexels(float(left), float(top - 14.0), digits),
                                   numberTexels(right, float(top - 14.0), digits),
                                   numberTexels(float(left), float(bottom + 1.0), digits)});
        EXPECT_GE(seen, 3 * digits + 1);
    }
}

}  // namespace
