/*
 * Passes whole triangles to the device, if there is one, and counts them either way.
 */
#include "engine/backend/Backend.h"

namespace eng {

void DrawContext::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, BlendMode blend) {
    // Leftover vertices are dropped: 8 become 6.
    count -= count % 3;
    if (count == 0) return;
    triangles_ += count / 3;
    if (device_) device_->drawTriangles(texture, vertices, count, blend);
}

}  // namespace eng
