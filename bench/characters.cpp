// A host frame of 100 idle characters (the shipped adult: each frame both hands take their fist's
// world pose and keep their arm layers) beside its yardstick: a host frame of 100 plain objects plus
// the 200 raw engine world-pose reads and writes that the hands amount to, from fists as deep in
// their rigs as the characters' are onto objects with a collider each. The character frame must
// cost at most twice the yardstick and allocate nothing ("allocs_per_frame" reads 0).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/registry.h"
#include "characters/character/character_behaviour.h"
#include "characters/character/character_hand.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_simple.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

#include "allocation_counter.h"

namespace {

using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// Sizes both benchmarks, so the yardstick gets 100 toys with two fists each, matching the
// characters' 200 hands.
constexpr int CHARACTERS = 100;
// Rig/Body_Transform/Body_Anim/..._UpperHand_Transform/UHand_Anim/LHand_Transform/LHand_Anim/FIST_Transform
constexpr int FIST_DEPTH = 8;

const std::filesystem::path CONTENT = std::filesystem::path(PLIMBO_SOURCE_DIR) / "content";

// A host with a camera and a main ground, loaded; what goes into it is the benchmark's.
struct Room {
    Room()
    {
        RegisterAllComponents();
        // An empty sink drops log messages, so writing them out adds nothing to the timings.
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::Resources::SetContentRoot(CONTENT);
        engine::Screen::SetSize(1920, 1080);
        world.SetFixedDeltaTime(1.f / 60);
        engine::Scene& scene = world.CreateScene("Bench");
        auto made = std::make_unique<SceneObject>("Host");
        // Taken before made is moved into trees below, which leaves made null while the object
        // itself lives on.
        root = made.get();
        root->AddComponent<engine::BoxCollider2D>()->SetSize({400, 60});
        auto* cam = root->AdoptChild(std::make_unique<SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        cam->AddComponent<engine::Camera>()->orthographicSize = 30;
        host = root->AddComponent<InteractiveSystem>();
        auto* groundObject = root->AdoptChild(std::make_unique<SceneObject>("Ground"));
        groundObject->transform().SetLocalPosition({0, -20, 0});
        groundObject->AddComponent<engine::BoxCollider2D>();
        auto* ground = groundObject->AddComponent<IEMainGround>();
        ground->width = 400;
        ground->height = 20;
        host->mainGround = ground;
        std::vector<std::unique_ptr<SceneObject>> trees;
        trees.push_back(std::move(made));
        world.AttachRoots(scene, std::move(trees));
        // The host's load runs on an empty config, before the benchmark adds its objects; those
        // are therefore handed their host one by one through SetISystem.
        host->StartCoroutine(host->OnSceneLoaded(engine::JsonNode::Object()));
        world.Step();
    }
    // Spread out along the floor, so no two overlap.
    static Vector3 Place(int i) { return {-190 + 3.8f * static_cast<float>(i), -25, 0}; }
    // Call it after the benchmark's objects are added and before the allocation count is read, so
    // that whatever these five steps do stays out of the measurement.
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            world.Step();
    }

    // Owns the tree once it is attached; root and host point into it.
    engine::World world;
    SceneObject* root = nullptr;
    InteractiveSystem* host = nullptr;
};

void BM_HostFrameOfIdleCharacters(benchmark::State& state)
{
    Room room;
    engine::ContentError error;
    auto adult = engine::SceneFile::ReadTemplate(CONTENT / "StreamingAssets/characters/Assets/Adult.prefab.json", &error);
    if (!adult) {
        // SkipWithError does not leave the function, so the return is needed: adult is empty here
        // and is dereferenced below.
        state.SkipWithError(error.Text().c_str());
        return;
    }
    std::vector<engine::Ref<CharacterBehaviour>> characters;
    for (int i = 0; i < CHARACTERS; ++i) {
        // With 100 characters x runs from -190 to -190 + 3.8 * 99 = 186.2, inside the host's 400
        // wide collider.
        SceneObject* o = room.world.Instantiate(*adult, Room::Place(i), engine::Quaternion::Identity(), room.root);
        auto* c = o->GetComponent<CharacterBehaviour>();
        c->SetISystem(room.host);
        characters.emplace_back(c);
    }
    room.Settle();
    long before = allocations.load();
    // Times the host's OnFrame alone, not a whole world step.
    for (auto _ : state)
        room.host->OnFrame();
    // Divided as doubles so that rare allocations still show: 3 in 1,000 frames read 0.003, not 0.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    // Counts the parts that are hands with followHand set. A null part fails the dynamic_cast and
    // adds 0. Fewer than 200 hands would mean the loop timed less work than the yardstick stands
    // for, so the run is reported as an error.
    int hands = 0;
    for (auto& c : characters)
        for (auto& p : c->parts)
            hands += dynamic_cast<CharacterHand*>(p.Get()) && static_cast<CharacterHand*>(p.Get())->followHand ? 1 : 0;
    state.counters["hands"] = hands;
    if (hands != 2 * CHARACTERS)
        state.SkipWithError("not every hand follows a fist");
}
BENCHMARK(BM_HostFrameOfIdleCharacters)->Unit(benchmark::kMicrosecond);

void BM_AnchorSimplesAndRawPoses(benchmark::State& state)
{
    Room room;
    std::vector<Transform*> fists;
    // Runs parallel to fists: followers[i] takes the pose of fists[i], so both must be filled
    // together.
    std::vector<Transform*> followers;
    for (int i = 0; i < CHARACTERS; ++i) {
        SceneObject* o = room.world.CreateObject("Toy", room.root);
        o->transform().SetPosition(Room::Place(i));
        o->AddComponent<engine::BoxCollider2D>();
        o->AddComponent<IOSimple>()->SetISystem(room.host);
        for (int side = 0; side < 2; ++side) {
            SceneObject* link = o;
            // Each link becomes the parent of the next, so link ends as the deepest of eight. For
            // side 0 the offsets add up to -0.8 in x and -3.2 in y from the toy.
            for (int d = 0; d < FIST_DEPTH; ++d) {
                link = room.world.CreateObject("Link", link);
                link->transform().SetLocalPosition({side ? 0.1f : -0.1f, -0.4f, -0.02f});
            }
            fists.push_back(&link->transform());
            // A child of the toy, not of the last link, so it does not follow the chain by itself
            // and needs the world pose written to it.
            SceneObject* follower = room.world.CreateObject("Follower", o);
            follower->AddComponent<engine::BoxCollider2D>()->SetSize({0.8f, 0.8f});
            followers.push_back(&follower->transform());
        }
    }
    room.Settle();
    long before = allocations.load();
    for (auto _ : state) {
        // The host frame and the 200 pose copies share one iteration, so the reported time is
        // their sum.
        room.host->OnFrame();
        for (size_t i = 0; i < fists.size(); ++i)
            followers[i]->SetPositionAndRotation(fists[i]->position(), fists[i]->rotation());
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["poses"] = static_cast<double>(fists.size());
}
BENCHMARK(BM_AnchorSimplesAndRawPoses)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
