// One frame of N enabled components whose each-frame hook does nothing: the cost the frame loop
// adds per component.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"

namespace {

class Idle : public engine::Component {
public:
    void OnFrame() override { benchmark::DoNotOptimize(this); }
};

void BM_FrameOfIdleComponents(benchmark::State& state)
{
    engine::World world;
    world.CreateScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        world.CreateObject("o")->AddComponent<Idle>();
    world.Step(); // first-frame hooks out of the way
    for (auto _ : state)
        world.Step();
    state.counters["s_per_component"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOfIdleComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
