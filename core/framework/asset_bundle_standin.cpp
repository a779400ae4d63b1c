/*
 * Serves assets from a plain folder: LoadFromFile ties a bundle to a directory, and LoadAsset
 * reads files below it on demand and caches them.
 */
#include "core/framework/asset_bundle_standin.h"

#include <filesystem>

#include "engine/content/scene_file.h"
#include "engine/io/files.h"

namespace engine {

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path)
{
    if (!Files::DirectoryExists(path))
        return nullptr;
    auto bundle = std::make_shared<AssetBundle>();
    bundle->folder = path;
    return bundle;
}

bool AssetBundle::Contains(const std::string& path) const { return Files::FileExists(folder + "/" + path); }

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& path, const std::type_info& type)
{
    std::string file = folder + "/" + path;
    // The exact name wins; otherwise "props/tree" falls back to "props/tree.json".
    if (!Files::FileExists(file) && Files::FileExists(file + ".json"))
        file += ".json";
    // The type is part of the key, so one file can be cached both as template and as text.
    if (auto it = cache.find(file + type.name()); it != cache.end())
        return it->second;
    std::shared_ptr<Asset> asset;
    if (type == typeid(Template))
        asset = SceneFile::ReadTemplate(file);
    else if (type == typeid(TextAsset))
        if (auto text = Files::ReadText(file))
            asset = std::make_shared<TextAsset>(*text);
    // Failures are not cached, so a later call tries again.
    if (asset)
        cache[file + type.name()] = asset;
    return asset;
}

} // namespace engine
