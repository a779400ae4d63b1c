#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace ZorvikPlugin {

// Static helpers of the plug-in (no caller in this game). Their routines run on the root.
//
// Paths given to them are relative to the persistent data folder (or the streaming assets) and are
// refused, with a log line, when absolute or when they step out with "..". The cache is read as a
// file, never fetched as a "file://" address; fetches go only to https (or loopback http), and only
// a 2xx body is written.
class Utilities {
public:
    using Bytes = std::vector<std::uint8_t>;
    using BytesAction = std::function<void(std::optional<Bytes>)>;

    // The cached copy; else, online, the server's "/"-joined copy (cached on success); else the
    // streaming assets' copy; else the action gets none.
    static void GetDataFromCacheOrInternetOrAssets(std::string server, std::string path, BytesAction action);
    // One GET; the action gets the body of a 2xx answer, none otherwise.
    static void SendGetRequest(std::string url, BytesAction action);
    static bool SaveDataInPersistantStorage(const std::string& path, const Bytes& bytes);
    static bool SaveTextInPersistantStorage(const std::string& path, const std::string& text);
    // True at the first site that answers without error, false when all fail. The sites default to
    // the maker's cross-promotion addresses.
    static void CheckInternetConnection(std::function<void(bool)> action, std::vector<std::string> sites = {});

    // The persistent data folder joined with `path`, or none after a log line.
    static std::optional<std::string> PersistentPath(const std::string& path);
    // A 2xx answer with its body.
    static bool IsGoodAnswer(long responseCode, const std::string& error);

private:
    static engine::Routine CacheOrInternetOrAssets(std::string server, std::string path, BytesAction action);
    static engine::Routine GetRoutine(std::string url, BytesAction action);
    static engine::Routine ProbeRoutine(std::function<void(bool)> action, std::vector<std::string> sites);
};

} // namespace ZorvikPlugin
