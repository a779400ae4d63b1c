/*
 * Opens a folder as a bundle, finds its files by path, name or guid, and hands the actual loading
 * to Resources. LoadFromFile indexes the files, reads the guid table and then adds the bundle to
 * one shared open list. Index has to come before Read, which looks up each table entry among the
 * indexed files. The lookup maps store positions in the sorted files vector, so that vector must
 * not change while they are in use. Unload takes the bundle off the list and empties its tables.
 */
#include "engine/content/asset_bundle.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// A bundle with more files than this is cut short (with a log line) rather than indexed for ever.
constexpr size_t MAX_FILES = 100000;

// Holds owning references, so a bundle stays open after its caller drops the pointer, until
// Unload. The order of opening is also the order of searching.
std::vector<std::shared_ptr<AssetBundle>>& Open()
{
    static std::vector<std::shared_ptr<AssetBundle>> open;
    return open;
}

// Works byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative values, which bytes above 127 can be.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Every form of a path with trailing extensions taken off, longest first:
// "a/hat.prefab.json" -> "a/hat.prefab", "a/hat". Dots in folder names are not extensions.
std::vector<std::string> Stems(const std::string& path)
{
    std::vector<std::string> out;
    size_t slash = path.rfind('/');
    // A dot at or before this index belongs to a folder or starts the name. For "a.b/hat" the name
    // starts at 4 and the last dot is at 1, so there are no stems.
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string s = path;
    for (;;) {
        size_t dot = s.rfind('.');
        // A leading dot is part of the name (".hidden"), not an extension.
        if (dot == std::string::npos || dot <= nameStart)
            break;
        s.resize(dot);
        out.push_back(s);
    }
    return out;
}

// A multimap promises no useful order among equal keys, so the indices are sorted; since files is
// sorted too, the first result is the first path.
std::vector<size_t> Matches(const std::unordered_multimap<std::string, size_t>& index, const std::string& key)
{
    std::vector<size_t> out;
    auto [b, e] = index.equal_range(key);
    for (auto it = b; it != e; ++it)
        out.push_back(it->second);
    std::sort(out.begin(), out.end());
    return out;
}

// Asset paths name files inside the bundle only: a table or a caller must not reach the rest of
// the disk. Logs why a path is refused.
bool Confined(const std::string& bundle, const std::string& path)
{
    fs::path p(path);
    if (path.empty())
        return false;
    // On Windows "C:hat" and "/hat" are not absolute paths yet still leave the folder, hence the
    // two root tests.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        Log::Warning("AssetBundle '" + bundle + "': \"" + path + "\" is an absolute path; asset paths are relative to the bundle");
        return false;
    }
    // Whole parts are compared, so "a..b" passes, while "a/../b" is refused even though it ends up
    // inside. Callers must check before normalizing, which would fold the ".." away.
    for (const auto& part : p)
        if (part == "..") {
            Log::Warning("AssetBundle '" + bundle + "': \"" + path + "\" leaves the bundle (\"..\"); refused");
            return false;
        }
    return true;
}

} // namespace

// ---------------------------------------------------------------- opening

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path)
{
    std::error_code ec;
    fs::path dir(path);
    // A folder reachable from the current directory wins over one of the same name under the
    // streaming-assets folder.
    if (!fs::is_directory(dir, ec) && dir.is_relative() && !path.empty())
        dir = fs::path(Files::StreamingAssetsPath()) / dir;
    if (path.empty() || !fs::is_directory(dir, ec)) {
        Log::Warning("AssetBundle: \"" + path + "\" is not a bundle folder");
        return nullptr;
    }
    // Resolves links and dots so that two spellings of one folder give the same root, which the
    // search of the open list depends on.
    fs::path root = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    // If the disk can't resolve the path, a purely textual form is used. Joining an absolute dir
    // to the current path just yields dir.
    if (ec || root.empty())
        root = (fs::current_path(ec) / dir).lexically_normal();
    // A trailing slash, as in "packs/hats/", leaves an empty last part; the parent is then
    // "packs/hats", which gives the name "hats".
    if (root.filename().empty())
        root = root.parent_path();
    for (const auto& b : Open())
        if (b->root == root)
            return b;

    // Until the push at the end only this function holds the bundle, so a failed table simply
    // discards it and leaves the open list untouched.
    auto bundle = std::make_shared<AssetBundle>();
    bundle->bundleName = root.filename().string();
    bundle->root = root;
    fs::path table = root / (bundle->bundleName + ".json");
    if (!fs::is_regular_file(table, ec)) {
        Log::Warning("AssetBundle '" + bundle->bundleName + "': no guid table \"" + bundle->bundleName + ".json\" in \"" +
                     root.generic_string() + "\"; not opened");
        return nullptr;
    }
    bundle->Index();
    if (!bundle->Read(table))
        return nullptr;
    // Set only after Read succeeds. Contains and LoadAsset refuse while it is false, which is why
    // Read calls Find directly.
    bundle->loaded = true;
    Open().push_back(bundle);
    return bundle;
}

