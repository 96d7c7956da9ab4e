// The game's own screens drawn by the SDL software renderer: the frame has the window's size and
// each picture shows where the scene tree puts it. Probed by pixels against the pictures' own
// texels, never against stored images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "GameDriver.h"
#include "ScriptRunner.h"
#include "app/services/hNetworkMessage.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"
#include "menu/MenuConstants.h"
#include "menu/ReviewLayer.h"
#include "state/NationWordTable.h"
#include "support/TestDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480, kHeight = 800;

/// Something drawn in the frame: its world quad, and for a plain sprite what to expect there.
struct Drawn {
    eng::Node* node;
    eng::Affine toWorld;
    eng::Sprite* sprite;  // null: anything else (text, colour layers, ...), which only hides
};

class GameFrames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = support::freshTestDir("frames.");
        GameDriver::Options o;
        o.writableDir = dir_.string();
        o.backend = eng::sdl::backend();
        o.installDevices = [this] {
            device_ = eng::sdl::installOffscreen(kWidth, kHeight).value_or(nullptr);
        };
        driver_ = std::make_unique<GameDriver>(o);
        ASSERT_NE(device_, nullptr);
        runner_ = std::make_unique<ScriptRunner>(*driver_, trace_);
    }

    void TearDown() override {
        driver_->shutdown();  // the application and the engine
        runner_.reset();
        driver_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    void run(const std::string& line) { runner_->runLine(line); }

    bool traced(const std::string& text) const { return trace_.str().find(text) != std::string::npos; }

    void readFrame() {
        std::optional<eng::FramePixels> pixels = device_->readPixels();
        ASSERT_TRUE(pixels);
        w_ = pixels->width;
        h_ = pixels->height;
        rgba_ = std::move(pixels->rgba);
        ASSERT_EQ(w_, kWidth);
        ASSERT_EQ(h_, kHeight);
    }

    /// Every node that draws, in drawing order (children below zero, the node, the rest).
    std::vector<Drawn> drawnNodes() const {
        std::vector<Drawn> out;
        std::function<void(eng::Node*, const eng::Affine&)> walk = [&](eng::Node* n,
                                                                       const eng::Affine& parent) {
            if (!n->isVisible()) return;
            const eng::Affine world = parent * n->getNodeToParentTransform();
            const std::vector<eng::Node*> children = n->getChildren();
            size_t i = 0;
            for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i], world);
            const eng::Size s = n->getContentSize();
            auto* sprite = dynamic_cast<eng::Sprite*>(n);
            const bool draws =
                sprite ? sprite->getTexture() != nullptr
                       : (dynamic_cast<eng::Label*>(n) || dynamic_cast<eng::LabelAtlas*>(n) ||
                          dynamic_cast<eng::LayerColor*>(n) || dynamic_cast<eng::Scale9Sprite*>(n) ||
                          dynamic_cast<eng::ProgressTimer*>(n) || dynamic_cast<eng::ParticleSystem*>(n));
            if (draws && s.width > 0 && s.height > 0) out.push_back({n, world, sprite});
            for (; i < children.size(); ++i) walk(children[i], world);
        };
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
            walk(scene, eng::Affine::identity());
        return out;
    }

    /// The texel of `sprite` under local point (x, y), when it and its eight neighbours share one
    /// opaque colour (so filtering at the picture's edges cannot blur it).
    static bool solidTexel(eng::Sprite* sprite, eng::Vec2 local, uint8_t rgb[3]) {
        eng::Texture* t = sprite->getTexture();
        const std::vector<uint8_t>& px = t->getRGBA();
        const eng::Rect r = sprite->getTextureRect();
        const eng::Size s = sprite->getContentSize();
        float lx = sprite->isFlippedX() ? s.width - local.x : local.x;
        float ly = sprite->isFlippedY() ? local.y : s.height - local.y;
        const int tx = int(r.origin.x + lx * r.size.width / s.width);
        const int ty = int(r.origin.y + ly * r.size.height / s.height);
        const int tw = t->getPixelsWide(), th = t->getPixelsHigh();
        if (tx < 1 || ty < 1 || tx >= tw - 1 || ty >= th - 1 || px.size() < size_t(tw) * size_t(th) * 4)
            return false;
        const uint8_t* c = &px[(size_t(ty) * size_t(tw) + size_t(tx)) * 4];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const uint8_t* n = &px[(size_t(ty + dy) * size_t(tw) + size_t(tx + dx)) * 4];
                if (n[3] != 255 || std::abs(n[0] - c[0]) > 2 || std::abs(n[1] - c[1]) > 2 ||
                    std::abs(n[2] - c[2]) > 2)
                    return false;
            }
        rgb[0] = c[0];
        rgb[1] = c[1];
        rgb[2] = c[2];
        return true;
    }

    /// Probes a grid of points over every plain sprite that is the top-most thing drawn there.
    /// Returns how many points were checked; each mismatch is a failure.
    int probeSprites() {
        const std::vector<Drawn> drawn = drawnNodes();
        int checked = 0, failures = 0;
        for (size_t k = 0; k < drawn.size(); ++k) {
            const Drawn& d = drawn[k];
            if (!d.sprite || d.sprite->getDisplayedOpacity() != 255 ||
                !(d.sprite->getDisplayedColor() == eng::Color3B::kWhite))
                continue;
            const eng::Size s = d.node->getContentSize();
            for (float fy : {0.3f, 0.5f, 0.7f})
                for (float fx : {0.3f, 0.5f, 0.7f}) {
                    const eng::Vec2 local(s.width * fx, s.height * fy);
                    const eng::Vec2 world = d.toWorld.apply(local);
                    if (world.x < 2 || world.y < 2 || world.x > kWidth - 2 || world.y > kHeight - 2) continue;
                    bool covered = false;  // by anything drawn later
                    for (size_t j = k + 1; j < drawn.size() && !covered; ++j) {
                        const eng::Vec2 p = drawn[j].toWorld.inverse().apply(world);
                        const eng::Size o = drawn[j].node->getContentSize();
                        covered = p.x >= -2 && p.y >= -2 && p.x <= o.width + 2 && p.y <= o.height + 2;
                    }
                    uint8_t want[3];
                    if (covered || !solidTexel(d.sprite, local, want)) continue;
                    const int x = int(world.x), y = kHeight - 1 - int(world.y);
                    const uint8_t* got = &rgba_[(size_t(y) * kWidth + size_t(x)) * 4];
                    ++checked;
                    const bool same = std::abs(got[0] - want[0]) <= 8 && std::abs(got[1] - want[1]) <= 8 &&
                                      std::abs(got[2] - want[2]) <= 8;
                    if (!same && ++failures <= 5)
                        ADD_FAILURE()
                            << d.sprite->getTexture()->getPath() << " at " << world.x << "," << world.y
                            << ": frame " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                            << " picture " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
                }
        }
        EXPECT_EQ(failures, 0);
        return checked;
    }

    eng::MenuItem* findItem(int id, eng::Node* root = nullptr) const {
        eng::MenuItem* found = nullptr;
        std::function<void(eng::Node*)> walk = [&](eng::Node* n) {
            if (auto* item = dynamic_cast<eng::MenuItem*>(n);
                item && item->getUserValue() == id && item->isVisible())
                found = found ? found : item;
            for (eng::Node* c : n->getChildren()) walk(c);
        };
        walk(root ? root : eng::Director::getInstance()->getRunningScene());
        return found;
    }

    /// Frame pixels darker than half grey (text drawn in black) in rows [top, bottom) and columns
    /// [left, right) of the frame, rows counted from the top.
    int darkPixels(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = std::max(0, top); y < std::min(h_, bottom); ++y)
            for (int x = std::max(0, left); x < std::min(w_, right); ++x) {
                const uint8_t* p = &rgba_[(size_t(y) * size_t(w_) + size_t(x)) * 4];
                n += (p[0] + p[1] + p[2]) / 3 < 128;
            }
        return n;
    }

    fs::path dir_;
    std::ostringstream trace_;
    std::unique_ptr<GameDriver> driver_;
    std::unique_ptr<ScriptRunner> runner_;
    eng::sdl::SdlRenderDevice* device_ = nullptr;  // owned by the director
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> rgba_;
};

