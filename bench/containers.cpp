// Saving a room whose 2,000 objects are held by receivers against the same 2,000 objects lying loose,
// in one run: 100 holders (baskets, wrapped shelf boards and wrapped table tops, 20 objects each)
// write each object inside their own item. The nested write (ExportJSON over the host and its text)
// must cost at most 1.5 times the flat one; BM_NestedOverFlat measures the two side by side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/registry.h"
#include "core/scene/id.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_wrapper.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "objects/containers.h"
#include "objects/grounds.h"
#include "objects/shelves.h"

namespace {

using engine::BoxCollider2D;
using engine::Camera;
using engine::JsonNode;
using engine::Log;
using engine::LogLevel;
using engine::Quaternion;
using engine::SceneObject;
using engine::Screen;
using engine::Transform;
using engine::Vector3;
using engine::World;

constexpr int OBJECTS = 2000;
constexpr int HOLDERS = 100;
constexpr int PER_HOLDER = OBJECTS / HOLDERS;

// A simple object made from a template: the base keys only.
class Simple : public IObject {
public:
    void Init() override { id = ID::SIMPLE; }
};

std::unique_ptr<SceneObject> Host(const std::string& name, InteractiveSystem*& host)
{
    auto root = std::make_unique<SceneObject>(name);
    root->AddComponent<BoxCollider2D>()->SetSize({400, 400});
    root->AdoptChild(std::make_unique<SceneObject>("Camera"))->AddComponent<Camera>();
    host = root->AddComponent<InteractiveSystem>();
    auto* groundObject = root->AdoptChild(std::make_unique<SceneObject>("Ground"));
    groundObject->AddComponent<BoxCollider2D>();
    host->mainGround = groundObject->AddComponent<IEMainGround>();
    return root;
}

// One of the 2,000, numbered as the arrangement benchmark numbers its cups.
Simple* AddObject(SceneObject& parent, int i)
{
    auto* o = parent.AdoptChild(std::make_unique<SceneObject>("Cup " + std::to_string(i)));
    o->transform().SetLocalPosition({-150 + static_cast<float>(i % 60) * 5.25f, -100 + static_cast<float>(i / 60) * 5, 3.5f});
    o->transform().SetLocalRotation(Quaternion::Euler({0, 0, static_cast<float>(i % 90)}));
    o->AddComponent<BoxCollider2D>();
    auto* simple = o->AddComponent<Simple>();
    simple->SetGUID("3f2b8c1e-9a4d-4e6f-8b2a-" + std::to_string(100000000000 + i));
    return simple;
}

// A piece of furniture of one part: the wrapper holding a table top or a shelf board.
template <class Part>
SceneObject* AddFurniture(SceneObject& root, const std::string& name, std::vector<IOWrapper*>& wrappers)
{
    auto* furniture = root.AdoptChild(std::make_unique<SceneObject>(name));
    furniture->AddComponent<BoxCollider2D>();
    auto* wrapper = furniture->AddComponent<IOWrapper>();
    wrapper->SetGUID("room-" + name);
    wrappers.push_back(wrapper);
    auto* part = furniture->AdoptChild(std::make_unique<SceneObject>("Part"));
    part->AddComponent<BoxCollider2D>();
    part->AddComponent<Part>();
    return part;
}

struct Rooms {
    Rooms()
    {
        RegisterAllComponents();
        Log::SetSink([](LogLevel, std::string_view) {});
        Screen::SetSize(1920, 1080);
        std::vector<std::unique_ptr<SceneObject>> flatTrees, nestedTrees;

        auto flatRoot = Host("Flat", flat);
        for (int i = 0; i < OBJECTS; ++i)
            flatObjects.push_back(AddObject(*flatRoot, i));
        flatTrees.push_back(std::move(flatRoot));

        auto nestedRoot = Host("Nested", nested);
        std::vector<IOWrapper*> wrappers;
        int next = 0;
        for (int h = 0; h < HOLDERS; ++h) {
            const std::string name = "holder-" + std::to_string(h);
            if (h % 3 == 0) {
                auto* o = nestedRoot->AdoptChild(std::make_unique<SceneObject>(name));
                o->AddComponent<BoxCollider2D>();
                auto* basket = o->AddComponent<Core::Entities::IOBasket>();
                basket->SetGUID("room-basket");
                SceneObject* slot = o->AdoptChild(std::make_unique<SceneObject>("Slot"));
                basket->slot = &slot->transform();
                for (int k = 0; k < PER_HOLDER; ++k) {
                    nestedObjects.push_back(AddObject(*slot, next++));
                    basket->Child.emplace_back(nestedObjects.back());
                }
            } else {
                SceneObject* part = h % 3 == 1 ? AddFurniture<IEShelf>(*nestedRoot, name, wrappers)
                                               : AddFurniture<Core::Entities::IETableTop>(*nestedRoot, name, wrappers);
                for (int k = 0; k < PER_HOLDER; ++k)
                    nestedObjects.push_back(AddObject(*part, next++));
            }
        }
        nestedTrees.push_back(std::move(nestedRoot));

        world.AttachRoots(world.CreateScene("Flat"), std::move(flatTrees));
        world.AttachRoots(world.CreateScene("Nested"), std::move(nestedTrees));
        // Without a scene load nothing registers: every object and piece of furniture is given its
        // host here, as a rebuilt room gives it (registering the wrappers with their parts, and
        // each object, which the host's save bookkeeping is sized by).
        for (auto [room, host] : {std::pair{&flatObjects, flat}, std::pair{&nestedObjects, nested}})
            for (Simple* o : *room)
                o->SetISystem(host);
        for (IOWrapper* w : wrappers)
            w->SetISystem(nested);
        flatText = flat->ExportJSON().ToString();
        nestedText = nested->ExportJSON().ToString();
    }

