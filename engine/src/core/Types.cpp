#include "engine/core/Types.h"

namespace eng {

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A node scaled to zero has no inverse; the identity keeps conversions finite.
    if (det == 0.f) return identity();
    const float inv = 1.f / det;
    Affine r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace eng
