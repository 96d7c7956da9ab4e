#pragma once
// Scene, Layer and LayerColor: full-window containers.
#include "engine/core/Node.h"

namespace eng {

/// The root of what the director shows. Content size: the visible size; anchor ignored.
class Scene : public Node {
public:
    [[nodiscard]] static Scene* create();
    bool init() override;
};

/// A full-window node whose position names its bottom-left corner.
class Layer : public Node {
public:
    [[nodiscard]] static Layer* create();
    bool init() override;
};

/// A layer filled with one colour (alpha from the colour's a, as the node's opacity).
class LayerColor : public Layer {
public:
    /// Window-sized.
    [[nodiscard]] static LayerColor* create(Color4B color);
    [[nodiscard]] static LayerColor* create(Color4B color, float width, float height);
    bool init() override;
    virtual bool initWithColor(Color4B color, float width, float height);
    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;
};

}  // namespace eng
