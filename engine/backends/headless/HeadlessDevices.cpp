/*
 * Counts draw calls and notes sounds instead of producing either. A frame runs from beginFrame,
 * which clears the figures, through the draw calls, which add to them, to endFrame, which keeps
 * them as the last frame's. The audio device holds plain state for its getters, and each play or
 * preload call marks it as running again after a shutdown.
 */
#include "engine/headless/HeadlessDevices.h"

namespace eng {

namespace headless {

void HeadlessRenderDevice::beginFrame(const View&) {
    current_ = FrameStats();
    vertices_.clear();  // keeps capacity
}

void HeadlessRenderDevice::tally(const Texture* texture, size_t triangles) {
    current_.triangles += triangles;
    ++current_.batches;
    if (texture) ++current_.textured;
}

void HeadlessRenderDevice::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode) {
    // Fewer than three vertices make no triangle and count as no batch.
    if (count < 3) return;
    tally(texture, count / 3);
    if (record_) vertices_.insert(vertices_.end(), vertices, vertices + count);
}

void HeadlessRenderDevice::drawQuad(Texture* texture, const Quad& quad, BlendMode blend) {
    // The base version makes the triangles that the record needs, so this branch skips the tally
    // below.
    if (record_) {
        RenderDevice::drawQuad(texture, quad, blend);
        return;
    }
    tally(texture, 2);
}

void HeadlessRenderDevice::endFrame() {
    last_ = current_;
    ++frames_;
}

void HeadlessAudioDevice::preloadMusic(const std::string&) {
    shutDown_ = false;
}

void HeadlessAudioDevice::playMusic(const std::string& fullPath, bool loop) {
    shutDown_ = false;
    music_ = fullPath;
    musicLoop_ = loop;
    musicPlaying_ = true;
}

void HeadlessAudioDevice::stopMusic(bool release) {
    musicPlaying_ = false;
    if (release) music_.clear();
}

void HeadlessAudioDevice::preloadEffect(const std::string&) {
    shutDown_ = false;
}

unsigned HeadlessAudioDevice::playEffect(const std::string& fullPath, bool loop, float, float, float) {
    shutDown_ = false;
    // A long simulation plays thousands of effects: keep the recent ones only, in place.
    if (effects_.size() >= kEffectHistory)
        effects_.erase(effects_.begin(), effects_.begin() + kEffectHistory / 2);
    // When the history was full at 1024 paths, the oldest 512 have just gone and this one makes
    // 513.
    effects_.push_back(fullPath);
    ++effectCount_;
    if (loop) ++loopingEffects_;
    unsigned id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;  // 0 means "did not play"
    return id;
}

void HeadlessAudioDevice::stopAllEffects() {
    // The history and the running total stay; only shutdown clears those.
    loopingEffects_ = 0;
}

void HeadlessAudioDevice::shutdown() {
    // nextId_ is left alone, so effect ids keep counting up across a shutdown.
    music_.clear();
    musicPlaying_ = false;
    musicLoop_ = false;
    effects_.clear();
    effectCount_ = 0;
    loopingEffects_ = 0;
    shutDown_ = true;
}

Backend backend() {
    return Backend{[] { return std::make_unique<HeadlessRenderDevice>(); },
                   [] { return std::make_unique<HeadlessAudioDevice>(); }};
}

}  // namespace headless

}  // namespace eng
