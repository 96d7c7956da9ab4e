#include "engine/media/Audio.h"

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"
#include "engine/io/FileUtils.h"

namespace eng {

namespace {

std::string resolve(const std::string& path) {
    if (path.empty()) return {};
    return FileUtils::getInstance()->fullPathForFilename(path);
}

}  // namespace

SimpleAudio* SimpleAudio::getInstance() {
    return &engine().audio.get();
}

SimpleAudio::SimpleAudio() = default;

SimpleAudio::~SimpleAudio() {
    if (device_) device_->shutdown();
}

void SimpleAudio::setDevice(std::unique_ptr<AudioDevice> device) {
    if (device_) device_->shutdown();
    device_ = std::move(device);
    musicPlaying_ = false;
}

AudioDevice* SimpleAudio::device() {
    if (!device_) {
        const Backend& backend = engine().backend();
        if (backend.audioDevice) device_ = backend.audioDevice();
    }
    return device_.get();
}

// The observer hears what the game asked for, even when the file is missing and nothing plays:
// traces must show the game's intent, and a missing sound is an asset fault, not a game fault.

void SimpleAudio::preloadBackgroundMusic(const std::string& path) {
    if (observer_) observer_({.kind = AudioEvent::Kind::PRELOAD_MUSIC, .path = path});
    std::string full = resolve(path);
    if (!full.empty()) device()->preloadMusic(full);
}

void SimpleAudio::playBackgroundMusic(const std::string& path, bool loop) {
    if (observer_) observer_({.kind = AudioEvent::Kind::PLAY_MUSIC, .path = path, .loop = loop});
    std::string full = resolve(path);
    if (full.empty()) {
        // The old music is replaced by silence, as a new track would replace it.
        if (musicPlaying_) device()->stopMusic(false);
        musicPlaying_ = false;
        return;
    }
    device()->playMusic(full, loop);
    musicPlaying_ = device()->isMusicPlaying();
}

void SimpleAudio::stopBackgroundMusic(bool releaseData) {
    if (observer_) observer_({.kind = AudioEvent::Kind::STOP_MUSIC, .path = {}});
    if (device_) device_->stopMusic(releaseData);
    musicPlaying_ = false;
}

bool SimpleAudio::isBackgroundMusicPlaying() const {
    // A track that was not looped ends on its own; the device knows when.
    return musicPlaying_ && device_ && device_->isMusicPlaying();
}

void SimpleAudio::preloadEffect(const std::string& path) {
    if (observer_) observer_({.kind = AudioEvent::Kind::PRELOAD_EFFECT, .path = path});
    std::string full = resolve(path);
    if (!full.empty()) device()->preloadEffect(full);
}

unsigned SimpleAudio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (observer_)
        observer_({.kind = AudioEvent::Kind::PLAY_EFFECT,
                   .path = path,
                   .loop = loop,
                   .pitch = pitch,
                   .pan = pan,
                   .gain = gain});
    std::string full = resolve(path);
    if (full.empty()) return 0;
    return device()->playEffect(full, loop, pitch, pan, gain);
}

void SimpleAudio::stopAllEffects() {
    if (device_) device_->stopAllEffects();
}

void SimpleAudio::end() {
    if (observer_) observer_({.kind = AudioEvent::Kind::END, .path = {}});
    if (device_) device_->shutdown();
    musicPlaying_ = false;
}

}  // namespace eng
