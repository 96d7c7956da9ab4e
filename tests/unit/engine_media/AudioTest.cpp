/*
 * Checks the audio front end from both sides: the headless device records what would be played,
 * and the observer records what was asked for. The fixture installs both before each test, and
 * every call then goes through the SimpleAudio singleton. The two records differ on purpose: the
 * device gets resolved paths of files that exist, while the observer gets the names as the caller
 * gave them, including those of missing files.
 */
#include "MediaTest.h"
#include "engine/headless/HeadlessDevices.h"

namespace {

using eng::AudioEvent;
using eng::SimpleAudio;

class Audio : public mediatest::MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        // Empty files are enough, since the headless device does not need sound data; the files
        // only have to be found.
        writeFile("sound/button.ogg", "");
        writeFile("sound/bgm.ogg", "");
        auto owned = std::make_unique<eng::headless::HeadlessAudioDevice>();
        // The raw pointer is taken before ownership moves to the audio object, so the tests can
        // look into the device that it now owns.
        device = owned.get();
        audio()->setDevice(std::move(owned));
        audio()->setObserver([this](const AudioEvent& e) { events.push_back(e); });
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        // The sound directory has to exist before the base class writes a file into it; creating
        // it again for the second file does no harm.
        std::filesystem::create_directories(dir + "sound");
        MediaTest::writeFile(name, bytes);
    }
    static SimpleAudio* audio() { return SimpleAudio::getInstance(); }
    eng::headless::HeadlessAudioDevice* device = nullptr;
    std::vector<AudioEvent> events;
};

TEST_F(Audio, EffectsReachTheDeviceAndTheObserver) {
    const unsigned a = audio()->playEffect("sound/button.ogg");
    // The arguments after the path are loop, pitch, pan and gain; each gets a value of its own so
    // that a swapped pair would show in the event below.
    const unsigned b = audio()->playEffect("sound/button.ogg", true, 1.5f, -0.5f, 0.25f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // Zero is the id for "nothing was started", which is why a real effect must never get it.
    EXPECT_EQ(audio()->playEffect("sound/missing.ogg"), 0u);
    EXPECT_EQ(device->effectsStarted(),
              (std::vector<std::string>{dir + "sound/button.ogg", dir + "sound/button.ogg"}));
    EXPECT_EQ(device->loopingEffects(), 1u);
    audio()->stopAllEffects();
    EXPECT_EQ(device->loopingEffects(), 0u);

    ASSERT_EQ(events.size(), 3u) << "the observer hears every request, a missing file too";
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::PLAY_EFFECT);
    EXPECT_EQ(events[1].path, "sound/button.ogg");
    EXPECT_TRUE(events[1].loop);
    EXPECT_FLOAT_EQ(events[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(events[1].pan, -0.5f);
    EXPECT_FLOAT_EQ(events[1].gain, 0.25f);
    EXPECT_EQ(events[2].path, "sound/missing.ogg");
}

TEST_F(Audio, OneMusicChannel) {
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->preloadBackgroundMusic("sound/bgm.ogg");
    audio()->playBackgroundMusic("sound/bgm.ogg", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(device->currentMusic(), dir + "sound/bgm.ogg");
    EXPECT_TRUE(device->isMusicLooping());

    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(device->currentMusic(), dir + "sound/bgm.ogg") << "stopping keeps the data";
    audio()->playBackgroundMusic("sound/bgm.ogg", true);
    // The argument true also releases the track, so the device's current music becomes empty,
    // unlike after the plain stop above.
    audio()->stopBackgroundMusic(true);
    EXPECT_EQ(device->currentMusic(), "");

    audio()->playBackgroundMusic("sound/bgm.ogg", false);
    audio()->playBackgroundMusic("sound/missing.ogg", true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << "a missing track replaces the old one by silence";

    std::vector<AudioEvent::Kind> kinds;
    for (const AudioEvent& e : events) kinds.push_back(e.kind);
    using K = AudioEvent::Kind;
    // Seven requests were made, and the last PLAY_MUSIC is the missing track: it is reported
    // although nothing plays.
    EXPECT_EQ(kinds, (std::vector<K>{K::PRELOAD_MUSIC, K::PLAY_MUSIC, K::STOP_MUSIC, K::PLAY_MUSIC,
                                     K::STOP_MUSIC, K::PLAY_MUSIC, K::PLAY_MUSIC}));
}

TEST_F(Audio, EndShutsTheDeviceDownAndItCanPlayAgain) {
    audio()->playBackgroundMusic("sound/bgm.ogg", true);
    audio()->playEffect("sound/button.ogg");
    // After end() the device stays installed; the next playEffect() brings it back into use
    // without a new setDevice().
    audio()->end();
    EXPECT_TRUE(device->isShutDown());
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(device->effectCount(), 0u);
    EXPECT_EQ(events.back().kind, AudioEvent::Kind::END);
    audio()->playEffect("sound/button.ogg");
    EXPECT_EQ(device->effectCount(), 1u);
    EXPECT_FALSE(device->isShutDown());
}

}  // namespace
