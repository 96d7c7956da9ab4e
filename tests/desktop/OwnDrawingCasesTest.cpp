// The renderer's own drawing of upright quads against SDL's, on a table of the cases where the two
// could part: fractional edges, pictures drawn larger and smaller, pictures that cross the edge of
// the surface or of a letterbox's bars, tints and fades, rows that are clear, opaque or neither,
// a part of a picture, one flat colour stacked twice. Each case is drawn both ways and must come
// out the same, pixel for pixel.
#include <functional>

#include "SdlRenderFixture.h"

namespace desktop_test {
namespace {

using eng::Color4B;
using eng::Vec2;

// 12 x 10 texels: a clear top row, an opaque second row, half-transparent texels elsewhere, clear
// and opaque columns at the sides, every channel different from texel to texel.
Color4B mixed(int x, int y) {
    const uint8_t r = uint8_t(x * 21 + y * 3), g = uint8_t(255 - x * 9 - y * 17), b = uint8_t(x * y * 7 + 40);
    if (y == 0 || x == 0) return Color4B(r, g, b, 0);
    if (y == 1 || x == 11) return Color4B(r, g, b, 255);
    return Color4B(r, g, b, uint8_t(x * 23 + y * 19));
}

struct Case {
    const char* name;
    std::function<void(eng::Node* scene, eng::Texture* picture)> build;
    bool letterbox = false;
};

eng::Sprite* sprite(eng::Node* scene, eng::Texture* t, Vec2 at, float sx, float sy) {
    eng::Sprite* s = eng::Sprite::createWithTexture(t);
    s->setPosition(at);
    s->setScale(sx, sy);
    scene->addChild(s);
    return s;
}

eng::LayerColor* layer(eng::Node* scene, Color4B c, Vec2 at, float w, float h) {
    eng::LayerColor* l = eng::LayerColor::create(c, w, h);
    l->setPosition(at);
    scene->addChild(l);
    return l;
}

// Light stripes under everything, so that blending over them shows its arithmetic.
void stripes(eng::Node* scene) {
    for (int i = 0; i < 8; ++i)
        layer(scene, Color4B(uint8_t(30 * i), uint8_t(200 - 20 * i), uint8_t(90 + 15 * i), 255),
              Vec2(0, 100.f * float(i)), 480, 100);
}

const Case kCases[] = {
    {"at its size on whole pixels",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {100, 100}, 1, 1);
     }},
    {"at its size on fractions",
     [](eng::Node* sc, eng::Texture* t) {
         for (int i = 0; i < 8; ++i)
             sprite(sc, t, {40.f + 50.f * float(i) + 0.125f * float(i), 300.3f + 0.25f * float(i)}, 1, 1);
     }},
    {"drawn larger",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {120, 400}, 7, 5);
         sprite(sc, t, {300, 600}, 2.5f, 3.3f);
     }},
    {"drawn smaller",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {200, 200}, 0.75f, 0.5f);
     }},
    {"larger than the surface and across every edge",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {240, 400}, 47, 93);
     }},
    {"across one edge",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {2, 400}, 4, 4);
         sprite(sc, t, {478, 10}, 3, 3);
         sprite(sc, t, {200, 799}, 1, 1);
     }},
    {"tinted and faded",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {100, 500}, 1, 1)->setColor(eng::Color3B(200, 120, 255));
         sprite(sc, t, {200, 500}, 3, 3)->setOpacity(77);
         eng::Sprite* both = sprite(sc, t, {350, 500}, 5, 2);
         both->setColor(eng::Color3B(166, 166, 166));
         both->setOpacity(200);
         sprite(sc, t, {3, 3}, 6, 6)->setOpacity(128);  // across the edge, faded
     }},
    {"a part of the picture",
     [](eng::Node* sc, eng::Texture* t) {
         eng::Sprite* s = eng::Sprite::createWithTexture(t, eng::Rect(3, 2, 5, 6));
         s->setPosition(150, 150);
         s->setScale(4);
         sc->addChild(s);
         eng::Sprite* u = eng::Sprite::createWithTexture(t, eng::Rect(1, 1, 9, 7));
         u->setPosition(350.5f, 150.25f);
         sc->addChild(u);
     }},
    {"colour layers on fractions, clear and opaque",
     [](eng::Node* sc, eng::Texture*) {
         layer(sc, Color4B(255, 0, 0, 255), {10.25f, 20.75f}, 30.5f, 40.5f);
         layer(sc, Color4B(0, 255, 0, 1), {60.5f, 20.5f}, 30.25f, 40.25f);
         layer(sc, Color4B(0, 0, 255, 254), {-10.5f, -5.25f}, 40.75f, 30.5f);
         layer(sc, Color4B(200, 200, 0, 0), {100, 100}, 50, 50);
         layer(sc, Color4B(10, 200, 90, 130), {470.5f, 790.5f}, 40, 40);
     }},
    {"two stacked backdrops",
     [](eng::Node* sc, eng::Texture*) {
         layer(sc, Color4B(0, 0, 0, 120), {0, 0}, 480, 800);
         layer(sc, Color4B(0, 0, 0, 120), {0, 0}, 480, 800);
         layer(sc, Color4B(98, 66, 49, 255), {50, 352}, 380, 90);
     }},
    {"letterboxed: across the bars",
     [](eng::Node* sc, eng::Texture* t) {
         sprite(sc, t, {5, 400}, 6, 6);
         sprite(sc, t, {240, 400}, 1, 1);
         layer(sc, Color4B(250, 10, 10, 140), {-20, 300}, 520, 40);
     },
     true},
};

class OwnDrawingCases : public SdlRenderFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override { setUpSurface(GetParam().letterbox ? 600 : 480, 800, GetParam().letterbox); }
};

TEST_P(OwnDrawingCases, DrawTheSamePictureAsSdl) {
    eng::Texture* picture = texture(12, 10, mixed);
    stripes(scene());
    GetParam().build(scene(), picture);
    frame();
    const std::vector<uint8_t> own = rgba_;
    device_->setOwnDrawing(false);
    frame();
    ASSERT_EQ(own.size(), rgba_.size());
    int differing = 0, firstX = -1, firstY = -1, worst = 0;
    for (size_t i = 0; i < own.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(own[i + c]) - int(rgba_[i + c])));
        if (d == 0) continue;
        if (differing++ == 0) {
            firstX = int(i / 4) % width_;
            firstY = int(i / 4) / width_;
        }
        worst = std::max(worst, d);
    }
    EXPECT_EQ(differing, 0) << "largest difference " << worst << ", first at " << firstX << "," << firstY;
}

INSTANTIATE_TEST_SUITE_P(Quads, OwnDrawingCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& tested) {
                             std::string n;
                             for (const char* p = tested.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

}  // namespace
}  // namespace desktop_test
