// The progress timer: percentage rules, the geometry it hands the renderer, and its actions.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ActionFixture.h"
#include "engine/headless/HeadlessDevices.h"

namespace actions_test {
namespace {

using eng::ProgressTimer;
using eng::Vec2;
using eng::Vertex;

// Checks the triangles a ProgressTimer builds for a percentage, as a bar and as a radial sweep,
// and then the drawing and the actions that use it. Most checks set the timer's properties, call
// buildTriangles() with an identity transform, and look at the corners scaled to a unit square or
// at the area they cover. SetUp() makes a new timer for each test, so settings do not carry over
// between tests, though they do between the cases of one loop. Tests that do not choose the BAR
// type get the radial sweep about the centre.
class ProgressTimerTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // 100 x 50 picture: a radial sweep over a non-square area tests the corner logic.
        texture = eng::RefPtr<eng::Texture>(
            eng::Texture::createFromRGBA(100, 50, std::vector<uint8_t>(100 * 50 * 4, 255), "bar"));
        timer = ProgressTimer::create(eng::Sprite::createWithTexture(texture.get()));
        ASSERT_NE(timer, nullptr);
        scene->addChild(timer);
    }

    // Triangles in the timer's own space, normalised to its size (identity transform).
    std::vector<Vec2> normalisedCorners() const {
        // The divisors below are the picture size from SetUp() and have to change with it: a
        // corner at (25, 50) becomes (0.25, 1).
        std::vector<Vec2> out;
        for (const Vertex& v : timer->buildTriangles(eng::Affine::identity()))
            out.push_back(Vec2(v.x / 100.f, v.y / 50.f));
        return out;
    }
    // Adds up the signed areas of the triangles, so the whole picture gives 1 and no triangles
    // give 0. A clockwise triangle counts as negative: (0,0), (1,0), (0,1) gives 0.5, and the same
    // corners in the opposite order give -0.5. A wrong winding therefore shows up as a wrong area.
    float coveredFraction() const {
        const auto p = normalisedCorners();
        float area = 0;
        for (size_t i = 0; i + 2 < p.size(); i += 3) {
            const Vec2 a = p[i], b = p[i + 1], c = p[i + 2];
            area += ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.f;  // signed: CCW positive
        }
        return area;
    }

    eng::RefPtr<eng::Texture> texture;
    // Not counted here: the scene keeps the timer alive once SetUp() has added it.
    ProgressTimer* timer = nullptr;
};

// NaN is a case of its own because every ordered comparison with it is false, so a clamp made of
// plain comparisons can let it through; it has to become 0.
TEST_F(ProgressTimerTest, PercentageIsClampedToZeroToHundred) {
    const struct {
        float in, out;
    } cases[] = {{-5, 0},    {0, 0},     {37.5f, 37.5f},
                 {100, 100}, {150, 100}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        timer->setPercentage(c.in);
        EXPECT_EQ(timer->getPercentage(), c.out) << c.in;
    }
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    EXPECT_EQ(timer->getContentSize(), eng::Size(100, 50)) << "the sprite's size";
}

