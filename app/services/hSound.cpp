#include "app/services/hSound.h"

#include "engine/media/Audio.h"

namespace {

hSound* g_instance = nullptr;

// Preloaded after the music, in this order. The snake's "sound/down_level.ogg" is left out on
// purpose: the player loads it the first time it plays.
constexpr const char* kPreloadedEffects[] = {
    "sound/button.ogg",     "sound/start_game.ogg",     "sound/goal.ogg",          "sound/cursor_move.ogg",
    "sound/dice_up.ogg",    "sound/dice_down.ogg",      "sound/warning_popup.ogg", "sound/up_level.ogg",
    "sound/turn_over.ogg",  "sound/ghost_into.ogg",     "sound/ghost_move.ogg",    "sound/ghost_attack.ogg",
    "sound/you_attack.ogg", "sound/slot_spin.ogg",      "sound/slot_result.ogg",   "sound/cross_attack.ogg",
    "sound/shield.ogg",     "sound/suvival_result.ogg", "sound/rullet_spin.ogg",   "sound/rullet_active.ogg",
    "sound/net_join.ogg",   "sound/net_time.ogg",
};

}  // namespace

hSound* hSound::sharedInstand() {
    if (!g_instance) {
        g_instance = new hSound();
        g_instance->init();
    }
    return g_instance;
}

void hSound::releaseInstance() {
    if (!g_instance) return;
    hSound* old = g_instance;
    g_instance = nullptr;
    old->release();
}

bool hSound::init() {
    soundOn = true;  // before any saved value is read
    auto* audio = eng::SimpleAudio::getInstance();
    audio->preloadBackgroundMusic(kMusicPath);
    for (const char* path : kPreloadedEffects) audio->preloadEffect(path);
    return true;
}

void hSound::Sound_Effect(const std::string& path) {
    if (!soundOn) return;
    eng::SimpleAudio::getInstance()->playEffect(path, false, 1.f, 0.f, 1.f);
}

void hSound::Sound_StartBg() {
    auto* audio = eng::SimpleAudio::getInstance();
    if (!soundOn) {
        audio->stopBackgroundMusic(false);
        return;
    }
    if (audio->isBackgroundMusicPlaying()) return;  // never restart a playing track
    audio->playBackgroundMusic(kMusicPath, true);
}

void hSound::Sound_StopBg() {
    eng::SimpleAudio::getInstance()->stopBackgroundMusic(false);
}
