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
    // The path must be relative: joining an absolute one would discard the asset directory. A
    // folder of that name does not count as a file.
    return fs::is_regular_file(fs::path(TORVANEL_ASSET_DIR) / path);
}

// Collects the paths of all scanned sources first and looks them up at the end. The set keeps a
// path used in several files from being reported more than once.
TEST(AssetPaths, EveryLiteralPathInTheGameSourcesExists) {
    // The quotes are part of the pattern, so a literal has to be a whole path with a known
    // extension; a stem without one is not seen, and group 1 is the path without its quotes.
    // Quoted paths inside source comments match too. The raw string needs its own delimiter
    // because the pattern itself contains a bracket followed by a quote.
    const std::regex quoted(R"re("([a-z]+/[A-Za-z0-9_./%-]+\.(png|webp|ogg|plist|ttf|otf))")re");
    std::set<std::string> paths;
    for (const char* dir : {"app", "state", "board", "hud", "menu", "consent", "more"}) {
        const fs::path root = fs::path(TORVANEL_SOURCE_DIR) / dir;
        // The recursive iterator throws on a directory that does not exist, so such a name is
        // passed over here.
        if (!fs::is_directory(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // Kept in a named string because the regex iterator points into it for the whole loop;
            // a temporary would be gone after the first step.
            const std::string s = text.str();
            for (std::sregex_iterator m(s.begin(), s.end(), quoted), end; m != end; ++m) {
                const std::string p = (*m)[1].str();
                // Format strings ("...%d.png") are covered member by member below.
                if (p.find('%') == std::string::npos) paths.insert(p);
            }
        }
    }
    // With a wrong source directory the set would be empty and the loop below would pass without
    // checking a single file.
    ASSERT_GT(paths.size(), 50u) << "found too few asset paths under " << TORVANEL_SOURCE_DIR;
    for (const std::string& p : paths) EXPECT_TRUE(assetExists(p)) << p;
}

// Expands each format over its range and looks up every result, which covers the format strings
// that the literal scan leaves out.
TEST(AssetPaths, EveryMemberOfANumberedFamilyExists) {
    struct Family {
        const char* format;  // one %d
        // Both ends are included: 0 to 7 checks eight files, game_ani_throw0.png up to
        // game_ani_throw7.png.
        int first, last;
    };
    // Some families count from 0 and others from 1. When a family grows, its last number has to be
    // raised here, or the new pictures go unchecked.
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
            // The format comes from the table and gets a single int, so an entry must hold exactly
            // one %d. A path too long for the buffer would be cut short and then fail the lookup.
            std::snprintf(path, sizeof path, f.format, i);
            EXPECT_TRUE(assetExists(path)) << path;
        }
    }
}

