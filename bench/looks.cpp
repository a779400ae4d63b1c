// The look's two costly moments, each beside its yardstick:
// - saving a custom character: the shipped adult in a customised outfit and a hat, through the
//   customised-asset store (the outfit's file, then the character's: two documents, two files),
//   beside nlohmann's dump of the same two documents and the same two writes. At most 3x.
// - the catalogue's Init of 260 item buttons (20 entries in each of the 13 categories, from the
//   shipped catalogue's entries and button templates), beside Instantiate of the same templates
//   as often, parented to the cache the same way. At most 1.5x.
// Both sides of a pair tear down what they made inside the loop, so each pays the same clean-up. The
// figures to hold against the targets are the counters of the two paired benchmarks at the end
// (save_over_nlohmann, init_over_instantiate): each runs both sides in every iteration, taking turns
// at going first, so that a busy machine slows both alike.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/registry.h"
#include "characters/character/character_behaviour.h"
#include "characters/character/look_handlers.h"
#include "characters/creator/character_asset_manager.h"
#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/storage_manager.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/resources.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

#include "allocation_counter.h"

namespace {

using engine::SceneObject;

constexpr int PER_CATEGORY = 20; // 13 categories: 260 buttons
const std::filesystem::path CONTENT = std::filesystem::path(PLIMBO_SOURCE_DIR) / "content";

// Statistic for the "min" rows: the quickest repetition is the one least disturbed by other load.
// The list must not be empty, as the iterator is dereferenced unchecked. The library works out
// such statistics only when a benchmark is repeated.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The shipped "characters" bundle opened by an asset loader, a store of customised assets writing
// to a folder of its own, and a loaded host with the adult in it.
struct Wardrobe {
    Wardrobe()
    {
        // Components, standard loaders and content paths are set up before the loader below opens
        // its bundle and before anything is instantiated.
        RegisterAllComponents();
        engine::RegisterStandardLoaders();
        engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
        engine::Resources::SetContentRoot(CONTENT);
        engine::Files::SetStreamingAssetsPath((CONTENT / "StreamingAssets").string());
        // The process id keeps two runs at the same time out of each other's folder, which the
        // destructor deletes whole.
        data = std::filesystem::temp_directory_path() / ("plimbo-bench-looks-" + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        engine::Files::SetPersistentDataPath(data.string());
        engine::Screen::SetSize(1920, 1080);
        world.SetFixedDeltaTime(1.f / 60);
        engine::Scene& scene = world.CreateScene("Bench");
        auto made = std::make_unique<SceneObject>("Host");
        // The plain pointer is kept because made gives up its ownership further down; Dressed
        // later hangs the adult under this object.
        root = made.get();
        root->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        auto* cam = root->AdoptChild(std::make_unique<SceneObject>("Camera"));
        cam->transform().SetLocalPosition({0, 0, -50});
        cam->AddComponent<engine::Camera>()->orthographicSize = 7;
        host = root->AddComponent<InteractiveSystem>();
        auto* groundObject = root->AdoptChild(std::make_unique<SceneObject>("Ground"));
        groundObject->transform().SetLocalPosition({0, -5, 0});
        groundObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 4});
        auto* ground = groundObject->AddComponent<IEMainGround>();
        // Width and height repeat the size of the ground's collider, 40 by 4; change them
        // together.
        ground->width = 40;
        ground->height = 4;
        host->mainGround = ground;
        // A vector of unique_ptr can't be filled from an initializer list, which would copy its
        // elements, so the single root is pushed in.
        std::vector<std::unique_ptr<SceneObject>> trees;
        trees.push_back(std::move(made));
        world.AttachRoots(scene, std::move(trees));

