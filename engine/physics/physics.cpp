#include <algorithm>
#include <array>
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/physics/convex_decomposition.h"
#include "engine/physics/physics.h"

namespace engine {

// ---------------------------------------------------------------- cached shapes

struct ConvexPiece {
    int count = 0;
    std::array<b2Vec2, b2_maxPolygonVertices> v;
};

// A collider's shape twice over: in its own units (rebuilt when a shape field changes) and in world
// space (rebuilt when the transform moved). World pieces are kept with an identity transform, so every
// Box2D call below takes the same identity and nothing is transformed per query.
struct ColliderGeometry {
    // Local, offset applied.
    std::vector<b2Vec2> outline; // box corners or polygon points; the bounds come from these
    std::vector<ConvexPiece> localPieces;
    bool isCircle = false;
    b2Vec2 circleCenter{0, 0};
    float circleRadius = 0;

    // World.
    std::vector<b2PolygonShape> worldPieces;
    b2CircleShape worldCircle;
    std::vector<b2AABB> pieceBoxes; // one per world piece, or the circle's
    b2AABB aabb{};
    float worldZ = 0;
    // One piece that fills its box exactly (an unrotated box, or one turned by a right angle that
    // came out exact): the box test alone decides overlap and containment. Most of the game's
    // colliders are of this kind, and the exact shape test costs about five box tests.
    bool fillsBox = false;

    bool shapeDirty = true;
    bool built = false;
    unsigned stamp = 0; // the transform's change stamp the world shape was built at

    int ShapeCount() const { return isCircle ? 1 : static_cast<int>(worldPieces.size()); }
    const b2Shape& ShapeAt(int i) const
    {
        return isCircle ? static_cast<const b2Shape&>(worldCircle) : worldPieces[static_cast<size_t>(i)];
    }
};

namespace {

const b2Transform& Identity()
{
    static const b2Transform xf = [] {
        b2Transform t;
        t.SetIdentity();
        return t;
    }();
    return xf;
}

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// Fills a Box2D polygon from convex corners without b2PolygonShape::Set: Set welds corners closer
// than half a linear slop (2.5 mm in Box2D's metres, a large part of a small object in our units)
// and asserts on what is left. Answers false for a piece with no area (zero scale, a flat box).
bool FillPolygon(b2PolygonShape& s, const b2Vec2* v, int n, bool reverse)
{
    if (n < 3 || n > b2_maxPolygonVertices)
        return false;
    for (int i = 0; i < n; ++i)
        s.m_vertices[i] = v[reverse ? n - 1 - i : i];
    double area2 = 0, longest = 0;
    for (int i = 0; i < n; ++i) {
        b2Vec2 a = s.m_vertices[i], b = s.m_vertices[(i + 1) % n];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        longest = std::max(longest, static_cast<double>((b - a).Length()));
    }
    // Slivers thinner than a millionth of their length are taken as flat: their normals are noise.
    if (!(area2 > 1e-6 * longest * longest))
        return false;
    b2Vec2 centroid(0, 0);
    for (int i = 0; i < n; ++i) {
        b2Vec2 e = s.m_vertices[(i + 1) % n] - s.m_vertices[i];
        float len = e.Length();
        if (!(len > 0))
            return false;
        // Normalised by hand: b2Vec2::Normalize leaves edges shorter than FLT_EPSILON as they are.
        s.m_normals[i] = b2Vec2(e.y / len, -e.x / len);
        centroid += s.m_vertices[i];
    }
    s.m_count = n;
    s.m_centroid = (1.0f / static_cast<float>(n)) * centroid;
    // No skin: overlaps and point tests are exact, not 2 cm generous.
    s.m_radius = 0;
    return true;
}

b2AABB BoxOf(const b2Vec2* v, int n)
{
    b2AABB box;
    box.lowerBound = box.upperBound = v[0];
    for (int i = 1; i < n; ++i) {
        box.lowerBound = b2Min(box.lowerBound, v[i]);
        box.upperBound = b2Max(box.upperBound, v[i]);
    }
    return box;
}

unsigned LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// True when every corner of the convex polygon is a corner of its box, so that the two are the
// same rectangle. Exact compares: a turn that leaves a corner a rounding error off keeps the exact
// tests.
bool FillsItsBox(const b2PolygonShape& p, const b2AABB& box)
{
    if (p.m_count != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        b2Vec2 v = p.m_vertices[i];
        if ((v.x != box.lowerBound.x && v.x != box.upperBound.x) || (v.y != box.lowerBound.y && v.y != box.upperBound.y))
            return false;
    }
    return true;
}

bool BoxContains(const b2AABB& box, b2Vec2 p)
{
    return p.x >= box.lowerBound.x && p.y >= box.lowerBound.y && p.x <= box.upperBound.x && p.y <= box.upperBound.y;
}

} // namespace

// ---------------------------------------------------------------- the physics state

// What a query reads of each candidate the tree hands it, copied out of the collider's geometry
// into one array by proxy id: most candidates are rejected on this alone, with no visit to the
// collider or its geometry (at 10,000 colliders those visits are cache misses and were half the
// query). Written when a proxy is made or moved; every query flushes the moves first.
struct ProxyBox {
    b2AABB aabb;
    float z = 0;
    bool fillsBox = false;
    Collider2D* collider = nullptr;
    const SceneObject* object = nullptr; // the collider's, which never changes
};

// A hit waiting to be ordered by depth, with its key at hand. Equal depths keep creation order.
struct DepthHit {
    float z;
    Collider2D* collider;
    bool operator<(const DepthHit& o) const
    {
        return z != o.z ? z < o.z : collider->GetInstanceID() < o.collider->GetInstanceID();
    }
};

// The one broadphase of the process: every enabled collider of a live, active object has a proxy
// here. Moves are queued, not applied, and every query first brings the queued colliders up to
// date, so a frame that moves many objects pays only for the ones it moved, once.
class PhysicsState {
public:
    static PhysicsState& Get()
    {
        static PhysicsState state;
        return state;
    }
    static const ColliderGeometry& Geo(const Collider2D& c) { return *c.geometry; }
    static bool Holds(const Collider2D& c) { return c.proxyId >= 0; }

