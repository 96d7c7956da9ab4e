#pragma once
// Sprite (a picture, or a rectangle of one) and Scale9Sprite (nine-slice).
#include <string>

#include "engine/core/Node.h"

namespace eng {

class Texture;

class Sprite : public Node {
public:
    /// A sprite showing the picture at `path`; nullptr when it cannot be loaded. Content size:
    /// the picture's size.
    [[nodiscard]] static Sprite* create(const std::string& path);
    [[nodiscard]] static Sprite* create(const std::string& path, const Rect& rect);
    [[nodiscard]] static Sprite* createWithTexture(Texture* texture);
    [[nodiscard]] static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    /// An empty sprite (no picture, size 0) that a frame animation can fill.
    [[nodiscard]] static Sprite* create();

    bool init() override;
    virtual bool initWithTexture(Texture* texture, const Rect& rect);

    /// Swaps the picture; the content size follows the new picture's size.
    bool setTexture(const std::string& path);
    void setTexture(Texture* texture);
    void setTextureRect(const Rect& rect);
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getTextureRect() const { return textureRect_; }
    void setFlippedX(bool f);
    void setFlippedY(bool f);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    /// Additive blending (particles, glows).
    void setAdditiveBlend(bool on);

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

protected:
    Sprite();
    ~Sprite() override;

private:
    /// The picture's part shown, as texture coordinates (0..1, flips applied).
    const Rect& uv() const;

    RefPtr<Texture> texture_;
    Rect textureRect_;
    bool flippedX_ = false, flippedY_ = false;
    bool additive_ = false;
    mutable bool uvDirty_ = true;
    mutable Rect uv_;
};

/// A picture cut in nine: corners keep their size, edges stretch in one direction, the centre in
/// both, so the picture can be drawn at any preferred size.
class Scale9Sprite : public Node {
public:
    /// `source`: the rectangle of the picture used (pixels, top-left origin as in the file);
    /// `capInsets`: the stretchable centre inside `source`, relative to its origin.
    [[nodiscard]] static Scale9Sprite* create(const std::string& path, const Rect& source,
                                              const Rect& capInsets);
    [[nodiscard]] static Scale9Sprite* create(const std::string& path);
    virtual bool initWithFile(const std::string& path, const Rect& source, const Rect& capInsets);

    /// The size it is drawn at; also its content size.
    void setPreferredSize(Size s);
    Size getPreferredSize() const { return getContentSize(); }
    void setContentSize(Size s) override;
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getCapInsets() const { return capInsets_; }

    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

protected:
    Scale9Sprite() = default;
    ~Scale9Sprite() override;

private:
    RefPtr<Texture> texture_;
    Rect source_;
    Rect capInsets_;
};

}  // namespace eng
