// Overlap and point-cast cost against the number of colliders, with about ten hits per query
// whatever the count, so that the figures show the broadphase and not the result size. A query must
// cost about the same at 10,000 colliders as at 1,000 (at most three times as much), and a warm query
// must allocate nothing: both are reported as counters ("allocs" must read 0).

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {
std::atomic<long> allocations{0};
}

// Counts every allocation of the process; the loops below read the count around each query only.
// g++ cannot see that the replaced new and delete pair malloc with free, and warns at every inlined
// delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
            o->AddComponent<BoxCollider2D>()->SetSize({BOX_SIDE, BOX_SIDE});
        }
        float rows = static_cast<float>((count + side - 1) / side);
        std::uniform_real_distribution<float> x(2.5f, static_cast<float>(side) - 3.5f), y(2.5f, rows - 3.5f);
        for (int i = 0; i < PROBES; ++i) {
            Vector2 p{x(rng), y(rng)};
            points.push_back(p);
            SceneObject* o = world.CreateObject("probe");
            o->SetLayer(PROBE_LAYER);
            o->transform().SetPosition({p.x, p.y, 0});
            auto* c = o->AddComponent<BoxCollider2D>();
            c->SetSize({0.1f, 0.1f});
            probes.push_back(c);
        }
    }

    World world;
    std::vector<Vector2> points;
    std::vector<Collider2D*> probes;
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

BENCHMARK(BM_OverlapCollider)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PointCast)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MoveThenOverlap)->Arg(100)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
