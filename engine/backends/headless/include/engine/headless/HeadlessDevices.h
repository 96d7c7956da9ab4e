#pragma once
// The headless backend's devices, for tests and benchmarks that want to look at what a frame
// drew or what would have played. Nothing here touches a window, a sound card or the disk.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"

namespace eng::headless {

/// The headless devices, for an engine that draws and plays nothing (tests, the simulator, the
/// benchmarks, and the phone library until the phone's own backend exists).
Backend backend();

/// Draws nothing; counts what each frame hands it. Counters of the frame in progress reset at
/// beginFrame; those of the last finished frame stay readable until the next endFrame.
class HeadlessRenderDevice : public RenderDevice {
public:
    struct FrameStats {
        size_t triangles = 0;
        size_t batches = 0;   // drawTriangles calls
        size_t textured = 0;  // batches with a texture
    };

    void beginFrame(const View& view) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode blend) override;
    /// Counted as its two triangles (one batch), without making them unless they are recorded.
    void drawQuad(Texture* texture, const Quad& quad, BlendMode blend) override;
    void endFrame() override;
    bool wantsPixels() const override { return wantPixels_; }
    /// Off by default; on, labels rasterise their text as a real device would need.
    void setWantsPixels(bool on) { wantPixels_ = on; }

    const FrameStats& lastFrame() const { return last_; }
    const FrameStats& currentFrame() const { return current_; }
    uint64_t framesDrawn() const { return frames_; }
    /// Every vertex of the frame in progress, when recording is on (off by default, so steady
    /// frames allocate nothing). The buffer keeps its capacity from frame to frame.
    void setRecordVertices(bool on) { record_ = on; }
    const std::vector<Vertex>& vertices() const { return vertices_; }

private:
    // One batch of `triangles` into this frame's figures.
    void tally(const Texture* texture, size_t triangles);

    FrameStats current_, last_;
    uint64_t frames_ = 0;
    bool record_ = false;
    bool wantPixels_ = false;
    std::vector<Vertex> vertices_;
};

/// Records what would play: the music state and every effect started. No I/O.
class HeadlessAudioDevice : public AudioDevice {
public:
    void preloadMusic(const std::string& fullPath) override;
    void playMusic(const std::string& fullPath, bool loop) override;
    void stopMusic(bool release) override;
    bool isMusicPlaying() const override { return musicPlaying_; }
    void preloadEffect(const std::string& fullPath) override;
    unsigned playEffect(const std::string& fullPath, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;
    void shutdown() override;

    const std::string& currentMusic() const { return music_; }
    bool isMusicLooping() const { return musicLoop_; }
    /// Full paths of the effects started since the last shutdown, in order (the most recent
    /// kEffectHistory at most); effectCount() counts them all.
    static constexpr size_t kEffectHistory = 1024;
    const std::vector<std::string>& effectsStarted() const { return effects_; }
    uint64_t effectCount() const { return effectCount_; }
    size_t loopingEffects() const { return loopingEffects_; }
    bool isShutDown() const { return shutDown_; }

private:
    std::string music_;
    bool musicPlaying_ = false;
    bool musicLoop_ = false;
    std::vector<std::string> effects_;
    size_t loopingEffects_ = 0;
    uint64_t effectCount_ = 0;
    unsigned nextId_ = 1;
    bool shutDown_ = false;
};

}  // namespace eng::headless
