/*
 * Loads small generated pictures through TextureCache and checks the pixels, the refusals and the
 * caching. The fixture writes each picture under a scratch directory and hands back its relative
 * name, which goes straight to addImage. A null result stands for a failed load, and pointer
 * equality shows that two names led to the same cached Texture. The last test builds textures from
 * bytes in memory instead.
 */
#include "MediaTest.h"
#include "engine/core/Sprite.h"

namespace {

using eng::Texture;
using eng::TextureCache;

class Textures : public mediatest::MediaTest {};

TEST_F(Textures, SizesAndPixelsOfPngAndWebp) {
    struct Case {
        std::string name;
        int w, h;
    };
    const Case cases[] = {
        {writePng("game/a.png", 3, 5), 3, 5},
        {writePng("wide.png", 17, 1), 17, 1},
        {writeWebp("b.webp", 7, 4), 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* t = TextureCache::getInstance()->addImage(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), c.w);
        EXPECT_EQ(t->getPixelsHigh(), c.h);
        EXPECT_EQ(t->getPath(), c.name);
        const std::vector<uint8_t>& px = t->getRGBA();
        EXPECT_EQ(px, pattern(c.w, c.h)) << "RGBA, straight alpha, top row first";
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.name), t) << "cached";
    }
}

TEST_F(Textures, UnreadablePicturesFailToLoad) {
    const std::string png = readFile(writePng("good.png", 4, 4));
    const std::string webp = readFile(writeWebp("good.webp", 4, 4));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The prefixes stop at different depths: dropping 20 bytes removes the 12-byte IEND chunk and
    // reaches into the one before it, while 40 bytes hold the signature and IHDR (8 + 25 = 33) and
    // only 7 bytes more.
    const Case cases[] = {
        {"empty.png", ""},
        {"text.png", "this is not a picture at all, only words"},
        {"cut.png", png.substr(0, png.size() - 20)},
        {"header-only.png", png.substr(0, 40)},
        {"cut.webp", webp.substr(0, webp.size() - 4)},
        {"riff-only.webp", webp.substr(0, 16)},
    };
    for (const Case& c : cases) {
        writeFile(c.name, c.bytes);
        EXPECT_EQ(TextureCache::getInstance()->addImage(c.name), nullptr) << c.name;
        EXPECT_EQ(eng::Sprite::create(c.name), nullptr) << c.name;
    }
    EXPECT_EQ(TextureCache::getInstance()->addImage("missing.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage(""), nullptr);
    EXPECT_EQ(eng::Sprite::create("missing.png"), nullptr);
}

TEST_F(Textures, HugeDeclaredSizeIsRefused) {
    std::string png = readFile(writePng("big.png", 2, 2));
    // Width in the header (bytes 16..19) patched to 1,000,000: never allocated.
    png[16] = 0x00;
    // With the zero byte before it this is big-endian 0x000F4240: 15 * 65536 + 66 * 256 + 64 =
    // 1,000,000.
    png[17] = 0x0F;
    png[18] = 0x42;
    png[19] = 0x40;
    writeFile("big.png", png);
    EXPECT_EQ(TextureCache::getInstance()->addImage("big.png"), nullptr);
}

TEST_F(Textures, CacheIsKeyedByTheFileFound) {
    auto* cache = TextureCache::getInstance();
    Texture* relative = cache->addImage(writePng("game/p.png", 2, 3));
    EXPECT_EQ(cache->addImage(dir + "game/p.png"), relative) << "one file, one texture";

    // Another directory in front now provides "game/p.png": that file is the one shown.
    const std::string front = dir + "front/";
    std::filesystem::create_directories(front + "game");
    std::filesystem::copy_file(dir + writePng("q.png", 5, 4), front + "game/p.png");
    eng::FileUtils::getInstance()->addSearchPath(front, true);
    Texture* moved = cache->addImage("game/p.png");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getPixelsWide(), 5);
}

TEST_F(Textures, UnusedTexturesAreDroppedHeldOnesKept) {
    auto* cache = TextureCache::getInstance();
    Texture* kept = cache->addImage(writePng("kept.png", 2, 2));
    cache->addImage(writePng("dropped.png", 2, 2));
    // Taken before the sweep, this reference makes two with the cache's own, which is the count
    // expected at the end.
    eng::RefPtr<Texture> hold(kept);
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->addImage("kept.png"), kept);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
}

TEST_F(Textures, PixelsInMemory) {
    EXPECT_EQ(Texture::createFromRGBA(2, 2, std::vector<uint8_t>(15)), nullptr) << "wrong byte count";
    // Zero pixels need zero bytes, so the count agrees here and the refusal comes from the zero
    // width.
    EXPECT_EQ(Texture::createFromRGBA(0, 2, {}), nullptr);
    Texture* t = Texture::createFromRGBA(2, 1, pattern(2, 1), "mem");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getRGBA(), pattern(2, 1));
    EXPECT_EQ(t->getPath(), "mem");
}

}  // namespace
