#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/async.h"
#include "engine/core/routine.h"

namespace engine {
class Component;
}

// One asynchronous read of a storage file. Made by StorageManager::Read, not started: a caller
// co_awaits Read() inside its own routine, or Start()s it on a component and awaits the operation.
//
// A file in the storage folder, in the built-in resources or in a plain packaged folder completes in
// the same step; only a packaged folder that is a URL waits across frames for the web client.
// Everything happens on the frame loop.
class ReadOperation : public engine::AsyncOperation, public std::enable_shared_from_this<ReadOperation> {
public:
    ReadOperation(std::string file, std::string fallback);

    // Replaces the callback; answers this operation so the call can be chained.
    std::shared_ptr<ReadOperation> OnComplete(std::function<void(const std::string&)> callback);
    // The routine of the read. Awaiting it a second time (or after Start) only waits for the first.
    engine::Routine Read();
    // Starts Read() on the component; nothing happens on an inactive one (the engine logs why).
    std::shared_ptr<ReadOperation> Start(engine::Component& component);

    std::string file;
    std::string data;                                   // the fallback until the read succeeds
    // Where `data` came from, for log lines that must name the folder: the full path in the storage
    // or the packaged folder, the built-in resource's path, or the URL. Empty while the fallback stands.
    std::string origin;
    bool isComplete = false;
    std::function<void(const std::string&)> action;     // may be empty

private:
    // By value: the routine keeps the operation alive even when every caller has let go of it.
    static engine::Routine Run(std::shared_ptr<ReadOperation> self);
    static engine::Routine WaitFor(std::shared_ptr<ReadOperation> self);
    void Finish();

    bool started = false;
};

// The game's one door to its own files: one storage folder (read and write) with two read-only
// fallbacks for shipped files. Static; main thread only.
//
// File names are storage names: paths relative to the locations, with folders
// ("CharacterBehaviour/SLOT_0"). Names come from saved files (scene ids, customised guids), so every
// name is checked before it touches the disk: an absolute path, a ".." step or a link that leads out
// of the location is refused with one log line and treated as a missing file.
//
// The storage starts the first time its folder is worked out (and again when Init moves it): the
// temporaries that writes killed half-way left behind are removed then. A temporary is any entry of
// the folder, or of a folder below it, whose name holds TEMPORARY_MARK after at least one character
// ("Room.json.tmp-4711-3"), the form the file layer's atomic write gives its temporary beside the
// target; one younger than STALE_TEMPORARY_SECONDS may belong to a write of another running copy and
// is left alone. Storage names never hold the mark.
class StorageManager {
public:
    static constexpr const char* TEMPORARY_MARK = ".tmp-";
    static constexpr int STALE_TEMPORARY_SECONDS = 60;
    // What a damaged file is renamed to beside itself: the name, this, and a number from 1.
    static constexpr const char* SET_ASIDE_MARK = ".corrupt-";

    // The persistent data folder followed by "/Storage/", unless Init moved it.
    static std::string ExternalLocation();
    // The streaming-assets folder followed by "/Storage/"; may be a URL.
    static std::string InternalLocation();
    // Built-in text resources: "Storage/".
    static std::string ResourcesLocation();

    // Whole and atomic: a failed write leaves the previous file as it was. False (logged) on failure.
    static bool Write(const std::string& file, std::string_view text);
    // Storage folder, then the built-in resource (the name without its extension), then the fallback.
    static std::string ReadNow(const std::string& file, const std::string& fallback);
    // The same with no fallback: none when nothing holds the file.
    static std::optional<std::string> ReadNow(const std::string& file);
    // The same; `origin` learns where the text came from (ReadOperation::origin), for log lines.
    static std::optional<std::string> ReadNow(const std::string& file, std::string* origin);
    static std::shared_ptr<ReadOperation> Read(const std::string& file, std::string fallback = "");

    // Renames the storage folder's file to "<file>.corrupt-<n>" beside it (the first n naming no
    // file), so that a damaged file is kept for a look or a mend and no longer read. The new full
    // path; none when the storage folder does not hold the file or the rename fails (logged).
    static std::optional<std::string> SetAside(const std::string& file);

    // `path` is a storage name, or a full path inside the storage folder or the packaged one.
    static bool IsFileExist(const std::string& path);
    // `path` is a storage name or a full path inside the storage folder; true after a delete.
    static bool Delete(const std::string& path);
    // Deletes the storage folder and everything in it, and nothing outside it.
    static void EraseEverything();
    // Creates the folders of a storage name (or a full path inside the storage folder) up to its
    // last "/".
    static bool TouchPath(const std::string& path);

    // Moves the storage folder (a "/" is appended when missing) and creates it. A location that
    // would make EraseEverything reach other data (a root, the home folder, the data folder or a
    // folder above them) is refused with a log line.
    static void Init(std::string location);
    // The full path of the file in the storage folder, else in the packaged folder; none (logged)
    // when neither holds it.
    static std::optional<std::string> GetFullPath(const std::string& file);
    // prefix + n + suffix for the next n (the preference "lastGeneratedIndex") naming no file.
    static std::string GetNewFileName(const std::string& prefix, const std::string& suffix);

    // Back to the folders Files names now (tests, a change of data folder at start-up); the storage
    // starts again at its next use.
    static void ResetLocations();
};
