/*
 * Checks how a guid turns into an asset: through the guid tables of the opened bundles, or, for a
 * saved customised file, through a store that makes a new instance and applies the file to it. The
 * fixture first writes two small bundles to disk, then a test creates a loader, which opens the
 * bundles in Init, and a store where saved files matter. The loader is not handed the store; both
 * register in a static instance, so the store must exist before a customised guid is loaded.
 * Results are judged by the returned references, the captured log and the number of live objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/customizable.h"
#include "core/framework/register_storage.h"
#include "core/framework/storage_manager.h"
#include "engine/content/asset_bundle.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "storage_fixture.h"

using engine::JsonNode;
using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;

namespace {

// A customisable object: its look is what a custom character's file keeps.
class Doll : public engine::Component, public ICustomizable {
public:
    // Stays "plain" when the template gives no look, so "red", "blue" or "other" in a result tells
    // which file was applied.
    std::string look = "plain";
    // Empty on the bundle templates. The save test sets it by hand before saving, and a customised
    // load fills it through SetCustomizableData.
    std::string customizedGuid;
    // Matches the guid under which the test bundles list a Doll template, so a saved Doll leads
    // back to something loadable.
    std::string prefabGuid = "g-doll";
    // The names given here are the keys used in the template JSON; "look" must stay equal to the
    // key that TemplateOf writes.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("look", &Doll::look);
        f.Field("customizedGuid", &Doll::customizedGuid);
        f.Field("prefabGuid", &Doll::prefabGuid);
    }
    // Only the look goes into the data node. The two guids travel beside it, and the prefab guid
    // ends up in the saved file as "PrefabGuid", next to "look".
    CustomizableData GetCustomizableData() override
    {
        JsonNode data = JsonNode::Object();
        data.Set("look", look);
        return {prefabGuid, customizedGuid, data};
    }
    void SetCustomizableData(const std::string& guid, JsonNode data) override
    {
        customizedGuid = guid;
        // The present look is passed as the fallback, for a file that has no "look" of its own.
        look = data["look"].AsString(look);
    }
};

// Has no customisable interface, so it serves both as the wrong kind to ask for and as a prefab
// that cannot take a customised file.
class Plain : public engine::Component {};

// Builds a one-object template with one component. TemplateOf("Doll", "other") gives {"object":
// {"id": 1, "name": "Doll", "components": [{"type": "Doll", "id": 2, "look": "other"}]}}; an empty
// look leaves the key out. The arguments are pasted in unescaped, so they must hold no quotes or
// backslashes.
std::string TemplateOf(const std::string& type, const std::string& look = "")
{
    std::string fields = look.empty() ? "" : R"(, "look": ")" + look + "\"";
    return R"({"object": {"id": 1, "name": ")" + type + R"(", "components": [{"type": ")" + type +
           R"(", "id": 2)" + fields + "}]}}";
}

// Turns guid and path pairs into the JSON of one table handler. A vector of pairs is used instead
// of a map because the order of the entries and repeated guids must survive.
std::string Handler(const std::vector<std::pair<std::string, std::string>>& entries)
{
    JsonNode list = JsonNode::Array();
    for (const auto& [guid, path] : entries) {
        JsonNode c = JsonNode::Object();
        c.Set("name", path);
        c.Set("guid", guid);
        c.Set("path", path);
        list.Add(c);
    }
    JsonNode h = JsonNode::Object();
    h.Set("type", "t");
    h.Set("assetContainers", list);
    return h.ToString();
}

// Gives every test the same two bundles and fresh component registrations; the loader and the
// store are left to the test, since their order and number are often what is tested.
class Assets : public StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        RegisterStorageComponents();
        // Templates name their components by text, so both kinds must be registered under these
        // exact names before a template is loaded.
        engine::ComponentRegistry::Register<Doll>("Doll");
        engine::ComponentRegistry::Register<Plain>("Plain");

        // Bundle "first": a template, a text known twice inside the table, and a "none" guid that
        // a lookup would find.
        Put("content/StreamingAssets/first/Assets/Doll.prefab.json", TemplateOf("Doll"));
        // A template's file has ".json" after the path its table gives: "Assets/Plain.prefab" is
        // stored as Plain.prefab.json. Text assets are stored under the table's path unchanged.
        Put("content/StreamingAssets/first/Assets/Plain.prefab.json", TemplateOf("Plain"));
        Put("content/StreamingAssets/first/Assets/FromPrefab.txt", "from the template handler");
        Put("content/StreamingAssets/first/Assets/FromSprite.txt", "from the sprite handler");
        // No table of this bundle lists this path. It is found only because a path, once resolved,
        // is looked for in the opened bundles in order.
        Put("content/StreamingAssets/first/Assets/Shared.txt", "first copy");
        Put("content/StreamingAssets/first/Assets/None.txt", "looked up");
        // The sprite handler is written before the prefab handler on purpose: "g-dup" must still
        // resolve to the prefab handler's path, so the order in the JSON text cannot be what
        // decides.
        Put("content/StreamingAssets/first/first.json",
            R"({"sceneHandler": {"type": "scenes", "assetContainers": []}, "spriteHandler": )" +
                Handler({{"g-dup", "Assets/FromSprite.txt"}, {"none", "Assets/None.txt"}}) +
                R"(, "prefabHandler": )" +
                Handler({{"g-doll", "Assets/Doll.prefab"}, {"g-plain", "Assets/Plain.prefab"},
                         {"g-dup", "Assets/FromPrefab.txt"}}) +
                "}");
        // Bundle "second": knows "g-doll" too, and a text of its own.
        Put("content/StreamingAssets/second/Assets/Other.prefab.json", TemplateOf("Doll", "other"));
        Put("content/StreamingAssets/second/Assets/Second.txt", "second text");
        Put("content/StreamingAssets/second/Assets/Shared.txt", "second copy");
        Put("content/StreamingAssets/second/second.json",
            R"({"sceneHandler": {"type": "scenes", "assetContainers": []}, "prefabHandler": )" +
                Handler({{"g-doll", "Assets/Other.prefab"}}) + R"(, "spriteHandler": )" +
                Handler({{"g-second", "Assets/Second.txt"}}) + R"(, "miscHandler": )" +
                Handler({{"g-shared", "Assets/Shared.txt"}}) + "}");
    }

    // The bundle names are set only after AddComponent, so Init is called by hand to open them.
    // The object is kept across scene loads.
    AssetLoader* MakeLoader(std::vector<std::string> bundles = {"first", "second"})
    {
        SceneObject* o = world.CreateObject("SceneBuilder");
        world.DontDestroyOnLoad(o);
        auto* loader = o->AddComponent<AssetLoader>();
        loader->requiredAssetBundles = std::move(bundles);
        loader->Init();
        return loader;
    }
    // Opened bundles are kept in a list shared by the whole process, so they are unloaded here,
    // before the base fixture cleans up; otherwise the next test would start with this one's
    // bundles.
    void TearDown() override
    {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        StorageFixture::TearDown();
    }

    // Each call makes a new object. With a store already registered, the newcomer destroys itself.
    CustomAssetManager* MakeStore() { return world.CreateObject("Store")->AddComponent<CustomAssetManager>(); }
    // Templates are not live and do not count, so a rise after a load means an instance was made
    // and kept.
    int LiveObjects() const
    {
        int n = 0;
        world.ForEachLiveObject([&](SceneObject&) { ++n; });
        return n;
    }
};

} // namespace

// The list mixes an empty name, a missing bundle and a repeated one between the good names, to
// show that none of them stops the rest from opening.
TEST_F(Assets, GuidsResolveThroughTheTablesInBundleOrderAndTheFirstPathOfADuplicateWins)
{
    LogCapture log;
    AssetLoader* loader = MakeLoader({"first", "", "missing", "second", "first"});
    const std::string streaming = engine::Files::StreamingAssetsPath();
    EXPECT_TRUE(log.HasLine("Failed to load assetbundle : " + engine::Files::Combine(streaming, "missing")));
    // Only a guid repeated inside one table is reported. "g-doll" stands in both bundles, but
    // those are separate tables, so it adds no such line.
    EXPECT_EQ(log.Count("Duplicate key : g-dup"), 1);
    EXPECT_EQ(loader->loadedAssetBundles.size(), 2u); // "first" listed twice opens once
    EXPECT_EQ(loader->managers.size(), 2u);

    struct Case {
        const char* guid;
        const char* path;
    } cases[] = {
        {"g-doll", "Assets/Doll.prefab"},   // the bundle listed first wins
        {"g-dup", "Assets/FromPrefab.txt"}, // inside one table the template handler comes before the sprites
        {"g-second", "Assets/Second.txt"},
        {"g-shared", "Assets/Shared.txt"},  // from the misc handler
    };
    // The stand-by text turns an unresolved guid into an ordinary mismatch instead of an exception
    // from an empty optional.
    for (const auto& c : cases)
        EXPECT_EQ(loader->GetPathFromGUID(c.guid).value_or("<none>"), c.path) << c.guid;
    EXPECT_FALSE(loader->GetPathFromGUID("unknown"));

    log.Clear();
    auto second = loader->LoadAssetByGUID<engine::TextAsset>("g-second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), "second text");
    EXPECT_TRUE(log.HasLine("Loading second >> Assets/Second.txt"));
    // A path that two bundles hold comes from the first opened.
    EXPECT_EQ(loader->LoadAssetByGUID<engine::TextAsset>("g-shared")->text(), "first copy");

    Ref<Doll> doll = loader->LoadAssetByGUID<Doll>("g-doll");
    ASSERT_TRUE(doll);
    EXPECT_FALSE(doll->object()->isLive()); // the template itself, not an instance
    // Released with the unused assets, the answer reads as null instead of dangling.
    engine::Resources::UnloadUnusedAssets();
    // A Ref does not keep its asset alive, so the release empties this one; the next load has to
    // fetch the template again.
    EXPECT_FALSE(doll);
    EXPECT_TRUE(loader->LoadAssetByGUID<Doll>("g-doll"));
    EXPECT_FALSE(loader->LoadAssetByGUID<Plain>("g-doll")); // the template lacks the asked kind
    // Asking for the object itself needs no particular component, and a path skips the guid
    // tables.
    EXPECT_TRUE(loader->LoadAssetByPath<SceneObject>("Assets/Plain.prefab"));
    EXPECT_FALSE(loader->LoadAssetByGUID<Doll>("unknown"));
}

// The fallback is compared by pointer, so an equal copy would not pass.
TEST_F(Assets, NoneOrAnEmptyGuidGivesTheFallbackWithoutALookup)
{
    AssetLoader* loader = MakeLoader();
    auto fallback = std::make_shared<engine::TextAsset>("fallback");
    LogCapture log;
    for (const char* guid : {"none", ""})
        EXPECT_EQ(loader->LoadAssetByGUID<engine::TextAsset>(guid, fallback), fallback) << guid;
    EXPECT_TRUE(log.lines().empty()); // nothing loaded, although a table knows "none"
    // Unlike "none", this guid is searched for and not found, yet it ends in the same fallback; a
    // guid that resolves ignores the fallback.
    EXPECT_EQ(loader->LoadAssetByGUID<engine::TextAsset>("unknown", fallback), fallback);
    EXPECT_EQ(loader->LoadAssetByGUID<engine::TextAsset>("g-second", fallback)->text(), "second text");

    Ref<Doll> defaultDoll = loader->LoadAssetByGUID<Doll>("g-doll");
    EXPECT_EQ(loader->LoadAssetByGUID<Doll>("none", defaultDoll), defaultDoll);
    // This test makes no store, so a guid shaped like a saved file's is simply one that no table
    // knows.
    EXPECT_EQ(loader->LoadAssetByGUID<Doll>("CharacterBehaviour/none-such", defaultDoll), defaultDoll);
}

TEST_F(Assets, ASecondLoaderOrStoreDestroysItselfAndInitKeepsTheRegisteredOne)
{
    AssetLoader* loader = MakeLoader({"first"});
    CustomAssetManager* store = MakeStore();
    Ref<SceneObject> loaderObject = loader->object();
    Ref<SceneObject> storeObject = store->object();
    // Meeting itself in the static instance must not make the registered loader, or the store
    // below, count as a duplicate.
    loader->Init(); // the creation step runs again on the registered loader
    store->OnCreated();

    // A loader placed in a later scene names a bundle the registered one lacks.
    auto placed = std::make_unique<SceneObject>("Other");
    // Built outside the world so that the bundle names are already set when AttachRoots brings the
    // loader to life; a name set later would come too late to be handed over.
    placed->AddComponent<AssetLoader>()->requiredAssetBundles = {"second", "first"};
    // Taken before ownership moves into roots; it reads as null once the object is destroyed.
    Ref<SceneObject> otherRef = placed.get();
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(placed));
    world.AttachRoots(*world.GetActiveScene(), std::move(roots));
    EXPECT_EQ(loader->GetPathFromGUID("g-second"), "Assets/Second.txt") << "its bundles are the game's: opened here";
    EXPECT_EQ(loader->GetPathFromGUID("g-doll"), "Assets/Doll.prefab") << "the tables opened first keep precedence";
    SceneObject* otherStore = world.CreateObject("OtherStore");
    otherStore->AddComponent<CustomAssetManager>();
    Ref<SceneObject> otherStoreRef = otherStore;
    // The duplicates' destruction is checked only after a step, which gives a deferred destroy
    // time to finish.
    world.Step();

    EXPECT_TRUE(loaderObject);
    EXPECT_TRUE(storeObject);
    EXPECT_FALSE(otherRef);
    EXPECT_FALSE(otherStoreRef);
    EXPECT_EQ(AssetLoader::instance.Get(), loader);
    EXPECT_EQ(CustomAssetManager::instance.Get(), store);
    loader->Init();
    EXPECT_EQ(loader->managers.size(), 2u); // Init opened the bundles again, the handed ones too, once each
}

// Follows one file through its life: saved from a live object, loaded twice, used as the base of
// another file, loaded with callbacks, then deleted.
TEST_F(Assets, CustomisedAssetsAreSavedAndEachLoadMakesANewInstanceWithTheFileApplied)
{
    AssetLoader* loader = MakeLoader();
    CustomAssetManager* store = MakeStore();

    auto* source = world.CreateObject("Source")->AddComponent<Doll>();
    source->look = "red";
    source->customizedGuid = "CharacterBehaviour/SLOT_0";
    EXPECT_TRUE(store->SaveCustomizable(source));
    EXPECT_FALSE(store->SaveCustomizable(nullptr));
    // Reads the file straight from disk, so the stored format is checked apart from the loading
    // code.
    auto saved = JsonNode::Parse(Text("data/Storage/CharacterBehaviour/SLOT_0"));
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.node["look"].AsString(), "red");
    EXPECT_EQ(saved.node["PrefabGuid"].AsString(), "g-doll");

    Ref<Doll> one = loader->LoadAssetByGUID<Doll>("CharacterBehaviour/SLOT_0");
    Ref<Doll> two = loader->LoadAssetByGUID<Doll>("CharacterBehaviour/SLOT_0");
    ASSERT_TRUE(one);
    ASSERT_TRUE(two);
    // A table guid gives the shared template, but a customised guid gives a separate live instance
    // on each load, so changing one does not touch the other.
    EXPECT_NE(one.Get(), two.Get());
    EXPECT_TRUE(one->object()->isLive());
    EXPECT_EQ(one->look, "red");
    EXPECT_EQ(one->customizedGuid, "CharacterBehaviour/SLOT_0");

    // A customised file made from another customised asset: one new instance, the outer file applied.
    StorageManager::Write("BodyWear/derived", R"({"PrefabGuid": "CharacterBehaviour/SLOT_0", "look": "blue"})");
    // Counted with the source and both earlier instances present, so the +1 below proves that
    // resolving SLOT_0 on the way leaves no extra object.
    int before = LiveObjects();
    // The chain runs from BodyWear/derived to CharacterBehaviour/SLOT_0 to "g-doll". SLOT_0 alone
    // would give "red"; the outer file has the last word on both the look and the guid.
    Ref<Doll> derived = store->LoadCustomAsset<Doll>("BodyWear/derived");
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->look, "blue");
    EXPECT_EQ(derived->customizedGuid, "BodyWear/derived");
    EXPECT_EQ(LiveObjects(), before + 1);

    std::vector<std::string> got;
    // The results are compared with no step in between, so both callbacks must have run before the
    // calls return. A missing file still calls back, with an empty reference.
    store->LoadCustomAssetAsync<Doll>("CharacterBehaviour/SLOT_0", [&](Ref<Doll> d) { got.push_back(d ? d->look : "none"); });
    store->LoadCustomAssetAsync<Doll>("CharacterBehaviour/missing", [&](Ref<Doll> d) { got.push_back(d ? d->look : "none"); });
    EXPECT_EQ(got, (std::vector<std::string>{"red", "none"}));

    store->DestroyCustomizable("CharacterBehaviour/SLOT_0");
    EXPECT_FALSE(Has("data/Storage/CharacterBehaviour/SLOT_0"));
    EXPECT_FALSE(loader->LoadAssetByGUID<Doll>("CharacterBehaviour/SLOT_0"));
}

// Covers the ways a chain can fail: no prefab named, an unknown one, one that cannot be
// customised, unreadable or empty text, no file, and a path out of the storage folder.
TEST_F(Assets, CustomisedFilesThatResolveToNothingGiveNoneAndLeaveNoInstance)
{
    AssetLoader* loader = MakeLoader();
    MakeStore();
    StorageManager::Write("CharacterBehaviour/no-prefab", R"({"look": "red"})");
    StorageManager::Write("CharacterBehaviour/unknown-prefab", R"({"PrefabGuid": "g-unknown"})");
    // "g-plain" does resolve to a template, but nothing on it can take the file's data, so even a
    // request for the bare object gives nothing.
    StorageManager::Write("CharacterBehaviour/plain", R"({"PrefabGuid": "g-plain"})");
    StorageManager::Write("CharacterBehaviour/broken", R"({"PrefabGuid": )");
    StorageManager::Write("CharacterBehaviour/empty", "");
    // The failure happens one level down, in BodyWear/plain, and must carry up to the outer file.
    StorageManager::Write("CharacterBehaviour/via-plain", R"({"PrefabGuid": "BodyWear/plain"})");
    StorageManager::Write("BodyWear/plain", R"({"PrefabGuid": "g-plain"})");
    Put("data/outside", R"({"PrefabGuid": "g-doll"})"); // a saved guid must not reach it

    int before = LiveObjects();
    LogCapture log;
    for (const char* guid : {"CharacterBehaviour/no-prefab", "CharacterBehaviour/unknown-prefab", "CharacterBehaviour/plain",
                             "CharacterBehaviour/broken", "CharacterBehaviour/empty", "CharacterBehaviour/missing",
                             "CharacterBehaviour/via-plain", "../outside"}) {
        // Each guid is asked for as a component and as an object, which is why the damaged file is
        // expected in the log twice.
        EXPECT_FALSE(loader->LoadAssetByGUID<Doll>(guid)) << guid;
        EXPECT_FALSE(loader->LoadAssetByGUID<SceneObject>(guid)) << guid;
    }
    // Lets any pending destruction finish before the objects are counted again.
    world.Step();
    EXPECT_EQ(LiveObjects(), before);
    // A damaged file is named with its folder.
    EXPECT_EQ(log.Count("CustomAssetManager: " + (root / "data").string() + "/Storage/CharacterBehaviour/broken: "), 2);

    // Without a store, a guid no table knows is nothing.
    world.DestroyImmediate(CustomAssetManager::instance->object());
    // The file is sound and its prefab is known, so only the absent store can make this load fail.
    StorageManager::Write("CharacterBehaviour/fine", R"({"PrefabGuid": "g-doll"})");
    EXPECT_FALSE(loader->LoadAssetByGUID<Doll>("CharacterBehaviour/fine"));
}

// Without a guard these files would send the load round without end; it must stop, report it and
// leave no object behind.
TEST_F(Assets, ACustomisedFileThatNamesItselfOrACycleStops)
{
    AssetLoader* loader = MakeLoader();
    MakeStore();
    StorageManager::Write("CharacterBehaviour/self", R"({"PrefabGuid": "CharacterBehaviour/self"})");
    StorageManager::Write("CharacterBehaviour/a", R"({"PrefabGuid": "CharacterBehaviour/b"})");
    StorageManager::Write("CharacterBehaviour/b", R"({"PrefabGuid": "CharacterBehaviour/a"})");

    int before = LiveObjects();
    LogCapture log;
    EXPECT_FALSE(loader->LoadAssetByGUID<Doll>("CharacterBehaviour/self"));
    EXPECT_TRUE(log.Contains("CharacterBehaviour/self is made, through \"PrefabGuid\", from itself"));
    log.Clear();
    // Loading a asks for b, and b asks for a, which is still being made. The chain gives one
    // report in total, not one for each level.
    EXPECT_FALSE(loader->LoadAssetByGUID<Doll>("CharacterBehaviour/a"));
    EXPECT_EQ(log.Count("from itself"), 1);
    EXPECT_EQ(LiveObjects(), before);

    // The guard is released: the same file loads once it is mended.
    StorageManager::Write("CharacterBehaviour/self", R"({"PrefabGuid": "g-doll", "look": "mended"})");
    Ref<Doll> mended = loader->LoadAssetByGUID<Doll>("CharacterBehaviour/self");
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->look, "mended");
}

TEST_F(Assets, GuidTablesSkipBadEntriesAndKeepTheRest)
{
    LogCapture log;
    // Of the five prefab entries, "g-a" and "g-d" are kept. The bare 7 and the numeric guid are
    // malformed and "c" has an empty guid; with the sprite list that is a string, this makes the
    // four log lines counted below.
    auto parsed = JsonNode::Parse(R"({"prefabHandler": {"type": "p", "assetContainers": [
        {"name": "a", "guid": "g-a", "path": "A"}, 7, {"name": "b", "guid": 3, "path": "B"},
        {"name": "c", "guid": "", "path": "C"}, {"name": "d", "guid": "g-d", "path": "D"}]},
        "spriteHandler": {"type": "s", "assetContainers": "oops"}})");
    ASSERT_TRUE(parsed.ok);
    auto table = WorldAssetManager::FromJson(parsed.node, "test table");
    ASSERT_TRUE(table);
    // Init fills lookupTable from the handlers, so it must run before the lookups.
    table->Init();
    EXPECT_EQ(table->lookupTable.size(), 2u);
    EXPECT_EQ(table->GetPath("g-d").value_or(""), "D");
    // A handler the JSON does not mention stays null instead of becoming an empty one.
    EXPECT_FALSE(table->miscHandler);
    EXPECT_EQ(log.lines().size(), 4u); // two malformed entries, one without a guid, one list that is none
    EXPECT_FALSE(WorldAssetManager::FromJson(JsonNode::Array(), "array"));

    // The engine's plain table, without handlers.
    auto plain = WorldAssetManager::FromJson(
        JsonNode::Parse(R"({"guids": {"g-hat": "Assets/Wear/Hat.prefab", "g-bad": 5}, "scenes": []})").node, "plain");
    ASSERT_TRUE(plain);
    plain->Init();
    EXPECT_EQ(plain->lookupTable, (std::map<std::string, std::string>{{"g-hat", "Assets/Wear/Hat.prefab"}}));
    // The plain entries end up in the misc handler, named after the last part of the path:
    // "Assets/Wear/Hat.prefab" gives "Hat.prefab".
    EXPECT_EQ(plain->miscHandler->assetContainers.at(0).name, "Hat.prefab");
}

TEST_F(Assets, BundleNamesThatLeaveTheStreamingAssetsFolderAreRefused)
{
    // A whole bundle outside the streaming folder, which each name below would have opened.
    Put("content/elsewhere/Assets/Doll.prefab.json", TemplateOf("Doll", "stranger"));
    Put("content/elsewhere/elsewhere.json", R"({"prefabHandler": )" + Handler({{"g-doll", "Assets/Doll.prefab"}}) + "}");
    // The name "linked" has no dots or slashes, so its refusal has to depend on where the folder
    // really lies.
    std::filesystem::create_symlink(root / "content/elsewhere", root / "content/StreamingAssets/linked");

    // A step to the parent, the same reached through a real bundle's folder, an absolute path, a
    // link, and the streaming folder itself.
    const std::vector<std::string> names = {"../elsewhere", "first/../../elsewhere",
                                            (root / "content/elsewhere").string(), "linked", "."};
    LogCapture log;
    AssetLoader* loader = MakeLoader(names);
    for (const auto& name : names)
        EXPECT_TRUE(log.Contains("Failed to load assetbundle : \"" + name + "\" refused")) << name;
    // Exactly one line for each name: a refusal ends the matter, with no further message from an
    // attempt to open it.
    EXPECT_EQ(log.lines().size(), names.size());
    EXPECT_TRUE(loader->loadedAssetBundles.empty());
    // The process-wide list is checked as well as the loader's own, so a bundle opened and then
    // dropped by the loader would show here.
    EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
    EXPECT_FALSE(loader->GetPathFromGUID("g-doll"));
}
