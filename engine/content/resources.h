#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

// Makes an asset from a file; null (after logging why) when the file does not hold one.
// `assetPath` is the path the asset was asked for by, which it keeps as its path().
using ResourceLoader =
    std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& assetPath)>;

// Assets by path, from the content folder. Built-in resources live under <content>/Resources and
// are named without extension ("Templates/Ball" is Resources/Templates/Ball.json). Loaded assets are
// cached by file and kind until UnloadUnusedAssets finds that nobody else holds them.
class Resources {
public:
    static void SetContentRoot(std::filesystem::path dir);
    static const std::filesystem::path& ContentRoot();

    template <class T>
    static std::shared_ptr<T> Load(const std::string& path)
    {
        return std::dynamic_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }
    // An asset of the given kind under Resources/, or null. typeid(Asset) takes any kind, the loaders
    // tried in the order they were registered.
    static std::shared_ptr<Asset> LoadAsset(const std::string& path, const std::type_info& type);
    // What an {"asset": "path"} field of a content file names: first under Resources/, then relative
    // to the content root, then in the open asset bundles; with or without extension.
    static std::shared_ptr<Asset> ResolveAsset(const std::string& path, const std::type_info& type);

    // The asset in the file `path` names below `folder` (a bundle's folder, the folder of a file that
    // names another beside it), through the same loaders and cache. `path` is confined as above.
    static std::shared_ptr<Asset> LoadFrom(const std::filesystem::path& folder, const std::string& path,
                                           const std::type_info& type);
    // Drops the cached assets of every file below `folder`, whoever still holds them (a closed
    // bundle); answers how many went.
    static int ForgetFolder(const std::filesystem::path& folder);

    // Teaches Resources a kind of asset; extensions with their dot (".png"). Registering a kind again
    // replaces its loader. Template (".json") and TextAsset (".txt", ".json", ".xml", ".csv") are built in.
    static void RegisterLoader(const std::type_info& type, std::vector<std::string> extensions, ResourceLoader loader);

    // Drops cached assets that nothing outside the cache holds; answers how many went.
    static int UnloadUnusedAssets();
    static int CachedCount();
    // Forgets every cached asset (tests, a change of content root).
    static void ClearCache();
};

} // namespace engine
