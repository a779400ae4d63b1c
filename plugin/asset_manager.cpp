/*
 * Keeps downloaded asset bundles in a folder on disk and hands out what the open one holds. The
 * download routine sets `bundle`, and the lookups, the unload and the scene load all work on that
 * one pointer; while it is unset they answer null, an empty list or do nothing. The routine spans
 * frames, so a caller has to let it finish before asking for assets.
 */
#include "plugin/asset_manager.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/content/asset_bundle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/web.h"
#include "plugin/more_apps_thumb.h"
#include "plugin/utilities.h"

namespace ZorvikPlugin {

using engine::Log;

AssetManager::AssetManager(std::string base)
    : folder(engine::Files::PersistentDataPath() + "/DownloadedAssetBundles"), baseAddress(std::move(base))
{
}

// Creates the cache folder on first use, then looks for a listed directory of exactly this name.
// What that directory holds is not looked at.
bool AssetManager::IsFilePresent(const std::string& name)
{
    if (!engine::Files::DirectoryExists(folder))
        engine::Files::CreateDirectory(folder);
    for (const std::string& seen : engine::Files::ListDirectories(folder)) {
        Log::Info("file " + seen);
        if (seen == name)
            return true;
    }
    return false;
}

engine::Routine AssetManager::DownloadOrLoadAssetBundle(std::string bundleName)
{
    std::string why;
    std::optional<std::string> path = engine::Files::Inside(folder, bundleName, why);
    // IsFilePresent compares the whole name with the listed directories, so a slash of either kind
    // is refused even when the path stays inside. `why` is empty in that case, hence the text of
    // its own.
    if (!path || bundleName.find('/') != std::string::npos || bundleName.find('\\') != std::string::npos) {
        Log::Warning("AssetManager: bundle name \"" + bundleName + "\" refused: " + (why.empty() ? "a folder in it" : why));
        co_return;
    }
    Log::Info("bundle path " + *path);
    if (!IsFilePresent(bundleName)) {
        std::string url = baseAddress + bundleName;
        if (!MoreApps::PromoUrls::IsFetchable(url)) {
            Log::Warning("AssetManager: \"" + url + "\" is not an https address; not fetched");
            co_return;
        }
        engine::WebRequestPtr request = engine::WebClient::Get().GetBytes(url);
        while (!request->isDone()) {
            if (downloadProgress)
                downloadProgress(static_cast<int>(std::lround(request->progress() * 100)));
            co_await engine::NextFrame{};
        }
        if (!Utilities::IsGoodAnswer(request->responseCode, request->error) || request->bytes().empty()) {
            Log::Warning("AssetManager: " + url + " answered " + std::to_string(request->responseCode) + " " +
                         request->error + "; nothing written");
            co_return;
        }
        // The loop ends as soon as the request is done, so the last value it reported may be below
        // 100.
        if (downloadProgress)
            downloadProgress(100);
        std::vector<std::uint8_t> bytes(request->bytes().begin(), request->bytes().end());
        engine::Files::WriteBytes(*path + "/" + bundleName + ".json", bytes);
    }
    // Reached from the cache and after a fresh write alike; each early co_return above leaves
    // `bundle` as it was.
    bundle = engine::AssetBundle::LoadFromFile(*path);
    Log::Info("assetBundle " + (bundle ? bundle->name() : std::string("null")));
}

std::shared_ptr<engine::Asset> AssetManager::LoadAsset(const std::string& assetName)
{
    if (!bundle)
        return nullptr;
    return bundle->LoadAsset(assetName, typeid(engine::Asset));
}

std::vector<std::string> AssetManager::GetAssetNames() const
{
    return bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
}

void AssetManager::UnloadAssets()
{
    if (bundle)
        bundle->Unload(true);
}

void AssetManager::LoadSceneFromBundle()
{
    if (!bundle)
        return;
    Log::Info(std::string("isStreamedSceneAssetBundle ") + (bundle->isStreamedSceneAssetBundle() ? "True" : "False"));
    // Scenes load by bare name: a first path of "Levels/Intro.scene" becomes "Intro". Further
    // scenes in the bundle are not opened.
    if (bundle->isStreamedSceneAssetBundle() && !bundle->GetAllScenePaths().empty())
        engine::World::Current().LoadScene(std::filesystem::path(bundle->GetAllScenePaths().front()).stem().string());
}

} // namespace ZorvikPlugin
