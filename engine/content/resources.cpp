#include "engine/content/resources.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <typeindex>

#include "engine/content/asset_bundle.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct LoaderEntry {
    std::type_index type;
    std::vector<std::string> extensions;
    ResourceLoader load;
};

struct State {
    State();

    fs::path root = "content";
    std::vector<LoaderEntry> loaders;
    // Keyed by kind and file: one file may be both a Template and a TextAsset.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    // Files being loaded right now: a template whose fields name itself must not recurse for ever.
    std::set<std::pair<std::type_index, std::string>> loading;
};

std::shared_ptr<Asset> LoadTemplate(const fs::path& file, const std::string&)
{
    ContentError error;
    auto t = SceneFile::ReadTemplate(file, &error);
    if (!t)
        Log::Error(error.Text());
    return t;
}

std::shared_ptr<Asset> LoadText(const fs::path& file, const std::string&)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error(file.generic_string() + ": cannot be read");
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return std::make_shared<TextAsset>(std::move(text).str());
}

State::State()
{
    loaders.push_back({typeid(Template), {".json"}, LoadTemplate});
    loaders.push_back({typeid(TextAsset), {".txt", ".json", ".xml", ".csv"}, LoadText});
}

State& S()
{
    static State state;
    return state;
}

// Asset paths are relative and stay inside the content folder: a content file must not reach
// the rest of the disk.
bool Confined(const std::string& path)
{
    if (path.empty())
        return false;
    fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        Log::Warning("Resources: \"" + path + "\" is an absolute path; assets are named relative to the content folder");
        return false;
    }
    for (const auto& part : p)
        if (part == "..") {
            Log::Warning("Resources: \"" + path + "\" leaves the content folder (\"..\"); not loaded");
            return false;
        }
    return true;
}

bool IsFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool Fits(const LoaderEntry& l, const std::type_info& wanted)
{
    return wanted == typeid(Asset) || l.type == std::type_index(wanted);
}

// The asset at `base`/`path`, by the first loader of the kind whose extension matches a file.
std::shared_ptr<Asset> FindIn(const fs::path& base, const std::string& path, const std::type_info& wanted)
{
    State& s = S();
    std::string given = fs::path(path).extension().string();
    // Copied: a loader may register another loader while it runs.
    std::vector<LoaderEntry> loaders = s.loaders;
    for (const LoaderEntry& l : loaders) {
        if (!Fits(l, wanted))
            continue;
        fs::path file;
        for (const auto& ext : l.extensions) {
            if (!given.empty() && ext == given && IsFile(base / path)) {
                file = base / path;
                break;
            }
            if (IsFile(base / (path + ext))) {
                file = base / (path + ext);
                break;
            }
        }
        if (file.empty())
            continue;
        auto key = std::make_pair(l.type, file.lexically_normal().generic_string());
        if (auto it = s.cache.find(key); it != s.cache.end())
            return it->second;
        if (s.loading.count(key)) {
            Log::Warning("Resources: \"" + path + "\" refers to itself through its own fields; that reference stays empty");
            return nullptr;
        }
        s.loading.insert(key);
        std::shared_ptr<Asset> asset;
        try {
            asset = l.load(file, path);
        } catch (const std::exception& e) {
            Log::Error(file.generic_string() + ": " + e.what());
        }
        S().loading.erase(key);
        if (!asset)
            return nullptr;
        if (asset->path().empty())
            asset->SetPath(path);
        if (asset->name().empty())
            asset->SetName(fs::path(path).stem().string());
        S().cache[key] = asset;
        return asset;
    }
    return nullptr;
}

} // namespace

void Resources::SetContentRoot(fs::path dir)
{
    if (dir != S().root)
        ClearCache();
    S().root = std::move(dir);
}

const fs::path& Resources::ContentRoot() { return S().root; }

std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, const std::type_info& type)
{
    if (!Confined(path))
        return nullptr;
    return FindIn(S().root / "Resources", path, type);
}

std::shared_ptr<Asset> Resources::ResolveAsset(const std::string& path, const std::type_info& type)
{
    if (!Confined(path))
        return nullptr;
    if (auto a = FindIn(S().root / "Resources", path, type))
        return a;
    if (auto a = FindIn(S().root, path, type))
        return a;
    // A template or scene inside a bundle names the bundle's own assets by their asset paths.
    return AssetBundle::LoadFromOpenBundles(path, type);
}

std::shared_ptr<Asset> Resources::LoadFrom(const fs::path& folder, const std::string& path, const std::type_info& type)
{
    if (!Confined(path))
        return nullptr;
    return FindIn(folder, path, type);
}

int Resources::ForgetFolder(const fs::path& folder)
{
    std::string prefix = folder.lexically_normal().generic_string();
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    std::vector<std::shared_ptr<Asset>> doomed;
    auto& cache = S().cache;
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->first.second.rfind(prefix, 0) == 0) {
            doomed.push_back(std::move(it->second));
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
    // NOTE: released only now: an asset's destructor may release others held in the cache.
    int count = static_cast<int>(doomed.size());
    doomed.clear();
    return count;
}

void Resources::RegisterLoader(const std::type_info& type, std::vector<std::string> extensions, ResourceLoader loader)
{
    auto& loaders = S().loaders;
    for (auto& l : loaders)
        if (l.type == std::type_index(type)) {
            l.extensions = std::move(extensions);
            l.load = std::move(loader);
            return;
        }
    loaders.push_back({type, std::move(extensions), std::move(loader)});
}

int Resources::UnloadUnusedAssets()
{
    // Repeated: a template dropped may have been the last holder of a sprite in the cache.
    int dropped = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = S().cache.begin(); it != S().cache.end();) {
            if (it->second.use_count() == 1) {
                // NOTE: erase first; the asset's destructor may release others held in the cache.
                auto doomed = std::move(it->second);
                it = S().cache.erase(it);
                doomed.reset();
                ++dropped;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

int Resources::CachedCount() { return static_cast<int>(S().cache.size()); }

void Resources::ClearCache()
{
    auto old = std::move(S().cache);
    S().cache.clear();
    old.clear();
}

} // namespace engine
