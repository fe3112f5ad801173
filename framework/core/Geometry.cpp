#include "framework/core/Geometry.h"

#include <algorithm>
#include <cmath>

namespace vy {

Rect Rect::Intersect(const Rect& other) const {
    const float left = std::max(x, other.x);
    const float top = std::max(y, other.y);
    const float right = std::min(x + width, other.x + other.width);
    const float bottom = std::min(y + height, other.y + other.height);
    if (left < right && top < bottom) return {left, top, right - left, bottom - top};
    return {};
}

Matrix3x2 Matrix3x2::operator*(const Matrix3x2& o) const {
    return {m11 * o.m11 + m12 * o.m21, m11 * o.m12 + m12 * o.m22,      m21 * o.m11 + m22 * o.m21,
            m21 * o.m12 + m22 * o.m22, dx * o.m11 + dy * o.m21 + o.dx, dx * o.m12 + dy * o.m22 + o.dy};
}

bool Matrix3x2::Invert(Matrix3x2* out) const {
    const float det = m11 * m22 - m12 * m21;
    if (out == nullptr || !(std::fabs(det) > 1e-12f)) return false;
    *out = {m22 / det,
            -m12 / det,
            -m21 / det,
            m11 / det,
            (dy * m21 - m22 * dx) / det,
            (dx * m12 - m11 * dy) / det};
    return true;
}

Rect Matrix3x2::TransformBounds(const Rect& rect) const {
    const float xs[] = {rect.x, rect.x + rect.width};
    const float ys[] = {rect.y, rect.y + rect.height};
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool first = true;
    for (float px : xs) {
        for (float py : ys) {
            const float tx = px * m11 + py * m21 + dx;
            const float ty = px * m12 + py * m22 + dy;
            minX = first ? tx : std::min(minX, tx);
            maxX = first ? tx : std::max(maxX, tx);
            minY = first ? ty : std::min(minY, ty);
            maxY = first ? ty : std::max(maxY, ty);
            first = false;
        }
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace vy