    void Add(Collider2D& c)
    {
        if (c.proxyId >= 0)
            return;
        c.EnsureGeometry();
        c.proxyId = tree.CreateProxy(c.geometry->aabb, &c);
        Publish(c);
        ++count;
    }

    void Remove(Collider2D& c)
    {
        if (c.dirtySlot >= 0) {
            // NOTE: the slot is cleared, not erased, so other colliders' slots stay valid.
            dirty[static_cast<size_t>(c.dirtySlot)] = nullptr;
            c.dirtySlot = -1;
        }
        if (c.proxyId < 0)
            return;
        tree.DestroyProxy(c.proxyId);
        c.proxyId = -1;
        if (--count == 0)
            Restart();
    }

    // With no proxy left (a scene change) the tree starts afresh: the nodes of the next scene's
    // colliders then lie together in the order they come, not scattered over the free list of the
    // last one, and at 10,000 colliders that is a tenth of every query.
    void Restart()
    {
        tree.~b2DynamicTree();
        new (&tree) b2DynamicTree();
    }

    void MarkDirty(Collider2D& c)
    {
        if (c.proxyId < 0 || c.dirtySlot >= 0)
            return;
        c.dirtySlot = static_cast<int>(dirty.size());
        dirty.push_back(&c);
    }

    void Flush()
    {
        for (Collider2D* c : dirty) {
            if (!c)
                continue;
            c->dirtySlot = -1;
            c->EnsureGeometry();
            // The tree keeps a fattened box and only re-inserts when the new one leaves it.
            tree.MoveProxy(c->proxyId, c->geometry->aabb, b2Vec2(0, 0));
            Publish(*c);
        }
        dirty.clear();
    }

    void Publish(Collider2D& c)
    {
        size_t id = static_cast<size_t>(c.proxyId);
        if (id >= boxes.size())
            boxes.resize(std::max<size_t>(id + 1, boxes.size() * 2));
        const ColliderGeometry& g = *c.geometry;
        boxes[id] = {g.aabb, g.worldZ, g.fillsBox, &c, c.object()};
    }

