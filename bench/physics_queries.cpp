// Overlap and point-cast cost against the number of colliders, with about ten hits per query
// whatever the count, so that the figures show the broadphase and not the result size. A query must
// cost about the same at 10,000 colliders as at 1,000 (at most three times as much), and a warm query
// must allocate nothing: both are reported as counters ("allocs" must read 0).
//
// The yardstick: the same queries straight on a b2DynamicTree holding the same boxes, doing the
// least work that gives the same answer (the tree walk, the layer mask, the exact box test, the hits
// ordered by depth and copied out). The engine's overlap and point cast must cost at most 1.2 times
// theirs at the same count ("ratio" of BM_*AgainstRawTree).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <box2d/b2_dynamic_tree.h>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

#include "allocation_counter.h"

namespace {

using namespace engine;

constexpr int FIELD_LAYER = 0;
constexpr int PROBE_LAYER = 9;
constexpr int PROBES = 256;
// Boxes of side sqrt(10) on a grid of spacing 1: every point lies in about ten of them.
const float BOX_SIDE = std::sqrt(10.f);

// A square field of `count` boxes at random depths, plus small probe boxes at random points inside
// it (away from the edge, where fewer boxes cover a point).
struct Field {
    explicit Field(int count)
    {
        world.CreateScene("Bench");
        int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> depth(-10, 10);
        for (int i = 0; i < count; ++i) {
            SceneObject* o = world.CreateObject("box");
            o->SetLayer(FIELD_LAYER);
            o->transform().SetPosition({static_cast<float>(i % side), static_cast<float>(i / side), depth(rng)});
            Added(o->AddComponent<BoxCollider2D>())->SetSize({BOX_SIDE, BOX_SIDE});
        }
        float rows = static_cast<float>((count + side - 1) / side);
        std::uniform_real_distribution<float> x(2.5f, static_cast<float>(side) - 3.5f), y(2.5f, rows - 3.5f);
        for (int i = 0; i < PROBES; ++i) {
            Vector2 p{x(rng), y(rng)};
            points.push_back(p);
            SceneObject* o = world.CreateObject("probe");
            o->SetLayer(PROBE_LAYER);
            o->transform().SetPosition({p.x, p.y, 0});
            auto* c = Added(o->AddComponent<BoxCollider2D>());
            c->SetSize({0.1f, 0.1f});
            probes.push_back(c);
        }
    }

    BoxCollider2D* Added(BoxCollider2D* c)
    {
        all.push_back(c);
        firstBounds.push_back(c->bounds());
        return c;
    }

    World world;
    std::vector<Vector2> points;
    std::vector<Collider2D*> probes;
    std::vector<Collider2D*> all;   // in creation order
    std::vector<Bounds> firstBounds; // each as it was added, at the default size
};

// The field's boxes as plain records in a tree of their own, built from what the engine's
// colliders say they are (bounds, depth, layer, creation order).
//
// The tree is built as the engine's own was: each box inserted as its collider was added (at the
// default size), then moved to the size set on it. A tree's node layout follows its history: one
// built in a single pass from the final boxes answers the same queries in about 60 % of the time
// at 10,000 boxes. With the same history the figures compare the queries, not two trees.
struct RawTree {
    struct Box {
        b2AABB aabb;
        float z = 0;
        unsigned layerBit = 0;
        int order = 0;
        const Collider2D* collider = nullptr; // only to compare answers
    };
    struct Hit {
        const Box* box = nullptr;
        b2Vec2 point;
    };

    explicit RawTree(const Field& field)
    {
        auto toB2 = [](const Bounds& b) {
            b2AABB box;
            box.lowerBound = {b.min().x, b.min().y};
            box.upperBound = {b.max().x, b.max().y};
            return box;
        };
        boxes.resize(field.all.size()); // whole before the tree takes pointers into it
        std::vector<int> ids;
        for (size_t i = 0; i < field.all.size(); ++i) {
            const Collider2D* c = field.all[i];
            Box& box = boxes[i];
            box.aabb = toB2(c->bounds());
            box.z = c->bounds().center.z;
            box.layerBit = 1u << c->object()->layer();
            box.order = c->GetInstanceID();
            box.collider = c;
            ids.push_back(tree.CreateProxy(toB2(field.firstBounds[i]), &box));
        }
        for (size_t i = 0; i < boxes.size(); ++i)
            tree.MoveProxy(ids[i], boxes[i].aabb, b2Vec2(0, 0));
        for (const Collider2D* p : field.probes)
            for (const Box& b : boxes)
                if (b.collider == p)
                    probes.push_back(&b);
        found.reserve(64);
        hits.reserve(64);
    }

