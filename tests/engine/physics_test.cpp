/*
 * Checks the 2D collider queries (overlap, point cast and raycast) against scenes whose answers
 * can be worked out by hand. Each test builds objects in a fresh world, usually through Box, runs
 * static Physics2D queries and compares the names that come back, order included. Overlaps and
 * point casts are ordered by z and then by creation, rays by distance. Changes to transforms,
 * shapes or enabled state are followed directly by a query, with no step between, because queries
 * must see them at once. Further tests cover layer names, field loading and polygons that cannot
 * be built.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Gives each test its own world with one scene. Component kinds are registered first, since one
// test looks them up in the registry by name.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPhysicsComponents();
        world.CreateScene("Test");
    }

    // Makes an object with one box collider centred on pos; z serves as the depth that orders
    // results. The default size of 1 x 1 puts the edges half a unit from the centre, which most
    // expected numbers below rely on.
    BoxCollider2D* Box(const std::string& name, Vector3 pos, Vector2 size = {1, 1}, SceneObject* parent = nullptr)
    {
        SceneObject* o = world.CreateObject(name, parent);
        o->transform().SetPosition(pos);
        auto* c = o->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        return c;
    }

    // Takes either ray hits or collider pointers. The branch has to be if constexpr because
    // neither expression compiles for the other element type.
    template <class C>
    static std::vector<std::string> Names(const std::vector<C>& list)
    {
        std::vector<std::string> out;
        for (const auto& c : list) {
            if constexpr (std::is_same_v<C, RaycastHit2D>)
                out.push_back(c.collider->name());
            else
                out.push_back(c->name());
        }
        return out;
    }

    // Goes through the buffer form of the query, so no more than 50 results can come back; a test
    // that expects more needs a larger array. The count n, not the array size, says how many
    // entries are filled.
    std::vector<std::string> Overlaps(const Collider2D& c, const ContactFilter2D& f = ContactFilter2D::NoFilter())
    {
        std::array<Collider2D*, 50> buffer{};
        int n = Physics2D::OverlapCollider(c, f, buffer);
        return Names(std::vector<Collider2D*>(buffer.begin(), buffer.begin() + n));
    }

    World world;
};

// Compares with a tolerance because rotation and scaling leave small rounding errors that an exact
// comparison would reject.
void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(PhysicsTest, OverlapsComeInIncreasingZAndEqualDepthsInCreationOrder)
{
    // Covers -1 to 1 on both axes. It is the collider asking, so it does not appear in its own
    // overlap results, though point casts do return it.
    auto* query = Box("query", {0, 0, 0}, {2, 2});
    // Its left edge is at 2.5, clear of the query, so it must be missing from the list.
    Box("far", {3, 0, 4});
    Box("z=-1 a", {0.5f, 0, -1});
    Box("z=2", {0, 0.5f, 2});
    // Many equal depths, scattered so that the tree does not hand them back in creation order.
    for (int i = 0; i < 6; ++i)
        Box("z=1 #" + std::to_string(i), {(i % 2 ? -0.6f : 0.6f), (i % 3 - 1) * 0.7f, 1});
    // Created after all the z=1 boxes but expected before them: depth decides first, and creation
    // order only breaks ties, here with "z=-1 a".
    Box("z=-1 b", {-0.5f, 0, -1});
    // 1.5 - 0.5 = 1, exactly the query's right edge, and touching counts as overlapping.
    Box("touching", {1.5f, 0, 5}); // shares the query's right edge

    EXPECT_THAT(Overlaps(*query), ElementsAre("z=-1 a", "z=-1 b", "z=1 #0", "z=1 #1", "z=1 #2", "z=1 #3", "z=1 #4",
                                              "z=1 #5", "z=2", "touching"));

    // A short buffer keeps the nearest the camera and answers how many it holds.
    std::array<Collider2D*, 3> small{};
    // Ten boxes match but three fit. They must be the first three of the sorted list, not the
    // first three the search happens to meet.
    ASSERT_EQ(Physics2D::OverlapCollider(*query, {}, small), 3);
    EXPECT_EQ(small[0]->name(), "z=-1 a");
    EXPECT_EQ(small[2]->name(), "z=1 #0");
    EXPECT_EQ(Physics2D::OverlapCollider(*query, {}, std::span<Collider2D*>{}), 0);

    // Point casts order the same way.
    EXPECT_THAT(Names(Physics2D::PointCastAll({0.3f, 0.1f})), ElementsAre("z=-1 a", "query", "z=1 #4", "z=2"));
    // The single form gives the first entry of the ordered list above, and null where no collider
    // covers the point.
    EXPECT_EQ(Physics2D::OverlapPoint({0.3f, 0.1f})->name(), "z=-1 a");
    EXPECT_EQ(Physics2D::OverlapPoint({50, 50}), nullptr);
}

TEST_F(PhysicsTest, RaysReportNearestFirstWithPointNormalAndDistance)
{
    // Created out of distance order, all at the same depth, so a result sorted by creation would
    // fail the check below.
    Box("at 5", {5, 0, 0});
    Box("at 2", {2, 0, 0});
    Box("at 8", {8, 0, 0});
    Box("off the ray", {5, 3, 0});

    std::vector<RaycastHit2D> all = Physics2D::RaycastAll({0, 0}, {3, 0}); // direction need not be unit
    ASSERT_THAT(Names(all), ElementsAre("at 2", "at 5", "at 8"));
    // The near edge of the box at 2 is at 1.5. The distance is in world units: the direction (3,
    // 0) does not scale it down to 0.5.
    EXPECT_FLOAT_EQ(all[0].distance, 1.5f);
    EXPECT_FLOAT_EQ(all[1].distance, 4.5f);
    EXPECT_FLOAT_EQ(all[2].distance, 7.5f);
    ExpectNear(all[1].point, {4.5f, 0});
    // The left side is struck, and its normal points back towards the start of the ray.
    ExpectNear(all[1].normal, {-1, 0});

    std::array<RaycastHit2D, 2> two{};
    // "at 5" was created first, but a buffer of two must still be filled with the two nearest hits
    // in order.
    ASSERT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, {}, two), 2);
    EXPECT_EQ(two[1].collider->name(), "at 5");

    // A length of 5 reaches the edge at 4.5 and stops short of the one at 7.5.
    EXPECT_THAT(Names(Physics2D::RaycastAll({0, 0}, {1, 0}, 5.f)), ElementsAre("at 2", "at 5"));
    EXPECT_THAT(Names(Physics2D::RaycastAll({0, 0}, {-1, 0})), IsEmpty());

    // Far from the origin and with an unlimited length the distance keeps its precision.
    Box("far away", {20000, 0, 0});
    std::vector<RaycastHit2D> far = Physics2D::RaycastAll({9000, 0}, {1, 0});
    ASSERT_THAT(Names(far), ElementsAre("far away"));
    // 20000 - 0.5 - 9000 = 10999.5. The start is past the boxes near the origin, so this is the
    // one hit.
    EXPECT_NEAR(far[0].distance, 10999.5f, 1e-2f);

    // A zero direction is a point cast.
    EXPECT_THAT(Names(Physics2D::RaycastAll({5.2f, 3.1f}, {0, 0}, 500)), ElementsAre("off the ray"));
}

TEST_F(PhysicsTest, RayStartingInsideHitsAtDistanceZero)
{
    // The maker is a plain function pointer, which lambdas without captures convert to, so one
    // loop can run the same checks on each shape kind.
    struct Case {
        const char* kind;
        Collider2D* (*make)(SceneObject&);
    };
    const Case cases[] = {
        {"box", [](SceneObject& o) -> Collider2D* { return o.AddComponent<BoxCollider2D>(); }},
        {"circle", [](SceneObject& o) -> Collider2D* { return o.AddComponent<CircleCollider2D>(); }},
        {"polygon", [](SceneObject& o) -> Collider2D* { return o.AddComponent<PolygonCollider2D>(); }},
    };
    // The top is at -5 + 0.5 = -4.5, so a ray going down from y = 0.1 meets it after 4.6. It shows
    // that starting inside one shape does not end the search.
    Box("ground", {0, -5, 0}, {10, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SceneObject* o = world.CreateObject(c.kind);
        Collider2D* col = c.make(*o);
        std::vector<RaycastHit2D> hits = Physics2D::RaycastAll({0.2f, 0.1f}, {0, -1});
        ASSERT_THAT(Names(hits), ElementsAre(c.kind, "ground"));
        // Compared exactly: a start inside is reported as zero, with the start itself as the hit
        // point, not as the distance to the far side.
        EXPECT_EQ(hits[0].distance, 0.f);
        ExpectNear(hits[0].point, {0.2f, 0.1f});
        EXPECT_NEAR(hits[1].distance, 4.6f, 1e-4f);
        // Even a ray of no length finds what it starts in.
        EXPECT_THAT(Names(Physics2D::RaycastAll({0.2f, 0.1f}, {0, -1}, 0.f)), ElementsAre(c.kind));
        // Without this the next kind would share the spot with this one, and the ray would return
        // both.
        world.DestroyImmediate(col->object());
    }
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveObjectsAreNeverReturned)
{
    auto* query = Box("query", {0, 0, 0}, {4, 4});
    auto* disabled = Box("disabled", {0, 0, 1});
    SceneObject* parent = world.CreateObject("parent");
    auto* child = Box("child", {0, 0, 2}, {1, 1}, parent);
    auto* plain = Box("plain", {0, 0, 3});
    // Counts are compared with this starting value, so the test does not depend on the absolute
    // number.
    int before = Physics2D::ColliderCount();

    disabled->SetEnabled(false);
    // The child's own flags are untouched; it drops out because an ancestor is inactive.
    parent->SetActive(false);
    EXPECT_EQ(Physics2D::ColliderCount(), before - 2);

    EXPECT_THAT(Overlaps(*query), ElementsAre("plain"));
    EXPECT_THAT(Names(Physics2D::PointCastAll({0, 0})), ElementsAre("query", "plain"));
    // From y = 5 the ray meets the query's top at 2 and then the plain box's top at 0.5. The two
    // colliders that are out would have lain on the same line.
    EXPECT_THAT(Names(Physics2D::RaycastAll({0, 5}, {0, -1})), ElementsAre("query", "plain"));
    EXPECT_FALSE(disabled->OverlapPoint({0, 0}));
    // A disabled query collider takes part in nothing either.
    EXPECT_THAT(Overlaps(*disabled), IsEmpty());

    // Moves made while out of the state are seen when they come back.
    disabled->transform().SetPosition({1.5f, 0, 1});
    disabled->SetEnabled(true);
    parent->SetActive(true);
    EXPECT_THAT(Overlaps(*query), ElementsAre("disabled", "child", "plain"));
    // The moved box covers x from 1 to 2, while the old one ended at 0.5, so this point is inside
    // only if the move was picked up.
    EXPECT_TRUE(disabled->OverlapPoint({1.9f, 0}));

    world.DestroyImmediate(plain->object());
    world.DestroyImmediate(child); // the component alone
    EXPECT_THAT(Overlaps(*query), ElementsAre("disabled"));
    // Both colliders came back and two others were destroyed, so the count is two below the start
    // again.
    EXPECT_EQ(Physics2D::ColliderCount(), before - 2);
}

TEST_F(PhysicsTest, BoundsFollowRotationScaleAndOffsetEvenWhenDisabled)
{
    // Center and size are the expected world bounds. For the quarter turn, the offset (1, 0)
    // scales to (2, 0) and turns to (0, 2), so the centre goes from (3, 4) to (3, 6). The size 2 x
    // 1 scales to 4 x 3 and turns to 3 x 4. The eighth turn gives (2 + 1) * 0.7071 = 2.1213 on
    // both axes.
    struct Case {
        const char* what;
        float angle;
        Vector3 scale;
        Vector2 offset;
        Vector2 center, size;
    };
    // A 2 x 1 box at (3, 4).
    const Case cases[] = {
        {"plain", 0, {1, 1, 1}, {0, 0}, {3, 4}, {2, 1}},
        {"quarter turn and scale", 90, {2, 3, 1}, {1, 0}, {3, 6}, {3, 4}},
        {"eighth turn", 45, {1, 1, 1}, {0, 0}, {3, 4}, {2.1213203f, 2.1213203f}},
        {"mirrored", 0, {-1, 1, 1}, {1, 0}, {2, 4}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = Box(c.what, {3, 4, 7}, {2, 1});
        box->SetOffset(c.offset);
        box->transform().SetLocalScale(c.scale);
        box->transform().SetRotation(Quaternion::Euler(0, 0, c.angle));
        Bounds b = box->bounds();
        ExpectNear(b.center.XY(), c.center);
        ExpectNear(b.size().XY(), c.size);
        // The depth comes from the object's z and has to survive in the bounds, as sorting in a
        // later test reads it from there.
        EXPECT_FLOAT_EQ(b.center.z, 7);
        // The exact shape agrees with the box: its centre is inside, outside the box is outside.
        EXPECT_TRUE(box->OverlapPoint(c.center));
        EXPECT_FALSE(box->OverlapPoint(c.center + Vector2{c.size.x / 2 + 0.01f, 0}));

        box->SetEnabled(false);
        // The move from x = 3 to 13 happens while disabled, so bounds must be worked out from the
        // current transform rather than from the last live state.
        box->transform().SetPosition({13, 4, 7});
        ExpectNear(box->bounds().center.XY(), c.center + Vector2{10, 0});
        world.DestroyImmediate(box->object());
    }

    // A circle under non-uniform scale keeps the larger scale.
    SceneObject* o = world.CreateObject("circle");
    o->transform().SetLocalScale({1, 3, 1});
    auto* circle = o->AddComponent<CircleCollider2D>();
    circle->SetRadius(1);
    // The larger scale 3 makes the radius 3, hence 6 x 6. The point (2.5, 0) is inside, but (2.5,
    // 2) is about 3.2 from the centre: outside the circle although inside its bounds.
    ExpectNear(circle->bounds().size().XY(), {6, 6});
    EXPECT_TRUE(circle->OverlapPoint({2.5f, 0}));
    EXPECT_FALSE(circle->OverlapPoint({2.5f, 2}));

    // A template's collider (never live, no hooks) still answers its bounds.
    SceneObject detached("template");
    auto* t = detached.AddComponent<BoxCollider2D>();
    detached.transform().SetPosition({-5, 0, 0});
    ExpectNear(t->bounds().center.XY(), {-5, 0});
}

TEST_F(PhysicsTest, OverlapsAndPointsTestTheShapesNotTheirBoxes)
{
    auto* diamond = Box("diamond", {0, 0, 0}, {2, 2});
    diamond->transform().SetRotation(Quaternion::Euler(0, 0, 45)); // corners on the axes at 1.414
    // The diamond is the area where |x| + |y| is at most 1.414. This box's nearest corner is (0.9,
    // 0.9), with a sum of 1.8, so the shapes are apart.
    auto* corner = Box("near a corner", {1.1f, 1.1f, 0}, {0.4f, 0.4f}); // inside the diamond's box only
    SceneObject* o = world.CreateObject("round");
    o->transform().SetPosition({-0.9f, 0.9f, 0});
    auto* round = o->AddComponent<CircleCollider2D>();
    // The centre lies (1.8 - 1.414) / 1.414 = 0.273 from the diamond's edge, so a radius of 0.265
    // leaves a gap of about 0.008. A test that counted the skin as part of the shape would report
    // a hit.
    round->SetRadius(0.265f); // 8 mm short of the diamond's edge, within Box2D's polygon skin

    EXPECT_THAT(Overlaps(*diamond), IsEmpty());
    EXPECT_THAT(Names(Physics2D::PointCastAll({1.2f, 1.2f})), ElementsAre("near a corner"));
    EXPECT_EQ(Physics2D::OverlapPoint({1.2f, -1.2f}), nullptr);

    // An unrotated query box against a turned one: the turned one's box is not its shape.
    EXPECT_THAT(Overlaps(*corner), IsEmpty());

    // The nearest corner is now (0.65, 0.65), whose sum of 1.3 is below 1.414, and the radius set
    // next exceeds the 0.273 gap. Both must now be found.
    corner->transform().SetPosition({0.85f, 0.85f, 0});
    round->SetRadius(0.3f);
    EXPECT_THAT(Overlaps(*diamond), ElementsAre("near a corner", "round"));
    // The circle sits on the other side of the diamond, so it is not among the corner box's
    // overlaps.
    EXPECT_THAT(Overlaps(*corner), ElementsAre("diamond"));
}

// Unrotated boxes are decided by their boxes alone. On a quarter-unit grid many of them share
// edges and corners exactly, and the probe points fall on edges: touching counts, for overlaps and
// points alike, and the order is depth, then creation.
TEST_F(PhysicsTest, UnrotatedBoxesAnswerAsTheirBoundsDoEdgesIncluded)
{
    // Kept in creation order; the expected lists depend on that for boxes of equal depth.
    std::vector<BoxCollider2D*> boxes;
    SceneObject* scaled = world.CreateObject("scaled parent");
    scaled->transform().SetLocalScale({2, -1, 1}); // mirrors its children: still unrotated boxes
    // A fixed seed and a small generator of its own give the same layout on each run and platform.
    // The unsigned multiply wraps by definition, which the sequence relies on.
    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        // Yields 0 to n - 1 from the upper bits, because the low bits of this kind of generator
        // repeat after short cycles.
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int i = 0; i < 120; ++i) {
        // Braces evaluate their items left to right, so the draws happen in a fixed order;
        // function arguments would not promise that. Quarter steps, and the eighths from halving a
        // size, are exact in a float, so shared edges really are equal.
        Vector3 at{next(40) * 0.25f, next(40) * 0.25f, static_cast<float>(next(3))};
        Vector2 size{(1 + next(8)) * 0.25f, (1 + next(8)) * 0.25f};
        auto* b = Box("box " + std::to_string(i), at, size, i % 4 == 0 ? scaled : nullptr);
        if (i % 7 == 0)
            b->transform().SetLocalScale({-1, 1, 1});
        boxes.push_back(b);
    }
    // One box is switched off by its own flag and the next through its object, so both ways of
    // being out are covered.
    boxes[5]->SetEnabled(false);
    boxes[6]->object()->SetActive(false);

    auto live = [&](const BoxCollider2D* b) { return b->enabled() && b->object()->activeInHierarchy(); };
    // A brute-force answer to compare with: it scans all the boxes, keeps the live ones whose
    // bounds pass the given test and returns their names in the promised order. It uses neither
    // the tree nor the exact shapes.
    auto expected = [&](auto&& hit) {
        std::vector<const BoxCollider2D*> out;
        for (const BoxCollider2D* b : boxes)
            if (live(b) && hit(b->bounds()))
                out.push_back(b);
        // The stable sort compares z alone and leaves equal depths in the order they were added,
        // which is creation order. A plain sort could mix them.
        std::stable_sort(out.begin(), out.end(), [](const BoxCollider2D* a, const BoxCollider2D* b) {
            return a->bounds().center.z < b->bounds().center.z;
        });
        std::vector<std::string> names;
        for (const BoxCollider2D* b : out)
            names.push_back(b->name());
        return names;
    };
    for (const BoxCollider2D* q : boxes) {
        SCOPED_TRACE(q->name());
        Bounds qb = q->bounds();
        std::vector<std::string> want;
        // A query box that is out of the world overlaps nothing, so its wanted list stays empty.
        if (live(q))
            want = expected([&](const Bounds& b) {
                // Two ranges meet when each starts no later than the other ends. Using <= makes a
                // shared edge or a single shared corner count.
                return b.min().x <= qb.max().x && qb.min().x <= b.max().x && b.min().y <= qb.max().y &&
                       qb.min().y <= b.max().y;
            });
        // A box passes this test against itself, but the query leaves the asking collider out.
        // Erasing by name works because the index makes the names unique.
        std::erase(want, q->name());
        EXPECT_EQ(Overlaps(*q), want);
    }
    for (int i = 0; i < 100; ++i) {
        // The points share the boxes' grid and run up to 10.75, a little beyond the last possible
        // box centre at 9.75.
        Vector2 p{next(44) * 0.25f, next(44) * 0.25f};
        SCOPED_TRACE(testing::Message() << "point " << p.x << ", " << p.y);
        EXPECT_EQ(Names(Physics2D::PointCastAll(p)), expected([&](const Bounds& b) {
                      return p.x >= b.min().x && p.x <= b.max().x && p.y >= b.min().y && p.y <= b.max().y;
                  }));
    }
}

TEST_F(PhysicsTest, ConcavePolygonIsSolidOnlyOutsideItsNotch)
{
    // A U: the notch is x in (1, 2), y in (1, 3).
    const std::vector<Vector2> u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // Winding and mirroring are varied because both change which side of an edge is the inside,
    // and the answers must not depend on it.
    struct Case {
        const char* what;
        bool clockwise;
        float scaleX; // -1 mirrors the U to x in (-3, 0)
    };
    for (const Case& c : {Case{"counter-clockwise", false, 1}, Case{"clockwise", true, 1}, Case{"mirrored", false, -1}}) {
        SCOPED_TRACE(c.what);
        SceneObject* o = world.CreateObject("U");
        o->transform().SetLocalScale({c.scaleX, 1, 1});
        auto* poly = o->AddComponent<PolygonCollider2D>();
        poly->SetPoints(c.clockwise ? std::vector<Vector2>(u.rbegin(), u.rend()) : u);
        // Mirrors a test point along with the shape, so the same checks serve all cases: (1.5, 2)
        // becomes (-1.5, 2) when scaleX is -1.
        auto at = [&](float x, float y) { return Vector2{x * c.scaleX, y}; };

        EXPECT_FALSE(poly->OverlapPoint(at(1.5f, 2)));
        EXPECT_TRUE(poly->OverlapPoint(at(0.5f, 2)));
        EXPECT_TRUE(poly->OverlapPoint(at(1.5f, 0.5f)));
        EXPECT_THAT(Names(Physics2D::PointCastAll(at(1.5f, 2))), IsEmpty());
        EXPECT_FLOAT_EQ(poly->bounds().size().x, 3);

        // Covers y from 1.75 to 2.25, while the circle below starts at 2.3. They miss each other
        // as well as the walls, so both overlap lists have to be empty.
        auto* inNotch = Box("in notch", {at(1.5f, 2).x, 2, 0}, {0.5f, 0.5f});
        SceneObject* co = world.CreateObject("round in notch");
        co->transform().SetPosition({at(1.5f, 2.6f).x, 2.6f, 0});
        co->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
        EXPECT_THAT(Overlaps(*poly), IsEmpty());
        EXPECT_THAT(Overlaps(*inNotch), IsEmpty());

        inNotch->transform().SetPosition({at(0.5f, 2).x, 2, 0}); // into the left arm
        EXPECT_THAT(Overlaps(*inNotch), ElementsAre("U"));

        // A ray down the notch stops at its floor, not at the top of the box around the U.
        std::vector<RaycastHit2D> down = Physics2D::RaycastAll(at(1.5f, 5), {0, -1});
        // The box was moved into the arm and is out of the ray's way. The circle's top at 2.9 is
        // met first, then the notch floor at y = 1, which is 5 - 1 = 4 from the start. The top of
        // the U's bounds would have given 2.
        ASSERT_THAT(Names(down), ElementsAre("round in notch", "U"));
        EXPECT_NEAR(down[1].distance, 4, 1e-4f);
        ExpectNear(down[1].normal, {0, 1});

        // Each round puts its objects in the same places, so leftovers would show up in the next
        // round's results.
        world.DestroyImmediate(o);
        world.DestroyImmediate(inNotch->object());
        world.DestroyImmediate(co);
    }
}

TEST_F(PhysicsTest, PolygonsWithMoreCornersThanAPieceHoldAreSplitWithoutLoss)
{
    // A 16-gon (more than a Box2D polygon takes) and a five-pointed star (concave, ten corners).
    std::vector<Vector2> round, star;
    for (int i = 0; i < 16; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / 16;
        round.push_back({2 * std::cos(a), 2 * std::sin(a)});
    }
    for (int i = 0; i < 10; ++i) {
        // Alternates between radius 2 and 0.8, which gives five tips with five notches between
        // them.
        float a = 6.2831853f * static_cast<float>(i) / 10, r = i % 2 ? 0.8f : 2.f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (const auto& [what, points] : {std::pair{"16-gon", round}, std::pair{"star", star}}) {
        SCOPED_TRACE(what);
        SceneObject* o = world.CreateObject(what);
        auto* poly = o->AddComponent<PolygonCollider2D>();
        poly->SetPoints(points);
        bool isStar = points.size() == 10;
        for (int i = 0; i < 10; ++i) {
            // The probes go out in ten directions, 36 degrees apart, at three distances. 0.5 is
            // inside both shapes and 2.05 is outside both. 1.5 lies beyond a notch at 0.8 but
            // within a tip at 2, and the 16-gon's edges stay at least 1.96 from the centre. A
            // piece lost in splitting would show as a miss.
            float tip = 6.2831853f * static_cast<float>(i) / 10; // star tips at even i, notches at odd
            Vector2 dir{std::cos(tip), std::sin(tip)};
            EXPECT_TRUE(poly->OverlapPoint(dir * 0.5f)) << i;
            bool notch = isStar && i % 2;
            EXPECT_EQ(poly->OverlapPoint(dir * 1.5f), !notch) << i;
            EXPECT_FALSE(poly->OverlapPoint(dir * 2.05f)) << i;
        }
        world.DestroyImmediate(o);
    }
}

TEST_F(PhysicsTest, MovesAndShapeChangesAreSeenByTheNextQueryInTheSameFrame)
{
    auto* a = Box("a", {0, 0, 0});
    auto* b = Box("b", {10, 0, 0});
    EXPECT_THAT(Overlaps(*a), IsEmpty());

    // Now covers x from 0 to 1 and so overlaps "a", which ends at 0.5. The query comes straight
    // after the move, with no world step.
    b->transform().SetPosition({0.5f, 0, 0});
    EXPECT_THAT(Overlaps(*a), ElementsAre("b"));
    b->transform().SetPosition({0.5f, 1000, 0}); // far past the tree's fattened box
    EXPECT_THAT(Overlaps(*a), IsEmpty());
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 1000}), b);

    // Moving an ancestor moves the collider below it.
    SceneObject* holder = world.CreateObject("holder");
    auto* c = Box("c", {20, 0, 0}, {1, 1}, holder);
    // The holder stood at the origin when "c" was placed at 20, so moving it to -20 brings "c" to
    // 0, although nothing was called on "c" itself.
    holder->transform().SetPosition({-20, 0, 0});
    EXPECT_THAT(Overlaps(*a), ElementsAre("c"));

    // Shape setters.
    c->SetOffset({5, 0});
    EXPECT_THAT(Overlaps(*a), IsEmpty());
    // The offset had put "c" at 4.5 to 5.5. A width of 12 stretches "a" to 6, which reaches it
    // again, while "b" is still far away at y = 1000.
    a->SetSize({12, 1});
    EXPECT_THAT(Overlaps(*a), ElementsAre("c"));

    // Inside a frame too: a component that moves something and queries at once sees the move.
    world.Step();
    b->transform().SetPosition({0, 0, 0});
    // "b" and "c" have the same depth, so creation order puts "b" first.
    EXPECT_THAT(Overlaps(*a), ElementsAre("b", "c"));
}

TEST_F(PhysicsTest, TriggerLayerAndDepthFilters)
{
    // All the boxes below lie inside this one in x and y and differ in depth, layer or trigger
    // flag, so any that is missing was removed by the filter.
    auto* query = Box("query", {0, 0, 0}, {4, 4});
    auto* trigger = Box("trigger", {0, 0, 1});
    trigger->SetIsTrigger(true);
    auto* l8 = Box("layer 8", {0, 0, 2});
    l8->object()->SetLayer(LayerMask::NameToLayer("Layer_8"));
    auto* l9 = Box("layer 9", {0, 0, 3});
    l9->object()->SetLayer(9);
    Box("deep", {0, 0, 40});

    // Without a filter triggers are included; leaving them out has to be asked for, as done next.
    EXPECT_THAT(Overlaps(*query), ElementsAre("trigger", "layer 8", "layer 9", "deep"));
    ContactFilter2D noTriggers;
    noTriggers.useTriggers = false;
    EXPECT_THAT(Overlaps(*query, noTriggers), ElementsAre("layer 8", "layer 9", "deep"));
    EXPECT_THAT(Overlaps(*query, ContactFilter2D().SetLayerMask(LayerMask::GetMask({"Layer_8"}))), ElementsAre("layer 8"));
    // Both ends of the depth range count: the trigger is at exactly 1 and layer 9 at exactly 3,
    // while "deep" at 40 falls out.
    EXPECT_THAT(Overlaps(*query, ContactFilter2D().SetDepth(1, 3)), ElementsAre("trigger", "layer 8", "layer 9"));

    EXPECT_THAT(Names(Physics2D::PointCastAll({0, 0}, LayerMask::GetMask({"Layer_9"}))), ElementsAre("layer 9"));
    std::array<RaycastHit2D, 10> hits{};
    int n = Physics2D::Raycast({0, 5}, {0, -1}, ContactFilter2D().SetLayerMask(LayerMask::GetMask({"Layer_8"})), hits);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(hits[0].collider, l8);
    // The ray passes the query box and the trigger without reporting them, and meets layer 8's top
    // edge at 0.5 after 5 - 0.5.
    EXPECT_FLOAT_EQ(hits[0].distance, 4.5f);
    n = Physics2D::Raycast({0, 5}, {0, -1}, noTriggers, hits);
    EXPECT_EQ(n, 4); // the query box, both layers, deep
}

TEST(LayerMaskTest, NamesAndMasks)
{
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Layer_8"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Layer_9"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1); // unnamed layers do not all answer to ""
    EXPECT_EQ(LayerMask::LayerToName(9), "Layer_9");
    EXPECT_EQ(LayerMask::LayerToName(5), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // A mask has one bit per layer number. The unknown name adds no bit, where shifting by its -1
    // would be undefined.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Layer_9", "Nothing"}), 1 | (1 << 9));

    LayerMask::SetLayerName(12, "Water");
    EXPECT_EQ(LayerMask::GetMask({"Water", "Layer_8"}), (1 << 12) | (1 << 8));
    LogCapture log;
    // Masks have 32 bits, so 31 is the last usable layer. The name is refused with a log line and
    // cannot be looked up afterwards.
    LayerMask::SetLayerName(32, "Beyond");
    EXPECT_EQ(log.Count("out of range"), 1);
    EXPECT_EQ(LayerMask::NameToLayer("Beyond"), -1);
}

TEST_F(PhysicsTest, RegisteredKindsLoadTheirFieldsAndCopyShapesByKind)
{
    const ComponentType* type = ComponentRegistry::Find("PolygonCollider2D");
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(ComponentRegistry::Find("BoxCollider2D") && ComponentRegistry::Find("CircleCollider2D"));
    for (const char* field : {"offset", "isTrigger", "points"})
        EXPECT_NE(type->FindField(field), nullptr) << field;
    EXPECT_NE(ComponentRegistry::Find("BoxCollider2D")->FindField("size"), nullptr);
    EXPECT_NE(ComponentRegistry::Find("CircleCollider2D")->FindField("radius"), nullptr);

    // As a loader does: fields are written straight into a new component, hooks run afterwards.
    std::unique_ptr<Component> made = type->create();
    // Each field reads from a JSON node into the component and writes back out, which is how saved
    // data reaches a collider without its setters being called.
    FieldContext ctx;
    type->FindField("points")->read(*made, JsonNode::Parse("[[0,0],[4,0],[0,4]]").node, ctx);
    type->FindField("offset")->read(*made, JsonNode::Parse("[10, 0]").node, ctx);
    type->FindField("isTrigger")->read(*made, JsonNode(true), ctx);
    SceneObject* o = world.CreateObject("loaded");
    // Ownership moves to the object here. The cast is sound because the component was created by
    // the type found as PolygonCollider2D.
    auto* poly = static_cast<PolygonCollider2D*>(o->AddComponent(std::move(made)));
    EXPECT_TRUE(poly->isTrigger());
    // With the offset of 10 taken off, this is (1, 1) in the triangle, where x + y may reach 4.
    // The next point becomes (3, 3), whose sum of 6 is past the slanted side.
    EXPECT_TRUE(poly->OverlapPoint({11, 1}));
    EXPECT_FALSE(poly->OverlapPoint({13, 3})); // beyond the hypotenuse
    // The points are written as they were read, without the offset mixed in, so saving and loading
    // again does not shift the shape.
    EXPECT_EQ(type->FindField("points")->write(*poly).ToString(), "[[0,0],[4,0],[0,4]]");

    // Copying: the shape only from the same kind, the offset always, the flags never.
    SceneObject* other = world.CreateObject("copies");
    auto* box = other->AddComponent<BoxCollider2D>();
    auto* source = Box("source", {0, 0, 0}, {3, 2});
    source->SetOffset({1, 1});
    source->SetIsTrigger(true);
    box->CopyShapeFrom(*source);
    EXPECT_EQ(box->size(), (Vector2{3, 2}));
    EXPECT_EQ(box->offset(), (Vector2{1, 1}));
    EXPECT_FALSE(box->isTrigger());
    box->CopyShapeFrom(*poly);
    // A polygon has no size to give, so the box keeps 3 x 2 from the earlier copy and takes over
    // just the offset.
    EXPECT_EQ(box->size(), (Vector2{3, 2}));
    EXPECT_EQ(box->offset(), (Vector2{10, 0}));
    // At offset (10, 0) the 3 x 2 box covers x from 8.5 to 11.5 and y from -1 to 1.
    EXPECT_TRUE(box->OverlapPoint({11.4f, 0.9f})); // the copy is seen at once
}

TEST_F(PhysicsTest, BadPolygonsLogOnceAndStayHarmless)
{
    // Three ways to enclose no usable area: too few points, no width, and edges that cross, as the
    // bow tie's do at (1, 1).
    struct Case {
        const char* what;
        std::vector<Vector2> points;
    };
    const Case cases[] = {
        {"two points", {{0, 0}, {1, 1}}},
        {"all on a line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened before the points are set, so the message is counted whether it is logged at once
        // or when the shape is first needed.
        LogCapture log;
        SceneObject* o = world.CreateObject(c.what);
        auto* poly = o->AddComponent<PolygonCollider2D>();
        poly->SetPoints(c.points);
        Bounds b = poly->bounds();
        // Bounds still span the given points, the narrowest case being 1 wide. The query results
        // that follow are thrown away, as it matters only that the calls return.
        EXPECT_GE(b.size().x, 1);
        (void)Physics2D::PointCastAll({0.5f, 0.5f});
        (void)Physics2D::RaycastAll({-1, 0.25f}, {1, 0});
        (void)Overlaps(*poly);
        poly->SetEnabled(false);
        // Coming back into the world may build the shape again, and that must not repeat the
        // message: the count below has to stay at one.
        poly->SetEnabled(true);
        (void)Physics2D::PointCastAll({0.5f, 0.5f});
        EXPECT_EQ(log.Count("make no simple polygon"), 1);
        world.DestroyImmediate(o);
    }
}

} // namespace
