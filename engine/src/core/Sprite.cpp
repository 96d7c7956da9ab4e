/*
 * Draws textured rectangles, either as one quad or as a three by three grid whose corner pieces
 * keep their size while the middle stretches. Both kinds of node hold a texture and a pixel
 * rectangle within it, and turn them into quads only in draw(), where the content size sets the
 * local box and the node's transform places it in the world. Sprite caches its texture coordinates
 * behind a dirty flag, so whatever changes the texture, the rectangle or a flip has to set that
 * flag. Scale9Sprite fixes its source and insets at init and works out the slices afresh on each
 * draw.
 */
#include "engine/core/Sprite.h"

#include <algorithm>

#include "Create.h"
#include "engine/backend/Backend.h"
#include "engine/media/Texture.h"

namespace eng {

namespace {

Color4B displayedColor(const Node& n) {
    return Color4B(n.getDisplayedColor(), n.getDisplayedOpacity());
}

// A pixel rectangle (top-left origin) as texture coordinates 0..1.
Rect pixelsToUv(const Rect& px, const Texture& t) {
    // A rectangle at x 32 and 64 wide in a texture 128 wide gives u 0.25 and width 0.5.
    const float w = float(t.getPixelsWide()), h = float(t.getPixelsHigh());
    return Rect(px.origin.x / w, px.origin.y / h, px.size.width / w, px.size.height / h);
}

// Local rectangle (bottom-left origin, y up) to world corners in drawQuad's order.
void worldCorners(const Affine& m, float x0, float y0, float x1, float y1, Vec2 out[4]) {
    // Bottom-left, bottom-right, top-right, top-left. Each corner goes through the transform by
    // itself, so a rotated or skewed node still gets the right shape.
    out[0] = m.apply(Vec2(x0, y0));
    out[1] = m.apply(Vec2(x1, y0));
    out[2] = m.apply(Vec2(x1, y1));
    out[3] = m.apply(Vec2(x0, y1));
}

Rect clampToTexture(const Rect& r, const Texture& t) {
    const float tw = float(t.getPixelsWide()), th = float(t.getPixelsHigh());
    float x0 = std::clamp(r.getMinX(), 0.f, tw), y0 = std::clamp(r.getMinY(), 0.f, th);
    // The far edge is clamped from the near one, so the size is never negative. In a texture 100
    // wide, 80..130 becomes 80..100, and 120..150 collapses to an empty 100..100.
    float x1 = std::clamp(r.getMaxX(), x0, tw), y1 = std::clamp(r.getMaxY(), y0, th);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

// ---- Sprite -----------------------------------------------------------------------------------

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finishCreate(s, s->init());
}

Sprite* Sprite::create(const std::string& path) {
    return createWithTexture(TextureCache::getInstance()->addImage(path));
}

Sprite* Sprite::create(const std::string& path, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(path), rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    // A failed load in create() arrives here as null and is passed on as null instead of giving a
    // sprite without a picture.
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto* s = new Sprite();
    return finishCreate(s, s->initWithTexture(texture, rect));
}

bool Sprite::init() {
    if (!Node::init()) return false;
    texture_ = nullptr;
    textureRect_ = Rect();
    setContentSize(Size());
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (!Node::init()) return false;
    texture_.reset(texture);
    setTextureRect(rect);
    return true;
}

void Sprite::setFlippedX(bool f) {
    if (f == flippedX_) return;
    flippedX_ = f;
    // Only the texture coordinates turn round; the corners and the content size stay as they are.
    uvDirty_ = true;
    lookChanged();
}

void Sprite::setFlippedY(bool f) {
    if (f == flippedY_) return;
    flippedY_ = f;
    uvDirty_ = true;
    lookChanged();
}

void Sprite::setAdditiveBlend(bool on) {
    if (on == additive_) return;
    additive_ = on;
    lookChanged();
}

bool Sprite::setTexture(const std::string& path) {
    Texture* t = TextureCache::getInstance()->addImage(path);
    if (!t) return false;  // keeps showing the old picture
    setTexture(t);
    return true;
}

void Sprite::setTexture(Texture* texture) {
    // Compared before the reset, while the old texture is still known. setTextureRect() reports a
    // change only when the rectangle differs, so a swap between two textures of equal size has to
    // be reported here.
    if (texture != texture_.get()) lookChanged();
    texture_.reset(texture);
    setTextureRect(texture ? Rect(Vec2(), texture->getContentSize()) : Rect());
}

void Sprite::setTextureRect(const Rect& rect) {
    if (rect != textureRect_) lookChanged();
    textureRect_ = rect;
    // Set even when the rectangle is the same: the coordinates also depend on the texture's size,
    // and setTexture() may just have replaced the texture.
    uvDirty_ = true;
    setContentSize(rect.size);
}

// Needs a texture, since it divides by the texture's size; draw() returns early when there is
// none.
const Rect& Sprite::uv() const {
    if (uvDirty_) {
        Rect uv = pixelsToUv(textureRect_, *texture_);
        // A flip starts at the far edge and runs backwards: u 0.25 with width 0.5 becomes u 0.75
        // with width -0.5, covering the same pixels.
        if (flippedX_) uv = Rect(uv.getMaxX(), uv.origin.y, -uv.size.width, uv.size.height);
        if (flippedY_) uv = Rect(uv.origin.x, uv.getMaxY(), uv.size.width, -uv.size.height);
        uv_ = uv;
        uvDirty_ = false;
    }
    return uv_;
}

void Sprite::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (!texture_) return;
    const Size cs = getContentSize();
    if (cs.width <= 0 || cs.height <= 0) return;
    Vec2 corners[4];
    worldCorners(nodeToWorld, 0, 0, cs.width, cs.height, corners);
    ctx.drawQuad(texture_.get(), corners, uv(), displayedColor(*this),
                 additive_ ? BlendMode::ADDITIVE : BlendMode::ALPHA);
}

// ---- Scale9Sprite -----------------------------------------------------------------------------

Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create(const std::string& path, const Rect& source, const Rect& capInsets) {
    auto* s = new Scale9Sprite();
    return finishCreate(s, s->initWithFile(path, source, capInsets));
}

Scale9Sprite* Scale9Sprite::create(const std::string& path) {
    return create(path, Rect(), Rect());
}

bool Scale9Sprite::initWithFile(const std::string& path, const Rect& source, const Rect& capInsets) {
    if (!Node::init()) return false;
    Texture* t = TextureCache::getInstance()->addImage(path);
    if (!t) return false;
    texture_.reset(t);
    // A source without area means the whole texture.
    source_ = source.size.width > 0 && source.size.height > 0 ? clampToTexture(source, *t)
                                                              : Rect(Vec2(), t->getContentSize());
    const float sw = source_.size.width, sh = source_.size.height;
    if (capInsets.size.width > 0 && capInsets.size.height > 0) {
        // Insets are measured from the source's top-left corner, not the texture's. With a source
        // 30 wide, insets from 10 to 60 end at 30, which leaves no right cap.
        float x0 = std::clamp(capInsets.getMinX(), 0.f, sw), y0 = std::clamp(capInsets.getMinY(), 0.f, sh);
        float x1 = std::clamp(capInsets.getMaxX(), x0, sw), y1 = std::clamp(capInsets.getMaxY(), y0, sh);
        capInsets_ = Rect(x0, y0, x1 - x0, y1 - y0);
    } else {
        // No insets given: the middle third stretches.
        capInsets_ = Rect(sw / 3, sh / 3, sw / 3, sh / 3);
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Node::setContentSize(source_.size);
    return true;
}

void Scale9Sprite::setPreferredSize(Size s) {
    setContentSize(s);
}

void Scale9Sprite::setContentSize(Size s) {
    // A negative size becomes zero, which draw() skips.
    Node::setContentSize(Size(std::max(0.f, s.width), std::max(0.f, s.height)));
}

void Scale9Sprite::draw(DrawContext& ctx, const Affine& nodeToWorld) {
    if (!texture_) return;
    const Size cs = getContentSize();
    if (cs.width <= 0 || cs.height <= 0) return;

    // Source slices in pixels, columns left to right and rows top to bottom as in the file.
    const float left = capInsets_.getMinX(), right = source_.size.width - capInsets_.getMaxX();
    const float top = capInsets_.getMinY(), bottom = source_.size.height - capInsets_.getMaxY();
    // A source at x 100 and 30 wide with insets 10..20 is cut at 100, 110, 120 and 130.
    const float srcX[4] = {source_.getMinX(), source_.getMinX() + left,
                           source_.getMinX() + capInsets_.getMaxX(), source_.getMaxX()};
    const float srcY[4] = {source_.getMinY(), source_.getMinY() + top,
                           source_.getMinY() + capInsets_.getMaxY(), source_.getMaxY()};

    // Drawn slices: caps keep their size; when the box is smaller than both caps they shrink
    // together so nothing overlaps.
    float capScaleX = left + right > cs.width ? cs.width / (left + right) : 1.f;
    float capScaleY = top + bottom > cs.height ? cs.height / (top + bottom) : 1.f;
    // Caps of 10 and 30 in a box 20 wide scale by 0.5 to 5 and 15, so the cuts are 0, 5, 5, 20 and
    // the middle column vanishes. The scale divides only when the caps exceed a positive box size,
    // so never by zero.
    const float dstX[4] = {0, left * capScaleX, cs.width - right * capScaleX, cs.width};
    // Local y grows upwards: the file's top row is drawn at the top.
    const float dstY[4] = {cs.height, cs.height - top * capScaleY, bottom * capScaleY, 0};

    const Color4B color = displayedColor(*this);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // dstY falls as the row grows, so the height is the upper cut minus the lower.
            const float w = dstX[col + 1] - dstX[col], h = dstY[row] - dstY[row + 1];
            if (w <= 0 || h <= 0) continue;
            Rect src(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            // Insets clamped to no width leave the middle column without source pixels although it
            // may still have room in the box.
            if (src.size.width <= 0 || src.size.height <= 0) continue;
            Vec2 corners[4];
            worldCorners(nodeToWorld, dstX[col], dstY[row + 1], dstX[col + 1], dstY[row], corners);
            ctx.drawQuad(texture_.get(), corners, pixelsToUv(src, *texture_), color);
        }
    }
}

}  // namespace eng
