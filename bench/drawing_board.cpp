// One drawing step on a 1024 x 1024 pixel board (a 10-pixel segment of pen width 3) beside a plain
// memcpy of the board's 4 MB of pixels, the yardstick: a step copies the texture out and back, so it
// should cost at most 3 memcpys ("allocs" reads 0: the step's pixel buffer is kept). A 500-pixel
// segment and a duster step (the 13 x 96 eraser along 10 pixels) are reported beside them.
//
//   cmake --build --preset release -j 3 --target bench_drawing_board && build/release/bench/bench_drawing_board

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/registry.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "objects/drawing_board.h"

#include "allocation_counter.h"

namespace {

using Core::Entities::Drawable;
using engine::Vector2;

constexpr int SIDE = 1024;
constexpr float PIXELS_PER_UNIT = 100;

// A host with its camera and one board of SIDE x SIDE pixels centred on the origin.
struct Board {
    Board()
    {
        RegisterAllComponents();
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {}); // a line per step
        engine::Screen::SetSize(1920, 1080);
        world.SetFixedDeltaTime(1.f / 60);
        engine::Scene& scene = world.CreateScene("Bench");
        auto root = std::make_unique<engine::SceneObject>("Host");
        root->AddComponent<engine::BoxCollider2D>()->SetSize({40, 40});
        auto* cam = root->AdoptChild(std::make_unique<engine::SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        cam->AddComponent<engine::Camera>();
        host = root->AddComponent<InteractiveSystem>();
        auto* b = root->AdoptChild(std::make_unique<engine::SceneObject>("Board"));
        const float side = SIDE / PIXELS_PER_UNIT;
        b->AddComponent<engine::BoxCollider2D>()->SetSize({side, side});
        texture = std::make_shared<engine::Texture2D>(SIDE, SIDE);
        b->AddComponent<engine::SpriteRenderer>()->sprite =
            engine::Sprite::Create(texture, {0, 0, SIDE, SIDE}, {0.5f, 0.5f}, PIXELS_PER_UNIT);
        board = b->AddComponent<Drawable>();
        board->isStatic = true;
        board->Reset_Colour = {0.18f, 0.3f, 0.22f, 1};
        std::vector<std::unique_ptr<engine::SceneObject>> trees;
        trees.push_back(std::move(root));
        world.AttachRoots(scene, std::move(trees));
        host->StartCoroutine(host->OnSceneLoaded(engine::JsonNode::Object()));
        world.Step();
    }

    // Steps back and forth between two points `pixels` apart along a row; the first one is warm-up.
    void Run(benchmark::State& state, float pixels)
    {
        const Vector2 a{-pixels / 2 / PIXELS_PER_UNIT, 0.5f}, b{pixels / 2 / PIXELS_PER_UNIT, 0.5f};
        board->Drawing(a);
        bool there = false;
        long before = allocations.load();
        for (auto _ : state) {
            board->Drawing(there ? a : b);
            there = !there;
        }
        state.counters["allocs"] = static_cast<double>(allocations.load() - before);
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIDE * SIDE * 4);
        if (board->previous_drag_position == Vector2::Zero())
            state.SkipWithError("the steps fell outside the board");
    }

    engine::World world;
    InteractiveSystem* host = nullptr;
    Drawable* board = nullptr;
    std::shared_ptr<engine::Texture2D> texture;
};

void BM_Memcpy4MB(benchmark::State& state)
{
    std::vector<engine::Color32> from(static_cast<size_t>(SIDE) * SIDE, {1, 2, 3, 4}), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(engine::Color32));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SIDE * SIDE * 4);
}
BENCHMARK(BM_Memcpy4MB)->Unit(benchmark::kMicrosecond);

void BM_BoardStep(benchmark::State& state)
{
    Board b;
    b.Run(state, static_cast<float>(state.range(0)));
}
BENCHMARK(BM_BoardStep)->Arg(10)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_DusterStep(benchmark::State& state)
{
    Board b;
    b.board->Pen_Width = Duster::ERASER_WIDTH;
    b.board->Pen_Colour = b.board->Reset_Colour;
    b.Run(state, 10);
}
BENCHMARK(BM_DusterStep)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
