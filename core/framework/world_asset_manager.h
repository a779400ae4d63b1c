#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/json.h"
#include "engine/core/routine.h"

class CharacterAssetManager;
class WorldAssetManager;

namespace Common::Scripts::Base::Core::Systems::AssetManagement {

// Base of data assets with an export hook.
class ScriptableObjectWithPreBuild : public engine::Asset {
public:
    // Runs before a bundle is exported with the given guid table; the base does nothing and ends at once.
    virtual engine::Routine PreBuildForExport(std::shared_ptr<WorldAssetManager> table);
};

} // namespace Common::Scripts::Base::Core::Systems::AssetManagement

// One asset of a bundle: its name, its guid and its path inside the bundle
// ("Assets/Common/Characters/Base/CustomCharacter.prefab").
struct AssetContainer {
    std::string name;
    std::string guid;
    std::string path;
};

// A labelled group of a bundle's assets.
class AssetHandler {
public:
    virtual ~AssetHandler() = default;

    std::string type;
    std::vector<AssetContainer> assetContainers;
};

class PrefabAssetHandler : public AssetHandler {};

// The guid table of one asset bundle, stored in the bundle under the bundle's own file name.
//
// On disk it is the bundle's table file, <bundle>/<bundle>.json, holding beside the engine's keys
// {"sceneHandler": H, "prefabHandler": H, "spriteHandler": H, "miscHandler": H} with
// H = {"type": text, "assetContainers": [{"name", "guid", "path"}, ...]}; "miscHandler" may be left
// out. Bad entries are logged and skipped. A table with no handler at all falls back to the
// engine's plain {"guids": {guid: path}}, read as the misc handler.
class WorldAssetManager : public engine::Asset {
public:
    static std::shared_ptr<WorldAssetManager> FromJson(const engine::JsonNode& node, const std::string& source);

    // Builds `lookupTable` from the template, scene, sprite and misc handlers, in that order; the
    // first path of a guid wins and every later one is logged as "Duplicate key : " + guid.
    void Init();
    // None when this table does not know the guid.
    std::optional<std::string> GetPath(const std::string& guid) const;

    std::shared_ptr<CharacterAssetManager> characterAssetManager; // carried, never read here
    AssetHandler sceneHandler;
    PrefabAssetHandler prefabHandler;
    AssetHandler spriteHandler;
    std::optional<AssetHandler> miscHandler;
    std::map<std::string, std::string> lookupTable; // built by Init, not stored
};
