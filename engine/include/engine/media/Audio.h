#pragma once
// The simple audio player the game uses: one background music channel and fire-and-forget
// effects, by asset path. It forwards to the backend's AudioDevice and tells an observer what it
// does (tests and the driver trace it).
#include <functional>
#include <memory>
#include <string>

namespace eng {

template <class T>
class EnginePart;

class AudioDevice;

struct AudioEvent {
    enum class Kind { PRELOAD_MUSIC, PLAY_MUSIC, STOP_MUSIC, PRELOAD_EFFECT, PLAY_EFFECT, END };
    Kind kind;
    std::string path;  // asset path as given
    bool loop = false;
    float pitch = 1.f, pan = 0.f, gain = 1.f;
};

class SimpleAudio {
public:
    static SimpleAudio* getInstance();
    SimpleAudio(const SimpleAudio&) = delete;
    SimpleAudio& operator=(const SimpleAudio&) = delete;

    void setDevice(std::unique_ptr<AudioDevice> device);
    void setObserver(std::function<void(const AudioEvent&)> observer) { observer_ = std::move(observer); }

    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop);
    /// Keeps the data loaded unless `releaseData`.
    void stopBackgroundMusic(bool releaseData = false);
    [[nodiscard]] bool isBackgroundMusicPlaying() const;
    void preloadEffect(const std::string& path);
    /// Plays once (or looped); returns an id, 0 when nothing could play.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void stopAllEffects();
    /// Shuts the audio engine down (the application's end).
    void end();

    ~SimpleAudio();

private:
    template <class>
    friend class EnginePart;
    SimpleAudio();
    AudioDevice* device();
    std::unique_ptr<AudioDevice> device_;
    std::function<void(const AudioEvent&)> observer_;
    bool musicPlaying_ = false;
};

}  // namespace eng