    Collider2D* At(int proxyId) const { return static_cast<Collider2D*>(tree.GetUserData(proxyId)); }
    const ProxyBox& BoxAt(int proxyId) const { return boxes[static_cast<size_t>(proxyId)]; }

    b2DynamicTree tree;
    std::vector<Collider2D*> dirty;
    int count = 0;
    std::vector<ProxyBox> boxes; // by proxy id; entries of destroyed proxies are never read
    // Scratch for the queries, kept between calls so that a warm query allocates nothing.
    std::vector<DepthHit> found;
    std::vector<RaycastHit2D> hits;
};

namespace {

const ColliderGeometry& Geo(const Collider2D& c) { return PhysicsState::Geo(c); }

// Reads only what the filter asks about: the collider and its object are a cache miss each.
bool Passes(const ProxyBox& b, const ContactFilter2D& f)
{
    if (f.useDepth && (b.z < f.minDepth || b.z > f.maxDepth))
        return false;
    if (f.useLayerMask && (LayerBit(b.object->layer()) & static_cast<unsigned>(f.layerMask)) == 0)
        return false;
    if (!f.useTriggers && b.collider->isTrigger())
        return false;
    return true;
}

bool Passes(const Collider2D& c, const ContactFilter2D& f)
{
    if (!f.useTriggers && c.isTrigger())
        return false;
    if (f.useLayerMask && (LayerBit(c.object()->layer()) & static_cast<unsigned>(f.layerMask)) == 0)
        return false;
    if (f.useDepth) {
        float z = Geo(c).worldZ;
        if (z < f.minDepth || z > f.maxDepth)
            return false;
    }
    return true;
}

ContactFilter2D MaskFilter(int layerMask)
{
    ContactFilter2D f;
    if (layerMask != ~0)
        f.SetLayerMask(layerMask);
    return f;
}

// Edges included, as Box2D's point test counts them.
bool Contains(const ColliderGeometry& g, b2Vec2 p)
{
    if (g.fillsBox)
        return BoxContains(g.aabb, p);
    for (int i = 0; i < g.ShapeCount(); ++i) {
        if (!BoxContains(g.pieceBoxes[static_cast<size_t>(i)], p))
            continue;
        if (g.ShapeAt(i).TestPoint(Identity(), p))
            return true;
    }
    return false;
}

// Every convex piece against every other: a concave polygon overlaps only where one of its pieces
// does, so a shape inside its notch is outside it. Touching counts, as it does for Box2D's test.
bool ShapesOverlap(const ColliderGeometry& a, const ColliderGeometry& b)
{
    if (a.fillsBox && b.fillsBox)
        return b2TestOverlap(a.aabb, b.aabb);
    for (int i = 0; i < a.ShapeCount(); ++i)
        for (int j = 0; j < b.ShapeCount(); ++j)
            if (b2TestOverlap(a.pieceBoxes[static_cast<size_t>(i)], b.pieceBoxes[static_cast<size_t>(j)]) &&
                b2TestOverlap(&a.ShapeAt(i), 0, &b.ShapeAt(j), 0, Identity(), Identity()))
                return true;
    return false;
}

bool ByDepth(const Collider2D* a, const Collider2D* b)
{
    float za = Geo(*a).worldZ, zb = Geo(*b).worldZ;
    if (za != zb)
        return za < zb;
    return a->GetInstanceID() < b->GetInstanceID();
}

bool ByDistance(const RaycastHit2D& a, const RaycastHit2D& b)
{
    if (a.distance != b.distance)
        return a.distance < b.distance;
    return ByDepth(a.collider, b.collider);
}

// Casts against one collider. The ray is cut where it leaves the collider's box, so the hit fraction
// is a fraction of a short segment and the distance keeps float precision however long the ray is.
bool CastAgainst(const ColliderGeometry& g, b2Vec2 origin, b2Vec2 dir, float maxDistance, float& distance, b2Vec2& normal)
{
    float tEnter = 0, tExit = maxDistance;
    for (int axis = 0; axis < 2; ++axis) {
        float o = axis == 0 ? origin.x : origin.y;
        float d = axis == 0 ? dir.x : dir.y;
        float lo = axis == 0 ? g.aabb.lowerBound.x : g.aabb.lowerBound.y;
        float hi = axis == 0 ? g.aabb.upperBound.x : g.aabb.upperBound.y;
        if (d == 0) {
            if (o < lo || o > hi)
                return false;
            continue;
        }
        float t1 = (lo - o) / d, t2 = (hi - o) / d;
        tEnter = std::max(tEnter, std::min(t1, t2));
        tExit = std::min(tExit, std::max(t1, t2));
    }
    if (tEnter > tExit)
        return false;
    float length = std::min(maxDistance, tExit + 1e-4f * (1 + tExit)); // a margin past the box for rounding
    if (!(length > 0))
        return false;
    b2RayCastInput input;
    input.p1 = origin;
    input.p2 = origin + length * dir;
    input.maxFraction = 1;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i < g.ShapeCount(); ++i) {
        b2RayCastOutput out;
        if (g.ShapeAt(i).RayCast(&out, input, Identity(), 0) && out.fraction * length < best) {
            best = out.fraction * length;
            normal = out.normal;
        }
    }
    if (!(best <= maxDistance))
        return false;
    distance = best;
    return true;
}

// Fills state.found with every filtered collider containing the point, in increasing z.
void FindPoint(PhysicsState& s, b2Vec2 point, const ContactFilter2D& filter)
{
    s.Flush();
    s.found.clear();
    struct Query {
        PhysicsState& s;
        b2Vec2 point;
        const ContactFilter2D& filter;
        // The box first: the tree's boxes are fattened and let through more than hit, and the
        // filter and the exact shape each cost a visit elsewhere in memory.
        bool QueryCallback(int32 id)
        {
            const ProxyBox& b = s.BoxAt(id);
            if (BoxContains(b.aabb, point))
                Consider(b);
            return true;
        }
        // Out of line: small enough a callback, the compiler keeps the tree walk's own stack
        // inline, which is about a tenth of the query.
        [[gnu::noinline]] void Consider(const ProxyBox& b)
        {
            if (Passes(b, filter) && (b.fillsBox || Contains(Geo(*b.collider), point)))
                s.found.push_back({b.z, b.collider});
        }
    } query{s, point, filter};
    b2AABB box;
    box.lowerBound = box.upperBound = point;
    s.tree.Query(&query, box);
    std::sort(s.found.begin(), s.found.end());
}

// FindPoint's hits as RaycastHit2D, in state.hits.
void CollectPoint(PhysicsState& s, b2Vec2 point, const ContactFilter2D& filter, Vector2 normal)
{
    FindPoint(s, point, filter);
    s.hits.clear();
    for (const DepthHit& h : s.found)
        s.hits.push_back({h.collider, FromB2(point), normal, 0});
}

// Fills state.hits with every filtered collider the ray meets, nearest first.
void CollectRay(PhysicsState& s, Vector2 origin, Vector2 direction, const ContactFilter2D& filter, float distance)
{
    float len = direction.Magnitude();
    if (!(len > 0) || !std::isfinite(len)) {
        CollectPoint(s, ToB2(origin), filter, Vector2{});
        return;
    }
    b2Vec2 dir(direction.x / len, direction.y / len);
    Vector2 against{-dir.x, -dir.y};
    float maxDistance = std::isnan(distance) ? 0.f : std::clamp(distance, 0.f, Physics2D::MAX_RAY_LENGTH);
    if (maxDistance == 0) {
        // Only what the ray starts in; the tree cannot cast a ray of no length.
        CollectPoint(s, ToB2(origin), filter, against);
        return;
    }
    s.Flush();
    s.hits.clear();
    struct Cast {
        PhysicsState& s;
        b2Vec2 origin, dir;
        float maxDistance;
        Vector2 against;
        const ContactFilter2D& filter;
        float RayCastCallback(const b2RayCastInput& input, int32 id)
        {
            Collider2D* c = s.At(id);
            if (!Passes(*c, filter))
                return input.maxFraction;
            const ColliderGeometry& g = Geo(*c);
            float distance = 0;
            b2Vec2 normal(0, 0);
            if (Contains(g, origin))
                s.hits.push_back({c, FromB2(origin), against, 0});
            else if (CastAgainst(g, origin, dir, maxDistance, distance, normal))
                s.hits.push_back({c, FromB2(origin + distance * dir), FromB2(normal), distance});
            return input.maxFraction; // never clip: every hit is wanted, sorted afterwards
        }
    } cast{s, ToB2(origin), dir, maxDistance, against, filter};
    b2RayCastInput input;
    input.p1 = ToB2(origin);
    input.p2 = input.p1 + maxDistance * dir;
    input.maxFraction = 1;
    s.tree.RayCast(&cast, input);
    std::sort(s.hits.begin(), s.hits.end(), ByDistance);
}

template <class T>
int CopyOut(const std::vector<T>& from, std::span<T> to)
{
    size_t n = std::min(from.size(), to.size());
    std::copy_n(from.begin(), n, to.begin());
    return static_cast<int>(n);
}

} // namespace

