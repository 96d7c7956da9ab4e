#pragma once
// A fresh engine drawing with the SDL software renderer into memory: a 480 x 800 design area
// (exact fit) on a surface of the size asked for, a temporary directory as the asset and writable
// path; the game driver sets it up. Pixels are probed in design coordinates (origin bottom left).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "engine/Engine.h"
#include "engine/sdl/SdlBackend.h"

namespace desktop_test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

/// Within `tolerance` on every channel (the software renderer rounds and filters at edges).
inline bool near(const Rgb& a, const Rgb& b, int tolerance = 24) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class SdlRenderFixture : public ::testing::Test {
protected:
    static constexpr float kDesignW = 480.f, kDesignH = 800.f;

    void SetUp() override { setUpSurface(480, 800); }
    void TearDown() override;

    /// A surface of that size; `letterbox`: the design area keeps its aspect on it, with bars.
    void setUpSurface(int width, int height, bool letterbox = false);
    /// A scene of its own, run at once; its nodes draw at the next frame().
    eng::Scene* scene();
    /// One engine frame, drawn, then its pixels read back.
    void frame();
    /// The colour at design point (x, y) of the last frame, the design area filling the surface.
    Rgb at(float x, float y) const;
    /// The colour of the last frame's pixel (x, y), top row 0.
    Rgb pixel(int x, int y) const;
    /// Pixels of the last frame inside the design rectangle brighter than `level` on any channel.
    int litPixels(const eng::Rect& design, int level = 96) const;
    /// A picture in memory from a function of its pixel (column, row from the top).
    static eng::Texture* texture(int w, int h, const std::function<eng::Color4B(int x, int y)>& pixel);
    /// The same picture written as a PNG under the temporary directory (an asset path).
    std::string writePicture(const std::string& name, int w, int h,
                             const std::function<eng::Color4B(int x, int y)>& pixel);
    std::string writeText(const std::string& name, const std::string& text);

    std::filesystem::path dir_;
    std::unique_ptr<GameDriver> driver_;
    eng::sdl::SdlRenderDevice* device_ = nullptr;  // owned by the director
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    eng::Scene* scene_ = nullptr;
};

}  // namespace desktop_test
