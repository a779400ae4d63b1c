#include "core/framework/storage_manager.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/io/web.h"

namespace fs = std::filesystem;
using engine::Files;
using engine::Log;

namespace {

std::optional<std::string>& ExternalOverride()
{
    static std::optional<std::string> location;
    return location;
}

bool IsUrl(std::string_view location) { return location.find("://") != std::string_view::npos; }

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

fs::path Normal(const std::string& p) { return engine::Files::NormalPath(p); }
bool IsWithin(const fs::path& inner, const fs::path& outer) { return engine::Files::IsWithin(inner, outer); }

void Refuse(const std::string& name, const std::string& why)
{
    Log::Error("StorageManager: \"" + name + "\" refused: " + why);
}

bool IsFullPath(const std::string& path)
{
    fs::path p(path);
    return p.is_absolute() || p.has_root_name() || p.has_root_directory();
}

// What is wrong with a storage name on its face, or null.
const char* NameProblem(const std::string& name)
{
    if (name.empty())
        return "no file name";
    if (name.find('\0') != std::string::npos)
        return "the name holds a NUL character";
    if (IsFullPath(name))
        return "an absolute path; storage names are relative to the storage folder";
    for (const auto& part : fs::path(name))
        if (part == "..")
            return "a \"..\" step would leave the storage folder";
    if (fs::path(name).lexically_normal() == ".")
        return "names the storage folder itself, not a file in it";
    return nullptr;
}

// The full path of a storage name inside a location, or none after one log line. A plain folder is
// checked again after links are resolved: a link inside it may point anywhere.
std::optional<std::string> Under(const std::string& location, const std::string& name)
{
    if (const char* why = NameProblem(name)) {
        Refuse(name, why);
        return std::nullopt;
    }
    std::string full = location + name;
    if (IsUrl(location))
        return full;
    fs::path root = Normal(location);
    fs::path target = Normal(full);
    if (target == root) {
        Refuse(name, "names the storage folder itself, not a file in it");
        return std::nullopt;
    }
    if (!IsWithin(target, root)) {
        Refuse(name, "leads out of the storage folder through a link");
        return std::nullopt;
    }
    return full;
}

// A full path is taken only when it lies inside one of the plain folders given.
bool InsideAny(const std::string& path, std::initializer_list<std::string> locations)
{
    fs::path target = Normal(path);
    for (const auto& location : locations) {
        if (IsUrl(location))
            continue;
        fs::path root = Normal(location);
        if (target != root && IsWithin(target, root))
            return true;
    }
    Refuse(path, "a full path outside the storage folders");
    return false;
}

// The full path that `path` (a storage name or a full path inside the storage folder) names.
std::optional<std::string> Writable(const std::string& path)
{
    if (IsFullPath(path) && path.find('\0') == std::string::npos) {
        if (!InsideAny(path, {StorageManager::ExternalLocation()}))
            return std::nullopt;
        return path;
    }
    return Under(StorageManager::ExternalLocation(), path);
}

// A storage folder that is a root, the home folder, the data folder (which holds the preferences)
// or a folder above them: erasing it would take other data with it.
const char* TooBroad(const std::string& folder)
{
    fs::path f = Normal(folder);
    if (f.empty() || f == f.root_path())
        return "a root folder";
    const char* home = std::getenv("HOME");
    if (home && *home && IsWithin(Normal(home), f))
        return "the home folder or a folder above it";
    if (IsWithin(Normal(Files::PersistentDataPath()), f))
        return "the data folder or a folder above it";
    return nullptr;
}

std::string NoTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The storage folder the temporaries were last swept from; empty until the storage starts.
std::string& StartedLocation()
{
    static std::string location;
    return location;
}

bool IsTemporaryName(const std::string& name)
{
    auto mark = name.find(StorageManager::TEMPORARY_MARK);
    return mark != std::string::npos && mark > 0;
}

// Removes what writes killed half-way left in the folder and below it. Links are removed, never
// followed (a name of that form that is a link was planted: the writer makes plain files); a plain
// file still being written by another running copy is young and stays.
void SweepTemporaries(const std::string& location)
{
    fs::path root = NoTrailingSlash(location);
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return;
    const auto now = fs::file_time_type::clock::now();
    const auto stale = std::chrono::seconds(StorageManager::STALE_TEMPORARY_SECONDS);
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (!IsTemporaryName(it->path().filename().string()))
            continue;
        std::error_code statEc;
        fs::file_status status = it->symlink_status(statEc);
        if (statEc)
            continue;
        if (fs::is_regular_file(status)) {
            auto written = fs::last_write_time(it->path(), statEc);
            if (statEc || now - written < stale)
                continue;
        } else if (!fs::is_symlink(status)) {
            continue;
        }
        found.push_back(it->path());
    }
    int removed = 0;
    for (const fs::path& p : found) {
        std::error_code removeEc;
        removed += fs::remove(p, removeEc) ? 1 : 0;
    }
    if (removed > 0)
        Log::Warning("StorageManager: removed " + std::to_string(removed) +
                     (removed == 1 ? " temporary file" : " temporary files") + " that unfinished writes left in " +
                     root.generic_string());
}

