/*
 * Saves customised objects as JSON text in storage and turns such text back into scene objects. A
 * save adds the template's guid to the object's own data; a load, direct or through the coroutine,
 * reads the text, and MakeFromText asks `templateLookup` for the template and hands the parsed
 * data to the customisable component. The lookup can come back into this store when the guid names
 * another customised file, so loads may nest.
 */
#include "core/framework/custom_asset_manager.h"

#include "core/framework/single_instance.h"
#include "core/framework/storage_manager.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using engine::JsonNode;
using engine::Log;
using engine::SceneObject;

engine::Ref<CustomAssetManager> CustomAssetManager::instance;
SceneObject* (*CustomAssetManager::templateLookup)(const std::string&, ObjectPick) = nullptr;

namespace {

ICustomizable* CustomizableOn(const SceneObject& object, ObjectPick pick)
{
    // The picked component itself has to be customisable; another one on the same object does not
    // count.
    if (pick)
        return dynamic_cast<ICustomizable*>(pick(object));
    return object.GetComponent<ICustomizable>();
}

} // namespace

void CustomAssetManager::OnCreated()
{
    // NOTE: identity, not presence: the registered manager must never take itself for a second one.
    Core::ClaimSingleInstance(instance, *this);
}

bool CustomAssetManager::SaveCustomizable(ICustomizable* customizable)
{
    if (!customizable)
        return false;
    ICustomizable::CustomizableData saved = customizable->GetCustomizableData();
    JsonNode node = saved.data.Exists() ? saved.data : JsonNode::Object();
    node.Set("PrefabGuid", saved.templateGuid);
    return StorageManager::Write(saved.fileName, node.ToString());
}

void CustomAssetManager::DestroyCustomizable(const std::string& customizedGuid)
{
    StorageManager::Delete(customizedGuid);
}

SceneObject* CustomAssetManager::LoadCustomObject(const std::string& customizedGuid, ObjectPick pick)
{
    std::string origin;
    std::optional<std::string> text = StorageManager::ReadNow(customizedGuid, &origin);
    if (!text || text->empty())
        return nullptr;
    return MakeFromText(customizedGuid, *text, origin, pick);
}

engine::Routine CustomAssetManager::LoadAsync(std::string customizedGuid, ObjectPick pick,
                                              std::function<void(SceneObject*)> done)
{
    auto read = StorageManager::Read(customizedGuid, "");
    co_await read->Read();
    // An empty read gives null, and `done` is still called, so the caller hears of a failed load
    // too.
    SceneObject* made = read->data.empty() ? nullptr : MakeFromText(customizedGuid, read->data, read->origin, pick);
    done(made);
}

SceneObject* CustomAssetManager::MakeFromText(const std::string& customizedGuid, const std::string& text,
                                              const std::string& origin, ObjectPick pick)
{
    const std::string& where = origin.empty() ? customizedGuid : origin;
    auto parsed = JsonNode::Parse(text);
    if (!parsed.ok) {
        Log::Error("CustomAssetManager: " + where + ": " + parsed.error);
        return nullptr;
    }
    const std::string prefabGuid = parsed.node["PrefabGuid"].AsString();
    if (prefabGuid.empty() || !templateLookup)
        return nullptr;

    // If A names B and B names A, loading A inserts A, then B, and the second insert of A fails;
    // that null passes back through B to A, and nothing is made.
    if (!Resolving().insert(customizedGuid).second) {
        Log::Error("CustomAssetManager: " + where + " is made, through \"PrefabGuid\", from itself; not loaded");
        return nullptr;
    }
    SceneObject* source = nullptr;
    try {
        source = templateLookup(prefabGuid, pick);
    } catch (...) {
        // Left in the set, the guid would be refused as a cycle on each later load.
        Resolving().erase(customizedGuid);
        throw;
    }
    Resolving().erase(customizedGuid);
    if (!source)
        return nullptr;

    // A "PrefabGuid" that is itself a customised guid comes back as a fresh live instance made for
    // this load: it is the new instance. A table's template is copied.
    const bool fresh = source->isLive();
    // Checked before the copy, so a template that fails leaves no stray object; a fresh instance
    // already exists and has to be destroyed.
    if (!CustomizableOn(*source, pick)) {
        Log::Warning("CustomAssetManager: " + where + ": the template " + prefabGuid + " is not customisable");
        if (fresh)
            engine::World::Current().DestroyImmediate(source);
        return nullptr;
    }
    SceneObject* made = fresh ? source : engine::World::Current().Instantiate(*source);
    // On a nested load the inner file was applied first, under its own guid; this call then
    // applies the outer one.
    if (ICustomizable* customizable = CustomizableOn(*made, pick))
        customizable->SetCustomizableData(customizedGuid, parsed.node);
    return made;
}

std::set<std::string>& CustomAssetManager::Resolving()
{
    static std::set<std::string> guids;
    return guids;
}