// Every picture, sound and particle file that the game's design names by its full path, whether
// or not a screen that loads it exists yet (the numbered families are in the table above).
constexpr const char* kNamedAssets = R"(
agree/Board.png agree/Check.png agree/CheckButton_Privacy.png agree/CheckButton_Service.png
agree/InBoard.png agree/LinkButton.png agree/OkButton.png
effect/createenemy.plist effect/effect_fire.plist effect/enemydestroy.plist effect/result2.plist
flag/none.png
game/game_ani_enemy0.png game/game_ani_enemy3.png game/game_btn_auto0.png game/game_btn_auto1.png
game/game_btn_cursor.png game/game_btn_pause.png game/game_img_bg.png game/game_img_goal.png
game/game_img_infobg.png game/game_img_loading.png game/game_img_scorepannelbg.png
game/game_img_shadow.png game/game_img_smallturncursor.png game/game_img_start.png
game/game_img_startbg.png game/game_img_turncursor.png game/game_img_vscominfobg.png
game/game_text_blueplus.png game/game_text_enemyturn.png game/game_text_myturn.png
game/game_text_pannelcom.png game/game_text_pannelme.png game/game_text_score.png
game/game_text_total.png game/game_unit_com.png game/game_unit_me.png game/game_unit_nonplayer.png
game/game_unit_pon1.png game/game_unit_pon2.png game/game_unit_pon4.png game/game_unit_smallpon1.png
game/game_unit_smallpon4.png game/survival_btn_roulette0.png game/survival_img_slotbg.png
game/dice/game_ani_dicenum1.png game/dice/game_button_dicebg.png game/dice/game_img_enemydicebg.png
game/label/game_ttf_bluenum.png game/label/game_ttf_colon.png game/label/game_ttf_num.png
game/popup/gamepopup_btn_continue.png game/popup/gamepopup_btn_menu.png
game/popup/gamepopup_btn_retry.png game/popup/gamepopup_btn_soundoff.png
game/popup/gamepopup_btn_soundon.png
game/result/game_bg_companel.png game/result/game_bg_pannel.png game/result/game_btn_menu.png
game/result/game_btn_retry.png game/result/game_img_lose.png game/result/game_img_win.png
game/result/game_text_new.png game/result/game_text_top.png game/result/game_ttf_colon.png
game/result/game_ttf_result.png game/result/result_btn_share.png
game/survival/servival_img_herodie.png game/survival/survival_btn_ok.png
game/survival/survival_btn_roulettestop.png game/survival/survival_effect_boom0.png
game/survival/survival_effect_scorex3.png game/survival/survival_effect_shield.png
game/survival/survival_effect_sleep0.png game/survival/survival_img_itembox.png
game/survival/survival_img_roulettebg.png game/survival/survival_img_select.png
game/survival/survival_img_tip.png
gdpr/gdpr_img_loading.webp
global/global_btn_cancle.png global/global_btn_ok_0.png global/global_btn_reviewcancle.png
global/global_btn_reviewok.png global/global_img_check.png global/global_img_disstar.png
global/global_img_enstar.png global/global_img_reviewbg.png global/global_popup_bg.png
global/global_text_p.png
intro/intro_img_ci.png
mainmenu/mainmenu_btn_2p.png mainmenu/mainmenu_btn_3p.png mainmenu/mainmenu_btn_4p.png
mainmenu/mainmenu_btn_achieve_0.png mainmenu/mainmenu_btn_computer_0.png
mainmenu/mainmenu_btn_control.png mainmenu/mainmenu_btn_facebook.png mainmenu/mainmenu_btn_leader_0.png
mainmenu/mainmenu_btn_longfacebook.png mainmenu/mainmenu_btn_moregame.png
mainmenu/mainmenu_btn_option.png mainmenu/mainmenu_btn_play.png mainmenu/mainmenu_btn_single_0.png
mainmenu/mainmenu_btn_survival_0.png mainmenu/mainmenu_button_back.png
mainmenu/mainmenu_button_soundoff.png mainmenu/mainmenu_button_soundon.png mainmenu/mainmenu_img_bg.png
mainmenu/mainmenu_img_bottombg.png mainmenu/mainmenu_img_selectbg.png
mainmenu/mainmenu_img_sidebarbg.png mainmenu/mainmenu_img_title.png mainmenu/mainmenu_side_signin.png
mainmenu/mainmenu_side_signout.png mainmenu/mainmenu_sidebar_share.png mainmenu/option_btn_gdpr.png
mainmenu/option_btn_review.png mainmenu/popup_button_smallno_0.png mainmenu/popup_button_smallyes_0.png
menu/mainmeu_btn_youtube_480x800.webp
more/ani/moregame.png more/more_480x800.webp
sound/button.ogg sound/cross_attack.ogg sound/cursor_move.ogg sound/dice_down.ogg sound/dice_up.ogg
sound/down_level.ogg sound/ghost_attack.ogg sound/ghost_into.ogg sound/ghost_move.ogg sound/goal.ogg
sound/net_join.ogg sound/net_time.ogg sound/rullet_active.ogg sound/rullet_spin.ogg sound/shield.ogg
sound/slot_result.ogg sound/slot_spin.ogg sound/start_game.ogg sound/suvival_result.ogg
sound/title_bgm.ogg sound/turn_over.ogg sound/up_level.ogg sound/warning_popup.ogg sound/you_attack.ogg
)";

// Splits the list at white space, so the line breaks in it carry no meaning and a path cannot
// contain a space. Both checks are expectations, so one run reports all duplicates and all missing
// files.
TEST(AssetPaths, EveryNamedAssetExists) {
    std::istringstream words(kNamedAssets);
    std::set<std::string> seen;
    for (std::string path; words >> path;) {
        EXPECT_TRUE(seen.insert(path).second) << path << " is listed twice";
        EXPECT_TRUE(assetExists(path)) << path;
    }
    // Only listed names are looked up, so a name dropped by accident would go unnoticed without
    // this count. It has to change together with the list; a duplicate adds nothing to it.
    EXPECT_EQ(seen.size(), 147u);
}

// The paths of the game's pictures and sounds that the sources reach only through a table or
// a stem (so the literal scan cannot see them).
TEST(AssetPaths, PathsBuiltFromStemsAndTablesExist) {
    // Unlike the list above, this one has no count and no check for duplicates. A path found in
    // both, such as flag/none.png, is simply looked up twice.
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
    // Codes are written in lower case here, because the upper-case spelling is derived from them
    // below.
    for (const char* code : {"us", "gb", "kr", "jp", "tw", "cn", "es", "ru", "br", "pt", "de", "fr", "it",
                             "th", "id", "vn", "in", "tr"}) {
        std::string upper = code;
        // Shifts a letter from the lower-case to the upper-case range: 'k' is 107, and 107 - 97 +
        // 65 gives 75, which is 'K'. This holds for a to z only; a digit would turn into some
        // other character.
        for (char& c : upper) c = char(c - 'a' + 'A');
        // Where file names are case-sensitive, kr.png and KR.png are two separate files and both
        // must be present. Where they are not, one file satisfies both lookups.
        EXPECT_TRUE(assetExists(std::string("flag/") + code + ".png")) << code;
        EXPECT_TRUE(assetExists("flag/" + upper + ".png")) << upper;
    }
    int flags = 0;
    // Looks at the flag folder itself and not below it, and adds 1 for each regular file. A
    // missing folder throws, which fails the test.
    for (const auto& entry : fs::directory_iterator(fs::path(TORVANEL_ASSET_DIR) / "flag"))
        flags += entry.is_regular_file();
    // The bound is 113 files. It is a minimum, so further flags can be added without touching it,
    // while a largely incomplete set fails even if the codes above are all there.
    EXPECT_GE(flags, 2 * 56 + 1);
}

}  // namespace
