#include "engine/core/ProgressTimer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Create.h"
#include "engine/core/Sprite.h"
#include "engine/media/Texture.h"

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

Vec2 clamp01(Vec2 v) {
    return Vec2(std::clamp(v.x, 0.f, 1.f), std::clamp(v.y, 0.f, 1.f));
}

// Angle of `p` around `c`, measured from straight up, clockwise (or counter-clockwise), 0..2pi.
float sweepAngle(Vec2 c, Vec2 p, bool counterClockwise) {
    const float dx = counterClockwise ? c.x - p.x : p.x - c.x;
    float a = std::atan2(dx, p.y - c.y);
    if (a < 0.f) a += kTwoPi;
    return a;
}

// Where the ray from `c` (inside the unit square) at `angle` leaves the square.
Vec2 rayExit(Vec2 c, float angle, bool counterClockwise) {
    const float dx = (counterClockwise ? -1.f : 1.f) * std::sin(angle), dy = std::cos(angle);
    float t = 1e30f;
    if (dx > 1e-7f) t = std::min(t, (1.f - c.x) / dx);
    if (dx < -1e-7f) t = std::min(t, -c.x / dx);
    if (dy > 1e-7f) t = std::min(t, (1.f - c.y) / dy);
    if (dy < -1e-7f) t = std::min(t, -c.y / dy);
    if (t > 1e29f) t = 0.f;
    return clamp01(Vec2(c.x + dx * t, c.y + dy * t));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* p = new ProgressTimer();
    return finishCreate(p, p->initWithSprite(sprite));
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    sprite_.reset(sprite);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(sprite->getContentSize());
    percentage_ = 0.f;
    return true;
}

ProgressTimer::~ProgressTimer() = default;

void ProgressTimer::setType(Type t) {
    if (t != type_) lookChanged();
    type_ = t;
}

void ProgressTimer::setPercentage(float p) {
    if (std::isnan(p)) p = 0.f;
    p = std::clamp(p, 0.f, 100.f);
    if (p != percentage_) lookChanged();
    percentage_ = p;
}

void ProgressTimer::setReverseDirection(bool r) {
    if (r != reverse_) lookChanged();
    reverse_ = r;
}
void ProgressTimer::setMidpoint(Vec2 m) {
    lookChanged();
    midpoint_ = clamp01(m);
}
void ProgressTimer::setBarChangeRate(Vec2 r) {
    lookChanged();
    barChangeRate_ = clamp01(r);
}

std::vector<Vertex> ProgressTimer::buildTriangles(const Affine& nodeToWorld) const {
    std::vector<Vertex> out;
    buildTriangles(nodeToWorld, out);
    return out;
}

void ProgressTimer::buildTriangles(const Affine& nodeToWorld, std::vector<Vertex>& out) const {
    out.clear();
    if (!sprite_ || percentage_ <= 0.f) return;
    const Size cs = getContentSize();
    if (cs.width <= 0.f || cs.height <= 0.f) return;

    // Texture coordinates of the sprite's rectangle (0..1, top-left origin).
    Rect uv(0, 0, 1, 1);
    if (Texture* tex = sprite_->getTexture()) {
        const float w = float(tex->getPixelsWide()), h = float(tex->getPixelsHigh());
        if (w > 0 && h > 0) {
            const Rect& r = sprite_->getTextureRect();
            uv = Rect(r.origin.x / w, r.origin.y / h, r.size.width / w, r.size.height / h);
        }
    }
    const Color3B sc = sprite_->getColor(), nc = getDisplayedColor();
    const Color4B color(uint8_t(sc.r * nc.r / 255), uint8_t(sc.g * nc.g / 255), uint8_t(sc.b * nc.b / 255),
                        uint8_t(sprite_->getOpacity() * getDisplayedOpacity() / 255));

    // Normalised point of the sprite (0..1, bottom-left origin) to a vertex.
    auto vertex = [&](Vec2 n) {
        const Vec2 w = nodeToWorld.apply(Vec2(n.x * cs.width, n.y * cs.height));
        return Vertex{w.x, w.y, uv.origin.x + n.x * uv.size.width, uv.origin.y + (1.f - n.y) * uv.size.height,
                      color};
    };
    auto quad = [&](Vec2 lo, Vec2 hi) {
        const Vec2 c[4] = {lo, Vec2(hi.x, lo.y), hi, Vec2(lo.x, hi.y)};
        for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(vertex(c[i]));
    };

    const float p = percentage_ / 100.f;
    if (type_ == Type::BAR) {
        // The revealed size grows along the axes of the change rate; the midpoint stays fixed.
        const Vec2 size(1.f - barChangeRate_.x * (1.f - p), 1.f - barChangeRate_.y * (1.f - p));
        const Vec2 lo(midpoint_.x * (1.f - size.x), midpoint_.y * (1.f - size.y));
        if (size.x <= 0.f || size.y <= 0.f) return;
        quad(lo, lo + size);
        return;
    }

    if (p >= 1.f) {
        quad(Vec2(0, 0), Vec2(1, 1));
        return;
    }
    // Radial: a fan around the midpoint from 12 o'clock through the square's corners that lie
    // within the swept angle, to where the sweep's edge leaves the square.
    const Vec2 c = midpoint_;
    const float sweep = p * kTwoPi;
    // At most the start, the four corners and the end.
    std::array<std::pair<float, Vec2>, 6> rim;
    size_t points = 0;
    rim[points++] = {0.f, Vec2(c.x, 1.f)};
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        const float a = sweepAngle(c, corner, reverse_);
        if (a > 0.f && a < sweep) rim[points++] = {a, corner};
    }
    for (size_t i = 1; i < points; ++i)  // by angle; a handful of points
        for (size_t j = i; j > 0 && rim[j].first < rim[j - 1].first; --j) std::swap(rim[j], rim[j - 1]);
    rim[points++] = {sweep, rayExit(c, sweep, reverse_)};
    for (size_t i = 0; i + 1 < points; ++i) {
        // Keep every triangle counter-clockwise on screen whatever the sweep's direction.
        const Vec2 a = rim[i].second, b = rim[i + 1].second;
        out.push_back(vertex(c));
        out.push_back(vertex(reverse_ ? a : b));
        out.push_back(vertex(reverse_ ? b : a));
    }
}

void ProgressTimer::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    buildTriangles(nodeToWorld, vertices_);
    if (vertices_.empty()) return;
    ctx.drawTriangles(sprite_->getTexture(), vertices_.data(), vertices_.size(), BlendMode::ALPHA);
}

}  // namespace eng
