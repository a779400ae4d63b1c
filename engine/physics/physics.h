#pragma once

#include <limits>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

enum class ColliderShape { Box, Polygon, Circle };

// A 2D collider on its object's transform (position, z rotation and scale). Queries only ever see
// enabled colliders of active objects, as they are placed right now.
class Collider2D : public Component, public TransformListener {
public:
    ~Collider2D() override;

    virtual ColliderShape shape() const = 0;
    Vector2 offset() const { return offsetValue; }
    void SetOffset(Vector2 o);
    bool isTrigger() const { return trigger; }
    void SetIsTrigger(bool t) { trigger = t; }

    // World-space box around the shape; defined for a disabled collider too. z is the object's z.
    Bounds bounds() const;
    bool OverlapPoint(Vector2 worldPoint) const;

    // Copies shape, offset and flags from a collider of the same kind.
    virtual void CopyShapeFrom(const Collider2D& other);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnTransformChanged() override;
    void OnCreated() override;
    void OnDestroyed() override;

    // Engine internals.
    int proxyId = -1;
    bool moved = true;

protected:
    void ShapeChanged();

    Vector2 offsetValue;
    bool trigger = false;
};

class BoxCollider2D : public Collider2D {
public:
    ColliderShape shape() const override { return ColliderShape::Box; }
    Vector2 size() const { return sizeValue; }
    void SetSize(Vector2 s);
    void CopyShapeFrom(const Collider2D& other) override;
    template <class F> static void Describe(F& f);

private:
    Vector2 sizeValue{1, 1};
};

// Any simple polygon, concave ones included (tested by triangulation).
class PolygonCollider2D : public Collider2D {
public:
    ColliderShape shape() const override { return ColliderShape::Polygon; }
    const std::vector<Vector2>& points() const { return pointList; }
    void SetPoints(std::vector<Vector2> pts);
    void CopyShapeFrom(const Collider2D& other) override;
    template <class F> static void Describe(F& f);

private:
    std::vector<Vector2> pointList{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

class CircleCollider2D : public Collider2D {
public:
    ColliderShape shape() const override { return ColliderShape::Circle; }
    float radius() const { return radiusValue; }
    void SetRadius(float r);
    void CopyShapeFrom(const Collider2D& other) override;
    template <class F> static void Describe(F& f);

private:
    float radiusValue = 0.5f;
};

struct ContactFilter2D {
    bool useLayerMask = false;
    int layerMask = ~0;
    bool useTriggers = true;  // false: triggers are left out
    bool useDepth = false;
    float minDepth = -std::numeric_limits<float>::infinity();
    float maxDepth = std::numeric_limits<float>::infinity();

    static ContactFilter2D NoFilter() { return {}; }
    ContactFilter2D& SetLayerMask(int mask)
    {
        useLayerMask = true;
        layerMask = mask;
        return *this;
    }
    ContactFilter2D& SetDepth(float mn, float mx)
    {
        useDepth = true;
        minDepth = mn;
        maxDepth = mx;
        return *this;
    }
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Vector2 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    // Colliders overlapping `collider` (itself excluded), in increasing world z, stable; fills at most
    // results.size() and answers the count.
    static int OverlapCollider(const Collider2D& collider, const ContactFilter2D& filter, std::span<Collider2D*> results);
    // Every collider containing the point on the mask, in increasing z (nearest the camera first).
    static std::vector<RaycastHit2D> PointCastAll(Vector2 point, int layerMask = ~0);
    static int PointCast(Vector2 point, int layerMask, std::span<RaycastHit2D> results);
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = ~0);
    // Ray cast, nearest first; a ray that starts inside a collider hits it at distance 0.
    static int Raycast(Vector2 origin, Vector2 direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                       float distance = std::numeric_limits<float>::infinity());
    // With direction (0, 0): a point cast.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = std::numeric_limits<float>::infinity(),
                                                int layerMask = ~0);
    static int ColliderCount();
};

} // namespace engine
