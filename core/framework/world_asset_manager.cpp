#include "core/framework/world_asset_manager.h"

#include <exception>

#include "engine/core/log.h"

using engine::JsonNode;
using engine::Log;

namespace Common::Scripts::Base::Core::Systems::AssetManagement {

engine::Routine ScriptableObjectWithPreBuild::PreBuildForExport(std::shared_ptr<WorldAssetManager>) { co_return; }

} // namespace Common::Scripts::Base::Core::Systems::AssetManagement

namespace {

void ReadHandler(const JsonNode& node, AssetHandler& handler, const std::string& source, const char* key)
{
    handler.type = node["type"].AsString();
    handler.assetContainers.clear();
    const JsonNode list = node["assetContainers"];
    if (!list.IsArray()) {
        if (list.Exists())
            Log::Warning(source + ": " + key + ".assetContainers is not a list; the handler holds nothing");
        return;
    }
    int index = 0;
    for (const JsonNode& entry : list.Children()) {
        if (!entry.IsObject() || !entry["guid"].IsString() || !entry["path"].IsString()) {
            Log::Warning(source + ": " + key + ".assetContainers[" + std::to_string(index) +
                         "] is not a {\"name\", \"guid\", \"path\"} entry; skipped");
        } else {
            handler.assetContainers.push_back({entry["name"].AsString(), entry["guid"].AsString(), entry["path"].AsString()});
        }
        ++index;
    }
}

} // namespace

std::shared_ptr<WorldAssetManager> WorldAssetManager::FromJson(const JsonNode& node, const std::string& source)
{
    if (!node.IsObject()) {
        Log::Error(source + ": a guid table is a JSON object");
        return nullptr;
    }
    auto table = std::make_shared<WorldAssetManager>();
    ReadHandler(node["sceneHandler"], table->sceneHandler, source, "sceneHandler");
    ReadHandler(node["prefabHandler"], table->prefabHandler, source, "prefabHandler");
    ReadHandler(node["spriteHandler"], table->spriteHandler, source, "spriteHandler");
    if (node["miscHandler"]) {
        table->miscHandler.emplace();
        ReadHandler(node["miscHandler"], *table->miscHandler, source, "miscHandler");
    }
    return table;
}

void WorldAssetManager::Init()
{
    lookupTable.clear();
    const AssetHandler* handlers[] = {&prefabHandler, &sceneHandler, &spriteHandler,
                                      miscHandler ? &*miscHandler : nullptr};
    for (const AssetHandler* handler : handlers) {
        if (!handler)
            continue;
        for (const AssetContainer& container : handler->assetContainers) {
            try {
                if (container.guid.empty()) {
                    Log::Warning("WorldAssetManager: " + handler->type + " asset \"" + container.path +
                                 "\" has no guid; skipped");
                    continue;
                }
                if (!lookupTable.emplace(container.guid, container.path).second)
                    Log::Warning("Duplicate key : " + container.guid);
            } catch (const std::exception& e) {
                Log::Error(std::string("WorldAssetManager: ") + e.what());
            }
        }
    }
}

std::optional<std::string> WorldAssetManager::GetPath(const std::string& guid) const
{
    auto it = lookupTable.find(guid);
    if (it == lookupTable.end())
        return std::nullopt;
    return it->second;
}
