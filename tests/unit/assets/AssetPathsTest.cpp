// Every picture, sound and particle file the game asks for exists in the generated asset set:
// the literal paths in the game's sources, and every member of the numbered families that the
// game builds with a format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool assetExists(const std::string& path) {
    return fs::is_regular_file(fs::path(TORVANEL_ASSET_DIR) / path);
}

TEST(AssetPaths, EveryLiteralPathInTheGameSourcesExists) {
    const std::regex quoted(R"re("([a-z]+/[A-Za-z0-9_./%-]+\.(png|webp|ogg|plist|ttf|otf))")re");
    std::set<std::string> paths;
    for (const char* dir : {"app", "state", "board", "hud", "menu", "consent", "more"}) {
        const fs::path root = fs::path(TORVANEL_SOURCE_DIR) / dir;
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            for (std::sregex_iterator m(s.begin(), s.end(), quoted), end; m != end; ++m) {
                const std::string p = (*m)[1].str();
                // Format strings ("...%d.png") are covered member by member below.
                if (p.find('%') == std::string::npos) paths.insert(p);
            }
        }
    }
    ASSERT_GT(paths.size(), 50u) << "found too few asset paths under " << TORVANEL_SOURCE_DIR;
    for (const std::string& p : paths) EXPECT_TRUE(assetExists(p)) << p;
}

TEST(AssetPaths, EveryMemberOfANumberedFamilyExists) {
    struct Family {
        const char* format;  // one %d
        int first, last;
    };
    const Family families[] = {
        {"game/dice/game_ani_dicenum%d.png", 1, 6},
        {"game/dice/game_ani_throw%d.png", 0, 7},
        {"game/game_ani_enemy%d.png", 0, 5},
        {"game/game_unit_pon%d.png", 1, 4},
        {"game/game_unit_smallpon%d.png", 1, 4},
        {"game/survival_btn_roulette%d.png", 0, 1},
        {"game/survival/survival_img_item%d.png", 0, 5},
        {"game/survival/survival_text_no%d.png", 1, 6},
        {"game/survival/survival_effect_boom%d.png", 0, 2},
        {"game/survival/survival_effect_sleep%d.png", 0, 3},
        {"mainmenu/mainmenu_img_titleword_%d.png", 0, 2},
        {"mainmenu/mainmenu_slide_achieve_%d.png", 0, 2},
        {"mainmenu/mainmenu_slide_leader_%d.png", 0, 2},
        {"more/button%d.png", 0, 2},
    };
    for (const Family& f : families) {
        for (int i = f.first; i <= f.last; ++i) {
            char path[128];
            std::snprintf(path, sizeof path, f.format, i);
            EXPECT_TRUE(assetExists(path)) << path;
        }
    }
}

// The paths of the game's pictures and sounds that the sources reach only through a table or
// a stem (so the literal scan cannot see them).
TEST(AssetPaths, PathsBuiltFromStemsAndTablesExist) {
    const char* const paths[] = {
        "game/game_img_loading.png",
        "game/game_img_turncursor.png",
        "game/game_img_scorepannelbg.png",
        "game/game_text_myturn.png",
        "game/game_text_enemyturn.png",
        "game/game_text_score.png",
        "game/game_text_total.png",
        "game/label/game_ttf_colon.png",
        "game/dice/game_img_enemydicebg.png",
        "game/result/game_text_new.png",
        "game/result/game_text_top.png",
        "game/result/game_ttf_result.png",
        "game/survival_img_slotbg.png",
        "game/survival/servival_img_herodie.png",
        "game/survival/survival_btn_roulettestop.png",
        "game/survival/survival_effect_scorex3.png",
        "game/survival/survival_effect_shield.png",
        "game/survival/survival_img_itembox.png",
        "game/survival/survival_img_roulettebg.png",
        "game/survival/survival_img_select.png",
        "global/global_btn_ok_0.png",
        "global/global_text_p.png",
        "effect/createenemy.plist",
        "effect/effect_fire.plist",
        "effect/enemydestroy.plist",
        "effect/result2.plist",
        "flag/none.png",
    };
    for (const char* p : paths) EXPECT_TRUE(assetExists(p)) << p;
}

// An online player's flag is looked up by the nation code the host reports; the codes of the
// game's 16 languages' main countries must all have one, in either spelling.
TEST(AssetPaths, FlagsExistForTheLanguagesCountries) {
    for (const char* code : {"us", "gb", "kr", "jp", "tw", "cn", "es", "ru", "br", "pt", "de", "fr", "it",
                             "th", "id", "vn", "in", "tr"}) {
        std::string upper = code;
        for (char& c : upper) c = char(c - 'a' + 'A');
        EXPECT_TRUE(assetExists(std::string("flag/") + code + ".png")) << code;
        EXPECT_TRUE(assetExists("flag/" + upper + ".png")) << upper;
    }
    int flags = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TORVANEL_ASSET_DIR) / "flag"))
        flags += entry.is_regular_file();
    EXPECT_GE(flags, 2 * 56 + 1);
}

}  // namespace
