#pragma once
// A sprite shown in part: a radial sweep from 12 o'clock, or a bar revealed from a midpoint.
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/core/Node.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    /// Takes (retains) the sprite it shows; nullptr when `sprite` is null.
    [[nodiscard]] static ProgressTimer* create(Sprite* sprite);
    virtual bool initWithSprite(Sprite* sprite);

    void setType(Type t);
    Type getType() const { return type_; }
    /// 0..100, clamped.
    void setPercentage(float p);
    float getPercentage() const { return percentage_; }
    /// Radial: counter-clockwise sweep instead of clockwise.
    void setReverseDirection(bool r);
    bool isReverseDirection() const { return reverse_; }
    /// Radial: the centre of the sweep; bar: where the reveal starts (normalised).
    void setMidpoint(Vec2 m);
    Vec2 getMidpoint() const { return midpoint_; }
    /// Bar: which axes grow with the percentage ((1,0) horizontal, (0,1) vertical).
    void setBarChangeRate(Vec2 r);
    Vec2 getBarChangeRate() const { return barChangeRate_; }
    Sprite* getSprite() const { return sprite_.get(); }

    /// The part shown, as a triangle list in world space with the sprite's texture coordinates
    /// and colour: what draw() hands to the render device. Empty at 0 %.
    std::vector<Vertex> buildTriangles(const Affine& nodeToWorld) const;
    /// The same into `out` (cleared first), which keeps its capacity from one frame to the next.
    void buildTriangles(const Affine& nodeToWorld, std::vector<Vertex>& out) const;
    void draw(DrawContext& ctx, const Affine& nodeToWorld) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::RADIAL;
    float percentage_ = 0.f;
    bool reverse_ = false;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.f, 1.f};
    std::vector<Vertex> vertices_;  // draw's buffer, reused so that a steady frame allocates nothing
};

}  // namespace eng
