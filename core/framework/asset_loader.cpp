#include "core/framework/asset_loader.h"

#include <algorithm>

#include "core/framework/custom_asset_manager.h"
#include "core/framework/single_instance.h"
#include "engine/content/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/files.h"

using engine::Log;
using engine::SceneObject;

engine::Ref<AssetLoader> AssetLoader::instance;

namespace {

SceneObject* TemplateByGuid(const std::string& guid, ObjectPick pick)
{
    return AssetLoader::instance ? AssetLoader::instance->LoadObjectByGUID(guid, pick) : nullptr;
}

} // namespace

void AssetLoader::OnCreated() { Register(); }

bool AssetLoader::Register()
{
    // NOTE: identity, not presence. Init runs this step again on the registered loader, which
    // must not take itself for a second one and destroy the scene loader's persistent object.
    if (!Core::ClaimSingleInstance(instance, *this)) {
        // NOTE: the bundles a scene's loader was placed to open are the game's whichever loader
        // lives: a run entered without that scene's loader would otherwise resolve its saved
        // objects to nothing, and the next save would write them away.
        instance->AddBundles(requiredAssetBundles);
        return false;
    }
    CustomAssetManager::templateLookup = &TemplateByGuid;
    return true;
}

void AssetLoader::Init()
{
    if (!Register())
        return;
    managers.clear();
    loadedAssetBundles.clear();
    LoadAssetBundles(requiredAssetBundles);
    for (const auto& table : managers)
        table->Init();
}

void AssetLoader::AddBundles(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (std::find(requiredAssetBundles.begin(), requiredAssetBundles.end(), name) == requiredAssetBundles.end())
            requiredAssetBundles.push_back(name);
    size_t known = managers.size();
    LoadAssetBundles(names);
    for (size_t i = known; i < managers.size(); ++i)
        managers[i]->Init();
}

bool AssetLoader::IsLoaded(const std::string& name) const
{
    return std::any_of(loadedAssetBundles.begin(), loadedAssetBundles.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

void AssetLoader::LoadAssetBundles(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (name.empty() || IsLoaded(name))
            continue;
        // NOTE: the name comes from a scene file: "../../x" or "/x" would open a folder elsewhere.
        std::string why;
        auto confined = engine::Files::Inside(engine::Files::StreamingAssetsPath(), name, why);
        if (!confined) {
            Log::Error("Failed to load assetbundle : \"" + name + "\" refused: " + why);
            continue;
        }
        const std::string& path = *confined;
        auto bundle = engine::AssetBundle::LoadFromFile(path);
        if (!bundle) {
            Log::Error("Failed to load assetbundle : " + path);
            continue;
        }
        if (bundle->isStreamedSceneAssetBundle())
            continue;
        auto text = std::dynamic_pointer_cast<engine::TextAsset>(bundle->LoadAsset(name, typeid(engine::TextAsset)));
        if (text) {
            auto parsed = engine::JsonNode::Parse(text->text());
            if (!parsed.ok)
                Log::Error(path + ": the guid table " + name + ": " + parsed.error);
            else if (auto table = WorldAssetManager::FromJson(parsed.node, path + ": " + name))
                managers.push_back(std::move(table));
        }
        loadedAssetBundles.emplace_back(name, std::move(bundle));
    }
}

std::optional<std::string> AssetLoader::GetPathFromGUID(const std::string& guid) const
{
    for (const auto& table : managers)
        if (auto path = table->GetPath(guid))
            return path;
    return std::nullopt;
}

std::shared_ptr<engine::Asset> AssetLoader::LoadAssetFromPath(const std::string& path, const std::type_info& type)
{
    for (const auto& [name, bundle] : loadedAssetBundles) {
        if (!bundle->Contains(path))
            continue;
        Log::Info("Loading " + name + " >> " + path);
        return bundle->LoadAsset(path, type);
    }
    return nullptr;
}

SceneObject* AssetLoader::LoadObjectByPath(const std::string& path, ObjectPick pick)
{
    auto tmpl = LoadAssetFromPath<engine::Template>(path);
    if (!tmpl)
        return nullptr;
    SceneObject& root = tmpl->root();
    if (pick && !pick(root))
        return nullptr;
    return &root;
}

SceneObject* AssetLoader::LoadObjectByGUID(const std::string& guid, ObjectPick pick)
{
    if (auto path = GetPathFromGUID(guid))
        return LoadObjectByPath(*path, pick);
    if (CustomAssetManager::instance)
        return CustomAssetManager::instance->LoadCustomObject(guid, pick);
    return nullptr;
}
