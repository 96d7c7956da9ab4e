/*
 * Each test gets its own temporary directory, driver and offscreen device from setUpSurface, and
 * TearDown drops them again. In between, a test adds nodes to scene() and calls frame(), which
 * stores the surface's size and RGBA bytes in the fixture. The probes at(), pixel() and
 * litPixels() read that stored copy, so they need an earlier frame() and don't see later changes
 * to the nodes.
 */
#include "SdlRenderFixture.h"

#include <fstream>

#include "support/TestDir.h"

namespace desktop_test {

namespace fs = std::filesystem;

void SdlRenderFixture::setUpSurface(int width, int height, bool letterbox) {
    dir_ = support::freshTestDir("desktop.");
    GameDriver::Options o;
    o.searchPaths = {dir_.string()};
    o.writableDir = dir_.string();
    o.viewSize = eng::Size(float(width), float(height));
    o.frameInterval = 1.0 / 60.0;
    o.backend = eng::sdl::backend();
    o.letterbox = letterbox;
    o.installDevices = [this, width, height] {
        device_ = eng::sdl::installOffscreen(width, height).value_or(nullptr);
    };
    driver_ = std::make_unique<GameDriver>(o);
    // The install callback has to have run by the time the driver is built; a failed install
    // leaves null here and stops the set-up.
    ASSERT_NE(device_, nullptr);
}

void SdlRenderFixture::TearDown() {
    // Both are borrowed pointers, cleared before the driver goes so that none is left dangling.
    scene_ = nullptr;
    device_ = nullptr;
    driver_.reset();
    std::error_code ec;
    // With the error code, a directory that can't be removed does not throw or fail the test.
    fs::remove_all(dir_, ec);
}

eng::Scene* SdlRenderFixture::scene() {
    if (!scene_) {
        scene_ = eng::Scene::create();
        // A black backdrop, so that what a node leaves uncovered reads as black.
        scene_->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 255)), -1000);
        eng::Director::getInstance()->runWithScene(scene_);
    }
    return scene_;
}

void SdlRenderFixture::frame() {
    driver_->frames(1);
    std::optional<eng::FramePixels> pixels = device_->readPixels();
    ASSERT_TRUE(pixels);
    width_ = pixels->width;
    height_ = pixels->height;
    rgba_ = std::move(pixels->rgba);
    ASSERT_EQ(rgba_.size(), size_t(width_) * size_t(height_) * 4);
}

Rgb SdlRenderFixture::at(float x, float y) const {
    int px = int(x / kDesignW * float(width_));
    // Rows count from the top, so y is flipped: on a 240 x 400 surface, design (120, 200) is
    // column 60, row 300.
    int py = int((kDesignH - y) / kDesignH * float(height_));
    px = std::clamp(px, 0, width_ - 1);
    // Design y 0 gives row height_, one past the end, and is pulled back to the last row.
    py = std::clamp(py, 0, height_ - 1);
    const uint8_t* p = rgba_.data() + (size_t(py) * size_t(width_) + size_t(px)) * 4;
    return Rgb{p[0], p[1], p[2]};
}

Rgb SdlRenderFixture::pixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = rgba_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return Rgb{p[0], p[1], p[2]};
}

int SdlRenderFixture::litPixels(const eng::Rect& design, int level) const {
    const int x0 = std::max(0, int(design.getMinX() / kDesignW * float(width_)));
    const int x1 = std::min(width_, int(design.getMaxX() / kDesignW * float(width_)));
    // The upper edge in design units gives the first row: a rectangle from y 0 to 100 on 800 rows
    // covers rows 700 to 799, the end being exclusive.
    const int y0 = std::max(0, int((kDesignH - design.getMaxY()) / kDesignH * float(height_)));
    const int y1 = std::min(height_, int((kDesignH - design.getMinY()) / kDesignH * float(height_)));
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = rgba_.data() + (size_t(y) * size_t(width_) + size_t(x)) * 4;
            if (p[0] > level || p[1] > level || p[2] > level) ++n;
        }
    return n;
}

eng::Texture* SdlRenderFixture::texture(int w, int h, const std::function<eng::Color4B(int, int)>& pixel) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = pixel(x, y);
            uint8_t* p = rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return eng::Texture::createFromRGBA(w, h, std::move(rgba), "test");
}

std::string SdlRenderFixture::writePicture(const std::string& name, int w, int h,
                                           const std::function<eng::Color4B(int, int)>& pixel) {
    eng::Texture* t = texture(w, h, pixel);
    const eng::Result<void> written = eng::sdl::writePng((dir_ / name).string(), w, h, t->getRGBA());
    EXPECT_TRUE(written) << written.error();
    // The bare name is enough to load it, as dir_ is the search path.
    return name;
}

std::string SdlRenderFixture::writeText(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the name is returned.
    std::ofstream((dir_ / name).string()) << text;
    return name;
}

}  // namespace desktop_test
