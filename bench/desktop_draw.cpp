// Painting the room at 1920 x 1080 on SDL's software renderer, as a machine without a GPU shows it:
// the shipped room (its eight toys) and the same room holding 500. The room is entered the way a
// player enters it (the Play button of the first scene) over a data folder of the benchmark's own,
// and rebuilt whole before timing. A painted frame of the 500-toy room must take under 16.7 ms, the
// shipped room's under 5 ms.
//
// BM_PaintRoom times the painting alone; BM_RoomFrame a whole frame (game, then painting).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "app/registry.h"
#include "core/framework/game_manager_2.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/desktop/desktop_front_end.h"
#include "engine/headless/runner.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The shipped arrangement's templates, placed at random over the room's floor and wall; blocks
// turned as the shipped one is.
std::string Arrangement(int toys)
{
    static const char* const KINDS[] = {"Lamp", "Cup", "Book", "Ball", "Block", "Cushion", "Duck", "Stool"};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-8.5f, 8.5f), y(-4.5f, 4.5f), z(-9, 9);
    std::ostringstream out;
    out << "{\"items\": [";
    for (int i = 0; i < toys; ++i) {
        std::string kind = KINDS[i % 8];
        std::string lower = kind;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const char* rot = kind == "Block" ? "0, 0, 0.13052619, 0.99144486" : "0, 0, 0, 1";
        out << (i ? "," : "") << "{\"name\": \"" << kind << "\", \"guid\": \"room-" << lower << "\", ";
        out << "\"path\": \"Assets/" << kind << ".prefab\", ";
        out << "\"pos\": [" << x(rng) << ", " << y(rng) << ", " << z(rng) << "], \"rot\": [" << rot << "]}";
    }
    out << "]}";
    return out.str();
}

int CountObjects(const World& world)
{
    int n = 0;
    world.ForEachLiveObject([&n](SceneObject& o) {
        if (o.activeInHierarchy() && o.GetComponent<IObject>())
            ++n;
    });
    return n;
}

// A runner in the room with its toys, and an offscreen front-end that paints it.
class PaintedRoom {
public:
    // toys == 0: the shipped first arrangement.
    explicit PaintedRoom(int toys)
    {
        // Where nobody sees a window the front-end paints a surface with SDL's software renderer.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        root = fs::temp_directory_path() /
               ("plimbo-bench-draw-" + std::to_string(::getpid()) + "-" + std::to_string(toys));
        fs::remove_all(root);
        fs::create_directories(root / "data" / "Storage");
        if (toys > 0)
            std::ofstream(root / "data" / "Storage" / "Room.json") << Arrangement(toys);
        std::ofstream(root / "enter.json") << R"([
          {"frame": 10, "type": "down", "pointer": 0, "x": 960, "y": 460, "screen": true},
          {"frame": 11, "type": "up", "pointer": 0, "x": 960, "y": 460, "screen": true}])";

        RegisterAllComponents();
        Runner::SetSceneEntry(&Core::GameManager_2::EnterFirstScene);
        Log::Quiet(true);
        std::string content = std::string(PLIMBO_SOURCE_DIR) + "/content";
        RunnerError error;
        auto options = ParseRunnerOptions({"--headless", "--content", content, "--data", (root / "data").string(),
                                           "--script", (root / "enter.json").string(), "--seed", "1"},
                                          &error);
        if (!options) {
            problem = error.Line();
            return;
        }
        runner = std::make_unique<Runner>(std::move(*options));
        if (!runner->Start(&error)) {
            problem = error.Line();
            return;
        }
        // Three frames an object while the room rebuilds, then a second to settle.
        const int wanted = toys > 0 ? toys : 8;
        for (int frame = 0; frame < 10 + 3 * wanted + 120; ++frame)
            runner->Step();
        objectCount = CountObjects(runner->world());
        if (objectCount < wanted) {
            problem = "the room holds " + std::to_string(objectCount) + " objects of " + std::to_string(wanted) +
                      " toys";
            return;
        }
        if (!frontEnd.Open(1920, 1080, "bench") || frontEnd.rendererName() != "surface")
            problem = "no offscreen software renderer";
    }
    ~PaintedRoom()
    {
        frontEnd.Close();
        runner.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path root;
    std::unique_ptr<Runner> runner;
    DesktopFrontEnd frontEnd;
    std::string problem;
    int objectCount = 0; // the room's draggable objects (its radio too)
};

void BM_PaintRoom(benchmark::State& state)
{
    PaintedRoom room(static_cast<int>(state.range(0)));
    if (!room.problem.empty()) {
        state.SkipWithError(room.problem.c_str());
        return;
    }
    World& world = room.runner->world();
    for (auto _ : state)
        room.frontEnd.Draw(world);
    state.counters["objects"] = room.objectCount;
}
BENCHMARK(BM_PaintRoom)->ArgName("toys")->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_RoomFrame(benchmark::State& state)
{
    PaintedRoom room(static_cast<int>(state.range(0)));
    if (!room.problem.empty()) {
        state.SkipWithError(room.problem.c_str());
        return;
    }
    const int hook = room.frontEnd.Attach(room.runner->world());
    for (auto _ : state)
        room.runner->Step();
    room.runner->world().RemoveFrameHook(hook);
    state.counters["objects"] = room.objectCount;
}
BENCHMARK(BM_RoomFrame)->ArgName("toys")->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
