// The generated asset set: every file of its manifest is there and loads through the engine, the
// pictures have the sizes the layout relies on, the sounds are Ogg Vorbis, the fonts are font files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace {

struct Entry {
    std::string kind, path;
    int w = 0, h = 0;
};

std::string readFile(const std::string& path, size_t limit = 1 << 20) {
    std::ifstream in(path, std::ios::binary);
    std::string data(limit, '\0');
    in.read(data.data(), std::streamsize(limit));
    data.resize(size_t(in.gcount()));
    return data;
}

std::vector<Entry> readManifest() {
    std::vector<Entry> out;
    std::istringstream in(readFile(std::string(TORVANEL_ASSET_DIR) + "/manifest.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Entry e;
        words >> e.kind >> e.path;
        if (e.kind == "picture") words >> e.w >> e.h;
        if (!e.path.empty()) out.push_back(e);
    }
    return out;
}

class AssetSetTest : public support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        manifest = readManifest();
        ASSERT_GT(manifest.size(), 300u) << "no asset manifest in " << TORVANEL_ASSET_DIR
                                         << "; run tools/assets/generate.py --out build/assets";
        for (const Entry& e : manifest)
            if (e.kind == "picture") sizes[e.path] = {e.w, e.h};
    }
    std::string full(const std::string& path) const { return std::string(TORVANEL_ASSET_DIR) + "/" + path; }

    std::vector<Entry> manifest;
    std::map<std::string, std::pair<int, int>> sizes;
};

TEST_F(AssetSetTest, EveryPictureLoadsWithItsManifestSize) {
    int pictures = 0;
    for (const Entry& e : manifest) {
        if (e.kind != "picture") continue;
        ++pictures;
        eng::Texture* t = eng::TextureCache::getInstance()->addImage(e.path);
        ASSERT_NE(t, nullptr) << e.path;
        EXPECT_EQ(t->getPixelsWide(), e.w) << e.path;
        EXPECT_EQ(t->getPixelsHigh(), e.h) << e.path;
        // Nothing is larger than the design screen, and every picture shows something.
        EXPECT_TRUE(e.w >= 8 && e.w <= 480 && e.h >= 8 && e.h <= 800) << e.path;
        const auto& px = t->getRGBA();
        ASSERT_EQ(px.size(), size_t(e.w) * size_t(e.h) * 4) << e.path;
        size_t opaque = 0;
        for (size_t i = 3; i < px.size(); i += 4) opaque += px[i] > 128;
        EXPECT_GT(opaque, px.size() / 4 / 50) << e.path << " is (almost) empty";
    }
    EXPECT_GT(pictures, 250);
}

TEST_F(AssetSetTest, SoundsAreOggVorbis) {
    int sounds = 0;
    for (const Entry& e : manifest) {
        if (e.kind != "sound") continue;
        ++sounds;
        const std::string head = readFile(full(e.path), 64);
        ASSERT_GE(head.size(), 35u) << e.path;
        EXPECT_EQ(head.substr(0, 4), "OggS") << e.path;
        EXPECT_EQ(head.substr(28, 7), std::string("\x01vorbis", 7)) << e.path;
    }
    EXPECT_EQ(sounds, 24);  // the title tune and 23 effects
}

// What an Ogg Vorbis file says of itself: its length from the last page's sample position and the
// sample rate, and its audio (the page bodies without the page headers, which carry a random
// stream number and checksums, so equal sounds give equal bodies).
struct OggInfo {
    bool valid = false;
    double seconds = 0;
    std::string body;
};

OggInfo readOgg(const std::string& data) {
    OggInfo info;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
               uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 3])) << 24;
    };
    uint64_t lastGranule = 0;
    uint32_t rate = 0;
    size_t at = 0;
    while (at + 27 <= data.size() && data.compare(at, 4, "OggS") == 0) {
        const size_t segments = uint8_t(data[at + 26]);
        if (at + 27 + segments > data.size()) return info;
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i) bodySize += uint8_t(data[at + 27 + i]);
        const size_t body = at + 27 + segments;
        if (body + bodySize > data.size()) return info;
        if (at == 0) {
            // The identification header: packet type 1, "vorbis", version, channels, rate.
            if (bodySize < 16 || data.compare(body, 7, std::string("\x01vorbis", 7)) != 0) return info;
            rate = u32(body + 12);
        }
        lastGranule = uint64_t(u32(at + 6)) | uint64_t(u32(at + 10)) << 32;
        info.body.append(data, body, bodySize);
        at = body + bodySize;
    }
    info.valid = at == data.size() && rate > 0;
    if (info.valid) info.seconds = double(lastGranule) / rate;
    return info;
}

