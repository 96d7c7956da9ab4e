// The mixer behind the engine's audio player: effects and music by full path, files that cannot be
// played, and a machine without a sound card, where it stays silent and says so once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/sdl/SdlBackend.h"
#include "support/TestDir.h"

namespace desktop_test {
namespace {

namespace fs = std::filesystem;

/// A short mono 16-bit WAV tone: the mixer decodes WAV for effects and music alike.
void writeWav(const fs::path& path, int samples) {
    auto le = [](std::ofstream& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
    };
    std::ofstream out(path, std::ios::binary);
    const uint32_t rate = 22050, data = uint32_t(samples) * 2;
    out.write("RIFF", 4);
    le(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    le(out, 16, 4);
    le(out, 1, 2);  // PCM
    le(out, 1, 2);  // mono
    le(out, rate, 4);
    le(out, rate * 2, 4);
    le(out, 2, 2);
    le(out, 16, 2);
    out.write("data", 4);
    le(out, data, 4);
    for (int i = 0; i < samples; ++i) le(out, uint32_t(int16_t((i % 50) < 25 ? 8000 : -8000)) & 0xffff, 2);
}

class SdlAudio : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = support::freshTestDir("audio.");
        tone_ = (dir_ / "tone.wav").string();
        writeWav(tone_, 4000);
        missing_ = (dir_ / "missing.ogg").string();
        broken_ = (dir_ / "broken.ogg").string();
        std::ofstream(broken_) << "not a sound";
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver_ = driver ? driver : "";
        hadDriver_ = driver != nullptr;
    }
    void TearDown() override {
        if (hadDriver_) {
            setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::string tone_, missing_, broken_;
    std::string savedDriver_;
    bool hadDriver_ = false;
};

TEST_F(SdlAudio, PlaysEffectsAndMusicAndNothingForFilesItCannotDecode) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays into nothing, on any machine
    eng::sdl::SdlAudioDevice audio;
    EXPECT_NE(audio.playEffect(tone_, false, 1.f, -1.f, 0.5f), 0u);
    ASSERT_TRUE(audio.isOpen());
    EXPECT_NE(audio.playEffect(tone_, true, 1.f, 1.f, 2.f), 0u);  // gain and pan beyond their range
    EXPECT_EQ(audio.playEffect(missing_, false, 1.f, 0.f, 1.f), 0u);
    for (int i = 0; i < 3; ++i)  // each try of a damaged file must cost nothing (the leak check)
        EXPECT_EQ(audio.playEffect(broken_, false, 1.f, 0.f, 1.f), 0u);
    audio.stopAllEffects();

    audio.playMusic(tone_, true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic(false);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.playMusic(tone_, true);  // kept after a stop without release
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.playMusic(missing_, true);  // nothing to load: no crash, no new music
    audio.stopMusic(true);
    audio.playMusic(broken_, false);
    EXPECT_FALSE(audio.isMusicPlaying());

    // After a shutdown the device opens again on first use.
    audio.shutdown();
    EXPECT_FALSE(audio.isOpen());
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_NE(audio.playEffect(tone_, false, 1.f, 0.f, 1.f), 0u);
}

TEST_F(SdlAudio, WithoutASoundCardItStaysSilentAndSaysSoOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    {
        eng::sdl::SdlAudioDevice audio;
        EXPECT_EQ(audio.playEffect(tone_, false, 1.f, 0.f, 1.f), 0u);
        audio.preloadMusic(tone_);
        audio.playMusic(tone_, true);
        EXPECT_FALSE(audio.isMusicPlaying());
        EXPECT_EQ(audio.playEffect(tone_, false, 1.f, 0.f, 1.f), 0u);
        audio.stopMusic(true);
        audio.stopAllEffects();
        EXPECT_FALSE(audio.isOpen());
    }
    const std::string said = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (size_t at = said.find("no audio device"); at != std::string::npos;
         at = said.find("no audio device", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_NE(said.find("playing silently"), std::string::npos) << said;
}

}  // namespace
}  // namespace desktop_test
