// Rebuilding the playroom from an arrangement of 1,000 and of 5,000 saved toys, whole frames through
// the headless runner: from the tap on Play until the loader is idle (each toy made, read and settled
// over three frames). "s_per_toy" is the rebuild's time divided by its toys; the 5,000 figure should
// be at most 1.5 times the 1,000 one, which holds only while a frame's cost does not grow with the
// toys already loaded.
#include <benchmark/benchmark.h>

#include "room_fixture.h"

namespace {

void BM_RoomRebuild(benchmark::State& state)
{
    const int toys = static_cast<int>(state.range(0));
    room_bench::DataFolder folder(toys);
    for (auto _ : state) {
        // The runner's start and the first scene are not part of the rebuild.
        std::string error;
        auto runner = room_bench::StartRunner(folder, &error);
        if (!runner) {
            state.SkipWithError(error.c_str());
            return;
        }
        double seconds = room_bench::EnterRoom(*runner, toys);
        if (seconds < 0) {
            state.SkipWithError("the room's load did not finish");
            return;
        }
        state.SetIterationTime(seconds);
        runner.reset();
        folder.Reset();
    }
    state.counters["s_per_toy"] = benchmark::Counter(static_cast<double>(state.iterations()) * toys,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoomRebuild)->Arg(1000)->Arg(5000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
