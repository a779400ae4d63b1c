// One per-frame step of a running belt carrying 50 boxes (its contents moved, its surface scrolled,
// every rider checked against the ends) beside the same work done by hand: the contents moved and
// the 50 boxes' main-collider bounds read. The belt's step should cost at most twice that and
// allocate nothing ("allocs" reads 0).
//
//   cmake --build --preset release -j 3 --target bench_conveyor_belt && build/release/bench/bench_conveyor_belt

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/registry.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_simple.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "objects/conveyor.h"

#include "allocation_counter.h"

namespace {

constexpr int BOXES = 50;
// Long enough that no box reaches an end however many steps are measured.
constexpr float BELT_LENGTH = 2e6f;

struct LoadedBelt {
    LoadedBelt()
    {
        RegisterAllComponents();
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::Screen::SetSize(1920, 1080);
        world.SetFixedDeltaTime(1.f / 60);
        engine::Scene& scene = world.CreateScene("Bench");
        auto root = std::make_unique<engine::SceneObject>("Host");
        root->AddComponent<engine::BoxCollider2D>()->SetSize({40, 40});
        auto* cam = root->AdoptChild(std::make_unique<engine::SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        cam->AddComponent<engine::Camera>();
        host = root->AddComponent<InteractiveSystem>();

        auto* b = root->AdoptChild(std::make_unique<engine::SceneObject>("Belt"));
        b->AddComponent<engine::BoxCollider2D>()->SetSize({BELT_LENGTH, 1});
        belt = b->AddComponent<IOConveyorBelt>();
        belt->isStatic = true;
        auto* contents = b->AdoptChild(std::make_unique<engine::SceneObject>("Contents"));
        belt->contents = &contents->transform();
        auto* surface = b->AdoptChild(std::make_unique<engine::SceneObject>("Surface"));
        surface->AddComponent<engine::MeshFilter>();
        auto* moving = surface->AddComponent<IEMovingConveyorBelt>();
        auto corner = [&](const char* name, float x, float y) {
            auto* c = surface->AdoptChild(std::make_unique<engine::SceneObject>(name));
            c->transform().SetLocalPosition({x, y, 0});
            return &c->transform();
        };
        moving->topLeft = corner("TL", -3, 0.5f);
        moving->bottomLeft = corner("BL", -3, -0.5f);
        moving->bottomRight = corner("BR", 3, -0.5f);
        moving->topRight = corner("TR", 3, 0.5f);
        // The boxes start on the contents, side by side.
        for (int i = 0; i < BOXES; ++i) {
            auto* o = contents->AdoptChild(std::make_unique<engine::SceneObject>("Box"));
            o->transform().SetLocalPosition({static_cast<float>(i) * 1.2f, 1, 0});
            o->AddComponent<engine::BoxCollider2D>()->SetSize({1, 1});
            o->AddComponent<IOSimple>();
        }
        std::vector<std::unique_ptr<engine::SceneObject>> trees;
        trees.push_back(std::move(root));
        world.AttachRoots(scene, std::move(trees));
        host->StartCoroutine(host->OnSceneLoaded(engine::JsonNode::Object()));
        world.Step();
        for (auto& r : belt->list)
            boxes.push_back(r.Get());
    }

    engine::World world;
    InteractiveSystem* host = nullptr;
    IOConveyorBelt* belt = nullptr;
    std::vector<IObject*> boxes;
};

void BM_BeltStep(benchmark::State& state)
{
    LoadedBelt s;
    s.belt->IUpdate(); // warm: the step's snapshot buffer grows once
    long before = allocations.load();
    for (auto _ : state)
        s.belt->IUpdate();
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    state.counters["riders"] = static_cast<double>(s.belt->list.size());
    if (s.belt->list.size() != BOXES)
        state.SkipWithError("the belt did not carry every box through the run");
}
BENCHMARK(BM_BeltStep)->Unit(benchmark::kMicrosecond);

void BM_ContentsMovedByHand(benchmark::State& state)
{
    LoadedBelt s;
    engine::Transform& contents = *s.belt->contents.Get();
    float sum = 0;
    for (auto _ : state) {
        engine::Vector3 p = contents.position();
        contents.SetPosition({p.x + IOConveyorBelt::STEP_PER_FRAME, p.y, p.z});
        for (IObject* box : s.boxes) {
            engine::Bounds b = box->MainCollider()->bounds();
            sum += b.min().x + b.max().x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["riders"] = static_cast<double>(s.boxes.size());
}
BENCHMARK(BM_ContentsMovedByHand)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
