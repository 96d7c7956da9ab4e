/*
 * Requests pass straight to the engine's shared audio object, and soundOn is read only when an
 * effect or the music is requested, so flipping it silences nothing by itself.
 */
#include "app/services/hSound.h"

#include "app/services/Sounds.h"
#include "engine/media/Audio.h"

hSound* hSound::sharedInstand() {
    return GamePart<hSound>::get();
}

void hSound::preload() {
    auto* audio = eng::SimpleAudio::getInstance();
    audio->preloadBackgroundMusic(Sounds::TitleMusic);
    for (const char* path : Sounds::kPreloaded) audio->preloadEffect(path);
}

void hSound::Sound_Effect(const std::string& path) {
    if (!soundOn) return;
    eng::SimpleAudio::getInstance()->playEffect(path, false, 1.f, 0.f, 1.f);
}

void hSound::Sound_StartBg() {
    auto* audio = eng::SimpleAudio::getInstance();
    if (!soundOn) {
        // Calling this after the switch goes off is what ends a track started while it was on.
        audio->stopBackgroundMusic(false);
        return;
    }
    if (audio->isBackgroundMusicPlaying()) return;  // never restart a playing track
    audio->playBackgroundMusic(Sounds::TitleMusic, true);
}

void hSound::preloadForMatch() {
    // Loaded whatever soundOn says, so switching sound on mid-match finds it ready.
    eng::SimpleAudio::getInstance()->preloadEffect(Sounds::DownLevel);
}

void hSound::Sound_StopBg() {
    eng::SimpleAudio::getInstance()->stopBackgroundMusic(false);
}
