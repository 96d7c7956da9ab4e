// What the SDL software renderer puts on the screen for each kind of node, probed by pixels.
#include <filesystem>
#include <functional>
#include <utility>

#include "SdlRenderFixture.h"

namespace desktop_test {
namespace {

using eng::Color4B;
using eng::Vec2;

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct Probe {
    Vec2 offset;  // from the node's centre, design units, y up
    Rgb expected;
};

// An 8 x 8 picture in four colours: top left red, top right green, bottom left blue, bottom
// right white. Drawn 10 times larger its quadrants are 40 x 40 design units.
Color4B quadrant(int x, int y) {
    const bool right = x >= 4, bottom = y >= 4;
    if (!bottom) return right ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255);
    return right ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 255, 255);
}

const Vec2 kCentre{240, 400};
const Vec2 kTL{-20, 20}, kTR{20, 20}, kBL{-20, -20}, kBR{20, -20};

struct SpriteCase {
    const char* name;
    std::function<void(eng::Sprite*)> setup;
    std::vector<Probe> probes;
};

class SpriteRendering : public SdlRenderFixture, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(SpriteRendering, ShowsThePictureWithTheNodesTransformAndColour) {
    const SpriteCase& c = GetParam();
    eng::Sprite* s = eng::Sprite::createWithTexture(texture(8, 8, quadrant));
    ASSERT_NE(s, nullptr);
    s->setPosition(kCentre);
    s->setScale(10);
    eng::Node* parent = eng::Node::create();
    parent->addChild(s);
    scene()->addChild(parent);
    c.setup(s);
    frame();
    for (const Probe& p : c.probes) {
        const Rgb got = at(kCentre.x + p.offset.x, kCentre.y + p.offset.y);
        EXPECT_TRUE(near(got, p.expected)) << c.name << " at offset " << p.offset.x << "," << p.offset.y
                                           << ": got " << got << ", want " << p.expected;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteRendering,
    ::testing::Values(
        SpriteCase{"plain",
                   [](eng::Sprite*) {},
                   {{kTL, kRed}, {kTR, kGreen}, {kBL, kBlue}, {kBR, kWhite}, {{0, 60}, kBlack}}},
        SpriteCase{"rotated 90 clockwise",
                   [](eng::Sprite* s) { s->setRotation(90); },
                   {{kTR, kRed}, {kBR, kGreen}, {kTL, kBlue}, {kBL, kWhite}}},
        SpriteCase{"rotated 270 clockwise",
                   [](eng::Sprite* s) { s->setRotation(270); },
                   {{kBL, kRed}, {kTL, kGreen}, {kBR, kBlue}, {kTR, kWhite}}},
        SpriteCase{"rotated 180",
                   [](eng::Sprite* s) { s->setRotation(180); },
                   {{kBR, kRed}, {kBL, kGreen}, {kTR, kBlue}, {kTL, kWhite}}},
        SpriteCase{
            "rotated 45",
            [](eng::Sprite* s) { s->setRotation(45); },
            {{{0, 25}, kRed}, {{25, 0}, kGreen}, {{-25, 0}, kBlue}, {{0, -25}, kWhite}, {{38, 38}, kBlack}}},
        SpriteCase{"flipped",
                   [](eng::Sprite* s) { s->setFlippedX(true); },
                   {{kTL, kGreen}, {kTR, kRed}, {kBL, kWhite}, {kBR, kBlue}}},
        SpriteCase{"anchored at its corner",
                   [](eng::Sprite* s) {
                       s->setAnchorPoint(Vec2(0, 0));
                       s->setPosition(kCentre.x - 40, kCentre.y - 40);
                   },
                   {{kTL, kRed}, {kTR, kGreen}, {kBL, kBlue}, {kBR, kWhite}}},
        SpriteCase{"stretched",
                   [](eng::Sprite* s) {
                       s->setScaleX(20);
                       s->setScaleY(5);
                   },
                   {{{-60, 10}, kRed}, {{60, -10}, kWhite}, {{0, 30}, kBlack}}},
        SpriteCase{"tinted red",
                   [](eng::Sprite* s) { s->setColor(eng::Color3B(255, 0, 0)); },
                   {{kBR, kRed}, {kTR, kBlack}, {kTL, kRed}}},
        SpriteCase{"half opaque",
                   [](eng::Sprite* s) { s->setOpacity(128); },
                   {{kBR, {128, 128, 128}}, {kTL, {128, 0, 0}}}},
        SpriteCase{"in a half-opaque parent",
                   [](eng::Sprite* s) { s->getParent()->setOpacity(128); },
                   {{kBR, {128, 128, 128}}}},
        SpriteCase{"hidden", [](eng::Sprite* s) { s->setVisible(false); }, {{kBR, kBlack}, {kTL, kBlack}}}),
    [](const ::testing::TestParamInfo<SpriteCase>& tested) {
        std::string n;
        for (const char* p = tested.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

// A picture drawn at a whole multiple of its size shows every texel as a block of that size: no
// column or row is dropped or doubled, flipped or not. Texel (x, y) of the 8 x 8 picture has red
// 32 x + 16 and green 32 y + 16; drawn 10 times larger at kCentre, texel column c covers design x
// 200 + 10 c to 210 + 10 c, and row r (from the top) design y 440 - 10 r down to 430 - 10 r.
Color4B gradient(int x, int y) {
    return Color4B(uint8_t(32 * x + 16), uint8_t(32 * y + 16), 128, 255);
}

struct TexelCase {
    const char* name;
    std::function<void(eng::Sprite*)> setup;
    bool mirroredX, mirroredY;  // which texel shows in screen column c: 7 - c when mirrored
};

class TexelRendering : public SdlRenderFixture, public ::testing::WithParamInterface<TexelCase> {};

TEST_P(TexelRendering, ScaledPictureShowsEveryTexelOnce) {
    const TexelCase& c = GetParam();
    eng::Sprite* s = eng::Sprite::createWithTexture(texture(8, 8, gradient));
    ASSERT_NE(s, nullptr);
    s->setPosition(kCentre);
    s->setScale(10);
    c.setup(s);
    scene()->addChild(s);
    frame();
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const Color4B want = gradient(c.mirroredX ? 7 - col : col, c.mirroredY ? 7 - row : row);
            const Rgb got = at(205.f + 10.f * float(col), 435.f - 10.f * float(row));
            EXPECT_TRUE(near(got, {want.r, want.g, want.b}, 8))
                << c.name << " column " << col << " row " << row << ": got " << got;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Orientations, TexelRendering,
    ::testing::Values(TexelCase{"plain", [](eng::Sprite*) {}, false, false},
                      TexelCase{"flipped across", [](eng::Sprite* s) { s->setFlippedX(true); }, true, false},
                      TexelCase{"flipped upside down", [](eng::Sprite* s) { s->setFlippedY(true); }, false,
                                true},
                      TexelCase{"rotated 180", [](eng::Sprite* s) { s->setRotation(180); }, true, true}),
    [](const ::testing::TestParamInfo<TexelCase>& tested) { return "case" + std::to_string(tested.index); });

// Sprites of one picture go to the renderer together; one turned by a quarter between two upright
// ones still comes out turned, and the upright ones either side of it are unchanged.
TEST_F(SdlRenderFixture, PicturesOfOneBatchKeepTheirOwnOrientation) {
    eng::Texture* pic = texture(8, 8, quadrant);
    const float xs[] = {100, 240, 380};
    const float turns[] = {0, 90, 0};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(pic);
        ASSERT_NE(s, nullptr);
        s->setPosition(xs[i], kCentre.y);
        s->setScale(10);
        s->setRotation(turns[i]);
        scene()->addChild(s);
    }
    frame();
    struct {
        float x;
        Probe probe;
    } const probes[] = {
        {100, {kTL, kRed}}, {100, {kTR, kGreen}}, {100, {kBL, kBlue}}, {100, {kBR, kWhite}},
        {240, {kTR, kRed}}, {240, {kBR, kGreen}}, {240, {kTL, kBlue}}, {240, {kBL, kWhite}},
        {380, {kTL, kRed}}, {380, {kTR, kGreen}}, {380, {kBL, kBlue}}, {380, {kBR, kWhite}},
    };
    for (const auto& [x, p] : probes) {
        const Rgb got = at(x + p.offset.x, kCentre.y + p.offset.y);
        EXPECT_TRUE(near(got, p.expected)) << "sprite at " << x << ", offset " << p.offset.x << ","
                                           << p.offset.y << ": got " << got << ", want " << p.expected;
    }
}

// Overlapping squares: what shows at each point is what the engine draws last there. Every square
// is centred on kCentre; `size` is its side in design units.
struct Square {
    int parent;  // index of an earlier square to add it to, -1 for the scene
    int z;
    float size;
    Color4B color;
    bool picture;  // a sprite of one shared white picture, tinted; else a colour layer
};

struct OrderCase {
    const char* name;
    std::vector<Square> squares;  // added in this order
    std::vector<Probe> probes;
};

class DrawingOrder : public SdlRenderFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawingOrder, LastDrawnIsOnTop) {
    const OrderCase& c = GetParam();
    eng::Texture* white = texture(4, 4, [](int, int) { return Color4B(255, 255, 255, 255); });
    std::vector<eng::Node*> nodes;
    for (const Square& sq : c.squares) {
        // A child's units are its parent's: a side in design units is divided by the parent's scale.
        eng::Node* parent = sq.parent < 0 ? nullptr : nodes[size_t(sq.parent)];
        const float side = sq.size / (parent ? parent->getScaleX() : 1.f);
        eng::Node* n = nullptr;
        if (sq.picture) {
            eng::Sprite* s = eng::Sprite::createWithTexture(white);
            ASSERT_NE(s, nullptr);
            s->setScale(side / 4);
            s->setColor(eng::Color3B(sq.color.r, sq.color.g, sq.color.b));
            n = s;
        } else {
            n = eng::LayerColor::create(sq.color, side, side);
            ASSERT_NE(n, nullptr);
            n->setIgnoreAnchorPointForPosition(false);
            n->setAnchorPoint(Vec2(0.5f, 0.5f));
        }
        if (parent) {
            const eng::Size ps = parent->getContentSize();  // local origin: the parent's bottom left
            n->setPosition(ps.width / 2, ps.height / 2);
            parent->addChild(n, sq.z);
        } else {
            n->setPosition(kCentre);
            scene()->addChild(n, sq.z);
        }
        nodes.push_back(n);
    }
    frame();
    for (const Probe& p : c.probes) {
        const Rgb got = at(kCentre.x + p.offset.x, kCentre.y + p.offset.y);
        EXPECT_TRUE(near(got, p.expected)) << c.name << " at offset " << p.offset.x << "," << p.offset.y
                                           << ": got " << got << ", want " << p.expected;
    }
}

// Parents are white: a node's colour tints its children.
const Color4B kR(255, 0, 0, 255), kG(0, 255, 0, 255), kB(0, 0, 255, 255), kW(255, 255, 255, 255);

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingOrder,
    ::testing::Values(OrderCase{"later sibling on top",
                                {{-1, 0, 200, kR, false}, {-1, 0, 100, kG, false}},
                                {{{0, 0}, kGreen}, {{75, 0}, kRed}}},
                      OrderCase{"higher z on top whatever the order of arrival",
                                {{-1, 1, 100, kG, false}, {-1, 0, 200, kR, false}},
                                {{{0, 0}, kGreen}, {{75, 0}, kRed}}},
                      OrderCase{"equal z keeps the order of arrival",
                                {{-1, 2, 200, kB, false}, {-1, 2, 100, kR, false}, {-1, 1, 50, kG, false}},
                                {{{0, 0}, kRed}, {{75, 0}, kBlue}}},
                      OrderCase{"a child below zero goes under its parent, the others over it",
                                {{-1, 0, 100, kW, true}, {0, -1, 200, kG, false}, {0, 1, 40, kB, false}},
                                {{{0, 0}, kBlue}, {{35, 0}, kWhite}, {{75, 0}, kGreen}}},
                      OrderCase{"one picture either side of a flat layer keeps that order",
                                {{-1, 0, 200, kR, true}, {-1, 0, 140, kG, false}, {-1, 0, 80, kB, true}},
                                {{{0, 0}, kBlue}, {{55, 0}, kGreen}, {{85, 0}, kRed}}},
                      OrderCase{"a parent's later sibling covers its children",
                                {{-1, 0, 100, kW, false}, {0, 5, 200, kG, false}, {-1, 0, 60, kB, false}},
                                {{{0, 0}, kBlue}, {{75, 0}, kGreen}}}),
    [](const ::testing::TestParamInfo<OrderCase>& tested) { return "case" + std::to_string(tested.index); });

// The design area fills the surface whatever its size (exact fit): a layer over the bottom-left
// quarter of the design covers the bottom-left quarter of every surface.
class Resolution : public SdlRenderFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { setUpSurface(GetParam().first, GetParam().second); }
};