    World world;
    std::vector<Simple*> flatObjects, nestedObjects;
    InteractiveSystem* flat = nullptr;
    InteractiveSystem* nested = nullptr;
    std::string flatText;
    std::string nestedText;
};

// With --benchmark_repetitions, the fastest run: on a shared machine the least disturbed one.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

Rooms& TheRooms()
{
    static Rooms rooms;
    return rooms;
}

// Every object of the room as written: loose items, or items inside their holders' items.
int CountObjects(const JsonNode& items)
{
    int n = 0;
    for (const JsonNode& item : items.Children()) {
        if (item.IsNull())
            continue;
        if (item.HasKey("guid") && item["guid"].AsString().rfind("room-", 0) != 0)
            ++n;
        n += CountObjects(item["children"]);
    }
    return n;
}

void Write(benchmark::State& state, InteractiveSystem* host, const std::string& text)
{
    for (auto _ : state) {
        std::string out = host->ExportJSON().ToString();
        benchmark::DoNotOptimize(out);
    }
    JsonNode items = host->ExportJSON()["items"];
    state.counters["items"] = items.Count();
    state.counters["objects"] = CountObjects(items);
    if (CountObjects(items) != OBJECTS)
        state.SkipWithError("not every object was written");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_FlatWrite(benchmark::State& state) { Write(state, TheRooms().flat, TheRooms().flatText); }
BENCHMARK(BM_FlatWrite)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_NestedWrite(benchmark::State& state) { Write(state, TheRooms().nested, TheRooms().nestedText); }
BENCHMARK(BM_NestedWrite)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// Both writes in each iteration, taking turns at going first, so that a busy machine slows both
// alike: the figure to hold against the 1.5 target is the counter nested_over_flat.
void BM_NestedOverFlat(benchmark::State& state)
{
    Rooms& rooms = TheRooms();
    using Clock = std::chrono::steady_clock;
    auto timed = [](InteractiveSystem* host) {
        Clock::time_point start = Clock::now();
        std::string out = host->ExportJSON().ToString();
        benchmark::DoNotOptimize(out);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double flat = 0, nested = 0;
    bool flatFirst = true;
    for (auto _ : state) {
        if (flatFirst) {
            flat += timed(rooms.flat);
            nested += timed(rooms.nested);
        } else {
            nested += timed(rooms.nested);
            flat += timed(rooms.flat);
        }
        flatFirst = !flatFirst;
    }
    state.counters["nested_over_flat"] = flat > 0 ? nested / flat : 0;
}
BENCHMARK(BM_NestedOverFlat)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

} // namespace

BENCHMARK_MAIN();
