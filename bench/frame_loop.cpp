// The frame loop's own cost: what one frame adds per component, and what it allocates.
//
// `allocs_per_frame` counts every operator new inside the timed loop (this program replaces the
// global one), divided by the frames run. The loop itself must reach 0: a frame that allocates
// grows the heap's traffic with every object and hook the game adds.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

std::atomic<long long> allocations{0};

void* Allocate(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

class Idle : public engine::Component {
public:
    void OnFrame() override { benchmark::DoNotOptimize(this); }
};

// What most objects of a room carry: state, no per-frame work.
class Still : public engine::Component {
public:
    int value = 0;
};

// Runs the timed frames and reports their allocations.
void RunFrames(benchmark::State& state, engine::World& world)
{
    world.Step(); // first-frame hooks out of the way
    world.Step();
    const long long before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        world.Step();
    const long long made = allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(made) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// N enabled components whose each-frame hook does nothing: the cost the loop adds per component.
void BM_FrameOfIdleComponents(benchmark::State& state)
{
    engine::World world;
    world.CreateScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        world.CreateObject("o")->AddComponent<Idle>();
    RunFrames(state, world);
    state.counters["s_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfIdleComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A room's shape: N objects whose components have no per-frame hook, one in a hundred with one, and
// a frame hook in every phase (as the runner's input, drawing and services install them).
void BM_FrameWithHooks(benchmark::State& state)
{
    engine::World world;
    world.CreateScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        engine::SceneObject* o = world.CreateObject("o");
        o->AddComponent<Still>();
        if (i % 100 == 0)
            o->AddComponent<Idle>();
    }
    int calls = 0;
    for (auto phase : {engine::FramePhase::Start, engine::FramePhase::Input, engine::FramePhase::Draw,
                       engine::FramePhase::End})
        world.AddFrameHook(phase, [&calls] { benchmark::DoNotOptimize(++calls); });
    RunFrames(state, world);
    state.counters["s_per_object"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithHooks)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
