/*
 * Plain value types for plane geometry and colour, compared exactly and member by member, with no
 * shared state. A Rect is built from a Vec2 origin and a Size, and its edge getters derive the far
 * sides from these two, so moving the origin moves the whole rectangle. The containment, overlap
 * and union code works through those getters and expects a width and height of zero or more.
 */
#pragma once
// Points, sizes, rectangles and colours in design coordinates (origin bottom left, y up).

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
    constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr Vec2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
    Vec2& operator+=(Vec2 other) {
        x += other.x;
        y += other.y;
        return *this;
    }
    Vec2& operator-=(Vec2 other) {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    // The length of the difference, equal in both directions: from (1, 1) to (4, 5) it is the
    // length of (3, 4), which is 5.
    float distance(Vec2 other) const { return (*this - other).length(); }
    constexpr float dot(Vec2 other) const { return x * other.x + y * other.y; }
};
using Point = Vec2;

struct Size {
    float width = 0;
    float height = 0;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float factor) const { return {width * factor, height * factor}; }
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 at, Size extent) : origin(at), size(extent) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width / 2; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height / 2; }
    // Edges included, as touch tests expect.
    constexpr bool containsPoint(Vec2 point) const {
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& other) const {
        // Negates the four ways of lying apart. The comparisons are strict, so rectangles that
        // only share an edge intersect: {0, 0, 10, 10} and {10, 0, 5, 5} do.
        return !(getMaxX() < other.getMinX() || other.getMaxX() < getMinX() || getMaxY() < other.getMinY() ||
                 other.getMaxY() < getMinY());
    }
    // Works on edges, then turns the far ones back into a size. An empty rectangle still counts as
    // the point at its origin, so a default Rect joined with {10, 10, 5, 5} gives {0, 0, 15, 15}.
    Rect unionWith(const Rect& other) const {
        float minX = std::min(getMinX(), other.getMinX());
        float minY = std::min(getMinY(), other.getMinY());
        float maxX = std::max(getMaxX(), other.getMaxX());
        float maxY = std::max(getMaxY(), other.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return {255, 255, 255}; }
    static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// Defaults to opaque white like Color4B, but on a scale where 1 matches the byte types' 255;
// values outside 0 to 1 are not clamped.
struct Color4F {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    constexpr bool operator==(const Color4F&) const = default;
};

} // namespace engine
