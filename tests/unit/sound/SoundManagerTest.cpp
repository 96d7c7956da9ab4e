// The sound manager: preloads, effects, the music and the sound switch's policy.
#include <cstdio>
#include <fstream>

#include "app/AppMain.h"
#include "app/services/hNetworkMessage.h"
#include "app/services/hSound.h"
#include "state/hGamehandler.h"
#include "support/EngineTest.h"

namespace {

using Kind = eng::AudioEvent::Kind;

// sound() asks for the singleton on each call instead of keeping a pointer, because the restart
// test replaces the game objects between its cases. The helpers look at two different things:
// musicPlaying() is the engine's present state, count() is the number of events recorded in audio
// so far.
class SoundTest : public support::EngineTest {
protected:
    // The game loaded with the session holds the sound manager; nothing is launched.
    hSound* sound() { return hSound::sharedInstand(); }
    bool musicPlaying() const { return eng::SimpleAudio::getInstance()->isBackgroundMusicPlaying(); }
    size_t count(Kind kind) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : audio) n += e.kind == kind;
        return n;
    }
};

TEST_F(SoundTest, PreloadsTheMusicThenTwentyTwoEffectsInOrder) {
    // Must come before preload(), which fills the same event list.
    EXPECT_TRUE(audio.empty()) << "the game is made before the host sets the asset path: nothing loads";
    sound()->preload();  // as the launch does
    std::vector<std::string> preloaded;
    for (const auto& e : audio) {
        // The prefix keeps the kind of event in the string, so one list comparison covers kind,
        // path and order together.
        if (e.kind == Kind::PRELOAD_MUSIC) preloaded.push_back("music " + e.path);
        if (e.kind == Kind::PRELOAD_EFFECT) preloaded.push_back(e.path);
    }
    const std::vector<std::string> expected = {
        "music sound/title_bgm.ogg", "sound/button.ogg",
        "sound/start_game.ogg",      "sound/goal.ogg",
        "sound/cursor_move.ogg",     "sound/dice_up.ogg",
        "sound/dice_down.ogg",       "sound/warning_popup.ogg",
        "sound/up_level.ogg",        "sound/turn_over.ogg",
        "sound/ghost_into.ogg",      "sound/ghost_move.ogg",
        "sound/ghost_attack.ogg",    "sound/you_attack.ogg",
        "sound/slot_spin.ogg",       "sound/slot_result.ogg",
        "sound/cross_attack.ogg",    "sound/shield.ogg",
        "sound/suvival_result.ogg",  "sound/rullet_spin.ogg",
        "sound/rullet_active.ogg",   "sound/net_join.ogg",
        "sound/net_time.ogg",
    };
    // Vector equality also catches a missing, extra or repeated preload, not just a wrong order.
    EXPECT_EQ(preloaded, expected);
    EXPECT_TRUE(sound()->soundOn);
    EXPECT_FALSE(musicPlaying()) << "preloading plays nothing";
}

TEST_F(SoundTest, EffectsPlayOnceOnlyWhileSoundIsOn) {
    sound()->Sound_Effect("sound/dice_up.ogg");
    sound()->Sound_Effect("sound/down_level.ogg");  // not preloaded: loaded on first use
    sound()->soundOn = false;
    sound()->Sound_Effect("sound/button.ogg");
    // Three calls but two paths: the one made with the switch off leaves no play event, and it
    // isn't held back for later.
    EXPECT_EQ(effectsPlayed(), (std::vector<std::string>{"sound/dice_up.ogg", "sound/down_level.ogg"}));
    for (const auto& e : audio) {
        // Preload events may be in the list as well; the playing values are checked on played
        // effects alone.
        if (e.kind != Kind::PLAY_EFFECT) continue;
        EXPECT_FALSE(e.loop);
        EXPECT_FLOAT_EQ(e.pitch, 1.f);
        EXPECT_FLOAT_EQ(e.pan, 0.f);
        EXPECT_FLOAT_EQ(e.gain, 1.f);
    }
}

