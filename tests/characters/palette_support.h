/*
 * Gives each test a private copy of the character bundle and an empty data folder, and points the
 * engine's global paths at them for the length of the test. The constructor builds a loader that
 * outlives scenes; MakePalette then hangs a palette with its strip below that loader, and Enter
 * attaches a host scene and runs the palette's scene-loaded routine. The calls go in that order,
 * since Enter uses the palette and the host together. The storage helpers look straight at the
 * files on disk, while PageEntries turns a page into strings that a test can compare.
 */
#pragma once
// The character palette as the loader makes it, over a data folder of the test's own and a copy of
// the shipped "characters" bundle (its characters, the placeholder and the custom-character
// templates), without the shipped palette template: each test builds its palette and worlds here.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "character_support.h"
#include "characters/palette/batch_palette_content.h"
#include "characters/palette/character_database.h"
#include "characters/palette/character_palette.h"
#include "characters/palette/register_palette.h"
#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/scene_builder.h"
#include "core/framework/storage_manager.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/resources.h"
#include "engine/io/files.h"
#include "engine/ui/selectable.h"

namespace palettetest {

inline const std::string ADULT = "characters-adult";
inline const std::string KID = "characters-kid";
inline const std::string BABY = "characters-baby";
inline const std::string NAKED = "characters-naked";
// The guid doubles as the path of its file below the storage folder, so the part before the slash
// is a directory there.
inline const std::string SLOT_0 = "CharacterBehaviour/SLOT_0";

// The lists are written through pointers, so a default-constructed CharacterPaletteData has to
// supply them already. Groups a test leaves out become empty lists.
inline CharacterPaletteData World(const std::string& name, IslandNames island, std::vector<std::string> adults,
                                  std::vector<std::string> kids = {}, std::vector<std::string> babies = {},
                                  std::vector<std::string> pets = {})
{
    CharacterPaletteData w;
    w.name = name;
    w.island = island;
    *w.adultGUIDs = std::move(adults);
    *w.kidGUIDs = std::move(kids);
    *w.babyGUIDs = std::move(babies);
    *w.petGUIDs = std::move(pets);
    return w;
}

class PaletteTest : public chartest::CharacterTest {
protected:
    PaletteTest()
    {
        RegisterPaletteComponents();
        // The process id keeps parallel runs apart and the counter keeps the tests within one run
        // apart.
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("plimbo-palette-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a folder left by a run that died could still be here with old
        // saves in it.
        std::filesystem::remove_all(folder);
        const std::filesystem::path content = std::filesystem::path(PLIMBO_SOURCE_DIR) / "content";
        // The copy makes the "characters" directory itself but not its parent, so that one has to
        // exist first.
        std::filesystem::create_directories(folder / "streaming");
        std::filesystem::copy(content / "StreamingAssets/characters", folder / "streaming/characters",
                              std::filesystem::copy_options::recursive);
        const std::string shippedPalette = std::string(Core::Systems::SceneBuilder::PALETTE_TEMPLATE_PATH) + ".json";
        std::filesystem::remove(folder / "streaming/characters" / shippedPalette);
        // Taken before the setters below overwrite them; the destructor puts these values back for
        // whatever test runs next.
        previousStreaming = engine::Files::StreamingAssetsPath();
        previousData = engine::Files::PersistentDataPath();
        previousContent = engine::Resources::ContentRoot();
        engine::Files::SetStreamingAssetsPath((folder / "streaming").string());
        engine::Files::SetPersistentDataPath((folder / "data").string());
        engine::Resources::SetContentRoot(content);
        // Comes after the new paths are set, so that storage locations are worked out again from
        // the test's folder and not from the earlier one.
        StorageManager::ResetLocations();
        ISystemTab::Clear();

        loaderObject = world.CreateObject("SceneBuilder");
        world.DontDestroyOnLoad(loaderObject);
        loaderObject->AddComponent<CustomAssetManager>();
        auto* assets = loaderObject->AddComponent<AssetLoader>();
        // Set before Init, which is the call that acts on the list.
        assets->requiredAssetBundles = {"characters"};
        assets->Init();
        loader = loaderObject->AddComponent<Core::Systems::SceneBuilder>();
    }
    ~PaletteTest() override
    {
        // The loader and the palette below it go first, while their bundle is still loaded.
        // UnloadAllAssetBundles(true) also destroys the assets that came from it.
        if (loaderObject && loaderObject->isLive())
            world.DestroyImmediate(loaderObject);
        ISystemTab::Clear();
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Resources::ClearCache();
        engine::Files::SetStreamingAssetsPath(previousStreaming);
        engine::Files::SetPersistentDataPath(previousData);
        engine::Resources::SetContentRoot(previousContent);
        StorageManager::ResetLocations();
        std::error_code ec;
        // The error_code form does not throw on a file it can't remove; an exception leaving a
        // destructor would end the whole run.
        std::filesystem::remove_all(folder, ec);
    }

    // The palette under the loader, set up as the loader sets it up; the store's load is left to
    // run (Ready) unless `wait` is false.
    CharacterPalette* MakePalette(std::vector<CharacterPaletteData> worlds, bool wait = true)
    {
        // Being a child of the loader object, the palette lives on when the scene changes.
        engine::SceneObject* o = world.CreateObject("CharacterPalette", loaderObject);
        // Tall enough to cover the page hanging below it, as the template's box does.
        o->AddComponent<engine::BoxCollider2D>()->SetSize({40, 12});
        palette = o->AddComponent<CharacterPalette>();
        palette->data = std::move(worlds);
        contentObject = world.CreateObject("Content", o);
        auto* strip = contentObject->AddComponent<BatchPaletteContent>();
        // Together with the camera's width this decides the page size, so page counts in the tests
        // rest on it.
        strip->gap = 2;
        strip->leftScroll = world.CreateObject("Left", contentObject);
        strip->rightScroll = world.CreateObject("Right", contentObject);
        engine::SceneObject* toggle = world.CreateObject("Toggle", o);
        palette->toggleButton = toggle->AddComponent<engine::Button>();
        world.CreateObject("on", toggle);
        world.CreateObject("off", toggle);
        palette->favouritesEnabled = world.CreateObject("FavouritesEnabled", o);
        palette->favouritesEnabled->SetActive(false);
        world.CreateObject("CustomCharacterCache", o);
        loader->characterPalette = palette;
        // Runs last, when the worlds, strip, button and children it may need are in place.
        palette->InitFromSceneBuilder();
        if (wait)
            Ready();
        return palette;
    }
    void Ready()
    {
        // Gives up after ten frames, so a store that never finishes loading fails the test and
        // does not hang it. ASSERT returns from Ready alone, and needs a void function, which is
        // why this is not written inside MakePalette.
        for (int i = 0; i < 10 && palette->IsLoading; ++i)
            world.Step();
        ASSERT_FALSE(palette->IsLoading);
    }
    BatchPaletteContent& Strip() const { return *palette->Content(); }

    // A play scene with its host, entered through the loader's two calls, and a few frames for the
    // strip's first page.
    void Enter(const std::string& sceneId, const std::string& worldName = "Gorvan", bool build = true)
    {
        // Pass false when the test has already called BuildHost to change the host before the
        // scene is entered.
        if (build)
            BuildHost();
        Attach();
        engine::JsonNode config = engine::JsonNode::Object();
        // An empty id leaves the key out altogether, which is not the same as a scene whose id is
        // an empty string.
        if (!sceneId.empty())
            config.Set("sceneId", sceneId);
        config.Set("playMode", true);
        config.Set("worldName", worldName);
        Load(config);
        loader->sceneDelegate.SetInteractiveSystem(host);
        loader->StartCoroutine(palette->OnSceneLoaded(&loader->sceneDelegate, config));
        Steps(12);
    }
    // The loader's unload calls, then the scene goes.
    void Leave()
    {
        // Both are told while the scene still stands; afterwards the pointers and the delegate are
        // cleared so that nothing refers to the destroyed host.
        host->OnSceneUnload();
        palette->OnSceneUnload();
        world.DestroyImmediate(hostObject);
        host = nullptr;
        hostObject = nullptr;
        loader->sceneDelegate.SetInteractiveSystem(nullptr);
        world.Step();
    }

    std::string Stored(const std::string& file) const
    {
        // The marker keeps a file that is not there distinct from one that is empty.
        return engine::Files::ReadText((folder / "data/Storage" / file).string()).value_or("<missing>");
    }
    void Store(const std::string& file, const std::string& text) const
    {
        auto path = folder / "data/Storage" / file;
        // Ids such as "CharacterBehaviour/SLOT_1" contain a directory, and an ofstream does not
        // create one.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    bool IsStored(const std::string& file) const { return std::filesystem::exists(folder / "data/Storage" / file); }

    // The guids of the loaded page's entries, "~" before a placeholder's.
    std::vector<std::string> PageEntries(const Batch& page) const
    {
        std::vector<std::string> out;
        for (auto& o : page.paletteObjects)
            out.push_back(o ? (dynamic_cast<PalettePlaceHolder*>(o.Get()) ? "~" : "") + o->PreferredGuid() : "<none>");
        return out;
    }

    std::filesystem::path folder;
    engine::SceneObject* loaderObject = nullptr;
    engine::SceneObject* contentObject = nullptr;
    Core::Systems::SceneBuilder* loader = nullptr;
    CharacterPalette* palette = nullptr;

private:
    std::string previousStreaming;
    std::string previousData;
    std::filesystem::path previousContent;
};

} // namespace palettetest