void AssetBundle::Index()
{
    std::error_code ec;
    auto options = fs::directory_options::skip_permission_denied;
    // Links to folders are not followed by default. An error in the walk itself ends it, and the
    // files found so far are kept.
    for (fs::recursive_directory_iterator it(root, options, ec), end; !ec && it != end; it.increment(ec)) {
        // NOTE: links are left out: one could point anywhere on the disk.
        std::error_code entryError; // apart from the walk's own: a bad entry must not end the walk
        if (it->is_symlink(entryError) || !it->is_regular_file(entryError))
            continue;
        if (files.size() >= MAX_FILES) {
            Log::Warning("AssetBundle '" + bundleName + "': more than " + std::to_string(MAX_FILES) + " files; the rest are left out");
            break;
        }
        // The generic form uses "/" on every platform, matching the paths written in the table.
        files.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Must come before the maps are filled, since they store positions. The order is
    // case-sensitive: "Hat.png" sorts before "hat.json".
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i < files.size(); ++i) {
        // "Assets/Hat.prefab.json" gets the path key "assets/hat.prefab.json", the path stems
        // "assets/hat.prefab" and "assets/hat", and the names "hat.prefab.json", "hat.prefab" and
        // "hat".
        std::string lower = Lower(files[i]);
        byPath.emplace(lower, i);
        for (const auto& s : Stems(lower))
            byPathStem.emplace(s, i);
        std::string fileName = fs::path(lower).filename().string();
        byName.emplace(fileName, i);
        for (const auto& s : Stems(fileName))
            byName.emplace(s, i);
    }
}

// Returns false only when the table as a whole can't be used; a bad entry, or a "guids" or
// "scenes" value of the wrong type, costs a log line and is passed over.
bool AssetBundle::Read(const fs::path& tableFile)
{
    const std::string where = "AssetBundle '" + bundleName + "': ";
    ContentError error;
    auto text = ReadContentText(tableFile, &error);
    if (!text) {
        Log::Warning(where + error.Text());
        return false;
    }
    // The table keeps the first path of a guid listed twice.
    JsonParseResult parsed = JsonNode::Parse(*text, JsonRepeats::KeepFirst);
    if (!parsed.ok) {
        Log::Warning(where + tableFile.generic_string() + ": " + parsed.error);
        return false;
    }
    const JsonNode j = parsed.node;
    if (!j.IsObject()) {
        Log::Warning(where + tableFile.generic_string() + ": the guid table is not a JSON object");
        return false;
    }
    // Repeated keys arrive as paths into the document; dropping the 7 characters of "/guids/"
    // turns "/guids/ab12" into "ab12".
    for (const std::string& key : parsed.repeatedKeys)
        if (key.starts_with("/guids/"))
            Log::Warning(where + "guid " + key.substr(7) + " is listed twice; its first path is kept");
    if (j.HasKey("guids")) {
        const JsonNode g = j["guids"];
        if (!g.IsObject())
            Log::Warning(where + "\"guids\" is not an object; the bundle has no guids");
        else
            for (int i = 0; i < g.Count(); ++i) {
                std::string guid(g.KeyAt(i));
                JsonNode value = g[i];
                if (!value.IsString()) {
                    Log::Warning(where + "guid " + guid + " names " + value.Brief() + ", not an asset path; left out");
                    continue;
                }
                std::string p = value.AsString();
                if (!Confined(bundleName, p))
                    continue;
                // Only a warning: the guid stays in the table and PathOfGuid still answers with
                // its path. A scene without a file, further down, is dropped instead.
                if (Find(p).empty())
                    Log::Warning(where + "guid " + guid + " names \"" + p + "\", which the bundle does not hold");
                guids.emplace(guid, p);
            }
    }
    if (j.HasKey("scenes")) {
        const JsonNode s = j["scenes"];
        if (!s.IsArray())
            Log::Warning(where + "\"scenes\" is not an array; the bundle holds no scenes");
        else
            for (int i = 0; i < s.Count(); ++i) {
                JsonNode value = s[i];
                if (!value.IsString() || value.AsString().empty()) {
                    Log::Warning(where + "scene " + value.Brief() + " is not a scene path; left out");
                    continue;
                }
                std::string p = value.AsString();
                if (!Confined(bundleName, p))
                    continue;
                if (Find(p).empty()) {
                    Log::Warning(where + "scene \"" + p + "\" is not in the bundle; left out");
                    continue;
                }
                scenes.push_back(p);
            }
    }
    return true;
}

// ---------------------------------------------------------------- the open bundles

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() { return Open(); }

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects)
{
    // A copy, because Unload erases from the open list and would invalidate a loop over it.
    auto all = Open();
    for (auto& b : all)
        b->Unload(unloadAllObjects);
}