// ---------------------------------------------------------------- Collider2D

Collider2D::Collider2D() : geometry(std::make_unique<ColliderGeometry>()) {}

Collider2D::~Collider2D()
{
    PhysicsState::Get().Remove(*this);
    StopListening();
}

void Collider2D::StopListening()
{
    if (listening && object())
        object()->RemoveTransformListener(this);
    listening = false;
}

void Collider2D::SetOffset(Vector2 o)
{
    offsetValue = o;
    ShapeChanged();
}

void Collider2D::ShapeChanged()
{
    geometry->shapeDirty = true;
    moved = true;
    PhysicsState::Get().MarkDirty(*this);
}

void Collider2D::OnCreated()
{
    if (!listening && object()) {
        object()->AddTransformListener(this);
        listening = true;
    }
}

void Collider2D::OnEnabled()
{
    // Loaders and Instantiate write the shape fields straight into the members, past the setters.
    geometry->shapeDirty = true;
    PhysicsState::Get().Add(*this);
}

void Collider2D::OnDisabled() { PhysicsState::Get().Remove(*this); }

void Collider2D::OnDestroyed()
{
    PhysicsState::Get().Remove(*this);
    StopListening();
}

void Collider2D::OnTransformChanged()
{
    moved = true;
    PhysicsState::Get().MarkDirty(*this);
}

