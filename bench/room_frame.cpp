// One steady frame of the playroom rebuilt with 500, 2,000 and 5,000 saved toys, nothing held, through
// the headless runner. "s_per_toy" is the frame divided by its toys; the 5,000 figure should be at
// most 1.5 times the 500 one (a frame that only grows as fast as its room).
//
// BM_RoomFrame is the whole frame, the world's walk of every component's frame hooks included.
// BM_RoomHostAndLoaderFrame is the scene core's own share of it: the host's per-frame pass (objects,
// scroller, camera) and the loader's (the sound-effect object behind the panel), called directly.
#include <benchmark/benchmark.h>

#include "room_fixture.h"

namespace {

struct EnteredRoom {
    explicit EnteredRoom(int toys) : folder(toys)
    {
        runner = room_bench::StartRunner(folder, &error);
        if (runner && room_bench::EnterRoom(*runner, toys) < 0)
            error = "the room's load did not finish";
        if (!error.empty())
            return;
        // Settling motions (toys sliding onto what took them) end before the measured frames.
        for (int i = 0; i < 120; ++i)
            runner->Step();
        loader = Core::Systems::SceneBuilder::Instance();
        host = loader ? dynamic_cast<InteractiveSystem*>(loader->GetInteractiveSystem()) : nullptr;
        if (!host)
            error = "no host in the room";
    }

    room_bench::DataFolder folder;
    std::unique_ptr<engine::Runner> runner;
    Core::Systems::SceneBuilder* loader = nullptr;
    InteractiveSystem* host = nullptr;
    std::string error;
};

void PerToy(benchmark::State& state, int toys)
{
    state.counters["s_per_toy"] = benchmark::Counter(static_cast<double>(state.iterations()) * toys,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RoomFrame(benchmark::State& state)
{
    const int toys = static_cast<int>(state.range(0));
    EnteredRoom room(toys);
    if (!room.error.empty()) {
        state.SkipWithError(room.error.c_str());
        return;
    }
    for (auto _ : state)
        room.runner->Step();
    PerToy(state, toys);
}
BENCHMARK(BM_RoomFrame)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_RoomHostAndLoaderFrame(benchmark::State& state)
{
    const int toys = static_cast<int>(state.range(0));
    EnteredRoom room(toys);
    if (!room.error.empty()) {
        state.SkipWithError(room.error.c_str());
        return;
    }
    for (auto _ : state) {
        room.host->OnFrame();
        room.loader->OnFrame();
    }
    PerToy(state, toys);
}
BENCHMARK(BM_RoomHostAndLoaderFrame)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
