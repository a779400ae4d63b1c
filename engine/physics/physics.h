#pragma once

#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

template <class T> class Fields;
struct ColliderGeometry;
class PhysicsState;

enum class ColliderShape { Box, Polygon, Circle };

// A 2D collider on its object's transform: position x and y, the rotation projected on the xy plane
// (a turn about z; a half turn about x or y mirrors) and the lossy scale, negative scale included.
// Queries only ever see enabled colliders of active objects, as they are placed right now.
class Collider2D : public Component, public TransformListener {
public:
    Collider2D();
    ~Collider2D() override;

    virtual ColliderShape shape() const = 0;
    Vector2 offset() const { return offsetValue; }
    void SetOffset(Vector2 o);
    bool isTrigger() const { return trigger; }
    void SetIsTrigger(bool t) { trigger = t; }

    // World-space box around the shape; defined for a disabled collider too. z is the object's z
    // (a flat box: z extent 0).
    Bounds bounds() const;
    // Exact containment, edges included. A collider that takes part in no query (disabled, or on an
    // inactive object) contains nothing.
    bool OverlapPoint(Vector2 worldPoint) const;

    // Copies the shape when `other` is of the same kind, then always the offset. The enabled and
    // trigger flags stay as they are.
    virtual void CopyShapeFrom(const Collider2D& other);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnTransformChanged() override;
    void OnCreated() override;
    void OnDestroyed() override;

protected:
    // Marks the local shape for rebuilding; the next query or bounds() sees the change.
    void ShapeChanged();
    // Fills the local outline (and, for polygons, the convex pieces) from the kind's own fields.
    virtual void BuildLocalShape(ColliderGeometry& g) const = 0;

    Vector2 offsetValue;
    bool trigger = false;

private:
    friend class PhysicsState; // the broadphase's bookkeeping below is its own


    // Rebuilds what is stale of the cached shape: the local pieces after a shape change, the world
    // pieces after a move. Cheap when nothing changed (one stamp compare).
    void EnsureGeometry() const;
    void StopListening();

    std::unique_ptr<ColliderGeometry> geometry;
    int proxyId = -1;       // the broadphase proxy, -1 while out of the physics state
    bool moved = true;      // the transform changed since the world shape was last built
    int dirtySlot = -1;     // index in the physics state's dirty list, -1 when not queued
    bool listening = false; // registered as the object's transform listener
};

class BoxCollider2D : public Collider2D {
public:
    ColliderShape shape() const override { return ColliderShape::Box; }
    Vector2 size() const { return sizeValue; }
    void SetSize(Vector2 s);
    void CopyShapeFrom(const Collider2D& other) override;
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("offset", &BoxCollider2D::offsetValue)
            .Field("isTrigger", &BoxCollider2D::trigger)
            .Field("size", &BoxCollider2D::sizeValue);
    }

protected:
    void BuildLocalShape(ColliderGeometry& g) const override;

private:
    Vector2 sizeValue{1, 1};
};

// Any simple polygon, concave ones included (split into convex pieces). Points are in the
// collider's own units, before the offset.
class PolygonCollider2D : public Collider2D {
public:
    ColliderShape shape() const override { return ColliderShape::Polygon; }
    const std::vector<Vector2>& points() const { return pointList; }
    void SetPoints(std::vector<Vector2> pts);
    void CopyShapeFrom(const Collider2D& other) override;
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("offset", &PolygonCollider2D::offsetValue)
            .Field("isTrigger", &PolygonCollider2D::trigger)
            .Field("points", &PolygonCollider2D::pointList);
    }

protected:
    void BuildLocalShape(ColliderGeometry& g) const override;

private:
    std::vector<Vector2> pointList{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    mutable bool warned = false; // a bad outline is logged once, not on every rebuild
};

// Under a non-uniform scale the circle stays a circle and takes the larger of |scale x| and
// |scale y|.
class CircleCollider2D : public Collider2D {
public:
    ColliderShape shape() const override { return ColliderShape::Circle; }
    float radius() const { return radiusValue; }
    void SetRadius(float r);
    void CopyShapeFrom(const Collider2D& other) override;
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("offset", &CircleCollider2D::offsetValue)
            .Field("isTrigger", &CircleCollider2D::trigger)
            .Field("radius", &CircleCollider2D::radiusValue);
    }

protected:
    void BuildLocalShape(ColliderGeometry& g) const override;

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
    Vector2 normal; // zero for point casts; against the ray for a ray that starts inside
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

// Queries over every enabled collider of an active object. Results that share a depth or a
// distance come in collider creation order, so equal cases never swap between runs. The buffer
// variants allocate nothing once warm.
class Physics2D {
public:
    // Colliders overlapping `collider` (itself excluded), in increasing world z, stable; fills at most
    // results.size() (the nearest the camera first) and answers the count. Shapes are exact.
    // A disabled query collider overlaps nothing.
    static int OverlapCollider(const Collider2D& collider, const ContactFilter2D& filter, std::span<Collider2D*> results);
    // Every collider containing the point on the mask, in increasing z (nearest the camera first).
    static std::vector<RaycastHit2D> PointCastAll(Vector2 point, int layerMask = ~0);
    static int PointCast(Vector2 point, int layerMask, std::span<RaycastHit2D> results);
    static Collider2D* OverlapPoint(Vector2 point, int layerMask = ~0);
    // Ray cast, nearest first; a ray that starts inside a collider hits it at distance 0. An infinite
    // distance is clipped to MAX_RAY_LENGTH. A zero direction makes it a point cast (with the filter).
    static int Raycast(Vector2 origin, Vector2 direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                       float distance = std::numeric_limits<float>::infinity());
    // With direction (0, 0): a point cast.
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = std::numeric_limits<float>::infinity(),
                                                int layerMask = ~0);
    static int ColliderCount();

    // World units, far beyond any scene. Only the broadphase walks a ray this long: each collider it
    // meets is cast over its own box, so a hit's distance keeps float precision.
    static constexpr float MAX_RAY_LENGTH = 1e6f;
};

// Registers the three collider kinds with the component registry.
void RegisterPhysicsComponents();

} // namespace engine