TEST_F(GameFrames, MainMenuAndBoardShowTheirPicturesWhereTheTreePutsThem) {
    run("seed 7");
    run("launch");
    run("advance 1.5");
    ASSERT_TRUE(traced("scene MainMenuScene")) << trace_.str();
    readFrame();
    EXPECT_GE(probeSprites(), 40) << "too few points of the menu could be checked";

    eng::MenuItem* computer = findItem(0);  // the match against the computer
    ASSERT_NE(computer, nullptr);
    const eng::Vec2 at = computer->getWorldAnchorPosition();
    run("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
    run("advance 1.0");
    ASSERT_TRUE(traced("scene TorvanelScene")) << trace_.str();
    readFrame();
    EXPECT_GE(probeSprites(), 20) << "too few points of the board could be checked";
}

// The review prompt's apology in every language, as drawn: all of its text inside the message box
// (as much ink as the whole text has, none on the box's top and bottom rows), nothing cut.
TEST_F(GameFrames, TheApologyIsDrawnWholeInsideItsBoxInEveryLanguage) {
    run("launch");
    run("advance 1.5");
    ASSERT_TRUE(traced("scene MainMenuScene")) << trace_.str();
    for (int language = 0; language < nationword::kLanguageCount; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        hNetworkMessage::SharedInstance()->languageIndex = language;
        eng::RefPtr<ReviewLayer> prompt(ReviewLayer::create());
        ASSERT_TRUE(prompt);
        eng::Director::getInstance()->getRunningScene()->addChild(prompt.get(), 1000);
        run("advance 0.1");
        eng::Node* star = nullptr;
        for (eng::Node* c : prompt->getPanel()->getChildren())
            if (auto* s = dynamic_cast<eng::Sprite*>(c);
                !star && s && s->getTexture() &&
                s->getTexture()->getPath().find("disstar") != std::string::npos)
                star = c;
        ASSERT_NE(star, nullptr);
        driver_->tapNode(star);
        driver_->tapNode(findItem(menu::kReviewRate, prompt.get()));
        run("advance 0.1");
        auto* apology = dynamic_cast<eng::Label*>(prompt->getPanel()->getChildByTag(menu::kTagReviewMessage));
        ASSERT_NE(apology, nullptr);
        ASSERT_EQ(apology->getString(), nationword::lookup(12, language));
        readFrame();

        // The box in frame pixels (rows from the top).
        const eng::Size box = apology->getContentSize();
        const eng::Vec2 low = apology->convertToWorldSpace(eng::Vec2(0, 0));
        const int left = int(std::floor(low.x)), right = int(std::ceil(low.x + box.width));
        const int top = kHeight - int(std::ceil(low.y + box.height)),
                  bottom = kHeight - int(std::floor(low.y));
        EXPECT_EQ(darkPixels(left, top, right, top + 2), 0) << "text on the box's top edge";
        EXPECT_EQ(darkPixels(left, bottom - 2, right, bottom), 0) << "text on the box's bottom edge";

        // The whole text at the size it is drawn at, without a box height to cut it.
        eng::TextStyle whole = apology->getStyle();
        const float scale = apology->getTextLayout().fontSize / whole.fontSize;
        whole.fontSize = apology->getTextLayout().fontSize;
        whole.lineSpacing *= scale;
        whole.letterSpacing *= scale;
        whole.dimensions.height = 0;
        whole.overflow = eng::TextOverflow::CLIP;
        eng::Texture* picture = eng::FontLibrary::getInstance()->render(apology->getString(), whole);
        ASSERT_NE(picture, nullptr);
        int ink = 0;
        const std::vector<uint8_t>& px = picture->getRGBA();
        for (size_t i = 3; i < px.size(); i += 4) ink += px[i] >= 128;
        const int drawn = darkPixels(left, top, right, bottom);
        EXPECT_GT(drawn, ink * 9 / 10) << "of " << ink << " pixels of text, " << drawn << " are drawn";
        EXPECT_LT(drawn, ink * 11 / 10) << "of " << ink << " pixels of text, " << drawn << " are drawn";
        prompt->removeFromParent();
        run("advance 0.1");
    }
}

TEST_F(GameFrames, ScreenshotOfTheFrameIsAPngOfTheWindowSize) {
    run("launch");
    run("advance 1.2");
    const std::string path = (dir_ / "shot.png").string();
    eng::sdl::SdlRenderDevice* d = device_;
    const std::optional<eng::FramePixels> frame = d->readPixels();
    ASSERT_TRUE(frame);
    const int w = frame->width, h = frame->height;
    const eng::Result<void> written = eng::sdl::writePng(path, w, h, frame->rgba);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.error(), "");
    // The PNG header: signature, then the IHDR chunk's width and height (big-endian).
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_EQ(in.gcount(), 24);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), kWidth);
    EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), kHeight);
    // A failure says why, in words the desktop program prints.
    const eng::Result<void> noDir =
        eng::sdl::writePng((dir_ / "no-such-dir" / "x.png").string(), w, h, frame->rgba);
    EXPECT_FALSE(noDir);
    EXPECT_NE(noDir.error(), "");
    const eng::Result<void> noFrame = eng::sdl::writePng(path, 0, 0, {});
    EXPECT_FALSE(noFrame);
    EXPECT_EQ(noFrame.error(), "no frame to write");
}

}  // namespace