TEST_P(Resolution, DesignAreaFillsTheSurface) {
    scene()->addChild(eng::LayerColor::create(Color4B(255, 0, 0, 255), 240, 400));
    frame();
    EXPECT_EQ(width_, GetParam().first);
    EXPECT_EQ(height_, GetParam().second);
    EXPECT_TRUE(near(at(120, 200), kRed)) << at(120, 200);
    EXPECT_TRUE(near(at(230, 390), kRed)) << at(230, 390);
    EXPECT_TRUE(near(at(360, 200), kBlack)) << at(360, 200);
    EXPECT_TRUE(near(at(120, 600), kBlack)) << at(120, 600);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Resolution,
                         ::testing::Values(std::pair{480, 800}, std::pair{240, 400}, std::pair{720, 800}));

// Letterboxed (the desktop window), the design area keeps its aspect on a surface of any shape:
// as large as fits, centred, black bars beside or above and below it that nothing draws into,
// not even a layer of the whole window.
struct LetterboxCase {
    int width, height;
    int left, top, scale100;  // where the design area lands, and its scale in hundredths
};

class Letterbox : public SdlRenderFixture, public ::testing::WithParamInterface<LetterboxCase> {
protected:
    void SetUp() override { setUpSurface(GetParam().width, GetParam().height, true); }
};