// The storage starts once per folder: the first use after start-up, Init or ResetLocations.
void Start(const std::string& location)
{
    if (StartedLocation() == location)
        return;
    StartedLocation() = location;
    SweepTemporaries(location);
}

// ReadNow's work; `origin` (when given) learns where the text came from.
std::optional<std::string> ReadStored(const std::string& file, std::string* origin)
{
    auto path = Under(StorageManager::ExternalLocation(), file);
    if (!path)
        return std::nullopt;
    if (Files::FileExists(*path)) {
        if (origin)
            *origin = *path;
        return Files::ReadText(*path); // a failure was logged by Files and gives the fallback
    }
    std::string resource = StorageManager::ResourcesLocation() + file;
    // NOTE: the last "." of the whole path, folders included, as shipped resources are named.
    if (auto dot = resource.rfind('.'); dot != std::string::npos)
        resource.erase(dot);
    if (auto asset = engine::Resources::Load<engine::TextAsset>(resource)) {
        if (origin)
            *origin = (engine::Resources::ContentRoot() / "Resources" / resource).generic_string();
        return asset->text();
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- ReadOperation

ReadOperation::ReadOperation(std::string file_, std::string fallback) : file(std::move(file_)), data(std::move(fallback))
{
}

std::shared_ptr<ReadOperation> ReadOperation::OnComplete(std::function<void(const std::string&)> callback)
{
    action = std::move(callback);
    return weak_from_this().lock();
}

engine::Routine ReadOperation::Read()
{
    auto self = weak_from_this().lock();
    assert(self && "a ReadOperation is made by StorageManager::Read and lives in a std::shared_ptr");
    if (started)
        return WaitFor(std::move(self));
    started = true;
    return Run(std::move(self));
}

std::shared_ptr<ReadOperation> ReadOperation::Start(engine::Component& component)
{
    component.StartCoroutine(Read());
    return weak_from_this().lock();
}

engine::Routine ReadOperation::WaitFor(std::shared_ptr<ReadOperation> self)
{
    co_await self;
}

engine::Routine ReadOperation::Run(std::shared_ptr<ReadOperation> self)
{
    if (const char* why = NameProblem(self->file)) {
        Refuse(self->file, why);
        self->Finish();
        co_return;
    }
    std::string origin;
    if (auto text = ReadStored(self->file, &origin)) {
        self->data = std::move(*text);
        self->origin = std::move(origin);
        self->Finish();
        co_return;
    }
    // The storage folder cannot hold the file now: only the packaged folder is left.
    std::string location = StorageManager::InternalLocation();
    auto path = Under(location, self->file);
    if (!path) {
        self->Finish();
        co_return;
    }
    if (!IsUrl(location)) {
        if (Files::FileExists(*path))
            if (auto text = Files::ReadText(*path)) {
                self->data = std::move(*text);
                self->origin = *path;
            }
        self->Finish();
        co_return;
    }
    auto request = engine::WebClient::Get().GetText(*path);
    co_await request;
    if (request->error.empty() && !request->isHttpError()) {
        self->data = request->text();
        self->origin = *path;
    }
    self->Finish();
}

void ReadOperation::Finish()
{
    isComplete = true;
    Complete();
    if (action)
        action(data);
}

// ---------------------------------------------------------------- StorageManager

std::string StorageManager::ExternalLocation()
{
    std::string location;
    if (ExternalOverride()) {
        location = *ExternalOverride();
    } else {
        std::string data = Files::PersistentDataPath();
        location = data.empty() ? std::string("Storage/") : NoTrailingSlash(data) + "/Storage/";
    }
    Start(location);
    return location;
}

std::string StorageManager::InternalLocation()
{
    std::string streaming = Files::StreamingAssetsPath();
    return streaming.empty() ? std::string("Storage/") : NoTrailingSlash(streaming) + "/Storage/";
}

std::string StorageManager::ResourcesLocation() { return "Storage/"; }

bool StorageManager::Write(const std::string& file, std::string_view text)
{
    auto path = Under(ExternalLocation(), file);
    if (!path)
        return false;
    // Files makes the missing folders and writes through a temporary file and a rename.
    return Files::WriteText(*path, text);
}

std::optional<std::string> StorageManager::ReadNow(const std::string& file) { return ReadStored(file, nullptr); }

std::optional<std::string> StorageManager::ReadNow(const std::string& file, std::string* origin)
{
    return ReadStored(file, origin);
}

std::string StorageManager::ReadNow(const std::string& file, const std::string& fallback)
{
    return ReadNow(file).value_or(fallback);
}

std::shared_ptr<ReadOperation> StorageManager::Read(const std::string& file, std::string fallback)
{
    return std::make_shared<ReadOperation>(file, std::move(fallback));
}

std::optional<std::string> StorageManager::SetAside(const std::string& file)
{
    auto path = Under(ExternalLocation(), file);
    if (!path || !Files::FileExists(*path))
        return std::nullopt;
    // A bound, so that a folder filled with earlier copies cannot keep this loop going.
    constexpr int MOST_COPIES = 1000;
    for (int n = 1; n <= MOST_COPIES; ++n) {
        std::string aside = *path + SET_ASIDE_MARK + std::to_string(n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(aside, ec)))
            continue;
        fs::rename(*path, aside, ec);
        if (ec) {
            Log::Error("StorageManager: " + *path + " cannot be moved aside: " + ec.message());
            return std::nullopt;
        }
        return aside;
    }
    Log::Error("StorageManager: " + *path + " cannot be moved aside: " + std::to_string(MOST_COPIES) +
               " earlier copies are there");
    return std::nullopt;
}

bool StorageManager::IsFileExist(const std::string& path)
{
    if (IsFullPath(path))
        return path.find('\0') == std::string::npos && InsideAny(path, {InternalLocation(), ExternalLocation()}) &&
               Files::FileExists(path);
    if (const char* why = NameProblem(path)) {
        Refuse(path, why);
        return false;
    }
    std::string internal = InternalLocation();
    if (!IsUrl(internal))
        if (auto p = Under(internal, path); p && Files::FileExists(*p))
            return true;
    auto p = Under(ExternalLocation(), path);
    return p && Files::FileExists(*p);
}

bool StorageManager::Delete(const std::string& path)
{
    auto full = Writable(path);
    if (!full || !Files::FileExists(*full))
        return false;
    return Files::DeleteFile(*full);
}

void StorageManager::EraseEverything()
{
    std::string folder = NoTrailingSlash(ExternalLocation());
    if (const char* why = TooBroad(folder)) {
        Log::Error("StorageManager: erase refused: the storage folder " + folder + " is " + why);
        return;
    }
    std::error_code ec;
    // NOTE: without the trailing "/" a storage folder that is a link is not followed; the link goes,
    // what it points at stays. Links inside the folder are removed, never followed.
    if (fs::is_symlink(folder, ec))
        Files::DeleteFile(folder);
    else
        Files::DeleteDirectory(folder);
    Log::Info("All scene json deleted");
}

bool StorageManager::TouchPath(const std::string& path)
{
    auto full = Writable(path);
    if (!full)
        return false;
    auto slash = full->rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    return Files::CreateDirectory(full->substr(0, slash));
}

void StorageManager::Init(std::string location)
{
    if (location.empty()) {
        Log::Error("StorageManager: Init refused: no folder given");
        return;
    }
    location = WithSlash(std::move(location));
    if (const char* why = TooBroad(location)) {
        Log::Error("StorageManager: Init refused: " + location + " is " + why);
        return;
    }
    ExternalOverride() = location;
    Files::CreateDirectory(NoTrailingSlash(location));
}

std::optional<std::string> StorageManager::GetFullPath(const std::string& file)
{
    if (const char* why = NameProblem(file)) {
        Refuse(file, why);
        return std::nullopt;
    }
    if (auto p = Under(ExternalLocation(), file); p && Files::FileExists(*p))
        return p;
    std::string internal = InternalLocation();
    auto packaged = Under(internal, file);
    if (packaged && !IsUrl(internal) && Files::FileExists(*packaged))
        return packaged;
    Log::Warning(internal + file + " Doesn't exist");
    return std::nullopt;
}

std::string StorageManager::GetNewFileName(const std::string& prefix, const std::string& suffix)
{
    for (;;) {
        int index = engine::Preferences::GetInt("lastGeneratedIndex", 0);
        if (index == INT_MAX) {
            Log::Error("StorageManager: \"lastGeneratedIndex\" has run out of numbers");
            return prefix + std::to_string(index) + suffix;
        }
        ++index;
        engine::Preferences::SetInt("lastGeneratedIndex", index);
        engine::Preferences::Save();
        std::string name = prefix + std::to_string(index) + suffix;
        if (!IsFileExist(name))
            return name;
    }
}

void StorageManager::ResetLocations()
{
    ExternalOverride().reset();
    StartedLocation().clear();
}
