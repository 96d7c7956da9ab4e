#pragma once
// A directory of the test's own on the search path (pictures are written there by the test), in a
// fresh engine for each test (the game driver's, not launched).
#include <gtest/gtest.h>
#include <png.h>
#include <webp/encode.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "engine/core/Ref.h"
#include "engine/io/FileUtils.h"
#include "engine/media/Audio.h"
#include "engine/media/Font.h"
#include "engine/media/Texture.h"
#include "support/TestDir.h"

namespace mediatest {

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = support::freshTestDir("media.");
        GameDriver::Options o;
        o.searchPaths = {dir, TORVANEL_ASSET_DIR};
        o.writableDir = dir;
        engine_ = std::make_unique<GameDriver>(o);
    }
    void TearDown() override { engine_.reset(); }

    /// A picture whose pixel (x, y) is (x*10, y*10, 7, 255 - x - y).
    static std::vector<uint8_t> pattern(int w, int h) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(x * 10);
                p[1] = uint8_t(y * 10);
                p[2] = 7;
                p[3] = uint8_t(255 - x - y);
            }
        return px;
    }
    /// Writes a PNG under the test directory; returns its asset name.
    std::string writePng(const std::string& name, int w, int h) const {
        std::filesystem::create_directories(std::filesystem::path(dir + name).parent_path());
        std::vector<uint8_t> px = pattern(w, h);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = unsigned(w);
        image.height = unsigned(h);
        image.format = PNG_FORMAT_RGBA;
        EXPECT_TRUE(png_image_write_to_file(&image, (dir + name).c_str(), 0, px.data(), 0, nullptr));
        return name;
    }
    /// Writes a lossless WebP; returns its asset name.
    std::string writeWebp(const std::string& name, int w, int h) const {
        std::vector<uint8_t> px = pattern(w, h);
        uint8_t* out = nullptr;
        size_t size = WebPEncodeLosslessRGBA(px.data(), w, h, w * 4, &out);
        EXPECT_GT(size, 0u);
        writeFile(name, std::string(reinterpret_cast<char*>(out), size));
        WebPFree(out);
        return name;
    }
    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream f(dir + name, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream f(dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    std::string dir;  // ends with "/"

private:
    std::unique_ptr<GameDriver> engine_;
};

}  // namespace mediatest