TEST_F(SoundTest, MusicStartsOnceLoopedAndStopsWhateverTheSwitch) {
    sound()->Sound_StartBg();
    sound()->Sound_StartBg();  // already playing: not restarted
    EXPECT_TRUE(musicPlaying());
    // Two starts, one play event. A restart would leave the music playing just the same, so only
    // the count can tell the difference.
    ASSERT_EQ(count(Kind::PLAY_MUSIC), 1u);
    for (const auto& e : audio)
        if (e.kind == Kind::PLAY_MUSIC) {
            EXPECT_EQ(e.path, "sound/title_bgm.ogg");
            EXPECT_TRUE(e.loop);
        }
    sound()->Sound_StopBg();
    EXPECT_FALSE(musicPlaying());

    // With the sound off, starting the music makes sure it is stopped.
    sound()->Sound_StartBg();
    // Setting the field directly leaves the running music alone, so the Sound_StartBg() that
    // follows has something to stop.
    sound()->soundOn = false;
    sound()->Sound_StartBg();
    EXPECT_FALSE(musicPlaying());
    // One play from the first start and one after the stop; the start with the sound off added
    // none.
    EXPECT_EQ(count(Kind::PLAY_MUSIC), 2u);
    sound()->soundOn = true;
    sound()->Sound_StartBg();
    EXPECT_TRUE(musicPlaying());
    sound()->soundOn = false;
    // The music is playing with the switch already off, which shows that stopping doesn't depend
    // on the switch.
    sound()->Sound_StopBg();
    EXPECT_FALSE(musicPlaying());
}

TEST_F(SoundTest, SwitchDuringAMatchOnlySilencesLaterEffects) {
    hGamehandler* state = hGamehandler::sharedInstand();
    state->gameMode = GameMode::Survival;
    // The switch is worked through the save call here, not the field, since that call also decides
    // about the music from the game mode. Off then on ends with soundOn true and still no play
    // event.
    state->gameData_Save(_saveGameDataKind::SoundSwitch, 0);
    state->gameData_Save(_saveGameDataKind::SoundSwitch, 1);
    EXPECT_TRUE(sound()->soundOn);
    EXPECT_EQ(count(Kind::PLAY_MUSIC), 0u) << "no menu music during a match";
    state->gameData_Save(_saveGameDataKind::SoundSwitch, 0);
    sound()->Sound_Effect("sound/cursor_move.ogg");
    EXPECT_TRUE(effectsPlayed().empty());

    // The mode must change before the save: the same value 1 started nothing in Survival, and the
    // switch was left at 0 above, so this is a real change to on.
    state->gameMode = GameMode::Menu;
    state->gameData_Save(_saveGameDataKind::SoundSwitch, 1);
    EXPECT_TRUE(musicPlaying()) << "back in the front end the switch starts the music";
}

TEST_F(SoundTest, SwitchSurvivesARestartThroughTheRecordFile) {
    struct Case {
        const char* file;  // "" for no file
        bool on;
    };
    // Sound is on by default: without a file, or with a file that lacks the sound key, it stays
    // on. Only a stored 0 turns it off.
    const Case cases[] = {
        {"", true},
        {"<plist version=\"1.0\"><dict><key>SaveKind_WinCount</key><string>1</string></dict></plist>", true},
        {"<plist version=\"1.0\"><dict><key>eSaveKind_Sound</key><string>0</string></dict></plist>", false},
        {"<plist version=\"1.0\"><dict><key>eSaveKind_Sound</key><string>1</string></dict></plist>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        torvanelLibraryLoaded();  // a new run: fresh game objects
        // The file outlives the new run, so a case without a file would otherwise read the one
        // left by an earlier case.
        std::remove((writableDir + "GameData.plist").c_str());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load reads it.
        if (*c.file) std::ofstream(writableDir + "GameData.plist") << c.file;
        hGamehandler::sharedInstand()->gameData_Load();  // as the launch does
        EXPECT_EQ(sound()->soundOn, c.on);
    }
}

}  // namespace
