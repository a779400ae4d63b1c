#pragma once

#include <filesystem>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Files and folders. Paths are used as given (relative ones against the working folder).
// Nothing here throws; failures answer false / nullopt / empty, and every failure other than
// "it is not there" logs one line.
//
// Every write is whole and atomic: the bytes go to a temporary file beside the target, are
// flushed to disk, then renamed over it. A crash or a failure at any point leaves either the old
// file or the new one, never a mix. Missing parent folders are created.
//
// The streaming-assets folder is read-only: a write or delete inside it (or of a folder that
// holds it) is refused with a log line.
class Files {
public:
    // Default: $XDG_DATA_HOME/plimbo, else ~/.local/share/plimbo.
    static void SetPersistentDataPath(std::string path);
    static std::string PersistentDataPath();
    // Default: "content/StreamingAssets".
    static void SetStreamingAssetsPath(std::string path);
    static std::string StreamingAssetsPath();

    static bool Exists(const std::string& path);
    static bool FileExists(const std::string& path);
    static bool DirectoryExists(const std::string& path);

    static std::optional<std::string> ReadText(const std::string& path);
    static std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);
    static bool WriteText(const std::string& path, std::string_view text);
    static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

    static bool CreateDirectory(const std::string& path); // with parents; true when it exists after
    static bool DeleteFile(const std::string& path); // true when a file was deleted
    static bool DeleteDirectory(const std::string& path); // the whole tree; true when one was deleted
    // Names (not paths), sorted; empty when the folder is missing.
    static std::vector<std::string> ListFiles(const std::string& dir);
    static std::vector<std::string> ListDirectories(const std::string& dir);

    static std::string Combine(std::string_view a, std::string_view b);
    // Absolute and normalised without needing the path to exist; links in the existing part are
    // resolved, so a link out of a folder is caught by IsWithin. "a/b/" and "a/b" come out alike.
    static std::filesystem::path NormalPath(const std::string& p);
    // Whether `inner` is `outer` or lies below it (both normalised).
    static bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);
};

} // namespace engine
