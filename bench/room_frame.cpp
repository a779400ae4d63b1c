// One steady frame of the playroom rebuilt with 500, 2,000 and 5,000 saved toys, nothing held, through
// the headless runner. "s_per_toy" is the frame divided by its toys; the 5,000 figure should be at
// most 1.5 times the 500 one (a frame that only grows as fast as its room).
#include <benchmark/benchmark.h>

#include "bench/room_fixture.h"

namespace {

void BM_RoomFrame(benchmark::State& state)
{
    const int toys = static_cast<int>(state.range(0));
    room_bench::DataFolder folder(toys);
    std::string error;
    auto runner = room_bench::StartRunner(folder, &error);
    if (!runner) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (room_bench::EnterRoom(*runner, toys) < 0) {
        state.SkipWithError("the room's load did not finish");
        return;
    }
    // Settling motions (toys sliding onto what took them) end before the measured frames.
    for (int i = 0; i < 120; ++i)
        runner->Step();
    for (auto _ : state)
        runner->Step();
    state.counters["s_per_toy"] = benchmark::Counter(static_cast<double>(state.iterations()) * toys,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoomFrame)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
