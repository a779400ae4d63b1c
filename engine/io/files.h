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
// file or the new one, never a mix. Missing parent folders are created. The temporary is
// "<target>.tmp-<pid>-<random>", created only where nothing stands yet and never through a link, so
// a link planted beside the target cannot send the bytes elsewhere; a link at the target itself is
// replaced by the file, not written through.
//
// Reads take regular files only: a pipe, a device or a socket at the name would block or never end,
// so it is logged and read as missing.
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
    // `folder` joined with `name`, a name taken from content or a file, when that names something
    // inside the folder; otherwise none and `why` says what is wrong with the name (for the caller's
    // log line). Refused: an empty name, a NUL, an absolute path, a ".." step, the folder itself, and a
    // name that leaves the folder through a link.
    static std::optional<std::string> Inside(const std::string& folder, const std::string& name, std::string& why);

    // Tests only: the next temporary names take these in place of their random part, in turn.
    static void SetNextTemporaryNames(std::vector<std::string> randomParts);
};

} // namespace engine