void Collider2D::EnsureGeometry() const
{
    ColliderGeometry& g = *geometry;
    const SceneObject* obj = object();
    unsigned stamp = obj ? obj->transform().changeStamp() : 0;
    bool rebuilt = false;
    if (g.shapeDirty) {
        g.outline.clear();
        g.localPieces.clear();
        g.isCircle = false;
        BuildLocalShape(g);
        g.shapeDirty = false;
        rebuilt = true;
    }
    // The stamp also catches moves of colliders that hear none (on templates, before OnCreated).
    if (!rebuilt && !moved && g.built && stamp == g.stamp)
        return;

    Vector3 pos, scale{1, 1, 1};
    Quaternion rot;
    if (obj) {
        const Transform& t = obj->transform();
        pos = t.position();
        rot = t.rotation();
        scale = t.lossyScale();
    }
    // The transform projected on the xy plane: the images of the local x and y axes.
    Vector3 ax = rot * Vector3(1, 0, 0), ay = rot * Vector3(0, 1, 0);
    b2Vec2 cx(ax.x * scale.x, ax.y * scale.x), cy(ay.x * scale.y, ay.y * scale.y);
    b2Vec2 origin(pos.x, pos.y);
    auto toWorld = [&](b2Vec2 p) { return origin + p.x * cx + p.y * cy; };
    // A mirroring transform (negative scale on one axis) turns counter-clockwise pieces clockwise.
    bool mirrored = cx.x * cy.y - cx.y * cy.x < 0;

    g.worldPieces.clear();
    g.pieceBoxes.clear();
    if (g.isCircle) {
        b2Vec2 c = toWorld(g.circleCenter);
        float r = g.circleRadius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        g.worldCircle.m_p = c;
        g.worldCircle.m_radius = r;
        g.aabb.lowerBound = c - b2Vec2(r, r);
        g.aabb.upperBound = c + b2Vec2(r, r);
        g.pieceBoxes.push_back(g.aabb);
    } else {
        std::array<b2Vec2, b2_maxPolygonVertices> w;
        for (const ConvexPiece& piece : g.localPieces) {
            for (int i = 0; i < piece.count; ++i)
                w[static_cast<size_t>(i)] = toWorld(piece.v[static_cast<size_t>(i)]);
            b2PolygonShape shape;
            if (!FillPolygon(shape, w.data(), piece.count, mirrored))
                continue;
            g.worldPieces.push_back(shape);
            g.pieceBoxes.push_back(BoxOf(shape.m_vertices, shape.m_count));
        }
        if (g.outline.empty()) {
            g.aabb.lowerBound = g.aabb.upperBound = origin;
        } else {
            g.aabb.lowerBound = g.aabb.upperBound = toWorld(g.outline[0]);
            for (b2Vec2 p : g.outline) {
                b2Vec2 q = toWorld(p);
                g.aabb.lowerBound = b2Min(g.aabb.lowerBound, q);
                g.aabb.upperBound = b2Max(g.aabb.upperBound, q);
            }
        }
    }
    g.fillsBox = !g.isCircle && g.worldPieces.size() == 1 && FillsItsBox(g.worldPieces[0], g.pieceBoxes[0]);
    g.worldZ = pos.z;
    g.stamp = stamp;
    g.built = true;
    const_cast<Collider2D*>(this)->moved = false;
}

