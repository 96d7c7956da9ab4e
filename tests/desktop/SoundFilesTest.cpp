// The generated sounds as the mixer decodes them: the title tune loops without a gap or a click
// (its end flows into its start as smoothly as any two samples inside it), and every effect starts
// at once and ends in silence. Probed on the samples, never against stored sounds.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    /// The file decoded to 16-bit stereo frames at 44.1 kHz, left and right interleaved.
    static std::vector<int16_t> decode(const std::string& path) {
        const std::string full = std::string(TORVANEL_ASSET_DIR) + "/" + path;
        Mix_Chunk* chunk = Mix_LoadWAV(full.c_str());
        if (!chunk) return {};
        std::vector<int16_t> out(chunk->alen / sizeof(int16_t));
        std::memcpy(out.data(), chunk->abuf, out.size() * sizeof(int16_t));
        Mix_FreeChunk(chunk);
        return out;
    }
    static double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
        double sum = 0;
        for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(std::max<size_t>(1, count)));
    }
};

TEST_F(SoundFiles, TheTitleTuneLoopsWithoutAGapOrAClick) {
    const std::vector<int16_t> s = decode("sound/title_bgm.ogg");
    ASSERT_FALSE(s.empty()) << Mix_GetError();
    const size_t frames = s.size() / 2;
    EXPECT_EQ(frames, size_t(32 * kRate)) << "16 bars at 120 a minute, to the sample";
    // How far one sample moves from the next, over the whole tune, per channel.
    std::vector<int> steps;
    for (size_t i = 2; i < s.size(); ++i) steps.push_back(std::abs(int(s[i]) - int(s[i - 2])));
    std::sort(steps.begin(), steps.end());
    const int usual = steps[steps.size() * 999 / 1000];
    for (size_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const int seam = std::abs(int(s[c]) - int(s[s.size() - 2 + c]));
        EXPECT_LE(seam, usual) << "the jump from the last sample back to the first";
    }
    // No gap: the first and last tenth of a second sound as loud as the tune does on the whole.
    const size_t tenth = size_t(kRate / 10) * 2;
    const double whole = rms(s, 0, s.size());
    EXPECT_GT(rms(s, 0, tenth), whole * 0.3);
    EXPECT_GT(rms(s, s.size() - tenth, tenth), whole * 0.3);
}

const char* const kEffects[] = {
    "sound/button.ogg",     "sound/start_game.ogg",     "sound/goal.ogg",          "sound/cursor_move.ogg",
    "sound/dice_up.ogg",    "sound/dice_down.ogg",      "sound/warning_popup.ogg", "sound/up_level.ogg",
    "sound/down_level.ogg", "sound/ghost_into.ogg",     "sound/ghost_move.ogg",    "sound/ghost_attack.ogg",
    "sound/you_attack.ogg", "sound/slot_spin.ogg",      "sound/slot_result.ogg",   "sound/cross_attack.ogg",
    "sound/shield.ogg",     "sound/suvival_result.ogg", "sound/rullet_spin.ogg",   "sound/rullet_active.ogg",
    "sound/net_join.ogg",   "sound/net_time.ogg",       "sound/turn_over.ogg"};

int peakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    return peak;
}

/// What a listener hears of a short sound: the loudest 50 ms of it, in dB of full scale.
double loudnessDb(const std::vector<int16_t>& s) {
    const size_t window = size_t(kRate / 20) * 2;
    double loudest = 0;
    for (size_t from = 0; from + window <= s.size(); from += window / 4) {
        double sum = 0;
        for (size_t i = from; i < from + window; ++i) sum += double(s[i]) * s[i];
        loudest = std::max(loudest, std::sqrt(sum / double(window)));
    }
    return 20 * std::log10(std::max(loudest, 1.0) / 32768.0);
}

TEST_F(SoundFiles, EffectsAreOneLoudnessAndAnyOverTheTuneStaysUnderFullScale) {
    const std::vector<int16_t> tune = decode("sound/title_bgm.ogg");
    ASSERT_FALSE(tune.empty()) << Mix_GetError();
    const int tunePeak = peakOf(tune);
    // About 6 dB of headroom each: the tune and every effect peak at about half of full scale.
    constexpr int kHalf = 32768 / 2;
    EXPECT_LE(tunePeak, kHalf);
    double quietest = 0, loudest = -100;
    for (const char* path : kEffects) {
        SCOPED_TRACE(path);
        const std::vector<int16_t> s = decode(path);
        ASSERT_FALSE(s.empty()) << Mix_GetError();
        const int peak = peakOf(s);
        EXPECT_LE(peak, kHalf);
        EXPECT_LE(peak + tunePeak, 32767) << "an effect over the tune passes full scale";
        const double loudness = loudnessDb(s);
        quietest = std::min(quietest, loudness);
        loudest = std::max(loudest, loudness);
    }
    // Levelled by loudness, not by peak: a click and a held chord within 2 dB of each other
    // (levelled by peak they were 15 dB apart).
    EXPECT_LE(loudest - quietest, 2.0) << "quietest " << quietest << " dB, loudest " << loudest << " dB";
    EXPECT_GT(quietest, -24.0);
}

TEST_F(SoundFiles, EveryEffectStartsAtOnceAndEndsInSilence) {
    const char* effects[] = {"sound/button.ogg",        "sound/start_game.ogg",    "sound/goal.ogg",
                             "sound/cursor_move.ogg",   "sound/dice_up.ogg",       "sound/dice_down.ogg",
                             "sound/warning_popup.ogg", "sound/up_level.ogg",      "sound/down_level.ogg",
                             "sound/ghost_into.ogg",    "sound/ghost_move.ogg",    "sound/ghost_attack.ogg",
                             "sound/you_attack.ogg",    "sound/slot_spin.ogg",     "sound/slot_result.ogg",
                             "sound/cross_attack.ogg",  "sound/shield.ogg",        "sound/suvival_result.ogg",
                             "sound/rullet_spin.ogg",   "sound/rullet_active.ogg", "sound/net_join.ogg",
                             "sound/net_time.ogg"};
    for (const char* path : effects) {
        SCOPED_TRACE(path);
        const std::vector<int16_t> s = decode(path);
        ASSERT_GT(s.size(), size_t(kRate / 20)) << Mix_GetError();
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        EXPECT_GT(peak, 3000) << "heard at all";
        // Heard within 30 ms of the tap or step that plays it; the swelling banner sound is the
        // one that grows from nothing, on purpose.
        if (std::string(path) != "sound/turn_over.ogg") {
            const size_t early = size_t(kRate * 3 / 100) * 2;
            int first = 0;
            for (size_t i = 0; i < early; ++i) first = std::max(first, std::abs(int(s[i])));
            EXPECT_GT(first, peak / 10);
        }
        // Faded out: the last 5 ms are all but silent, so cutting it off clicks nowhere.
        const size_t tail = size_t(kRate / 200) * 2;
        int last = 0;
        for (size_t i = s.size() - tail; i < s.size(); ++i) last = std::max(last, std::abs(int(s[i])));
        EXPECT_LT(last, peak / 50);
    }
}

}  // namespace