    static bool ByDepth(const Box* a, const Box* b) { return a->z != b->z ? a->z < b->z : a->order < b->order; }

    int Overlap(const b2AABB& probe, const Box* self, unsigned mask, std::span<const Box*> out)
    {
        found.clear();
        struct Query {
            RawTree& t;
            const b2AABB& probe;
            const Box* self;
            unsigned mask;
            bool QueryCallback(int32 id)
            {
                const Box* b = static_cast<const Box*>(t.tree.GetUserData(id));
                if (b != self && (b->layerBit & mask) && b2TestOverlap(b->aabb, probe))
                    t.found.push_back(b);
                return true;
            }
        } query{*this, probe, self, mask};
        tree.Query(&query, probe);
        std::sort(found.begin(), found.end(), ByDepth);
        size_t n = std::min(found.size(), out.size());
        std::copy_n(found.begin(), n, out.begin());
        return static_cast<int>(n);
    }

    int Point(b2Vec2 p, unsigned mask, std::span<Hit> out)
    {
        hits.clear();
        struct Query {
            RawTree& t;
            b2Vec2 p;
            unsigned mask;
            bool QueryCallback(int32 id)
            {
                const Box* b = static_cast<const Box*>(t.tree.GetUserData(id));
                const b2AABB& a = b->aabb;
                if ((b->layerBit & mask) && p.x >= a.lowerBound.x && p.y >= a.lowerBound.y && p.x <= a.upperBound.x &&
                    p.y <= a.upperBound.y)
                    t.hits.push_back({b, p});
                return true;
            }
        } query{*this, p, mask};
        b2AABB box;
        box.lowerBound = box.upperBound = p;
        tree.Query(&query, box);
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return ByDepth(a.box, b.box); });
        size_t n = std::min(hits.size(), out.size());
        std::copy_n(hits.begin(), n, out.begin());
        return static_cast<int>(n);
    }

    std::vector<Box> boxes;
    std::vector<const Box*> probes; // in the order of field.probes
    b2DynamicTree tree;
    std::vector<const Box*> found;
    std::vector<Hit> hits;
};

void Report(benchmark::State& state, long allocs, long hits, long queries)
{
    state.counters["allocs"] = static_cast<double>(allocs);
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(queries);
    if (allocs != 0)
        state.SkipWithError("a warm query allocated");
}

void BM_OverlapCollider(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    ContactFilter2D filter = ContactFilter2D().SetLayerMask(1 << FIELD_LAYER);
    std::array<Collider2D*, 50> buffer{};
    for (Collider2D* p : field.probes) // warm-up: scratch buffers reach their size
        Physics2D::OverlapCollider(*p, filter, buffer);
    long allocs = 0, hits = 0, queries = 0;
    size_t next = 0;
    for (auto _ : state) {
        const Collider2D& probe = *field.probes[next];
        next = (next + 1) % field.probes.size();
        long before = allocations.load(std::memory_order_relaxed);
        int n = Physics2D::OverlapCollider(probe, filter, buffer);
        allocs += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(n);
        hits += n;
        ++queries;
    }
    Report(state, allocs, hits, queries);
}

void BM_PointCast(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    std::array<RaycastHit2D, 50> buffer{};
    const int mask = 1 << FIELD_LAYER;
    for (Vector2 p : field.points)
        Physics2D::PointCast(p, mask, buffer);
    long allocs = 0, hits = 0, queries = 0;
    size_t next = 0;
    for (auto _ : state) {
        Vector2 p = field.points[next];
        next = (next + 1) % field.points.size();
        long before = allocations.load(std::memory_order_relaxed);
        int n = Physics2D::PointCast(p, mask, buffer);
        allocs += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(n);
        hits += n;
        ++queries;
    }
    Report(state, allocs, hits, queries);
}

