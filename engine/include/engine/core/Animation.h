#pragma once
// A frame animation's data: pictures (or rectangles of pictures) shown one after another.
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/media/Texture.h"

namespace eng {

struct AnimationFrame {
    RefPtr<Texture> texture;
    Rect rect;  // pixels, top-left origin; the whole picture when built from a path
};

class Animation : public Ref {
public:
    [[nodiscard]] static Animation* create();
    /// Frames from picture paths; a path that cannot be loaded is left out.
    [[nodiscard]] static Animation* createWithFiles(const std::vector<std::string>& paths, float delayPerUnit,
                                                    unsigned loops = 1);
    bool init() { return true; }

    bool addSpriteFrameWithFile(const std::string& path);
    void addFrame(AnimationFrame frame) { frames_.push_back(std::move(frame)); }
    const std::vector<AnimationFrame>& getFrames() const { return frames_; }
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    /// Whether the sprite gets its first picture back when the animation ends.
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    /// frames x delay x loops.
    float getDuration() const { return float(frames_.size()) * delayPerUnit_ * float(loops_); }

private:
    std::vector<AnimationFrame> frames_;
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
    bool restore_ = false;
};

}  // namespace eng
