/*
 * Checks plain and nine-slice sprites by their reported sizes and by the vertices they send to a
 * headless device. A test writes PNGs of known size, creates a node from them and passes it to
 * drawn(), which begins a new frame and reduces the recorded triangles to quad corners. Texture
 * coordinates then show which part of the picture is sampled, and positions show where the slices
 * meet. The fixture's device is shared by all draws of a test, so each call must yield the
 * vertices of its own node alone.
 */
#include <algorithm>

#include "MediaTest.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/headless/HeadlessDevices.h"

namespace {

using eng::Rect;
using eng::Scale9Sprite;
using eng::Size;
using eng::Sprite;
using eng::Vertex;

class Sprites : public mediatest::MediaTest {
protected:
    void SetUp() override {
        // The test directory and the engine come from the base version, which this override would
        // otherwise replace.
        MediaTest::SetUp();
        device.setRecordVertices(true);
    }
    /// Draws `node` alone and returns the corners of each quad (bl, br, tr, tl) in local space.
    template <class N>
    std::vector<Vertex> drawn(N* node) {
        device.beginFrame(*eng::View::createWithRect("test", eng::Rect(0, 0, 480, 800)));
        eng::DrawContext ctx(&device);
        node->draw(ctx, eng::Affine::identity());
        std::vector<Vertex> corners;
        const auto& v = device.vertices();
        // A quad is two triangles, six vertices; the fourth and fifth repeat corners already
        // taken, so the sixth supplies the top-left one. Nine quads give 54 vertices and 36
        // corners.
        for (size_t q = 0; q + 6 <= v.size(); q += 6) {
            corners.push_back(v[q]);
            corners.push_back(v[q + 1]);
            corners.push_back(v[q + 2]);
            corners.push_back(v[q + 5]);
        }
        return corners;
    }
    eng::headless::HeadlessRenderDevice device;
};

TEST_F(Sprites, ContentSizeIsThePictureOrItsRect) {
    writePng("game/piece.png", 30, 20);
    writePng("game/other.png", 8, 9);
    Sprite* s = Sprite::create("game/piece.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(s->setTexture("game/other.png"));
    EXPECT_EQ(s->getContentSize(), Size(8, 9));
    EXPECT_FALSE(s->setTexture("game/missing.png"));
    EXPECT_EQ(s->getContentSize(), Size(8, 9)) << "the old picture stays";

    Sprite* part = Sprite::create("game/piece.png", Rect(10, 5, 10, 10));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(10, 10));
    std::vector<Vertex> q = drawn(part);
    ASSERT_EQ(q.size(), 4u);
    // The rect is measured from the picture's top: y 5 and height 10 end at row 15, so v is 15/20
    // at the bottom and 5/20 at the top.
    EXPECT_FLOAT_EQ(q[0].u, 10.f / 30.f);
    EXPECT_FLOAT_EQ(q[0].v, 15.f / 20.f) << "bottom-left samples the rect's bottom row";
    EXPECT_FLOAT_EQ(q[2].u, 20.f / 30.f);
    EXPECT_FLOAT_EQ(q[2].v, 5.f / 20.f);

    part->setFlippedX(true);
    q = drawn(part);
    // Flipping swaps the u values, so the left corner now samples the rect's right edge, 10 + 10 =
    // 20.
    EXPECT_FLOAT_EQ(q[0].u, 20.f / 30.f);

    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
    EXPECT_TRUE(drawn(empty).empty());
}

TEST_F(Sprites, NineSliceKeepsCornersAndStretchesTheRest) {
    // 30 x 30 picture, 10-pixel caps all round.
    writePng("global/panel.png", 30, 30);
    Scale9Sprite* s = Scale9Sprite::create("global/panel.png", Rect(0, 0, 30, 30), Rect(10, 10, 10, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    s->setPreferredSize(Size(100, 50));
    EXPECT_EQ(s->getContentSize(), Size(100, 50));
    EXPECT_EQ(s->getPreferredSize(), Size(100, 50));

    struct Case {
        Size size;
        std::vector<float> xs, ys;  // the slice edges drawn
    };
    // At 100 x 50 the far caps start at 100 - 10 = 90 and 50 - 10 = 40. At 10 x 16 the two caps
    // need 20 each way, so they shrink to 5 and 8, leaving four quads instead of nine.
    const Case cases[] = {
        {Size(100, 50), {0, 10, 90, 100}, {0, 10, 40, 50}},
        {Size(30, 30), {0, 10, 20, 30}, {0, 10, 20, 30}},
        {Size(10, 16), {0, 5, 10}, {0, 8, 16}},  // smaller than both caps: they shrink, no centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        s->setPreferredSize(c.size);
        std::vector<Vertex> q = drawn(s);
        const size_t quads = (c.xs.size() - 1) * (c.ys.size() - 1);
        ASSERT_EQ(q.size(), quads * 4);
        std::vector<float> xs, ys;
        for (const Vertex& v : q) {
            xs.push_back(v.x);
            ys.push_back(v.y);
        }
        auto uniq = [](std::vector<float> v) {
            // std::unique drops only adjacent equals, hence the sort. The comparison is exact, so
            // neighbouring slices must give their shared edge the very same float.
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
            return v;
        };
        EXPECT_EQ(uniq(xs), c.xs);
        EXPECT_EQ(uniq(ys), c.ys);
    }
    // A negative width is clamped to 0 while the height is kept, and a node without area draws no
    // quads.
    s->setPreferredSize(Size(-5, 20));
    EXPECT_EQ(s->getContentSize(), Size(0, 20));
    EXPECT_TRUE(drawn(s).empty());

    EXPECT_EQ(Scale9Sprite::create("global/missing.png"), nullptr);
    Scale9Sprite* whole = Scale9Sprite::create("global/panel.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getCapInsets(), Rect(10, 10, 10, 10)) << "without insets the middle third stretches";
}

}  // namespace
