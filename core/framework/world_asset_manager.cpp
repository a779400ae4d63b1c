/*
 * Turns a bundle's JSON table into handlers and then into a map from guid to path. FromJson fills
 * the handlers from either the handler form or the plain "guids" form. Init has to run after it,
 * because GetPath looks only in the map that Init builds. A handler changed later does not affect
 * lookups until Init runs again.
 */
#include "core/framework/world_asset_manager.h"

#include <exception>

#include "engine/core/log.h"

using engine::JsonNode;
using engine::Log;

namespace Common::Scripts::Base::Core::Systems::AssetManagement {

engine::Routine ScriptableObjectWithPreBuild::PreBuildForExport(std::shared_ptr<WorldAssetManager>) { co_return; }

} // namespace Common::Scripts::Base::Core::Systems::AssetManagement

namespace {

// Replaces the handler's list. The type is read first, so it is set even when the list turns out
// to be unusable; a missing list is accepted silently, while one of the wrong kind is logged.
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
        // Skipped entries are counted too, so the number in a warning is the entry's position in
        // the JSON list.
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
    // One handler key is enough to choose the handler form, and "guids" is then not read.
    const bool hasHandlers = node.HasKey("sceneHandler") || node.HasKey("prefabHandler") ||
                             node.HasKey("spriteHandler") || node.HasKey("miscHandler");
    if (!hasHandlers) {
        // The bundle's own plain table: every guid is a misc asset, named after its file.
        const JsonNode guids = node["guids"];
        if (guids.Exists() && !guids.IsObject())
            Log::Warning(source + ": \"guids\" is not an object; the table is empty");
        table->miscHandler.emplace();
        table->miscHandler->type = "guids";
        for (const auto& [guid, path] : guids.IsObject() ? guids.Items() : std::vector<JsonNode::Item>{}) {
            if (!path.IsString())
                continue; // the bundle has logged it when it opened
            std::string file = path.AsString();
            // Without a "/" rfind gives npos, and adding 1 wraps it to 0, so the whole path
            // becomes the name; "Assets/A/B.prefab" gives "B.prefab".
            table->miscHandler->assetContainers.push_back({file.substr(file.rfind('/') + 1), guid, file});
        }
        return table;
    }
    ReadHandler(node["sceneHandler"], table->sceneHandler, source, "sceneHandler");
    ReadHandler(node["prefabHandler"], table->prefabHandler, source, "prefabHandler");
    ReadHandler(node["spriteHandler"], table->spriteHandler, source, "spriteHandler");
    // Without this node the optional stays empty, which Init turns into a null handler and passes
    // over.
    if (node["miscHandler"]) {
        table->miscHandler.emplace();
        ReadHandler(node["miscHandler"], *table->miscHandler, source, "miscHandler");
    }
    return table;
}

void WorldAssetManager::Init()
{
    // Clearing first lets Init run again without reporting the table's own earlier guids as
    // duplicates.
    lookupTable.clear();
    const AssetHandler* handlers[] = {&prefabHandler, &sceneHandler, &spriteHandler,
                                      miscHandler ? &*miscHandler : nullptr};
    for (const AssetHandler* handler : handlers) {
        if (!handler)
            continue;
        for (const AssetContainer& container : handler->assetContainers) {
            // The try sits inside the loop, so an exception costs one container and the rest are
            // still added.
            try {
                if (container.guid.empty()) {
                    Log::Warning("WorldAssetManager: " + handler->type + " asset \"" + container.path +
                                 "\" has no guid; skipped");
                    continue;
                }
                // emplace does not overwrite: a guid listed under both prefabHandler and
                // miscHandler keeps the prefab path.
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
