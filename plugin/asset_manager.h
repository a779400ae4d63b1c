#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/routine.h"

namespace engine {
class AssetBundle;
}

namespace ZorvikPlugin {

// Downloads an asset bundle from a base address into the persistent data folder's
// "/DownloadedAssetBundles" and opens it (no caller in this game). A downloaded bundle is the
// bundle's guid table; it is kept as "<name>/<name>.json" there, so the engine opens it as a
// bundle folder.
//
// Only a 2xx body is written: an error page kept as a bundle would be opened on every later run.
// A name that is absolute or steps out with ".." is refused with a log line.
class AssetManager {
public:
    using DownloadProgressEventListener = std::function<void(int)>;

    explicit AssetManager(std::string baseAddress);

    // A routine: opens the cached bundle, else fetches, writes and opens it. `downloadProgress`
    // hears the fetch's progress in percent each frame.
    engine::Routine DownloadOrLoadAssetBundle(std::string bundleName);
    std::shared_ptr<engine::Asset> LoadAsset(const std::string& assetName);
    std::vector<std::string> GetAssetNames() const;
    void UnloadAssets();
    void LoadSceneFromBundle();

    std::string folder;
    std::string baseAddress;
    std::shared_ptr<engine::AssetBundle> bundle;
    DownloadProgressEventListener downloadProgress;

private:
    bool IsFilePresent(const std::string& name);
};

} // namespace ZorvikPlugin
