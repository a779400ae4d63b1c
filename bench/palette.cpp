// The character palette's three costs beside their yardsticks:
// - SaveAll of a store of 200 character entries and 20 scene tabs (10 characters each) beside
//   nlohmann's dump of the same three documents, written through the same storage call: at most 3x.
// - The start-up parse of those two files beside nlohmann's parse of the same texts: at most 3x.
// - An open palette's per-frame placing over 25 pages of 8 entries beside 200 raw local-position
//   writes: at most 3x, and no allocation ("allocs_per_frame" reads 0).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/registry.h"
#include "characters/palette/batch_palette_content.h"
#include "characters/palette/character_database.h"
#include "characters/palette/character_palette.h"
#include "core/framework/storage_manager.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

#include "allocation_counter.h"

namespace {

using engine::JsonNode;
using engine::SceneObject;

// The sizes are tied together: ENTRIES / TABS is 200 / 20 = 10 characters a tab, and PAGES *
// PAGE_SIZE is 25 * 8 = 200, so the palette shows as many entries as the store holds.
constexpr int ENTRIES = 200;
constexpr int TABS = 20;
constexpr int PAGES = 25;
constexpr int PAGE_SIZE = 8;

// The same index always gives the same id, so a tab's character and the store's entry for it share
// a key without any lookup table.
std::string Guid(int i) { return "characters-bench-" + std::to_string(i); }

// One entry as a character writes it: its identity, place, and a hand holding a toy.
JsonNode Entry(int i)
{
    JsonNode e = JsonNode::Object();
    e.Set("name", "Characters/Adult(Clone)");
    e.Set("path", "Assets/Adult.prefab");
    e.Set("guid", Guid(i));
    // Each entry stands half a unit right of the one before: entry 3 is at x = 1.5, so the written
    // numbers vary in length.
    e.Set("pos", JsonNode::FromVector(engine::Vector3{0.5f * static_cast<float>(i), -4.25f, -7.2f}));
    e.Set("rot", JsonNode::FromQuaternion(engine::Quaternion::Identity()));
    e.Set("parts", JsonNode::Object().Set("R_Hand", JsonNode::Object().Set("child", "room-ball")));
    // The shirt ids repeat every seven entries, so entries 0 and 7 both wear "wear-shirt-0".
    e.Set("wearables", JsonNode::Object().Set("shirt", "wear-shirt-" + std::to_string(i % 7)).Set("pant", "none"));
    return e;
}

// A data folder of its own, a store of ENTRIES states and TABS scene tabs of 10 characters each.
struct Store {
    // The scene tabs and the data path are process-wide, not members, so the constructor points
    // the path at its own folder and clears the tabs before filling them. Two Stores alive at once
    // would overwrite each other's tabs.
    Store()
    {
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        // The process id keeps two runs at the same time out of each other's folder. Stores within
        // one process reuse the name, each destructor removing the folder before the next is
        // built.
        folder = std::filesystem::temp_directory_path() / ("plimbo-bench-palette-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine::Files::SetPersistentDataPath(folder.string());
        StorageManager::ResetLocations();
        ISystemTab::Clear();
        for (int i = 0; i < ENTRIES; ++i)
            store.characterStatesData.Set(Guid(i), Entry(i));
        for (const std::string& slot : CustomSlotIds())
            store.allCustomCharacters.push_back(slot);
        for (int t = 0; t < TABS; ++t) {
            ISystemTab* tab = ISystemTab::GetSystemTab("Scene" + std::to_string(t));
            // Tab t takes ids t * 10 to t * 10 + 9, so tab 3 holds 30 to 39 and no id is in two
            // tabs. The literal 10 must stay equal to ENTRIES / TABS, or the tabs overlap or leave
            // gaps.
            for (int c = 0; c < ENTRIES / TABS; ++c)
                tab->characters.Set(Guid(t * 10 + c), JsonNode::Object()
                                                          .Set("pos", JsonNode::FromVector(engine::Vector3{1.5f * c, -4, -6}))
                                                          .Set("CharacterState", JsonNode::Object().Set("name", "Stand")));
        }
    }
    ~Store()
    {
        ISystemTab::Clear();
        std::error_code ec;
        // The overload taking an error code reports a failed removal through ec rather than
        // throwing, as an exception leaving a destructor would end the program.
        std::filesystem::remove_all(folder, ec);
    }
    std::string StatesText() const { return store.characterStatesData.ToString(); }
    std::string TabsText() const { return ISystemTab::ToFileJSON().ToString(); }

    std::filesystem::path folder;
    engine::World world;
    CharacterDatabase store{nullptr};
};

void BM_SaveAll(benchmark::State& state)
{
    Store s;
    for (auto _ : state)
        s.store.SaveAll();
}
BENCHMARK(BM_SaveAll)->Unit(benchmark::kMicrosecond);

// The three documents are built once, outside the timed loop, from the store's own text. Each
// iteration therefore pays for dumping and writing, as SaveAll does, and not for building the
// documents.
void BM_NlohmannDumpOfTheSameFiles(benchmark::State& state)
{
    Store s;
    nlohmann::json states = nlohmann::json::parse(s.StatesText());
    nlohmann::json tabs = nlohmann::json::parse(s.TabsText());
    nlohmann::json favourites = nlohmann::json::array();
    for (const std::string& id : s.store.allCustomCharacters)
        favourites.push_back(id);
    for (auto _ : state) {
        StorageManager::Write(CharacterDatabase::CHARACTER_DATA_FILE, states.dump());
        StorageManager::Write(ISystemTab::SYSTEM_TABS_FILE, tabs.dump());
        StorageManager::Write(CharacterDatabase::CUSTOM_CHARACTERS_TAB_FILE, favourites.dump());
    }
}
BENCHMARK(BM_NlohmannDumpOfTheSameFiles)->Unit(benchmark::kMicrosecond);

// Both texts are copied out before timing, because ReplaceAll works on the same static tabs that
// TabsText reads. The states go into a second database, leaving the fixture's own untouched.
void BM_LoadParse(benchmark::State& state)
{
    Store s;
    const std::string states = s.StatesText();
    const std::string tabs = s.TabsText();
    CharacterDatabase reader(nullptr);
    for (auto _ : state) {
        reader.ReadStates(states, CharacterDatabase::CHARACTER_DATA_FILE);
        ISystemTab::ReplaceAll(tabs, ISystemTab::SYSTEM_TABS_FILE);
    }
    // Read after the loop, this shows what the last parse left behind: 20 when every tab came
    // through.
    state.counters["tabs"] = static_cast<double>(ISystemTab::systemTabs.size());
}
BENCHMARK(BM_LoadParse)->Unit(benchmark::kMicrosecond);

void BM_NlohmannParseOfTheSameFiles(benchmark::State& state)
{
    Store s;
    const std::string states = s.StatesText();
    const std::string tabs = s.TabsText();
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a parse whose result is unused. The
        // temporary document is destroyed within the iteration, so its teardown is timed too.
        benchmark::DoNotOptimize(nlohmann::json::parse(states));
        benchmark::DoNotOptimize(nlohmann::json::parse(tabs));
    }
}
BENCHMARK(BM_NlohmannParseOfTheSameFiles)->Unit(benchmark::kMicrosecond);

// A host with a camera 17.8 wide (a 16:9 screen), loaded; the palette bound to it and open.
struct OpenPalette {
    OpenPalette()
    {
        RegisterAllComponents();
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::Screen::SetSize(1780, 1000);
        world.SetFixedDeltaTime(1.f / 60);
        engine::Scene& scene = world.CreateScene("Bench");
        auto made = std::make_unique<SceneObject>("Host");
        // The raw pointer is taken before ownership moves into trees and on to the world, and is
        // used afterwards to reach the host.
        root = made.get();
        root->AddComponent<engine::BoxCollider2D>()->SetSize({40, 10});
        auto* cam = root->AdoptChild(std::make_unique<SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        // Half the view's height is 5, so it is 10 high and 10 * 1780 / 1000 = 17.8 wide.
        cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        host = root->AddComponent<InteractiveSystem>();
        std::vector<std::unique_ptr<SceneObject>> trees;
        trees.push_back(std::move(made));
        world.AttachRoots(scene, std::move(trees));
        host->StartCoroutine(host->OnSceneLoaded(JsonNode::Object()));
        world.Step();

        SceneObject* o = world.CreateObject("CharacterPalette", cam);
        o->AddComponent<engine::BoxCollider2D>()->SetSize({18, 4});
        palette = o->AddComponent<CharacterPalette>();
        SceneObject* c = world.CreateObject("Content", o);
        content = c->AddComponent<BatchPaletteContent>();
        // Palette and content are linked in both directions, here and by Init, before a tab is
        // set. The page size is also set first, so the 200 ids divide into 25 pages.
        palette->content = content;
        palette->SetISystem(host);
        content->Init(palette);
        content->BatchSize = PAGE_SIZE;
        auto tab = std::make_shared<PaletteTab>();
        for (int i = 0; i < PAGES * PAGE_SIZE; ++i)
            tab->Add(Guid(i));
        palette->SetCurrentTab(tab);
        palette->TogglePalette();
        // Some frames pass after opening, before anything is measured; the placing benchmark then
        // checks that all the entries are there.
        for (int i = 0; i < 5; ++i)
            world.Step();
    }
    engine::World world;
    SceneObject* root = nullptr;
    InteractiveSystem* host = nullptr;
    CharacterPalette* palette = nullptr;
    BatchPaletteContent* content = nullptr;
};

void BM_OpenPaletteUpdatePositions(benchmark::State& state)
{
    OpenPalette p;
    // Read after the fixture is built, so only allocations from the loop onwards count.
    long before = allocations.load();
    for (auto _ : state)
        p.content->UpdatePositions(true);
    // The right side is evaluated before the counter is inserted, so the counter's own map node is
    // not included. A one-off allocation shows as a fraction: 5 over 1000 iterations read 0.005.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    size_t entries = 0;
    for (auto& page : p.content->Batches())
        entries += page->paletteObjects.size();
    state.counters["pages"] = static_cast<double>(p.content->Batches().size());
    state.counters["entries"] = static_cast<double>(entries);
    // Placing fewer entries would look cheaper than it is, so a short strip marks the run as an
    // error.
    if (entries != static_cast<size_t>(PAGES * PAGE_SIZE))
        state.SkipWithError("the strip does not hold 25 pages of 8");
}
BENCHMARK(BM_OpenPaletteUpdatePositions)->Unit(benchmark::kMicrosecond);

// The targets come from an identical open palette, so the writes fall on the same kind of objects
// at the same depth in the hierarchy. They are gathered before the allocation count is read, which
// keeps the vector's growth out of it.
void BM_RawLocalPositionWrites(benchmark::State& state)
{
    OpenPalette p;
    std::vector<engine::Transform*> targets;
    for (auto& page : p.content->Batches())
        for (auto& o : page->paletteObjects)
            targets.push_back(&o->transform());
    float step = 0;
    long before = allocations.load();
    for (auto _ : state) {
        // The position shifts each iteration, so a write does not merely repeat the value already
        // stored.
        step += 0.001f;
        for (engine::Transform* t : targets)
            t->SetLocalPosition({step, -2.14f, 0});
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["writes"] = static_cast<double>(targets.size());
}
BENCHMARK(BM_RawLocalPositionWrites)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
