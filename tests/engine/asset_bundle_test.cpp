/*
 * Builds small bundle folders in a temporary content tree, opens them through
 * AssetBundle::LoadFromFile and checks what the bundle then answers about its guid table, paths,
 * assets and scenes. Bundles are plain folders here, with a JSON table named after the folder.
 * Open bundles, the resource cache, the content root and the streaming-assets path are
 * process-wide, so the set-up points them at the temporary tree and the tear-down closes the
 * bundles before putting the old path back. Refused input is checked twice: by the empty result
 * and by the number and wording of captured log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/asset_bundle.h"
#include "engine/content/build.h"
#include "engine/content/resources.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/register/register_engine.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// A 1 x 1 opaque red PNG.
std::string RedPixel()
{
    // The encoded bytes are copied by iterator range, since a PNG contains zero bytes that would
    // end a C string early.
    Texture2D t(1, 1);
    t.SetPixel(0, 0, Color::Red());
    auto bytes = t.EncodeToPNG();
    return std::string(bytes.begin(), bytes.end());
}

// Gives each test the same "characters" bundle: a template, a sprite and a text, tied together by
// one table. Tests that need other folders write them beside it and open them by folder name.
class AssetBundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Component types and file loaders must be known before the first load, because the
        // template names "SpriteRenderer" as text and the PNG and text files are picked up by
        // loaders.
        RegisterEngineComponents();
        RegisterStandardLoaders();
        Resources::SetContentRoot(content.path());
        Resources::ClearCache();
        // The old path has to be read before the next line replaces it; TearDown needs it.
        previousStreaming = Files::StreamingAssetsPath();
        Files::SetStreamingAssetsPath((content.path() / "StreamingAssets").string());

        // The guid table maps to asset paths, not file names: "g-hat" gives Hat.prefab while the
        // file on disk is Hat.prefab.json.
        content.Write("StreamingAssets/characters/characters.json", R"({
            "guids": {"g-hat": "Assets/Characters/Hat.prefab", "g-dot": "Assets/Sprites/Dot.png",
                      "g-note": "Assets/Data/Note.txt"}})");
        // The template names a sprite of its own bundle by its asset path.
        content.Write("StreamingAssets/characters/Assets/Characters/Hat.prefab.json", R"({"object": {"id": 1, "name": "Hat",
            "components": [{"type": "SpriteRenderer", "id": 2, "sprite": {"asset": "Assets/Sprites/Dot.png"}}]}})");
        content.Write("StreamingAssets/characters/Assets/Sprites/Dot.png", RedPixel());
        content.Write("StreamingAssets/characters/Assets/Data/Note.txt", "hello");
    }
    void TearDown() override
    {
        // Passing true drops the loaded assets along with the bundles, so the next test, which
        // uses the same asset paths in another folder, starts from nothing.
        AssetBundle::UnloadAllAssetBundles(true);
        Resources::ClearCache();
        Files::SetStreamingAssetsPath(previousStreaming);
    }

    TempContent content;
    std::string previousStreaming;
};

TEST_F(AssetBundleTest, OpensWithItsGuidTableAndOpensOnce)
{
    auto bundle = AssetBundle::LoadFromFile("characters"); // relative: under the streaming-assets folder
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "characters");
    EXPECT_TRUE(bundle->isLoaded());
    EXPECT_FALSE(bundle->isStreamedSceneAssetBundle());
    EXPECT_EQ(bundle->guidTable(), (std::map<std::string, std::string>{{"g-dot", "Assets/Sprites/Dot.png"},
                                                                       {"g-hat", "Assets/Characters/Hat.prefab"},
                                                                       {"g-note", "Assets/Data/Note.txt"}}));
    EXPECT_EQ(bundle->PathOfGuid("g-hat"), "Assets/Characters/Hat.prefab");
    // An unknown guid is answered with an empty path.
    EXPECT_EQ(bundle->PathOfGuid("g-none"), "");
    // This list shows the files as stored, sorted and with the table itself included, so the
    // template appears with its .json ending here but without it in the guid table.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Assets/Characters/Hat.prefab.json", "Assets/Data/Note.txt", "Assets/Sprites/Dot.png",
                                        "characters.json"}));

    // The same folder given as an absolute path with a trailing slash must lead to the bundle
    // already open, not to a second one.
    auto again = AssetBundle::LoadFromFile((content.path() / "StreamingAssets/characters/").string());
    EXPECT_EQ(again, bundle);
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
}

TEST_F(AssetBundleTest, ContainsAssetPathsOnlyInsideTheBundle)
{
    auto bundle = AssetBundle::LoadFromFile("characters");
    ASSERT_TRUE(bundle);
    // A path that is merely absent is answered quietly, while one that is absolute or climbs out
    // of the bundle also costs one log line.
    struct Case {
        std::string path;
        bool contained;
        bool logged;
    };
    // Refusal goes by the route and not by the destination: "../characters/characters.json" ends
    // at the bundle's own table and is still refused. In "Assets/../../outside.txt" the first ".."
    // cancels Assets and the second leaves the folder.
    const std::vector<Case> cases = {
        {"Assets/Characters/Hat.prefab", true, false},
        {"Assets/Characters/Hat.prefab.json", true, false},
        {"assets/characters/HAT.prefab", true, false}, // case is ignored, as on devices
        {"Assets/Sprites/Dot", true, false},
        {"Assets/./Sprites/Dot.png", true, false},
        {"Hat", false, false}, // a name is not a path
        {"Assets/Sprites/Missing.png", false, false},
        {"", false, false},
        {"../characters/characters.json", false, true},
        {"Assets/../../outside.txt", false, true},
        {"/etc/passwd", false, true},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count to the lines of that one path.
        LogCapture log;
        EXPECT_EQ(bundle->Contains(c.path), c.contained) << c.path;
        EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u) << c.path;
    }
}

TEST_F(AssetBundleTest, LoadsByPathAndByNameThroughTheResourceLoaders)
{
    auto bundle = AssetBundle::LoadFromFile("characters");
    ASSERT_TRUE(bundle);

    auto hat = bundle->LoadAsset<Template>(bundle->PathOfGuid("g-hat"));
    ASSERT_TRUE(hat);
    // The sprite reference was resolved while the template loaded; nothing here has asked for
    // Dot.png yet.
    auto* renderer = hat->root().GetComponent<SpriteRenderer>();
    ASSERT_TRUE(renderer && renderer->sprite) << "the template's sprite comes from the same bundle";
    ASSERT_TRUE(renderer->sprite->texture());
    EXPECT_EQ(renderer->sprite->texture()->GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(bundle->LoadAsset<Template>("Assets/Characters/Hat.prefab"), hat) << "cached";

    auto dot = bundle->LoadAsset<Sprite>("Dot"); // by name
    ASSERT_TRUE(dot);
    // The lookup by name and the template's reference by path share one cached sprite, so pointer
    // equality holds.
    EXPECT_EQ(dot, renderer->sprite);
    // One PNG serves two asset types; the requested type decides which loader result comes back.
    EXPECT_TRUE(bundle->LoadAsset<Texture2D>("Assets/Sprites/Dot.png"));
    auto note = bundle->LoadAsset<TextAsset>("Note.txt");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "hello");
    // Asking for the base type Asset accepts whatever kind the name leads to, here the template.
    EXPECT_TRUE(std::dynamic_pointer_cast<Template>(bundle->LoadAsset("Hat", typeid(Asset))));
    // The table itself is the bundle's data asset, stored under its name.
    auto table = bundle->LoadAsset<TextAsset>("characters");
    ASSERT_TRUE(table);
    EXPECT_NE(table->text().find("g-hat"), std::string::npos);

    // Two kinds of failure are told apart from here on. The first two loads just find nothing and
    // leave the log empty; the two after them are refused for their path and add one line each.
    LogCapture log;
    EXPECT_FALSE(bundle->LoadAsset<Texture2D>("Hat")) << "no texture of that name";
    EXPECT_FALSE(bundle->LoadAsset<Sprite>("Assets/Sprites/Missing.png"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>("../characters/characters.json"));
    // An absolute path is refused even though it points at a file inside this bundle.
    EXPECT_FALSE(bundle->LoadAsset<TextAsset>((content.path() / "StreamingAssets/characters/characters.json").string()));
    EXPECT_EQ(log.lines().size(), 2u);

    // Content outside every bundle finds bundle assets by path too, once the bundle is open.
    EXPECT_EQ(Resources::ResolveAsset("Assets/Sprites/Dot.png", typeid(Sprite)), dot);
}

TEST_F(AssetBundleTest, FoldersThatAreNoBundleAndDamagedTables)
{
    // Three folders that fail at different stages: no table at all, a table cut off in the middle,
    // and a table that is valid JSON but an array.
    content.Write("StreamingAssets/empty/readme.txt", "no table");
    content.Write("StreamingAssets/broken/broken.json", R"({"guids": {"a": )");
    content.Write("StreamingAssets/list/list.json", R"(["a", "b"])");
    struct Case {
        const char* path;
        const char* fragment;
    };
    // The empty path is covered too: it must not be taken for the streaming-assets folder itself.
    for (Case c : {Case{"empty", "no guid table"}, Case{"missing", "not a bundle folder"}, Case{"broken", "broken.json"},
                   Case{"list", "not a JSON object"}, Case{"", "not a bundle folder"}}) {
        LogCapture log;
        EXPECT_FALSE(AssetBundle::LoadFromFile(c.path)) << c.path;
        ASSERT_EQ(log.lines().size(), 1u) << c.path;
        EXPECT_NE(log.lines()[0].find(c.fragment), std::string::npos) << log.lines()[0];
    }
    // A failed open must leave nothing behind in the list of open bundles.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());

    // Bad entries are left out one by one; the rest of the table stands.
    content.Write("StreamingAssets/mixed/a.txt", "a");
    // Seven entries are faulty in seven ways. The second "dup" loses to the first, and "gone" is
    // reported but keeps its place in the table although its file is absent.
    content.Write("StreamingAssets/mixed/mixed.json", R"({
        "guids": {"ok": "a.txt", "dup": "a.txt", "dup": "b.txt", "num": 7, "up": "../characters/characters.json",
                  "abs": "/etc/passwd", "gone": "missing.txt"},
        "scenes": ["nowhere.json", 3]})");
    LogCapture log;
    auto mixed = AssetBundle::LoadFromFile("mixed");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->guidTable(),
              (std::map<std::string, std::string>{{"dup", "a.txt"}, {"gone", "missing.txt"}, {"ok", "a.txt"}}));
    // Both scene entries were rejected, so the bundle does not count as a scene bundle.
    EXPECT_FALSE(mixed->isStreamedSceneAssetBundle());
    // The fragment "scene 3" quotes the bad value, not a position: 3 is the second entry of the
    // list.
    for (const char* fragment : {"listed twice", "num", "leaves the bundle", "absolute", "does not hold", "nowhere.json", "scene 3"})
        EXPECT_EQ(log.Count(fragment), 1) << fragment;
    // Seven fragments found once and seven lines in total mean that no entry was reported twice.
    EXPECT_EQ(log.lines().size(), 7u);
}

// A guid's value or a scene entry nested far past what any reader takes refuses the table with its
// place in the file; one that is merely deep or long is quoted by its start only.
TEST_F(AssetBundleTest, DeepOrHugeBadValuesNeitherCrashTheTableNorFloodItsLine)
{
    // Builds an array of 100000 sevens, about 200000 characters long but just one level deep, so
    // it tests the length of the log line and not the nesting limit.
    std::string wide = "[";
    for (int i = 0; i < 100000; ++i)
        wide += i ? ",7" : "7";
    wide += "]";
    // At 100000 levels this is far beyond the limit of 512, whereas the 300 levels of the next
    // value stay under it even with the table's own levels added.
    const std::string refused = std::string(100000, '[') + std::string(100000, ']');
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // The percent sign marks where the bad value goes: once as a guid's value, once as a scene
    // entry.
    for (const char* shape : {R"({"guids": {"g": %}})", R"({"scenes": [%]})"}) {
        SCOPED_TRACE(shape);
        auto table = [&](const std::string& value) {
            std::string text = shape;
            return text.replace(text.find('%'), 1, value);
        };
        {
            content.Write("StreamingAssets/refused/refused.json", table(refused));
            LogCapture log;
            EXPECT_FALSE(AssetBundle::LoadFromFile("refused"));
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("nesting deeper than 512 levels"), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find("refused.json"), std::string::npos) << log.lines()[0];
            EXPECT_LT(log.lines()[0].size(), 300u);
        }
        for (const std::string& value : {deep, wide}) {
            // The folder and its table must share a name, or the table would not be found.
            std::string folder = value == deep ? "deep" : "wide";
            content.Write("StreamingAssets/" + folder + "/" + folder + ".json", table(value));
            LogCapture log;
            // The bad entry is dropped, yet the bundle itself opens.
            EXPECT_TRUE(AssetBundle::LoadFromFile(folder));
            ASSERT_EQ(log.lines().size(), 1u);
            // The line must quote the first 20 characters of the value and then break off with
            // dots, which keeps it under 200 characters for a value a thousand times longer.
            EXPECT_NE(log.lines()[0].find(value.substr(0, 20)), std::string::npos) << log.lines()[0].substr(0, 300);
            EXPECT_NE(log.lines()[0].find("..."), std::string::npos) << log.lines()[0].substr(0, 300);
            EXPECT_LT(log.lines()[0].size(), 200u) << log.lines()[0].substr(0, 300);
        }
        // The second shape writes new tables into the same folders. A bundle still open would be
        // handed back as it is, without its new table being read.
        AssetBundle::UnloadAllAssetBundles(true);
    }
}

TEST_F(AssetBundleTest, ScenesOfAnOpenBundleLoadByName)
{
    content.Write("StreamingAssets/scenes/scenes.json", R"({"scenes": ["Scenes/Kitchen.json"]})");
    content.Write("StreamingAssets/scenes/Scenes/Kitchen.json",
                  R"({"objects": [{"id": 1, "name": "Stove", "components": [
                      {"type": "SpriteRenderer", "id": 2, "sprite": {"asset": "Assets/Sprites/Dot.png"}}]}]})");
    World world;
    // The content root has no Scenes/Kitchen.json, so a successful load of "Kitchen" must come
    // from the open bundle.
    world.SetSceneSource(MakeSceneSource(content.path()));

    EXPECT_FALSE(AssetBundle::FindSceneFile("Kitchen"));
    auto scenes = AssetBundle::LoadFromFile("scenes");
    ASSERT_TRUE(scenes);
    EXPECT_TRUE(scenes->isStreamedSceneAssetBundle());
    EXPECT_EQ(scenes->GetAllScenePaths(), (std::vector<std::string>{"Scenes/Kitchen.json"}));
    auto file = AssetBundle::FindSceneFile("Kitchen");
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, scenes->folder() / "Scenes/Kitchen.json");
    // A scene is found by its bare name or by its path without the extension.
    EXPECT_EQ(AssetBundle::FindSceneFile("Scenes/Kitchen"), file);
    EXPECT_FALSE(AssetBundle::FindSceneFile("Hall"));

    // The scene's sprite lives in another open bundle.
    ASSERT_TRUE(AssetBundle::LoadFromFile("characters"));
    // A scene bundle is kept open even when nobody holds it.
    scenes.reset();
    world.LoadScene("Kitchen");
    SceneObject* stove = world.Find("Stove");
    ASSERT_TRUE(stove);
    EXPECT_TRUE(stove->GetComponent<SpriteRenderer>()->sprite);

    // The test gave up its own pointer above, so the bundle has to be looked up by name to close
    // it.
    for (auto& b : AssetBundle::GetAllLoadedAssetBundles())
        if (b->name() == "scenes")
            b->Unload(false);
    EXPECT_FALSE(AssetBundle::FindSceneFile("Kitchen"));
    LogCapture log;
    world.LoadScene("Kitchen");
    // The Stove of the earlier load is gone as well: a failed load does not leave the previous
    // scene's objects in place.
    EXPECT_FALSE(world.Find("Stove"));
    EXPECT_TRUE(log.Contains("Kitchen"));
}

TEST_F(AssetBundleTest, UnloadClosesTheBundleAndOptionallyItsAssets)
{
    auto bundle = AssetBundle::LoadFromFile("characters");
    ASSERT_TRUE(bundle);
    auto dot = bundle->LoadAsset<Sprite>("Dot");
    ASSERT_TRUE(dot);

    bundle->Unload(false);
    EXPECT_FALSE(bundle->isLoaded());
    // A closed bundle answers questions as if it were empty; loading from it, further down, also
    // logs a line.
    EXPECT_FALSE(bundle->Contains("Assets/Sprites/Dot.png"));
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
    LogCapture log;
    EXPECT_FALSE(bundle->LoadAsset<Sprite>("Dot"));
    EXPECT_TRUE(log.Contains("unloaded"));
    EXPECT_TRUE(dot->texture()) << "what was handed out stays alive";

    // Reopened after Unload(false): the cached asset is handed out again ...
    auto reopened = AssetBundle::LoadFromFile("characters");
    ASSERT_TRUE(reopened);
    // Reopening makes a new bundle object, so code that kept the old pointer must take the new
    // one.
    EXPECT_NE(reopened, bundle);
    EXPECT_EQ(reopened->LoadAsset<Sprite>("Dot"), dot);
    // ... after Unload(true) a fresh one is made.
    reopened->Unload(true);
    auto third = AssetBundle::LoadFromFile("characters");
    ASSERT_TRUE(third);
    auto fresh = third->LoadAsset<Sprite>("Dot");
    ASSERT_TRUE(fresh);
    // The first sprite is still held by dot, so its address cannot be reused and unequal pointers
    // prove that a second sprite was made.
    EXPECT_NE(fresh, dot);
}

} // namespace
