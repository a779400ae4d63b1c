#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

// A group of assets shipped together: a folder (normally under the streaming-assets folder)
// holding its assets by their asset paths, plus a guid table named after the bundle:
//
//   <bundle>/<bundle>.json
//   {
//     "guids":  {"<guid>": "<asset path>", ...},   // which asset each guid names
//     "scenes": ["<scene file path>", ...]         // scenes the bundle holds (scene files)
//   }
//
// Both keys are optional ({} is an empty table). Asset paths are relative to the bundle folder,
// with "/" between folders, and must stay inside it (no absolute paths, no ".."); entries that
// break this, or that are not text, are logged and left out. A guid listed twice keeps its first
// path (one log line). A bundle that lists scenes is a scene bundle; its scenes load by name
// through the world's scene source once the bundle is open (see FindSceneFile).
//
// Assets load through the loaders Resources knows (templates, text, sprites, textures, meshes ...)
// and share its cache. A template or scene in a bundle names other assets of the bundle with
// {"asset": "<asset path>"}: Resources looks in the open bundles after its own folders.
//
// Lookups by asset path ignore case, as on devices, and accept the path with or without its last
// extension ("Assets/Hat.prefab" finds "Assets/Hat.prefab.json"). Lookups by name match a file name
// with or without its extension ("Hat"); when several files share it, the first in path order wins.
class AssetBundle {
public:
    // Opens the bundle folder at `path` (a relative path that names no folder is also tried under
    // the streaming-assets folder). A folder that is missing or lacks a readable guid table: one
    // log line and null. A folder that is open already answers the open bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    // Every open bundle, in the order they were opened.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    // The scene file of a scene in an open bundle, by scene name (the file's stem, "Kitchen") or
    // by its path in the bundle; the first open bundle that holds it wins. For the scene source.
    static std::optional<std::filesystem::path> FindSceneFile(const std::string& name);
    // An asset named by path in any open bundle, first opened first; null when none holds it.
    static std::shared_ptr<Asset> LoadFromOpenBundles(const std::string& assetPath, const std::type_info& type);

    // The folder's name.
    const std::string& name() const { return bundleName; }
    const std::filesystem::path& folder() const { return root; }

    bool Contains(const std::string& assetPath) const;
    // By asset path or by name; null when the bundle holds no such asset of that kind (a broken
    // file logs why). typeid(Asset) takes the first kind whose loader reads the file.
    std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info& type) const;
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& pathOrName) const
    {
        return std::dynamic_pointer_cast<T>(LoadAsset(pathOrName, typeid(T)));
    }
    // Every file of the bundle by its asset path, sorted; the guid table is among them (it is the
    // bundle's own data asset, stored under the bundle's name).
    std::vector<std::string> GetAllAssetNames() const;

    // guid -> asset path, sorted by guid.
    const std::map<std::string, std::string>& guidTable() const { return guids; }
    // The path of a guid, or "" when the table does not know it.
    std::string PathOfGuid(const std::string& guid) const;

    bool isStreamedSceneAssetBundle() const { return !scenes.empty(); }
    // The scene files the table lists, as listed.
    const std::vector<std::string>& GetAllScenePaths() const { return scenes; }

    // Closes the bundle: it leaves the open list, its scenes no longer load, and it answers
    // nothing more. Assets already handed out stay alive while they are held. With
    // `unloadAllObjects` its assets also leave the Resources cache, so nothing new shares them.
    void Unload(bool unloadAllObjects);
    bool isLoaded() const { return loaded; }

private:
    // The file an asset path names (exactly or without extensions), relative to the folder; "" when
    // there is none.
    std::string Find(const std::string& assetPath) const;
    bool Read(const std::filesystem::path& tableFile);
    void Index();

    std::string bundleName;
    std::filesystem::path root;
    bool loaded = false;
    std::map<std::string, std::string> guids;
    std::vector<std::string> scenes;
    std::vector<std::string> files; // asset paths, sorted
    // Lower-case keys -> indices into `files`.
    std::unordered_multimap<std::string, size_t> byPath;      // "assets/hat.prefab.json"
    std::unordered_multimap<std::string, size_t> byPathStem;  // "assets/hat.prefab"
    std::unordered_multimap<std::string, size_t> byName;      // "hat.prefab.json", "hat.prefab"
};

} // namespace engine
