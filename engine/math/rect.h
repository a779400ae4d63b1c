/*
 * Describes axis-aligned boxes in two ways: Rect by its lower corner and size, Bounds by its
 * centre and half size. Neither corrects negative sizes, so the min and max accessors are in order
 * only when sizes are not negative.
 */
#pragma once

#include "engine/math/vector.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Lower edges are in and upper edges out, so of two rects side by side only one claims a point
    // on the shared edge. An empty rect contains nothing.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

// Axis-aligned box in world space. z is carried so that depth can be read off bounds too.
struct Bounds {
    Vector3 center;
    Vector3 extents;

    constexpr Bounds() = default;
    // Takes the full size but stores half: a size of 4 gives extents of 2.
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    static constexpr Bounds FromMinMax(Vector3 mn, Vector3 mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

    constexpr Vector3 size() const { return extents * 2.f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void Encapsulate(Vector3 p);
    void Encapsulate(const Bounds& b);
    // 2D tests: x and y only.
    bool Contains(Vector3 p) const;
    bool Intersects(const Bounds& o) const;
    constexpr bool operator==(const Bounds&) const = default;
};

} // namespace engine