// An axis with rate 0 is shown in full; one with rate 1 shows the percentage, and the midpoint
// says how the hidden rest is shared between its two ends. For 50 percent about 0.5, half is
// hidden, 0.5 * 0.5 = 0.25 of it before the bar, so it runs from 0.25 to 0.75.
TEST_F(ProgressTimerTest, BarRevealsFromTheMidpointAlongTheChangeRate) {
    timer->setType(ProgressTimer::Type::BAR);
    const struct {
        Vec2 rate, mid;
        float pct;
        float x0, y0, x1, y1;  // the revealed rectangle, normalised
    } cases[] = {
        {{1, 0}, {0, 0}, 25, 0, 0, 0.25f, 1},                    // left to right
        {{1, 0}, {1, 0}, 25, 0.75f, 0, 1, 1},                    // right to left
        {{0, 1}, {0, 0}, 40, 0, 0, 1, 0.4f},                     // bottom up (the picture transition)
        {{0, 1}, {0, 1}, 40, 0, 0.6f, 1, 1},                     // top down
        {{1, 1}, {0.5f, 0.5f}, 50, 0.25f, 0.25f, 0.75f, 0.75f},  // both axes from the centre
        {{0, 1}, {0, 0}, 100, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        timer->setBarChangeRate(c.rate);
        timer->setMidpoint(c.mid);
        timer->setPercentage(c.pct);
        const auto p = normalisedCorners();
        ASSERT_EQ(p.size(), 6u) << c.pct;
        // These start outside the 0 to 1 range, so the first corner replaces all four.
        float x0 = 2, y0 = 2, x1 = -1, y1 = -1;
        for (Vec2 v : p)
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        EXPECT_NEAR(x0, c.x0, 1e-5f);
        EXPECT_NEAR(y0, c.y0, 1e-5f);
        EXPECT_NEAR(x1, c.x1, 1e-5f);
        EXPECT_NEAR(y1, c.y1, 1e-5f);
        // The bounds alone would also fit triangles that overlap, leave a gap or face backwards;
        // the area rules those out.
        EXPECT_NEAR(coveredFraction(), (c.x1 - c.x0) * (c.y1 - c.y0), 1e-5f);
    }
    timer->setPercentage(0);
    EXPECT_TRUE(normalisedCorners().empty());
}

TEST_F(ProgressTimerTest, BarTextureCoordinatesFollowThePositions) {
    timer->setType(ProgressTimer::Type::BAR);
    timer->setBarChangeRate(Vec2(0, 1));
    timer->setMidpoint(Vec2(0, 0));
    // The picture is cut off, not squashed: the strip reaches y = 15 of 50, where v is 1 - 0.3 =
    // 0.7, and its bottom edge keeps v = 1.
    timer->setPercentage(30);
    for (const Vertex& v : timer->buildTriangles(eng::Affine::identity())) {
        EXPECT_NEAR(v.u, v.x / 100.f, 1e-5f);
        EXPECT_NEAR(v.v, 1.f - v.y / 50.f, 1e-5f) << "v counts from the picture's top row";
    }
}

TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTwelveOClock) {
    // Where the sweep's edge meets the border, and the area covered (about the centre, a sweep
    // through a whole number of quarters covers that many quarters of the area).
    const struct {
        // Angles are measured in the normalised square, not in pixels, so 12.5 percent (45
        // degrees) ends exactly in the top right corner although the picture is twice as wide as
        // it is high.
        float pct;
        bool reverse;
        Vec2 edge;
        float area;  // < 0: not checked
    } cases[] = {
        {12.5f, false, {1, 1}, -1},    {25, false, {1, 0.5f}, 0.25f}, {50, false, {0.5f, 0}, 0.5f},
        {75, false, {0, 0.5f}, 0.75f}, {25, true, {0, 0.5f}, 0.25f},  {62.5f, true, {1, 0}, -1},
    };
    for (const auto& c : cases) {
        timer->setReverseDirection(c.reverse);
        timer->setPercentage(c.pct);
        const auto p = normalisedCorners();
        ASSERT_GE(p.size(), 3u);
        EXPECT_NEAR(p[0].x, 0.5f, 1e-5f);
        EXPECT_NEAR(p[0].y, 0.5f, 1e-5f);
        // The first triangle starts at 12 o'clock; the last one ends on the sweep's edge.
        const Vec2 first = c.reverse ? p[1] : p[2];
        // Triangles face front in both directions, so the order of the two outer corners depends
        // on the sweep. Clockwise, each triangle is centre, later corner, earlier corner; in
        // reverse it is centre, earlier, later. That is why the indices differ.
        const Vec2 last = c.reverse ? p[p.size() - 1] : p[p.size() - 2];
        EXPECT_NEAR(first.x, 0.5f, 1e-5f) << c.pct;
        EXPECT_NEAR(first.y, 1.f, 1e-5f) << c.pct;
        EXPECT_NEAR(last.x, c.edge.x, 1e-4f) << c.pct << (c.reverse ? " reverse" : "");
        EXPECT_NEAR(last.y, c.edge.y, 1e-4f) << c.pct << (c.reverse ? " reverse" : "");
        if (c.area >= 0) {
            EXPECT_NEAR(coveredFraction(), c.area, 1e-4f) << "front-facing, area " << c.pct;
        }
    }
    // The last case left the direction reversed, so the full and the empty sweep are checked that
    // way round.
    timer->setPercentage(100);
    EXPECT_NEAR(coveredFraction(), 1.f, 1e-5f);
    timer->setPercentage(0);
    EXPECT_TRUE(normalisedCorners().empty());
}

