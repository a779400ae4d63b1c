#pragma once

// TEMPORARY: a minimal stand-in for engine/io/asset_bundle.h, which is being written elsewhere.
// Only what the asset loader calls; removed when the engine's bundles land.

#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

// A folder of the streaming-assets folder holding its assets by their asset paths.
class AssetBundle {
public:
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path);
    bool Contains(const std::string& path) const;
    std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info& type);
    bool isStreamedSceneAssetBundle() const { return false; }

private:
    std::string folder;
    std::map<std::string, std::shared_ptr<Asset>> cache;
};

} // namespace engine
