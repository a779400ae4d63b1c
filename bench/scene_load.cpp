// Loading a scene file of 1,000 objects: parse, build the trees, resolve references, and (in the
// second case) put them live with their creation hooks.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

class Mover : public Component {
public:
    float speed = 1;
    int steps = 0;
    Vector3 target;
    std::string label;
    Ref<SceneObject> next;
    Ref<Mover> partner;
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("speed", &Mover::speed)
            .Field("steps", &Mover::steps)
            .Field("target", &Mover::target)
            .Field("label", &Mover::label)
            .Field("next", &Mover::next)
            .Field("partner", &Mover::partner);
    }
};

// 100 roots with 9 children each; every mover names an object and a component elsewhere in the file,
// forwards and backwards.
std::string MakeScene(int objects)
{
    const int perRoot = 10;
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        int id = 1 + i * 2;
        int other = 1 + ((i * 7 + 3) % objects) * 2;
        std::string obj = R"({"id": )" + std::to_string(id) + R"(, "name": "Object)" + std::to_string(i) +
                          R"(", "tag": "Untagged", "layer": 8, "transform": {"position": [)" + std::to_string(i % 17) +
                          ", " + std::to_string(i % 13) + R"(, 0], "euler": [0, 0, )" + std::to_string(i % 360) +
                          R"(]}, "components": [{"type": "Mover", "id": )" + std::to_string(id + 1) +
                          R"(, "speed": 2.5, "steps": 3, "target": [1, 2, 3], "label": "m", "next": {"ref": )" +
                          std::to_string(other) + R"(}, "partner": {"ref": )" + std::to_string(other + 1) + "}}]";
        bool root = i % perRoot == 0;
        bool lastChild = i % perRoot == perRoot - 1 || i == objects - 1;
        if (root) {
            if (i > 0)
                s += ",";
            s += obj + R"(, "children": [)";
        } else {
            if (i % perRoot != 1)
                s += ",";
            s += obj + "}";
        }
        if (lastChild)
            s += "]}";
    }
    s += "]}";
    return s;
}

void Setup()
{
    ComponentRegistry::Register<Mover>("Mover");
    Log::Quiet(true);
}

// The floor: the JSON text to a DOM and back to nothing, with no object made.
void BM_ParseJsonOnly(benchmark::State& state)
{
    const std::string text = MakeScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_ParseJsonOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ParseScene(benchmark::State& state)
{
    Setup();
    const std::string text = MakeScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SceneFileContent c = SceneFile::Parse(text, "bench.json");
        if (c.error || c.problems)
            state.SkipWithError("the generated scene did not load cleanly");
        benchmark::DoNotOptimize(c.roots.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScene)->Arg(1000)->Unit(benchmark::kMillisecond);

// A scene change: the previous copy is unloaded, the file parsed, its objects put live with their
// creation hooks. One frame between loads, as in a game, lets the world compact its lists.
void BM_LoadSceneLive(benchmark::State& state)
{
    Setup();
    const std::string text = MakeScene(static_cast<int>(state.range(0)));
    World world;
    world.SetSceneSource([&text](World& w, Scene& scene) {
        SceneFileContent c = SceneFile::Parse(text, "bench.json");
        w.AttachRoots(scene, std::move(c.roots));
        return !c.error;
    });
    for (auto _ : state) {
        world.LoadScene("Bench");
        state.PauseTiming();
        world.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadSceneLive)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