// Effects are short enough to follow the taps and steps that play them (a piece hops every
// 0.4 s, a dice roll lasts 0.4 s) and no two sound alike; the title tune is a loop of at least 20 s.
TEST_F(AssetSetTest, EffectsAreShortAndDistinctAndTheTitleTuneIsLong) {
    std::map<std::string, std::string> bodies;  // audio -> path
    for (const Entry& e : manifest) {
        if (e.kind != "sound") continue;
        const OggInfo ogg = readOgg(readFile(full(e.path), 16 << 20));
        ASSERT_TRUE(ogg.valid) << e.path;
        if (e.path == "sound/title_bgm.ogg") {
            EXPECT_GE(ogg.seconds, 20.0) << e.path;
            EXPECT_LE(ogg.seconds, 120.0) << e.path;
        } else {
            EXPECT_GE(ogg.seconds, 0.03) << e.path;
            EXPECT_LE(ogg.seconds, 2.0) << e.path;
        }
        const auto [it, fresh] = bodies.emplace(ogg.body, e.path);
        EXPECT_TRUE(fresh) << e.path << " sounds like " << it->second;
    }
    // Sounds that repeat with each step end before the next step starts.
    const std::pair<const char*, double> steps[] = {
        {"sound/cursor_move.ogg", 0.4},  // one a hop
        {"sound/dice_up.ogg", 0.4},      // the roll, then the landing sound
        {"sound/slot_spin.ogg", 0.11},   // one a reel step, the shortest being 0.11 s
    };
    for (const auto& [path, limit] : steps) EXPECT_LE(readOgg(readFile(full(path))).seconds, limit) << path;
}

// What the sounds may weigh in a phone's download: the title tune (32 s of stereo) at most
// 512 KiB, an effect (mono, at most 2 s) at most 32 KiB, all of them together at most 1 MiB.
TEST_F(AssetSetTest, SoundsFitAPhonesSizeBudget) {
    size_t total = 0;
    for (const Entry& e : manifest) {
        if (e.kind != "sound") continue;
        const size_t size = readFile(full(e.path), 4 << 20).size();
        total += size;
        EXPECT_LE(size, e.path == "sound/title_bgm.ogg" ? 512u << 10 : 32u << 10) << e.path;
    }
    EXPECT_LE(total, 1u << 20);
}

TEST_F(AssetSetTest, ParticleFilesLoadWithTheirPictures) {
    int files = 0;
    for (const Entry& e : manifest) {
        if (e.kind != "particle") continue;
        ++files;
        eng::ParticleSystem* p = eng::ParticleSystem::create(e.path);
        ASSERT_NE(p, nullptr) << e.path;
        EXPECT_GT(p->getTotalParticles(), 0) << e.path;
        EXPECT_NE(p->getTexture(), nullptr) << e.path;
        eng::ValueMap m = eng::FileUtils::getInstance()->getValueMapFromFile(e.path);
        for (const char* key :
             {"maxParticles", "duration", "particleLifespan", "angle", "speed", "gravityx", "gravityy",
              "startParticleSize", "finishParticleSize", "startColorAlpha", "finishColorAlpha", "emitterType",
              "blendFuncSource", "blendFuncDestination", "sourcePositionVariancex", "textureFileName",
              "maxRadius", "minRadius", "rotatePerSecond"})
            EXPECT_TRUE(m.count(key)) << e.path << " lacks " << key;
    }
    EXPECT_EQ(files, 4);
}

TEST_F(AssetSetTest, FontsAreFontFilesAndListedForTheirScripts) {
    std::map<std::string, std::string> scripts;
    std::istringstream list(readFile(full("fonts/fonts.txt")));
    std::string script, file;
    while (list >> script >> file) scripts[script] = file;
    for (const char* s : {"latin", "cjk", "thai", "devanagari"}) {
        ASSERT_TRUE(scripts.count(s)) << "fonts.txt names no font for " << s;
        const std::string head = readFile(full("fonts/" + scripts[s]), 4);
        EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "OTTO" || head == "true") << scripts[s];
    }
    for (const Entry& e : manifest) {
        if (e.kind == "font") {
            EXPECT_EQ(readFile(full(e.path), 4).size(), 4u) << e.path;
        }
    }
}