std::optional<fs::path> AssetBundle::FindSceneFile(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    // The name is only compared with scenes the tables list, never joined to a path. "Kitchen"
    // matches "Scenes/Kitchen.json" through the stem of its file name.
    const std::string wanted = Lower(name);
    for (const auto& b : Open())
        for (const auto& scene : b->scenes) {
            std::string lower = Lower(scene);
            auto stems = Stems(lower);
            std::string fileName = fs::path(lower).filename().string();
            auto nameStems = Stems(fileName);
            bool match = lower == wanted || std::find(stems.begin(), stems.end(), wanted) != stems.end() ||
                         fileName == wanted || std::find(nameStems.begin(), nameStems.end(), wanted) != nameStems.end();
            if (!match)
                continue;
            // The table's spelling may differ in case or lack an extension; Find gives the name as
            // it is on disk.
            std::string file = b->Find(scene);
            if (!file.empty())
                return b->root / file;
        }
    return std::nullopt;
}

std::shared_ptr<Asset> AssetBundle::LoadFromOpenBundles(const std::string& assetPath, const std::type_info& type)
{
    // Copied: a nested load (an asset a template names) comes back here.
    auto open = Open();
    // A bundle in the copy may have been unloaded by a nested load, so loaded is tested again. If
    // one bundle holds the path but can't load it, the next is tried.
    for (const auto& b : open)
        if (b->loaded && b->Contains(assetPath))
            if (auto a = b->LoadAsset(assetPath, type))
                return a;
    return nullptr;
}

// ---------------------------------------------------------------- one bundle

std::string AssetBundle::Find(const std::string& assetPath) const
{
    // Normalizing makes "Assets//./Hat" equal to "assets/hat". An exact path beats a stem, and
    // among equals the first path in sorted order wins. The loaded flag is not tested, because
    // Read calls this before it is set.
    std::string key = Lower(fs::path(assetPath).lexically_normal().generic_string());
    std::vector<size_t> found = Matches(byPath, key);
    if (found.empty())
        found = Matches(byPathStem, key);
    return found.empty() ? std::string() : files[found.front()];
}

bool AssetBundle::Contains(const std::string& assetPath) const
{
    if (!loaded || assetPath.empty() || !Confined(bundleName, assetPath))
        return false;
    return !Find(assetPath).empty();
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(const std::string& pathOrName, const std::type_info& type) const
{
    if (!loaded) {
        Log::Warning("AssetBundle '" + bundleName + "' is unloaded; \"" + pathOrName + "\" not loaded");
        return nullptr;
    }
    if (pathOrName.empty() || !Confined(bundleName, pathOrName))
        return nullptr;
    std::string key = Lower(fs::path(pathOrName).lexically_normal().generic_string());
    // Every file the text could name, best match first: exact path, path without extensions, then
    // (for a bare name) file name. The first whose loader of the kind reads it wins, so "Hat" as a
    // sprite skips Hat.json and takes Hat.png.
    std::vector<size_t> candidates = Matches(byPath, key);
    for (size_t i : Matches(byPathStem, key))
        candidates.push_back(i);
    // Text with a folder in it is taken as a path only, so "Other/Hat" never falls back to a Hat
    // elsewhere.
    if (key.find('/') == std::string::npos)
        for (size_t i : Matches(byName, key))
            candidates.push_back(i);
    // One file can be listed twice: "Hat.png" at the top of the bundle matches "hat" by path stem
    // and by name. Skipping repeats avoids a second failed load.
    std::set<size_t> tried;
    for (size_t i : candidates) {
        if (!tried.insert(i).second)
            continue;
        if (auto asset = Resources::LoadFrom(root, files[i], type))
            return asset;
    }
    return nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const { return loaded ? files : std::vector<std::string>{}; }

std::string AssetBundle::PathOfGuid(const std::string& guid) const
{
    auto it = guids.find(guid);
    return it == guids.end() ? std::string() : it->second;
}

void AssetBundle::Unload(bool unloadAllObjects)
{
    if (!loaded)
        return;
    loaded = false;
    // NOTE: the open list may hold the last reference; keep this bundle alive to the end of the call.
    std::shared_ptr<AssetBundle> keep;
    auto& open = Open();
    for (auto it = open.begin(); it != open.end(); ++it)
        if (it->get() == this) {
            keep = std::move(*it);
            open.erase(it);
            break;
        }
    // root and bundleName are never cleared: this call needs the folder, and LoadAsset still names
    // the bundle when it refuses after an unload.
    if (unloadAllObjects)
        Resources::ForgetFolder(root);
    // PathOfGuid and GetAllScenePaths don't test loaded, so emptying the tables is what makes them
    // answer nothing. The maps have to go together with files, whose positions they hold.
    guids.clear();
    scenes.clear();
    files.clear();
    byPath.clear();
    byPathStem.clear();
    byName.clear();
}

} // namespace engine
