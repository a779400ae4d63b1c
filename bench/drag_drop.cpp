// One drag step (drag-follow and hover search) of a held object over 50 overlapping receivers in a
// scene of 2,000 entities, one drop resolution there, and the engine's raw overlap query for the
// same collider as the yardstick. The drag step must allocate nothing ("allocs" reads 0) and cost at
// most twice the raw query.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "app/registry.h"
#include "core/scene/id.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

#include "allocation_counter.h"

namespace {

using namespace engine;

constexpr int ENTITIES = 2000;
constexpr int OVERLAPPING = 50;
const Vector3 HELD_AT{100, 100, -45};

// A receiver that refuses everything and obstructs nothing: the worst case of the drop walk.
class Receiver : public IEntity {
public:
    void Init() override { id = ID::GROUNDSURFACE; }
};

// A held object whose filter names the receivers, so the hover search asks each of them.
class Held : public IObject {
public:
    void Init() override
    {
        id = ID::SIMPLE;
        onReleaseFilter.AddInteractors({ID::GROUNDSURFACE});
    }
};

struct Scene2000 {
    Scene2000()
    {
        RegisterAllComponents();
        Log::SetSink([](LogLevel, std::string_view) {}); // the drop walk logs a line per candidate
        Screen::SetSize(1920, 1080);
        world.SetFixedDeltaTime(1.f / 60);
        Scene& scene = world.CreateScene("Bench");
        auto root = std::make_unique<SceneObject>("Host");
        root->AddComponent<BoxCollider2D>()->SetSize({400, 400});
        auto* cam = root->AdoptChild(std::make_unique<SceneObject>("Camera"));
        cam->transform().SetLocalPosition({100, 100, -50});
        cam->AddComponent<Camera>();
        host = root->AddComponent<InteractiveSystem>();
        auto* groundObject = root->AdoptChild(std::make_unique<SceneObject>("Ground"));
        groundObject->transform().SetLocalPosition({0, -150, 0});
        groundObject->AddComponent<BoxCollider2D>();
        auto* ground = groundObject->AddComponent<IEMainGround>();
        ground->width = 400;
        ground->height = 50;
        host->mainGround = ground;
        // 50 receivers under the held object at slightly different depths, the rest on a grid away
        // from it.
        for (int i = 0; i < ENTITIES - 1; ++i) {
            auto* o = root->AdoptChild(std::make_unique<SceneObject>("Receiver"));
            if (i < OVERLAPPING)
                o->transform().SetLocalPosition({HELD_AT.x + 0.01f * static_cast<float>(i), HELD_AT.y, 1 + 0.03f * static_cast<float>(i)});
            else
                o->transform().SetLocalPosition({-150 + static_cast<float>(i % 60) * 5, -100 + static_cast<float>(i / 60) * 5, 5});
            o->AddComponent<BoxCollider2D>()->SetSize({2, 2});
            o->AddComponent<Receiver>();
        }
        auto* h = root->AdoptChild(std::make_unique<SceneObject>("Held"));
        h->transform().SetLocalPosition(HELD_AT);
        h->AddComponent<BoxCollider2D>()->SetSize({1, 1});
        held = h->AddComponent<Held>();
        std::vector<std::unique_ptr<SceneObject>> trees;
        trees.push_back(std::move(root));
        world.AttachRoots(scene, std::move(trees));
        host->StartCoroutine(host->OnSceneLoaded(JsonNode::Object()));
        world.Step();
        // Pick it up with a finger resting on it.
        pointer.pointerId = 0;
        Vector3 screen = cam->GetComponent<Camera>()->WorldToScreenPoint(held->Position());
        pointer.position = pointer.pressPosition = {screen.x, screen.y};
        host->OnPointerDown(pointer);
        held->SetPosition(HELD_AT);
    }

    World world;
    InteractiveSystem* host = nullptr;
    Held* held = nullptr;
    PointerEventData pointer;
};

void BM_RawOverlapQuery(benchmark::State& state)
{
    Scene2000 s;
    Collider2D* sensor = s.held->InteracteeCollider();
    ContactFilter2D filter;
    std::array<Collider2D*, IObject::MAX_OVERLAPS> buffer{};
    int hits = 0;
    long before = allocations.load();
    for (auto _ : state) {
        hits = Physics2D::OverlapCollider(*sensor, filter, buffer);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    state.counters["overlaps"] = hits;
}
BENCHMARK(BM_RawOverlapQuery);

void BM_DragStep(benchmark::State& state)
{
    Scene2000 s;
    s.held->IUpdate(); // warm: the first query sizes what it keeps
    long before = allocations.load();
    for (auto _ : state)
        s.held->IUpdate();
    long allocs = allocations.load() - before;
    state.counters["allocs"] = static_cast<double>(allocs);
    state.counters["receivers"] = 0;
    for (IEntity* e : s.held->GetCastedInteractors())
        state.counters["receivers"] += dynamic_cast<Receiver*>(e) ? 1 : 0;
    if (!s.held->IsSelected() || s.held->Position().z != HELD_AT.z)
        state.SkipWithError("the object was not held through the run");
}
BENCHMARK(BM_DragStep);


void BM_DropResolution(benchmark::State& state)
{
    Scene2000 s;
    s.host->OnPointerUp(s.pointer);
    for (auto _ : state) {
        state.PauseTiming();
        s.held->SetPosition(HELD_AT);
        state.ResumeTiming();
        s.held->OnReleased();
    }
}
BENCHMARK(BM_DropResolution);

} // namespace

BENCHMARK_MAIN();