TEST_F(ProgressTimerTest, RadialAroundAnOffCentreMidpoint) {
    // From this corner 12 o'clock points up the left edge, and the quarter turn ends along the
    // bottom edge.
    timer->setMidpoint(Vec2(0, 0));  // sweeping from the bottom-left corner
    timer->setPercentage(25);        // a quarter turn covers the whole picture from there
    EXPECT_NEAR(coveredFraction(), 1.f, 1e-4f);
    timer->setPercentage(6.25f);  // 22.5 degrees (in the picture's normalised space)
    const auto p = normalisedCorners();
    // 6.25 percent of 360 is 22.5 degrees from the vertical, so at the top edge, one unit up, the
    // sweep has gone tan(22.5°) = 0.414 to the right.
    EXPECT_NEAR(p[p.size() - 2].x, std::tan(3.14159265f / 8.f), 1e-4f);
    EXPECT_NEAR(p[p.size() - 2].y, 1.f, 1e-4f);
}

TEST_F(ProgressTimerTest, DrawsItsTrianglesThroughTheRenderDevice) {
    auto device = std::make_unique<eng::headless::HeadlessRenderDevice>();
    auto* dev = device.get();
    dev->setRecordVertices(true);
    director()->setRenderDevice(std::move(device));
    timer->setPosition(240, 400);
    timer->setPercentage(50);
    frames(1);
    EXPECT_EQ(dev->lastFrame().textured, 1u);
    // Built with the timer's world transform, so it should be the same geometry that the frame
    // just drew.
    const auto expected = timer->buildTriangles(timer->getNodeToWorldTransform());
    EXPECT_EQ(dev->lastFrame().triangles, expected.size() / 3);
    ASSERT_FALSE(dev->vertices().empty());
    EXPECT_NEAR(dev->vertices()[0].x, 240.f, 1e-3f) << "the fan's centre in world space";
    EXPECT_NEAR(dev->vertices()[0].y, 400.f, 1e-3f);
}

TEST_F(ProgressTimerTest, ProgressActionsChangeThePercentage) {
    const struct {
        const char* name;
        std::function<eng::FiniteTimeAction*()> make;
        // ProgressTo starts from the 80 set in the loop, while ProgressFromTo ignores it and
        // starts from its own 100.
        float start, end;
    } cases[] = {
        {"ProgressTo", [] { return eng::ProgressTo::create(1.f, 20.f); }, 80, 20},
        {"ProgressFromTo", [] { return eng::ProgressFromTo::create(1.f, {.from = 100.f, .to = 35.f}); }, 100,
         35},
    };
    for (const auto& c : cases) {
        // Set again for each case, as the one before leaves the timer at its end value.
        timer->setPercentage(80);
        timer->runAction(c.make());
        frames(30);
        const float t = tAfter(30, 1.f);
        // Halfway, at t = 0.5, the first case would be at 80 + (20 - 80) * 0.5 = 50.
        EXPECT_NEAR(timer->getPercentage(), c.start + (c.end - c.start) * t, 1e-3f) << c.name;
        frames(framesFor(1.f) - 30);
        // Compared exactly: a finished action must land on its end value, without a rounding
        // remainder, and then leave the timer.
        EXPECT_EQ(timer->getPercentage(), c.end) << c.name;
        EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);
    }
}

}  // namespace
}  // namespace actions_test
