#pragma once
// The item slot machine of a survival match: one reel window in which the six item pictures roll
// upwards, fast at first and slowing down (each roll takes d + d x d of the one before), until it
// stops on the item the board has already drawn; 1.0 s later the board applies the item and the
// layer goes. It takes every touch while it is shown.
#include <vector>

#include "engine/Engine.h"

class ItemSlotMachineLayer : public eng::Layer {
public:
    /// A machine already spinning towards `result` (0..5) over the six item pictures, in item
    /// order; nullptr when it cannot be initialised or `result` is not a picture of the list.
    [[nodiscard]] static ItemSlotMachineLayer* createWithSlotMachine(
        const std::vector<eng::Sprite*>& pictures, int result);
    bool initWithSlotMachine(const std::vector<eng::Sprite*>& pictures, int result);

    /// A picture has rolled into the window: the next roll, or the stop.
    void nextImg(eng::Node* picture);
    /// A picture has rolled out of the window.
    void destroyImg(eng::Node* picture);
    /// Scheduled once after the stop: the board applies the item, the layer goes.
    void destroyLayer(float dt);

    int currentIndex() const { return current_; }
    int resultIndex() const { return result_; }
    float stepTime() const { return step_; }
    /// Rolls started so far.
    int rolls() const { return rolls_; }

protected:
    ItemSlotMachineLayer() = default;
    ~ItemSlotMachineLayer() override = default;

private:
    /// Rolls the picture `out` up out of the window and `in` in after it, over the step time.
    void roll(int out, int in);

    eng::Sprite* frame_ = nullptr;
    std::vector<eng::RefPtr<eng::Sprite>> pictures_;
    int current_ = 0;
    int result_ = 0;
    float step_ = 0.f;
    float height_ = 0.f;
    int rolls_ = 0;
    bool done_ = false;
};