// Sizes that other numbers of the game depend on.
TEST_F(AssetSetTest, PicturesFitTheLayoutThatUsesThem) {
    struct Exact {
        const char* path;
        int w, h;
    };
    // The board picture is the whole screen; digit strips are ten cells of the size the counters
    // read them with; nine-slice backgrounds are cut from a 48 x 48 source rectangle.
    const Exact exact[] = {
        {"game/game_img_bg.png", 480, 800},       {"mainmenu/mainmenu_img_bg.png", 480, 800},
        {"game/label/game_ttf_num.png", 230, 32}, {"game/label/game_ttf_bluenum.png", 180, 21},
        {"global/global_popup_bg.png", 48, 48},   {"global/global_img_reviewbg.png", 48, 48}};
    for (const Exact& e : exact) {
        ASSERT_TRUE(sizes.count(e.path)) << e.path;
        EXPECT_EQ(sizes[e.path], std::make_pair(e.w, e.h)) << e.path;
    }
    // Pictures that replace one another on the same sprite keep its size.
    const std::vector<std::vector<std::string>> sameSize = {
        {"game/dice/game_ani_dicenum1.png", "game/dice/game_ani_dicenum6.png",
         "game/dice/game_ani_throw0.png", "game/dice/game_ani_throw7.png"},
        {"game/game_ani_enemy0.png", "game/game_ani_enemy2.png", "game/game_ani_enemy3.png",
         "game/game_ani_enemy5.png"},
        {"game/game_unit_me.png", "game/survival/servival_img_herodie.png"},
        {"game/survival/survival_img_item0.png", "game/survival/survival_img_item5.png"},
        {"game/survival_btn_roulette0.png", "game/survival_btn_roulette1.png"},
        {"game/popup/gamepopup_btn_soundon.png", "game/popup/gamepopup_btn_soundoff.png"},
        {"mainmenu/mainmenu_button_soundon.png", "mainmenu/mainmenu_button_soundoff.png"},
        {"mainmenu/mainmenu_side_signin.png", "mainmenu/mainmenu_side_signout.png"},
        {"global/global_img_disstar.png", "global/global_img_enstar.png"},
        {"mainmenu/mainmenu_img_titleword_0.png", "mainmenu/mainmenu_img_titleword_1.png",
         "mainmenu/mainmenu_img_titleword_2.png"},
        {"more/button0.png", "more/button1.png", "more/button2.png"},
    };
    for (const auto& group : sameSize) {
        ASSERT_TRUE(sizes.count(group[0])) << group[0];
        for (const std::string& p : group) EXPECT_EQ(sizes[p], sizes[group[0]]) << p << " vs " << group[0];
    }
    // Buttons are big enough to tap (at least 40 units each way). The auto badges sit on a piece
    // button and the hint arrow points at the dice button; neither is tapped itself.
    const std::set<std::string> notTapped = {"game/game_btn_auto0.png", "game/game_btn_auto1.png",
                                             "game/game_btn_cursor.png"};
    for (const auto& [path, wh] : sizes) {
        if ((path.find("_btn_") != std::string::npos || path.find("_button_") != std::string::npos) &&
            !notTapped.count(path)) {
            EXPECT_TRUE(wh.first >= 40 && wh.second >= 40) << path;
        }
    }
}

// The item pictures roll through the slot machine's window, so the frame must be see-through
// wherever an item picture shows and solid around it.
TEST_F(AssetSetTest, SlotFrameWindowShowsAWholeItem) {
    eng::Texture* frame = eng::TextureCache::getInstance()->addImage("game/survival_img_slotbg.png");
    eng::Texture* item = eng::TextureCache::getInstance()->addImage("game/survival/survival_img_item0.png");
    ASSERT_TRUE(frame && item);
    const auto& px = frame->getRGBA();
    const int w = frame->getPixelsWide(), h = frame->getPixelsHigh();
    auto alpha = [&](int x, int y) { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    const int hw = item->getPixelsWide() / 2 - 6, hh = item->getPixelsHigh() / 2 - 6;
    for (auto [dx, dy] : {std::pair{0, 0}, {-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}})
        EXPECT_EQ(alpha(w / 2 + dx, h / 2 + dy), 0) << dx << "," << dy;
    EXPECT_EQ(alpha(w / 2, h / 2 - hh - 14), 255);
    EXPECT_EQ(alpha(w / 2 - hw - 14, h / 2), 255);
}

}  // namespace