        SceneObject* services = world.CreateObject("Services");
        loader = services->AddComponent<AssetLoader>();
        // The bundle list has to be filled before Init. The adult and the catalogue are both
        // fetched through this loader afterwards.
        loader->requiredAssetBundles = {"characters"};
        loader->Init();
        store = services->AddComponent<CustomAssetManager>();
        // Loading runs as a coroutine on the host, and one world step follows before any benchmark
        // touches the room.
        host->StartCoroutine(host->OnSceneLoaded(engine::JsonNode::Object().Set("playMode", true)));
        world.Step();
    }
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // program from inside a destructor. The body runs before the members are destroyed, so the
    // folder goes while the world still exists.
    ~Wardrobe()
    {
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    engine::World world;
    std::filesystem::path data;
    // These four only point at objects that live in the world; none of them is to be deleted
    // through its pointer.
    SceneObject* root = nullptr;
    InteractiveSystem* host = nullptr;
    AssetLoader* loader = nullptr;
    CustomAssetManager* store = nullptr;
};

// One wardrobe serves every benchmark of the program: it is built on the first call, ahead of the
// timed loop, and torn down at exit. Since the library may call a benchmark function several
// times, each one has to destroy the adults, caches and catalogues it made, or they would pile up
// in the shared world.
Wardrobe& TheWardrobe()
{
    static Wardrobe w;
    return w;
}

// The adult of the shipped bundle in the room, its outfit customised from the catalogue's first
// shirt and second pants, a hat on and hair chosen.
CharacterBehaviour* Dressed(Wardrobe& w, const CharacterAssetManager& catalogue)
{
    // Returns null when the adult can't be loaded, which the callers test for. The caller also has
    // to destroy the returned adult's object.
    engine::Ref<CharacterBehaviour> source = w.loader->LoadAssetByGUID<CharacterBehaviour>("characters-adult");
    if (!source)
        return nullptr;
    // A copy is dressed, so the loaded adult keeps its own look for the next call.
    SceneObject* o = w.world.Instantiate(*source->object(), w.root);
    auto* adult = o->GetComponent<CharacterBehaviour>();
    adult->SetISystem(w.host);
    // Shirt, pants, shoes and hair take index 1, the second entry of their lists, so the shipped
    // catalogue needs at least two of each; cape, headwear and eyes need one. A shorter list makes
    // at() throw.
    adult->ApplyShirt(catalogue.shirtAssets.at(1));
    adult->ApplyPant(catalogue.pantAssets.at(1));
    adult->ApplyShoes(catalogue.shoesAssets.at(1));
    adult->ApplyCape(catalogue.capeAssets.at(0));
    adult->ApplyHeadWear(catalogue.headWearAssets.at(0));
    adult->ApplyHair(catalogue.hairAssets.at(1));
    adult->ApplyEyes(catalogue.eyeAssets.at(0));
    return adult;
}

const CharacterAssetManager* ShippedCatalogue(Wardrobe& w)
{
    // The pointer is borrowed: callers read the shipped catalogue or copy from it, and never
    // destroy it. They check it for null before use.
    return w.loader->LoadAssetByGUID<CharacterAssetManager>("characters-catalogue").Get();
}

// The dressed adult saved once, with the two documents that save wrote, as nlohmann reads them back:
// the yardstick writes the same documents to the same files.
struct SavedAdult {
    // Still alive in the world when SaveDressedAdult returns; the caller destroys its object once
    // it needs no more saves.
    CharacterBehaviour* adult = nullptr;
    std::string outfitName;
    std::string characterName;
    nlohmann::json outfit;
    nlohmann::json character;
};

std::optional<SavedAdult> SaveDressedAdult(Wardrobe& w)
{
    const CharacterAssetManager* catalogue = ShippedCatalogue(w);
    CharacterBehaviour* adult = catalogue ? Dressed(w, *catalogue) : nullptr;
    // The save comes before the names and files are read, because the documents taken below are
    // the ones it wrote. A missing catalogue or adult and a refused save all end in nullopt.
    if (!adult || !w.store->SaveCustomizable(adult))
        return std::nullopt;
    SavedAdult saved;
    saved.adult = adult;
    // The static_cast is unchecked: it relies on the adult's body wear handler really being a
    // BodyWearHandler. The outfit has a guid of its own because it is stored in a file apart from
    // the character's.
    saved.outfitName = static_cast<BodyWearHandler&>(*adult->wearablesData.bodyWearHandler).Outfit()->CustomizedGuid();
    saved.characterName = adult->CustomizedGuid();
    // If nothing can be read under the name, an empty object stands in, and the yardstick would
    // then dump just "{}". Text that isn't valid JSON makes parse throw.
    saved.outfit = nlohmann::json::parse(StorageManager::ReadNow(saved.outfitName).value_or("{}"));
    saved.character = nlohmann::json::parse(StorageManager::ReadNow(saved.characterName).value_or("{}"));
    return saved;
}

void BM_SaveCustomCharacter(benchmark::State& state)
{
    Wardrobe& w = TheWardrobe();
    const CharacterAssetManager* catalogue = ShippedCatalogue(w);
    CharacterBehaviour* adult = catalogue ? Dressed(w, *catalogue) : nullptr;
    if (!adult) {
        state.SkipWithError("the shipped adult or catalogue did not load");
        return;
    }
    // Taken after loading and dressing, so the difference divided by the iterations is the
    // allocations of one save.
    long before = allocations.load();
    for (auto _ : state) {
        bool saved = w.store->SaveCustomizable(adult);
        benchmark::DoNotOptimize(saved);
    }
    state.counters["allocs/save"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    // Read back after the loop, so the sizes are those of the files as the last save left them. A
    // file that can't be read counts as 0 bytes.
    auto outfit = StorageManager::ReadNow(static_cast<BodyWearHandler&>(*adult->wearablesData.bodyWearHandler).Outfit()->CustomizedGuid());
    auto file = StorageManager::ReadNow(adult->CustomizedGuid());
    state.counters["bytes"] = static_cast<double>((outfit ? outfit->size() : 0) + (file ? file->size() : 0));
    w.world.DestroyImmediate(adult->object());
}
BENCHMARK(BM_SaveCustomCharacter)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_NlohmannDumpAndWriteOfTheSameFiles(benchmark::State& state)
{
    Wardrobe& w = TheWardrobe();
    std::optional<SavedAdult> first = SaveDressedAdult(w);
    if (!first) {
        state.SkipWithError("the shipped adult did not save");
        return;
    }
    // The references below point into first, which lives to the end of the function, so they stay
    // valid after the adult is destroyed. The yardstick needs only the names and documents, not
    // the adult.
    CharacterBehaviour* adult = first->adult;
    const std::string& outfitName = first->outfitName;
    const std::string& characterName = first->characterName;
    const nlohmann::json& outfit = first->outfit;
    const nlohmann::json& character = first->character;
    w.world.DestroyImmediate(adult->object());
    long before = allocations.load();
    for (auto _ : state) {
        // dump() is called inside the loop on purpose: turning the document into text is half of
        // what the store's save is compared with. The character's write is skipped if the outfit's
        // fails.
        bool saved = StorageManager::Write(outfitName, outfit.dump()) && StorageManager::Write(characterName, character.dump());
        benchmark::DoNotOptimize(saved);
    }
    state.counters["allocs/save"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    // To be held against the same counter of BM_SaveCustomCharacter, as a check that both sides
    // write about as much. dump() without arguments adds no whitespace, so different spacing alone
    // would make the figures differ.
    state.counters["bytes"] = static_cast<double>(outfit.dump().size() + character.dump().size());
}
BENCHMARK(BM_NlohmannDumpAndWriteOfTheSameFiles)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The shipped catalogue's entries, each category filled to PER_CATEGORY by cycling its own.
CharacterAssetManager* BigCatalogue(Wardrobe& w, const CharacterAssetManager& shipped)
{
    // Made as an object of the shared world, so the caller must destroy big->object() when done.
    auto* big = w.world.CreateObject("Catalogue")->AddComponent<CharacterAssetManager>();
    // With 3 shipped entries the indices run 0, 1, 2, 0 and so on up to 19 % 3 = 1, making 20. An
    // empty category stays empty, and the test for it also keeps the modulo from dividing by zero.
    auto fill = [](auto& to, const auto& from) {
        to.clear();
        for (int i = 0; i < PER_CATEGORY && !from.empty(); ++i)
            to.push_back(from[static_cast<size_t>(i) % from.size()]);
    };
    fill(big->shirtAssets, shipped.shirtAssets);
    fill(big->pantAssets, shipped.pantAssets);
    fill(big->shoesAssets, shipped.shoesAssets);
    fill(big->hairAssets, shipped.hairAssets);
    fill(big->beardAssets, shipped.beardAssets);
    fill(big->mouthAssets, shipped.mouthAssets);
    fill(big->noseAssets, shipped.noseAssets);
    fill(big->eyeAssets, shipped.eyeAssets);
    fill(big->eyebrowsAssets, shipped.eyebrowsAssets);
    fill(big->eyeWearAssets, shipped.eyeWearAssets);
    fill(big->headWearAssets, shipped.headWearAssets);
    fill(big->capeAssets, shipped.capeAssets);
    fill(big->drapeAssets, shipped.drapeAssets);
    // The loop goes over pointers to members, which works because the thirteen templates share one
    // type. A new category needs a line here, a fill above and a higher count in
    // BM_CatalogueInit's check.
    for (auto member : {&CharacterAssetManager::shirtPrefab, &CharacterAssetManager::pantPrefab, &CharacterAssetManager::shoesPrefab,
                        &CharacterAssetManager::hairPrefab, &CharacterAssetManager::beardPrefab, &CharacterAssetManager::mouthPrefab,
                        &CharacterAssetManager::nosePrefab, &CharacterAssetManager::eyePrefab, &CharacterAssetManager::eyebrowsPrefab,
                        &CharacterAssetManager::headWearPrefab, &CharacterAssetManager::eyeWearPrefab,
                        &CharacterAssetManager::capePrefab, &CharacterAssetManager::drapePrefab})
        big->*member = shipped.*member;
    return big;
}

void ClearCache(engine::World& world, SceneObject* cache)
{
    // Takes the first child again and again until none is left. This ends only because
    // DestroyImmediate removes the child at once; with a deferred destroy the count would never
    // fall.
    while (cache->transform().childCount() > 0)
        world.DestroyImmediate(cache->transform().GetChild(0)->object());
}

void BM_CatalogueInit(benchmark::State& state)
{
    Wardrobe& w = TheWardrobe();
    const CharacterAssetManager* shipped = ShippedCatalogue(w);
    if (!shipped) {
        state.SkipWithError("the shipped catalogue did not load");
        return;
    }
    CharacterAssetManager* big = BigCatalogue(w, *shipped);
    SceneObject* cache = w.world.CreateObject("Cache");
    int buttons = 0;
    for (auto _ : state) {
        big->Init(cache);
        // Counted before the cache is emptied, as afterwards it would be 0. Emptying it each time
        // also lets every Init start from the same empty parent.
        buttons = cache->transform().childCount();
        ClearCache(w.world, cache);
    }
    state.counters["buttons"] = buttons;
    // The full count is 13 * 20 = 260. One category with no entries would leave 240, and the run
    // is then marked as failed instead of giving a flattering time.
    if (buttons != 13 * PER_CATEGORY)
        state.SkipWithError("not one button per entry");
    w.world.DestroyImmediate(cache);
    w.world.DestroyImmediate(big->object());
}
BENCHMARK(BM_CatalogueInit)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

void BM_InstantiateTheSameButtons(benchmark::State& state)
{
    Wardrobe& w = TheWardrobe();
    const CharacterAssetManager* shipped = ShippedCatalogue(w);
    if (!shipped) {
        state.SkipWithError("the shipped catalogue did not load");
        return;
    }
    // Filled before the timed loop, with each template repeated 20 times, so the loop does nothing
    // but instantiate, parent and clear. The pointers are borrowed from the shipped catalogue, and
    // a category without a template adds none.
    std::vector<const engine::Template*> templates;
    for (auto prefab : {shipped->shirtPrefab, shipped->pantPrefab, shipped->shoesPrefab, shipped->hairPrefab, shipped->beardPrefab,
                        shipped->mouthPrefab, shipped->nosePrefab, shipped->eyePrefab, shipped->eyebrowsPrefab,
                        shipped->eyeWearPrefab, shipped->headWearPrefab, shipped->capePrefab, shipped->drapePrefab})
        for (int i = 0; i < PER_CATEGORY && prefab; ++i)
            templates.push_back(prefab.get());
    SceneObject* cache = w.world.CreateObject("Cache");
    int buttons = 0;
    for (auto _ : state) {
        for (const engine::Template* t : templates)
            w.world.Instantiate(*t)->transform().SetParent(&cache->transform(), false);
        // Read before clearing, so that the counter can be compared with the one of
        // BM_CatalogueInit.
        buttons = cache->transform().childCount();
        ClearCache(w.world, cache);
    }
    state.counters["buttons"] = buttons;
    w.world.DestroyImmediate(cache);
}
BENCHMARK(BM_InstantiateTheSameButtons)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// Both sides once an iteration, taking turns at going first; `counter` = second's time over first's.
void Paired(benchmark::State& state, const char* counter, const std::function<void()>& first, const std::function<void()>& second)
{
    using Clock = std::chrono::steady_clock;
    // steady_clock never runs backwards, so a change of the system time can't spoil a measurement.
    auto timed = [](const std::function<void()>& work) {
        Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Total seconds of first and of second. The ratio is taken from the totals, not averaged per
    // iteration: 2 and 4 ms against 3 and 9 ms gives 12 / 6 = 2, where the mean of the two ratios
    // would be 1.875.
    double a = 0, b = 0;
    bool firstFirst = true;
    for (auto _ : state) {
        if (firstFirst) {
            a += timed(first);
            b += timed(second);
        } else {
            b += timed(second);
            a += timed(first);
        }
        // Swapping the order each time shares out whatever the side that ran before leaves behind,
        // such as warm caches.
        firstFirst = !firstFirst;
    }
    // The benchmark's own time covers both sides together, so this counter is the figure to read.
    // It is 0 if first took no measurable time, which avoids a division by zero.
    state.counters[counter] = a > 0 ? b / a : 0;
}

void BM_SaveOverNlohmann(benchmark::State& state)
{
    Wardrobe& w = TheWardrobe();
    std::optional<SavedAdult> first = SaveDressedAdult(w);
    if (!first) {
        state.SkipWithError("the shipped adult did not save");
        return;
    }
    // Unlike in BM_NlohmannDumpAndWriteOfTheSameFiles the adult must live until Paired has
    // returned, because the second side saves it in every iteration.
    CharacterBehaviour* adult = first->adult;
    const std::string& outfitName = first->outfitName;
    const std::string& characterName = first->characterName;
    const nlohmann::json& outfit = first->outfit;
    const nlohmann::json& character = first->character;
    // The yardstick goes in as first and so becomes the divisor: a result of 3 means that the
    // store takes three times as long as nlohmann. The lambdas may capture locals by reference,
    // since Paired calls them only before it returns.
    Paired(
        state, "save_over_nlohmann",
        [&] {
            bool saved = StorageManager::Write(outfitName, outfit.dump()) && StorageManager::Write(characterName, character.dump());
            benchmark::DoNotOptimize(saved);
        },
        [&] {
            bool saved = w.store->SaveCustomizable(adult);
            benchmark::DoNotOptimize(saved);
        });
    w.world.DestroyImmediate(adult->object());
}
BENCHMARK(BM_SaveOverNlohmann)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_InitOverInstantiate(benchmark::State& state)
{
    Wardrobe& w = TheWardrobe();
    const CharacterAssetManager* shipped = ShippedCatalogue(w);
    if (!shipped) {
        state.SkipWithError("the shipped catalogue did not load");
        return;
    }
    CharacterAssetManager* big = BigCatalogue(w, *shipped);
    std::vector<const engine::Template*> templates;
    // The comma expression runs Init once, without a cache, and then yields the wearableLists to
    // loop over. Each row gives its template once per entry, so the yardstick instantiates as many
    // buttons as there are entries. The pointers are borrowed, so big has to outlive the paired
    // run.
    for (const WearableList& row : (big->Init(nullptr), big->wearableLists))
        for (size_t i = 0; i < row.wearableAssets.size() && row.prefab; ++i)
            templates.push_back(row.prefab.get());
    // That first Init also made buttons, which have no cache to be cleared from. They are
    // destroyed here so that they don't sit in the world while both sides are timed.
    for (const WearableList& row : big->wearableLists)
        for (const auto& button : *row.wearables)
            if (button)
                w.world.DestroyImmediate(button.Get());
    SceneObject* cache = w.world.CreateObject("Cache");
    Paired(
        state, "init_over_instantiate",
        [&] {
            for (const engine::Template* t : templates)
                w.world.Instantiate(*t)->transform().SetParent(&cache->transform(), false);
            // Clearing is part of the timed work on both sides, and it hands the other side an
            // empty cache.
            ClearCache(w.world, cache);
        },
        [&] {
            big->Init(cache);
            ClearCache(w.world, cache);
        });
    // The number of templates collected above, not a count of the cache's children, which is empty
    // by now.
    state.counters["buttons"] = static_cast<double>(templates.size());
    // The cache and the filled catalogue belong to the shared world and would otherwise still be
    // there for the next run.
    w.world.DestroyImmediate(cache);
    w.world.DestroyImmediate(big->object());
}
BENCHMARK(BM_InitOverInstantiate)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

} // namespace

BENCHMARK_MAIN();
