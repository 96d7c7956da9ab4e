#include "engine/backend/Backend.h"

namespace eng {

void DrawContext::drawQuad(Texture* texture, const Vec2 corners[4], const Rect& uv, Color4B color,
                           BlendMode blend) {
    const float u0 = uv.origin.x, u1 = uv.origin.x + uv.size.width;
    const float v0 = uv.origin.y, v1 = uv.origin.y + uv.size.height;  // v0: top row
    const Vertex bl{corners[0].x, corners[0].y, u0, v1, color};
    const Vertex br{corners[1].x, corners[1].y, u1, v1, color};
    const Vertex tr{corners[2].x, corners[2].y, u1, v0, color};
    const Vertex tl{corners[3].x, corners[3].y, u0, v0, color};
    scratch_[0] = bl;
    scratch_[1] = br;
    scratch_[2] = tr;
    scratch_[3] = bl;
    scratch_[4] = tr;
    scratch_[5] = tl;
    ++quads_;
    triangles_ += 2;
    if (device_) device_->drawTriangles(texture, scratch_, 6, blend);
}

void DrawContext::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode blend) {
    count -= count % 3;
    if (count == 0) return;
    triangles_ += count / 3;
    if (device_) device_->drawTriangles(texture, vertices, count, blend);
}

}  // namespace eng