// The engine and the raw tree take turns over the same probes, a pass of each per iteration, so
// that a busy machine slows both alike; "ratio" is the engine's time over the tree's. Before timing,
// every probe's answer is compared: the same colliders in the same order.
template <class Engine, class Raw>
void AgainstRawTree(benchmark::State& state, const Field& field, Engine engineQuery, Raw rawQuery)
{
    using Clock = std::chrono::steady_clock;
    const size_t n = field.probes.size();
    Clock::duration engineTime{}, rawTime{};
    bool engineFirst = true;
    for (auto _ : state) {
        // Each goes first every other time: the one after finds the caches as the other left them.
        for (int turn = 0; turn < 2; ++turn) {
            bool engine = (turn == 0) == engineFirst;
            auto t0 = Clock::now();
            for (size_t i = 0; i < n; ++i)
                benchmark::DoNotOptimize(engine ? engineQuery(i) : rawQuery(i));
            (engine ? engineTime : rawTime) += Clock::now() - t0;
        }
        engineFirst = !engineFirst;
    }
    double queries = static_cast<double>(state.iterations()) * static_cast<double>(n);
    double engineNs = std::chrono::duration<double, std::nano>(engineTime).count() / queries;
    double rawNs = std::chrono::duration<double, std::nano>(rawTime).count() / queries;
    state.counters["engine_ns"] = engineNs;
    state.counters["raw_ns"] = rawNs;
    state.counters["ratio"] = engineNs / rawNs;
}

void BM_OverlapAgainstRawTree(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    RawTree raw(field);
    ContactFilter2D filter = ContactFilter2D().SetLayerMask(1 << FIELD_LAYER);
    const unsigned mask = 1u << FIELD_LAYER;
    std::array<Collider2D*, 50> mine{};
    std::array<const RawTree::Box*, 50> theirs{};
    auto engineQuery = [&](size_t i) { return Physics2D::OverlapCollider(*field.probes[i], filter, mine); };
    auto rawQuery = [&](size_t i) { return raw.Overlap(raw.probes[i]->aabb, raw.probes[i], mask, theirs); };
    for (size_t i = 0; i < field.probes.size(); ++i) {
        int a = engineQuery(i), b = rawQuery(i);
        bool same = a == b;
        for (int k = 0; same && k < a; ++k)
            same = mine[static_cast<size_t>(k)] == theirs[static_cast<size_t>(k)]->collider;
        if (!same) {
            state.SkipWithError("the engine and the raw tree disagree on an overlap");
            return;
        }
    }
    AgainstRawTree(state, field, engineQuery, rawQuery);
}

void BM_PointCastAgainstRawTree(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    RawTree raw(field);
    const unsigned mask = 1u << FIELD_LAYER;
    std::array<RaycastHit2D, 50> mine{};
    std::array<RawTree::Hit, 50> theirs{};
    auto engineQuery = [&](size_t i) { return Physics2D::PointCast(field.points[i], static_cast<int>(mask), mine); };
    auto rawQuery = [&](size_t i) { return raw.Point({field.points[i].x, field.points[i].y}, mask, theirs); };
    for (size_t i = 0; i < field.points.size(); ++i) {
        int a = engineQuery(i), b = rawQuery(i);
        bool same = a == b;
        for (int k = 0; same && k < a; ++k)
            same = mine[static_cast<size_t>(k)].collider == theirs[static_cast<size_t>(k)].box->collider;
        if (!same) {
            state.SkipWithError("the engine and the raw tree disagree on a point cast");
            return;
        }
    }
    AgainstRawTree(state, field, engineQuery, rawQuery);
}

// A moved collider costs its refresh in the next query: move one probe, then query with it, as a
// drag does every frame.
void BM_MoveThenOverlap(benchmark::State& state)
{
    Field field(static_cast<int>(state.range(0)));
    ContactFilter2D filter = ContactFilter2D().SetLayerMask(1 << FIELD_LAYER);
    std::array<Collider2D*, 50> buffer{};
    Collider2D& probe = *field.probes[0];
    size_t next = 0;
    long hits = 0, queries = 0;
    for (auto _ : state) {
        Vector2 p = field.points[next];
        next = (next + 1) % field.points.size();
        probe.transform().SetPosition({p.x, p.y, 0});
        int n = Physics2D::OverlapCollider(probe, filter, buffer);
        benchmark::DoNotOptimize(n);
        hits += n;
        ++queries;
    }
    state.counters["hits/query"] = static_cast<double>(hits) / static_cast<double>(queries);
}

// The comparisons first and smallest first: the engine's tree is the process's one and keeps its
// node array, and a small field's nodes spread over the array a large one left behind miss the
// cache where the fresh raw tree's do not.
BENCHMARK(BM_OverlapAgainstRawTree)->Arg(100);
BENCHMARK(BM_PointCastAgainstRawTree)->Arg(100);
BENCHMARK(BM_OverlapAgainstRawTree)->Arg(1000);
BENCHMARK(BM_PointCastAgainstRawTree)->Arg(1000);
BENCHMARK(BM_OverlapAgainstRawTree)->Arg(10000);
BENCHMARK(BM_PointCastAgainstRawTree)->Arg(10000);
BENCHMARK(BM_OverlapCollider)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PointCast)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MoveThenOverlap)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
