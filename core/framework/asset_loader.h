#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/framework/object_pick.h"
#include "core/framework/world_asset_manager.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"

namespace engine {
class AssetBundle;
}

// Turns guids into assets. Opens the game's asset bundles from the streaming-assets folder, reads
// each bundle's guid table and resolves guid -> path -> asset; a guid no table knows goes to the
// store of customised assets. One instance, on the scene loader's persistent object.
//
// NOTE: engine::AssetLoader is the resource loaders' callback type; this class is the game's.
class AssetLoader : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("requiredAssetBundles", &AssetLoader::requiredAssetBundles);
    }

    static engine::Ref<AssetLoader> instance;

    // Registers as `instance`; a second loader hands its bundle names to the registered one (which
    // opens those it lacks, AddBundles) and destroys its own object.
    void OnCreated() override;
    // Runs the registration again, then opens `requiredAssetBundles` and initialises their tables.
    void Init();
    void LoadAssetBundles(const std::vector<std::string>& names);
    // Opens the named bundles not open yet, initialises their tables after the ones there are, and
    // keeps the names for a later Init.
    void AddBundles(const std::vector<std::string>& names);
    // The path of the first table (in the order the bundles were opened) that knows the guid.
    std::optional<std::string> GetPathFromGUID(const std::string& guid) const;

    // The tables first; a guid none of them knows is a customised asset (objects only).
    template <class T>
    LoadedAsset<T> LoadAssetByGUID(const std::string& guid)
    {
        if constexpr (ObjectKind<T>) {
            return PickedAs<T>(LoadObjectByGUID(guid, PickOf<T>()));
        } else {
            auto path = GetPathFromGUID(guid);
            return path ? LoadAssetFromPath<T>(*path) : nullptr;
        }
    }
    // The fallback for an empty guid or "none" (without a lookup) and for a guid that resolves to nothing.
    template <class T>
    LoadedAsset<T> LoadAssetByGUID(const std::string& guid, LoadedAsset<T> fallback)
    {
        if (guid.empty() || guid == "none")
            return fallback;
        LoadedAsset<T> found = LoadAssetByGUID<T>(guid);
        return found ? found : fallback;
    }
    template <class T>
    LoadedAsset<T> LoadAssetByPath(const std::string& path)
    {
        if constexpr (ObjectKind<T>)
            return PickedAs<T>(LoadObjectByPath(path, PickOf<T>()));
        else
            return LoadAssetFromPath<T>(path);
    }
    // The first open bundle that holds the path loads it; null when none does.
    std::shared_ptr<engine::Asset> LoadAssetFromPath(const std::string& path, const std::type_info& type);
    template <class T>
    std::shared_ptr<T> LoadAssetFromPath(const std::string& path)
    {
        return std::dynamic_pointer_cast<T>(LoadAssetFromPath(path, typeid(T)));
    }

    // Type-erased forms of the object lookups above: the template's root object (or a live
    // customised instance) when it carries the picked kind.
    engine::SceneObject* LoadObjectByGUID(const std::string& guid, ObjectPick pick);
    engine::SceneObject* LoadObjectByPath(const std::string& path, ObjectPick pick);

    std::vector<std::shared_ptr<WorldAssetManager>> managers;
    std::vector<std::string> requiredAssetBundles;
    // By file name, in the order they were opened (the first that holds a path loads it). Bundles
    // that hold scenes are kept open elsewhere and are not listed.
    std::vector<std::pair<std::string, std::shared_ptr<engine::AssetBundle>>> loadedAssetBundles;

private:
    bool Register();
    bool IsLoaded(const std::string& name) const;
};
