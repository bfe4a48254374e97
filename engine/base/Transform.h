#pragma once
// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty. Nodes compose theirs from
// position, rotation, scale and anchor; the Director's root transform maps design coordinates to
// frame pixels.

#include "engine/base/Geometry.h"

namespace engine {

struct Transform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Transform identity() { return {}; }
    static constexpr Transform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static constexpr Transform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The vector part only (no translation).
    constexpr Vec2 applyToVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    // this * other: other is applied first.
    constexpr Transform operator*(const Transform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    Transform inverse() const {
        float det = a * d - b * c;
        if (det == 0) {
            return {};
        }
        float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }

    // The axis-aligned box around a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        Vec2 p0 = apply({r.getMinX(), r.getMinY()});
        Vec2 p1 = apply({r.getMaxX(), r.getMinY()});
        Vec2 p2 = apply({r.getMinX(), r.getMaxY()});
        Vec2 p3 = apply({r.getMaxX(), r.getMaxY()});
        float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
        float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
        float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
        float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
        return {minX, minY, maxX - minX, maxY - minY};
    }

    constexpr bool operator==(const Transform&) const = default;
};

} // namespace engine