TEST_P(Letterbox, DesignAreaKeepsItsAspectBetweenBlackBars) {
    const LetterboxCase c = GetParam();
    scene()->addChild(eng::LayerColor::create(Color4B(0, 0, 255, 255)), -1);        // the whole window
    scene()->addChild(eng::LayerColor::create(Color4B(255, 0, 0, 255), 240, 400));  // bottom-left quarter
    frame();
    ASSERT_EQ(width_, c.width);
    ASSERT_EQ(height_, c.height);
    const float s = float(c.scale100) / 100.f;
    // A design point to its surface pixel.
    auto px = [&](float x, float y) { return pixel(c.left + int(x * s), c.top + int((800.f - y) * s)); };
    EXPECT_TRUE(near(px(10, 10), kRed)) << px(10, 10);
    EXPECT_TRUE(near(px(230, 390), kRed)) << px(230, 390);
    EXPECT_TRUE(near(px(250, 410), kBlue)) << px(250, 410);
    EXPECT_TRUE(near(px(470, 790), kBlue)) << px(470, 790);
    // The bars: left and right of the design area, or above and below it.
    if (c.left > 1) {
        EXPECT_TRUE(near(pixel(c.left / 2, c.height / 2), kBlack)) << "left bar";
        EXPECT_TRUE(near(pixel(c.width - c.left / 2, c.height / 2), kBlack)) << "right bar";
    }
    if (c.top > 1) {
        EXPECT_TRUE(near(pixel(c.width / 2, c.top / 2), kBlack)) << "top bar";
        EXPECT_TRUE(near(pixel(c.width / 2, c.height - c.top / 2), kBlack)) << "bottom bar";
    }
    // One scale on both axes: the red quarter is 240 x 400 design units, in pixels.
    int redW = 0, redH = 0;
    for (int x = 0; x < c.width; ++x) redW += near(pixel(x, c.height - c.top - 2), kRed);
    for (int y = 0; y < c.height; ++y) redH += near(pixel(c.left + 2, y), kRed);
    EXPECT_NEAR(redW, 240.0 * s, 2.0);
    EXPECT_NEAR(redH, 400.0 * s, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Windows, Letterbox,
                         ::testing::Values(LetterboxCase{480, 800, 0, 0, 100},    // the design's own shape
                                           LetterboxCase{960, 800, 240, 0, 100},  // wide: side bars
                                           LetterboxCase{480, 1000, 0, 100,
                                                         100},  // tall: bars above and below
                                           LetterboxCase{600, 400, 180, 0, 50}),  // smaller and wide
                         [](const ::testing::TestParamInfo<LetterboxCase>& tested) {
                             return std::to_string(tested.param.width) + "x" +
                                    std::to_string(tested.param.height);
                         });

// A picture prepared before its first frame is drawn from what was decoded then: its file may be
// gone by the time it shows. One not prepared is read at its first frame and shows nothing then.
TEST_F(SdlRenderFixture, APreparedPictureReadsNoFileWhenItFirstShows) {
    const auto red = [](int, int) { return Color4B(255, 0, 0, 255); };
    writePicture("prepared.png", 8, 8, red);
    writePicture("late.png", 8, 8, red);
    eng::Texture* prepared = eng::TextureCache::getInstance()->addImage("prepared.png");
    eng::Texture* late = eng::TextureCache::getInstance()->addImage("late.png");
    ASSERT_TRUE(prepared && late);
    device_->preparePicture(prepared);
    std::filesystem::remove(dir_ / "prepared.png");
    std::filesystem::remove(dir_ / "late.png");
    for (const auto& [texture, x] : {std::pair{prepared, 120.f}, std::pair{late, 360.f}}) {
        eng::Sprite* s = eng::Sprite::createWithTexture(texture);
        ASSERT_NE(s, nullptr);
        s->setScale(20.f);
        s->setPosition(x, 400);
        scene()->addChild(s);
    }
    frame();
    EXPECT_TRUE(near(at(120, 400), {255, 0, 0})) << at(120, 400);
    EXPECT_FALSE(near(at(360, 400), {255, 0, 0})) << "the picture left unprepared had no file to read";
}

TEST_F(SdlRenderFixture, TinySurfaceStillDrawsAFrame) {
    device_->resizeOffscreen(1, 1);
    scene()->addChild(eng::LayerColor::create(Color4B(0, 255, 0, 255)));
    frame();
    EXPECT_EQ(width_, 1);
    EXPECT_EQ(height_, 1);
    EXPECT_TRUE(near(at(240, 400), kGreen));
}

TEST_F(SdlRenderFixture, ColourLayerBlendsByItsAlpha) {
    scene()->addChild(eng::LayerColor::create(Color4B(255, 255, 255, 255), 240, 800));
    scene()->addChild(eng::LayerColor::create(Color4B(0, 0, 0, 120)));  // a popup's backdrop
    frame();
    const int expected = 255 * (255 - 120) / 255;
    EXPECT_TRUE(near(at(100, 400), {expected, expected, expected}, 6)) << at(100, 400);
    EXPECT_TRUE(near(at(400, 400), kBlack)) << at(400, 400);
}

TEST_F(SdlRenderFixture, AdditivePictureAddsToWhatIsUnderIt) {
    scene()->addChild(eng::LayerColor::create(Color4B(100, 100, 100, 255)));
    eng::Texture* red = texture(4, 4, [](int, int) { return Color4B(255, 0, 0, 255); });
    const std::pair<bool, Rgb> cases[] = {{true, {228, 100, 100}}, {false, {178, 50, 50}}};
    float x = 120;
    for (const auto& [additive, expected] : cases) {
        eng::Sprite* s = eng::Sprite::createWithTexture(red);
        ASSERT_NE(s, nullptr);
        s->setScale(20);
        s->setOpacity(128);  // half of the red is added, or blended over the grey
        s->setAdditiveBlend(additive);
        s->setPosition(x, 400);
        scene()->addChild(s);
        x += 240;
    }
    frame();
    EXPECT_TRUE(near(at(120, 400), cases[0].second, 8)) << "additive: " << at(120, 400);
    EXPECT_TRUE(near(at(360, 400), cases[1].second, 8)) << "alpha: " << at(360, 400);
    EXPECT_TRUE(near(at(240, 400), {100, 100, 100}, 2)) << at(240, 400);
}

TEST_F(SdlRenderFixture, NineSliceKeepsItsCornersAndStretchesItsCentre) {
    // 12 x 12: a red frame 4 wide around a green centre.
    const std::string pic = writePicture("frame.png", 12, 12, [](int x, int y) {
        const bool border = x < 4 || y < 4 || x >= 8 || y >= 8;
        return border ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    eng::Scale9Sprite* s = eng::Scale9Sprite::create(pic, eng::Rect(0, 0, 12, 12), eng::Rect(4, 4, 4, 4));
    ASSERT_NE(s, nullptr);
    s->setPreferredSize(eng::Size(200, 100));
    s->setPosition(kCentre);
    scene()->addChild(s);
    frame();
    const Probe probes[] = {
        {{0, 0}, kGreen},  {{-98, 0}, kRed},  {{-90, 0}, kGreen}, {{0, 48}, kRed},
        {{0, 40}, kGreen}, {{98, -48}, kRed}, {{110, 0}, kBlack}, {{0, 60}, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(kCentre.x + p.offset.x, kCentre.y + p.offset.y), p.expected))
            << "offset " << p.offset.x << "," << p.offset.y << ": "
            << at(kCentre.x + p.offset.x, kCentre.y + p.offset.y);
}

TEST_F(SdlRenderFixture, DigitAtlasShowsEachCharactersCell) {
    // Cells "0".."3" of 10 x 10: red, green, blue, white.
    const std::string pic = writePicture("digits.png", 40, 10, [](int x, int) {
        static const Color4B cells[] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        return cells[x / 10];
    });
    eng::LabelAtlas* a = eng::LabelAtlas::create("302", pic, 10, 10, '0');
    ASSERT_NE(a, nullptr);
    a->setAnchorPoint(Vec2(0.5f, 0.5f));
    a->setPosition(kCentre);
    a->setScale(4);  // 120 x 40
    scene()->addChild(a);
    frame();
    EXPECT_TRUE(near(at(kCentre.x - 40, kCentre.y), kWhite)) << at(kCentre.x - 40, kCentre.y);
    EXPECT_TRUE(near(at(kCentre.x, kCentre.y), kRed)) << at(kCentre.x, kCentre.y);
    EXPECT_TRUE(near(at(kCentre.x + 40, kCentre.y), kBlue)) << at(kCentre.x + 40, kCentre.y);
    EXPECT_TRUE(near(at(kCentre.x + 70, kCentre.y), kBlack));
}

struct ProgressCase {
    const char* name;
    std::function<void(eng::ProgressTimer*)> setup;
    std::vector<Probe> probes;
};

class ProgressRendering : public SdlRenderFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressRendering, ShowsOnlyThePartDone) {
    const ProgressCase& c = GetParam();
    eng::Sprite* white =
        eng::Sprite::createWithTexture(texture(10, 10, [](int, int) { return Color4B(255, 255, 255, 255); }));
    eng::ProgressTimer* t = eng::ProgressTimer::create(white);
    ASSERT_NE(t, nullptr);
    t->setPosition(kCentre);
    t->setScale(10);  // 100 x 100
    c.setup(t);
    scene()->addChild(t);
    frame();
    for (const Probe& p : c.probes)
        EXPECT_TRUE(near(at(kCentre.x + p.offset.x, kCentre.y + p.offset.y), p.expected))
            << c.name << " offset " << p.offset.x << "," << p.offset.y << ": "
            << at(kCentre.x + p.offset.x, kCentre.y + p.offset.y);
}

const Vec2 kFarTL{-30, 30}, kFarTR{30, 30}, kFarBL{-30, -30}, kFarBR{30, -30};

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressRendering,
    ::testing::Values(ProgressCase{"radial quarter sweeps clockwise from twelve",
                                   [](eng::ProgressTimer* timer) { timer->setPercentage(25); },
                                   {{kFarTR, kWhite}, {kFarTL, kBlack}, {kFarBL, kBlack}, {kFarBR, kBlack}}},
                      ProgressCase{"radial quarter reversed",
                                   [](eng::ProgressTimer* timer) {
                                       timer->setReverseDirection(true);
                                       timer->setPercentage(25);
                                   },
                                   {{kFarTL, kWhite}, {kFarTR, kBlack}, {kFarBR, kBlack}}},
                      ProgressCase{"radial three quarters",
                                   [](eng::ProgressTimer* timer) { timer->setPercentage(75); },
                                   {{kFarTR, kWhite}, {kFarBR, kWhite}, {kFarBL, kWhite}, {kFarTL, kBlack}}},
                      ProgressCase{"bar half from the left",
                                   [](eng::ProgressTimer* timer) {
                                       timer->setType(eng::ProgressTimer::Type::BAR);
                                       timer->setMidpoint(Vec2(0, 0.5f));
                                       timer->setBarChangeRate(Vec2(1, 0));
                                       timer->setPercentage(50);
                                   },
                                   {{kFarTL, kWhite}, {kFarBL, kWhite}, {kFarTR, kBlack}, {kFarBR, kBlack}}},
                      ProgressCase{"nothing at zero",
                                   [](eng::ProgressTimer* timer) { timer->setPercentage(0); },
                                   {{kFarTR, kBlack}, {kFarBL, kBlack}}}),
    [](const ::testing::TestParamInfo<ProgressCase>& tested) {
        return "case" + std::to_string(tested.index);
    });

// A word of each of the 16 languages, and one character of it that only a font of its script has.
struct LanguageText {
    const char* language;
    const char* word;
    const char* character;
};
const LanguageText kLanguages[] = {
    {"English", "Play", "P"},     {"Korean", "게임", "게"},
    {"Japanese", "ゲーム", "ゲ"}, {"Chinese (traditional)", "遊戲", "遊"},
    {"Spanish", "Año", "ñ"},      {"Russian", "Игра", "И"},
    {"Portuguese", "Ação", "ã"},  {"German", "Straße", "ß"},
    {"French", "Été", "É"},       {"Chinese (simplified)", "游戏", "游"},
    {"Italian", "Città", "à"},    {"Thai", "เกม", "ก"},
    {"Indonesian", "Main", "M"},  {"Vietnamese", "Trò chơi", "ơ"},
    {"Hindi", "खेल", "ख"},         {"Turkish", "Oyun ğş", "ğ"},
};

// Every language's word comes out as glyphs: some lit pixels, not a filled box.
TEST_F(SdlRenderFixture, LabelsDrawTextOfEveryLanguage) {
    std::vector<std::pair<const char*, eng::Rect>> boxes;
    for (size_t i = 0; i < std::size(kLanguages); ++i) {
        const LanguageText& t = kLanguages[i];
        const size_t row = i / 2;
        const float x = i % 2 ? 360.f : 120.f, y = 760.f - float(row) * 80.f;
        eng::Label* l = eng::Label::createWithSystemFont(t.word, "Helvetica", 32);
        ASSERT_NE(l, nullptr) << t.language;
        l->setPosition(x, y);
        scene()->addChild(l);
        const eng::Size s = l->getContentSize();
        EXPECT_GT(s.width, 10) << t.language;
        EXPECT_LT(s.width, 230) << t.language;  // the two columns stay apart
        boxes.push_back({t.language, eng::Rect(x - s.width / 2, y - s.height / 2, s.width, s.height)});
    }
    frame();
    for (const auto& [language, box] : boxes) {
        const int lit = litPixels(box);
        const int area = int(box.size.width * box.size.height);
        EXPECT_GT(lit, area / 40) << language << ": too few lit pixels";
        EXPECT_LT(lit, area * 3 / 4) << language << ": a filled box, not glyphs";
    }
    EXPECT_EQ(litPixels(eng::Rect(0, 0, 480, 100)), 0);
}

// A character that no font has is drawn as the "missing" box; each language's own character must
// come out as something else, so its script found a font that has it.
TEST_F(SdlRenderFixture, EveryLanguagesCharactersHaveAFont) {
    eng::TextStyle style;
    style.fontSize = 32;
    auto* fonts = eng::FontLibrary::getInstance();
    auto picture = [&](const char* text) {
        eng::RefPtr<eng::Texture> t;
        t.reset(fonts->render(text, style));
        return t;
    };
    const eng::RefPtr<eng::Texture> missing = picture("\U0010FFFD");  // a private-use character
    ASSERT_TRUE(missing);
    for (const LanguageText& t : kLanguages) {
        const eng::RefPtr<eng::Texture> glyph = picture(t.character);
        ASSERT_TRUE(glyph) << t.language;
        const bool sameBox = glyph->getPixelsWide() == missing->getPixelsWide() &&
                             glyph->getPixelsHigh() == missing->getPixelsHigh() &&
                             glyph->getRGBA() == missing->getRGBA();
        EXPECT_FALSE(sameBox) << t.language << ": " << t.character << " is drawn as the missing box";
    }
}

TEST_F(SdlRenderFixture, ParticlesDrawAroundTheEmitter) {
    writePicture("dot.png", 8, 8, [](int, int) { return Color4B(255, 255, 255, 255); });
    writeText("burst.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>40</real><key>duration</key><real>-1</real>
<key>emitterType</key><real>0</real><key>particleLifespan</key><real>5</real>
<key>speed</key><real>0</real><key>startParticleSize</key><real>24</real>
<key>finishParticleSize</key><real>24</real>
<key>sourcePositionVariancex</key><real>10</real><key>sourcePositionVariancey</key><real>10</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0</real>
<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>
<key>textureFileName</key><string>dot.png</string>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>771</integer>
</dict></plist>)");
    eng::ParticleSystem* p = eng::ParticleSystem::create("burst.plist");
    ASSERT_NE(p, nullptr);
    p->setPosition(kCentre);
    scene()->addChild(p);
    for (int i = 0; i < 30; ++i) eng::Director::getInstance()->mainLoop();
    frame();
    ASSERT_GT(p->getParticleCount(), 0u);
    EXPECT_TRUE(near(at(kCentre.x, kCentre.y), kRed)) << at(kCentre.x, kCentre.y);
    EXPECT_EQ(litPixels(eng::Rect(kCentre.x + 60, kCentre.y - 20, 40, 40)), 0);
}

}  // namespace
}  // namespace desktop_test
