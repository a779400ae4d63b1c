// Saving and loading the arrangement of a scene holding 2,000 simple objects, against nlohmann's
// own dump and parse of the same document. The write (ExportJSON over the host and its text) must
// cost at most 1.5 times the dump, and the load's parse (the text to its checked "items") at most
// three times nlohmann's parse. The load's frame waits and object creation are not part of it.
// Run with --benchmark_repetitions: the heap a save leaves behind is part of the next one's cost.
// "allocs/object" counts every allocation of a run over the objects saved (a write's tree comes
// from one pool and allocates almost nothing).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/registry.h"
#include "core/scene/id.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

#include "allocation_counter.h"

namespace {

using namespace engine;

constexpr int OBJECTS = 2000;

// A simple object made from a template: the base keys only.
class Simple : public IObject {
public:
    void Init() override { id = ID::SIMPLE; }
};

struct Room {
    Room()
    {
        RegisterAllComponents();
        Log::SetSink([](LogLevel, std::string_view) {});
        Screen::SetSize(1920, 1080);
        Scene& scene = world.CreateScene("Bench");
        auto root = std::make_unique<SceneObject>("Host");
        root->AddComponent<BoxCollider2D>()->SetSize({400, 400});
        root->AdoptChild(std::make_unique<SceneObject>("Camera"))->AddComponent<Camera>();
        host = root->AddComponent<InteractiveSystem>();
        auto* groundObject = root->AdoptChild(std::make_unique<SceneObject>("Ground"));
        groundObject->AddComponent<BoxCollider2D>();
        host->mainGround = groundObject->AddComponent<IEMainGround>();
        for (int i = 0; i < OBJECTS; ++i) {
            auto* o = root->AdoptChild(std::make_unique<SceneObject>("Cup " + std::to_string(i)));
            o->transform().SetLocalPosition({-150 + static_cast<float>(i % 60) * 5.25f, -100 + static_cast<float>(i / 60) * 5, 3.5f});
            o->transform().SetLocalRotation(Quaternion::Euler({0, 0, static_cast<float>(i % 90)}));
            o->AddComponent<BoxCollider2D>();
            auto* simple = o->AddComponent<Simple>();
            simple->SetGUID("3f2b8c1e-9a4d-4e6f-8b2a-" + std::to_string(100000000000 + i));
        }
        std::vector<std::unique_ptr<SceneObject>> trees;
        trees.push_back(std::move(root));
        world.AttachRoots(scene, std::move(trees));
        text = host->ExportJSON().ToString();
    }

    World world;
    InteractiveSystem* host = nullptr;
    std::string text;
};

// With --benchmark_repetitions, the fastest run: on a shared machine the least disturbed one.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Allocations per saved object over the benchmark's iterations.
void CountAllocations(benchmark::State& state, long before)
{
    double perRun = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["allocs/object"] = perRun / OBJECTS;
}

Room& TheRoom()
{
    static Room room;
    return room;
}

void BM_ArrangementWrite(benchmark::State& state)
{
    Room& room = TheRoom();
    long before = allocations.load();
    for (auto _ : state) {
        std::string out = room.host->ExportJSON().ToString();
        benchmark::DoNotOptimize(out);
    }
    CountAllocations(state, before);
    state.counters["items"] = room.host->ExportJSON()["items"].Count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * room.text.size()));
}
BENCHMARK(BM_ArrangementWrite)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// The write's two halves: the tree alone (built and freed), and the text of a tree built once.
void BM_ArrangementTree(benchmark::State& state)
{
    Room& room = TheRoom();
    long before = allocations.load();
    for (auto _ : state) {
        JsonNode tree = room.host->ExportJSON();
        benchmark::DoNotOptimize(tree);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_ArrangementTree)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ArrangementText(benchmark::State& state)
{
    Room& room = TheRoom();
    JsonNode tree = room.host->ExportJSON();
    long before = allocations.load();
    for (auto _ : state) {
        std::string out = tree.ToString();
        benchmark::DoNotOptimize(out);
    }
    CountAllocations(state, before);
}
BENCHMARK(BM_ArrangementText)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_NlohmannDump(benchmark::State& state)
{
    nlohmann::json value = nlohmann::json::parse(TheRoom().text);
    long before = allocations.load();
    for (auto _ : state) {
        std::string out = value.dump();
        benchmark::DoNotOptimize(out);
    }
    CountAllocations(state, before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheRoom().text.size()));
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_ArrangementParse(benchmark::State& state)
{
    const std::string& text = TheRoom().text;
    int items = 0;
    long before = allocations.load();
    for (auto _ : state) {
        JsonNode parsed = InteractiveSystem::ReadArrangement(text, "room.json");
        items = parsed.Count();
        benchmark::DoNotOptimize(parsed);
    }
    CountAllocations(state, before);
    state.counters["items"] = items;
    if (items != OBJECTS)
        state.SkipWithError("the arrangement did not read back whole");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ArrangementParse)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_NlohmannParse(benchmark::State& state)
{
    const std::string& text = TheRoom().text;
    long before = allocations.load();
    for (auto _ : state) {
        nlohmann::json value = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(value);
    }
    CountAllocations(state, before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

} // namespace

BENCHMARK_MAIN();
