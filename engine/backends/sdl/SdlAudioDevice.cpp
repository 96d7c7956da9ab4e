#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

namespace {

/// Standard error goes nowhere while it lives. Sound libraries that find no sound card print
/// screens of complaints there while SDL probes them; the device says once what it fell back to.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

struct SdlAudioDevice::Impl {
    // Decoded effects by full path; null for a file that cannot be decoded, so it is tried once.
    std::unordered_map<std::string, Mix_Chunk*> chunks;
    std::string musicPath;
    Mix_Music* music = nullptr;
    bool mixerInit = false;

    Impl() = default;
    Impl(const Impl&) = delete;  // the decoded sounds have one owner, the device's shutdown()
    Impl& operator=(const Impl&) = delete;
};

SdlAudioDevice::SdlAudioDevice() : impl_(std::make_unique<Impl>()) {}

SdlAudioDevice::~SdlAudioDevice() {
    shutdown();
}

bool SdlAudioDevice::open() {
    if (open_) return true;
    if (failed_) return false;
    bool opened = false;
    bool ogg = false;
    std::string why;
    {
        QuietStderr quiet;
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            ogg = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
            impl_->mixerInit = true;
            opened = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
            if (!opened) {
                why = Mix_GetError();
                Mix_Quit();
                impl_->mixerInit = false;
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!opened) {
        std::fprintf(stderr, "torvanel: no audio device (%s); playing silently\n", why.c_str());
        failed_ = true;
        return false;
    }
    // The game's music and effects are Ogg Vorbis files.
    if (!ogg)
        std::fprintf(stderr, "torvanel: the mixer cannot decode Ogg Vorbis; music and effects stay silent\n");
    Mix_AllocateChannels(16);
    open_ = true;
    return true;
}

void SdlAudioDevice::preloadMusic(const std::string& fullPath) {
    if (!open() || fullPath.empty()) return;
    if (impl_->music && impl_->musicPath == fullPath) return;
    Mix_Music* m = Mix_LoadMUS(fullPath.c_str());
    if (!m) return;  // a missing or undecodable file plays nothing
    if (impl_->music) {
        Mix_HaltMusic();
        Mix_FreeMusic(impl_->music);
    }
    impl_->music = m;
    impl_->musicPath = fullPath;
}

void SdlAudioDevice::playMusic(const std::string& fullPath, bool loop) {
    preloadMusic(fullPath);
    if (!open_ || !impl_->music || impl_->musicPath != fullPath) return;
    Mix_PlayMusic(impl_->music, loop ? -1 : 1);
}

void SdlAudioDevice::stopMusic(bool release) {
    if (!open_) return;
    Mix_HaltMusic();
    if (release && impl_->music) {
        Mix_FreeMusic(impl_->music);
        impl_->music = nullptr;
        impl_->musicPath.clear();
    }
}

bool SdlAudioDevice::isMusicPlaying() const {
    return open_ && Mix_PlayingMusic() != 0;
}

void SdlAudioDevice::preloadEffect(const std::string& fullPath) {
    if (!open() || fullPath.empty() || impl_->chunks.count(fullPath)) return;
    // The file is opened and closed here: the mixer leaks the one it opens itself when it cannot
    // decode the file.
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* file = SDL_RWFromFile(fullPath.c_str(), "rb")) {
        chunk = Mix_LoadWAV_RW(file, 0);
        SDL_RWclose(file);
    }
    impl_->chunks.emplace(fullPath, chunk);
}

unsigned SdlAudioDevice::playEffect(const std::string& fullPath, bool loop, float pitch, float pan,
                                    float gain) {
    (void)pitch;  // the mixer does not resample per channel; effects play at their own pitch
    preloadEffect(fullPath);
    if (!open_) return 0;
    auto it = impl_->chunks.find(fullPath);
    if (it == impl_->chunks.end() || !it->second) return 0;
    const int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy
    Mix_Volume(channel, int(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME));
    // pan -1 (left) .. 1 (right) to the mixer's two channel levels
    const float p = std::clamp(pan, -1.f, 1.f);
    Mix_SetPanning(channel, Uint8(255 * std::min(1.f, 1.f - p)), Uint8(255 * std::min(1.f, 1.f + p)));
    return unsigned(channel) + 1;
}

void SdlAudioDevice::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudioDevice::shutdown() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& [path, chunk] : impl_->chunks)
        if (chunk) Mix_FreeChunk(chunk);
    impl_->chunks.clear();
    if (impl_->music) Mix_FreeMusic(impl_->music);
    impl_->music = nullptr;
    impl_->musicPath.clear();
    if (open_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (impl_->mixerInit) Mix_Quit();
    impl_->mixerInit = false;
    open_ = false;
}

}  // namespace eng::sdl