Bounds Collider2D::bounds() const
{
    EnsureGeometry();
    const ColliderGeometry& g = *geometry;
    return Bounds::FromMinMax({g.aabb.lowerBound.x, g.aabb.lowerBound.y, g.worldZ},
                              {g.aabb.upperBound.x, g.aabb.upperBound.y, g.worldZ});
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const
{
    if (proxyId < 0)
        return false;
    EnsureGeometry();
    return Contains(*geometry, ToB2(worldPoint));
}

void Collider2D::CopyShapeFrom(const Collider2D& other) { SetOffset(other.offsetValue); }

// ---------------------------------------------------------------- the kinds

void BoxCollider2D::SetSize(Vector2 s)
{
    sizeValue = s;
    ShapeChanged();
}

void BoxCollider2D::CopyShapeFrom(const Collider2D& other)
{
    if (other.shape() == ColliderShape::Box)
        sizeValue = static_cast<const BoxCollider2D&>(other).sizeValue;
    Collider2D::CopyShapeFrom(other);
}

void BoxCollider2D::BuildLocalShape(ColliderGeometry& g) const
{
    // A negative size is taken as its magnitude; the box has no inside-out.
    float hx = std::fabs(sizeValue.x) * 0.5f, hy = std::fabs(sizeValue.y) * 0.5f;
    b2Vec2 c = ToB2(offsetValue);
    ConvexPiece piece;
    piece.count = 4;
    piece.v = {c + b2Vec2(-hx, -hy), c + b2Vec2(hx, -hy), c + b2Vec2(hx, hy), c + b2Vec2(-hx, hy)};
    g.outline.assign(piece.v.begin(), piece.v.begin() + 4);
    g.localPieces.push_back(piece);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> pts)
{
    pointList = std::move(pts);
    warned = false;
    ShapeChanged();
}

void PolygonCollider2D::CopyShapeFrom(const Collider2D& other)
{
    if (other.shape() == ColliderShape::Polygon) {
        pointList = static_cast<const PolygonCollider2D&>(other).pointList;
        warned = false;
    }
    Collider2D::CopyShapeFrom(other);
}

void PolygonCollider2D::BuildLocalShape(ColliderGeometry& g) const
{
    b2Vec2 off = ToB2(offsetValue);
    for (Vector2 p : pointList)
        g.outline.push_back(ToB2(p) + off);
    std::vector<std::vector<int>> pieces;
    bool simple = DecomposeConvex(pointList, b2_maxPolygonVertices, pieces);
    for (const auto& idx : pieces) {
        ConvexPiece piece;
        piece.count = static_cast<int>(idx.size());
        for (size_t i = 0; i < idx.size(); ++i)
            piece.v[i] = g.outline[static_cast<size_t>(idx[i])];
        g.localPieces.push_back(piece);
    }
    if (!simple && !warned) {
        warned = true;
        std::string who = object() ? " on '" + object()->name() + "'" : std::string();
        Log::Warning("PolygonCollider2D" + who + ": its " + std::to_string(pointList.size()) +
                     " points make no simple polygon; " +
                     (pieces.empty() ? "it has no area" : "only the parts that could be split are solid"));
    }
}

void CircleCollider2D::SetRadius(float r)
{
    radiusValue = r;
    ShapeChanged();
}

void CircleCollider2D::CopyShapeFrom(const Collider2D& other)
{
    if (other.shape() == ColliderShape::Circle)
        radiusValue = static_cast<const CircleCollider2D&>(other).radiusValue;
    Collider2D::CopyShapeFrom(other);
}

void CircleCollider2D::BuildLocalShape(ColliderGeometry& g) const
{
    g.isCircle = true;
    g.circleCenter = ToB2(offsetValue);
    g.circleRadius = std::isfinite(radiusValue) ? std::fabs(radiusValue) : 0.f;
}

// ---------------------------------------------------------------- queries

int Physics2D::OverlapCollider(const Collider2D& collider, const ContactFilter2D& filter, std::span<Collider2D*> results)
{
    PhysicsState& s = PhysicsState::Get();
    s.Flush();
    if (!PhysicsState::Holds(collider))
        return 0;
    const ColliderGeometry& self = Geo(collider);
    s.found.clear();
    struct Query {
        PhysicsState& s;
        const Collider2D& self;
        const ColliderGeometry& geo;
        const ContactFilter2D& filter;
        b2AABB box; // a copy the compiler may keep in registers
        // The tree's boxes are fattened; the exact box weeds out most of what they let through.
        bool QueryCallback(int32 id)
        {
            const ProxyBox& b = s.BoxAt(id);
            if (b.collider != &self && b2TestOverlap(b.aabb, box))
                Consider(b);
            return true;
        }
        // Out of line, as FindPoint's.
        [[gnu::noinline]] void Consider(const ProxyBox& b)
        {
            if (Passes(b, filter) && ((b.fillsBox && geo.fillsBox) || ShapesOverlap(geo, Geo(*b.collider))))
                s.found.push_back({b.z, b.collider});
        }
    } query{s, collider, self, filter, self.aabb};
    s.tree.Query(&query, self.aabb);
    std::sort(s.found.begin(), s.found.end());
    size_t n = std::min(s.found.size(), results.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = s.found[i].collider;
    return static_cast<int>(n);
}

std::vector<RaycastHit2D> Physics2D::PointCastAll(Vector2 point, int layerMask)
{
    PhysicsState& s = PhysicsState::Get();
    CollectPoint(s, ToB2(point), MaskFilter(layerMask), Vector2{});
    return s.hits;
}

int Physics2D::PointCast(Vector2 point, int layerMask, std::span<RaycastHit2D> results)
{
    PhysicsState& s = PhysicsState::Get();
    FindPoint(s, ToB2(point), MaskFilter(layerMask));
    size_t n = std::min(s.found.size(), results.size());
    for (size_t i = 0; i < n; ++i)
        results[i] = {s.found[i].collider, point, Vector2{}, 0};
    return static_cast<int>(n);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask)
{
    PhysicsState& s = PhysicsState::Get();
    FindPoint(s, ToB2(point), MaskFilter(layerMask));
    return s.found.empty() ? nullptr : s.found.front().collider;
}

int Physics2D::Raycast(Vector2 origin, Vector2 direction, const ContactFilter2D& filter, std::span<RaycastHit2D> results,
                       float distance)
{
    PhysicsState& s = PhysicsState::Get();
    CollectRay(s, origin, direction, filter, distance);
    return CopyOut(s.hits, results);
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask)
{
    PhysicsState& s = PhysicsState::Get();
    CollectRay(s, origin, direction, MaskFilter(layerMask), distance);
    return s.hits;
}

int Physics2D::ColliderCount() { return PhysicsState::Get().count; }

void RegisterPhysicsComponents()
{
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<PolygonCollider2D>("PolygonCollider2D");
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
}

} // namespace engine
