#include "engine/io/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define PLIMBO_HAS_FSYNC 1
#endif

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string& PersistentPath()
{
    static std::string path = [] {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg && *xdg)
            return (fs::path(xdg) / "plimbo").string();
        const char* home = std::getenv("HOME");
        if (home && *home)
            return (fs::path(home) / ".local" / "share" / "plimbo").string();
        return std::string("plimbo");
    }();
    return path;
}

std::string& StreamingPath()
{
    static std::string path = "content/StreamingAssets";
    return path;
}

fs::path Normal(const std::string& p) { return Files::NormalPath(p); }
bool IsWithin(const fs::path& inner, const fs::path& outer) { return Files::IsWithin(inner, outer); }

// A write or delete at `path` would change the streaming folder's contents.
bool Refused(const std::string& path, const char* operation)
{
    if (StreamingPath().empty())
        return false;
    fs::path target = Normal(path);
    fs::path streaming = Normal(StreamingPath());
    if (!IsWithin(target, streaming) && !IsWithin(streaming, target))
        return false;
    Log::Error(std::string("Files: ") + operation + " refused: " + path + " is in the read-only streaming assets folder");
    return true;
}

void LogFailure(const char* operation, const std::string& path, const std::string& reason)
{
    Log::Error(std::string("Files: cannot ") + operation + " " + path + ": " + reason);
}

long ProcessId()
{
#ifdef PLIMBO_HAS_FSYNC
    return static_cast<long>(::getpid());
#else
    return 0;
#endif
}

bool WriteAtomically(const std::string& path, const void* bytes, std::size_t size)
{
    if (Refused(path, "write"))
        return false;
    std::error_code ec;
    fs::path target(path);
    if (target.filename().empty()) {
        LogFailure("write", path, "not a file name");
        return false;
    }
    fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            LogFailure("write", path, ec.message());
            return false;
        }
    }
    if (fs::is_directory(target, ec)) {
        LogFailure("write", path, "it is a folder");
        return false;
    }

    // Same folder as the target so that the rename cannot cross file systems.
    static std::atomic<unsigned> counter{0};
    fs::path temporary = target;
    // The process id keeps two running copies (a test run beside the game) apart.
    temporary += ".tmp-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);

    std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (!file) {
        LogFailure("write", path, std::strerror(errno));
        return false;
    }
    bool ok = size == 0 || std::fwrite(bytes, 1, size, file) == size;
    ok = std::fflush(file) == 0 && ok;
#ifdef PLIMBO_HAS_FSYNC
    // Without this the rename can reach the disk before the data does, and a power cut leaves
    // an empty file under the old name.
    ok = ::fsync(fileno(file)) == 0 && ok;
#endif
    std::string reason = ok ? std::string() : std::strerror(errno);
    ok = std::fclose(file) == 0 && ok;
    if (ok) {
        fs::rename(temporary, target, ec);
        if (ec) {
            ok = false;
            reason = ec.message();
        }
    } else if (reason.empty()) {
        reason = std::strerror(errno);
    }
    if (!ok) {
        fs::remove(temporary, ec);
        LogFailure("write", path, reason);
    }
    return ok;
}

std::vector<std::string> List(const std::string& dir, bool folders)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        bool isFolder = it->is_directory(typeError);
        if (folders ? isFolder : (!isFolder && it->exists(typeError)))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

template <class Buffer>
std::optional<Buffer> ReadWhole(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec))
        return std::nullopt;
    if (fs::is_directory(path, ec)) {
        LogFailure("read", path, "it is a folder");
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        LogFailure("read", path, std::strerror(errno));
        return std::nullopt;
    }
    Buffer buffer;
    char chunk[64 * 1024];
    std::size_t n = 0;
    // Read to the end rather than trusting the size: the file may change under us.
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        buffer.insert(buffer.end(), chunk, chunk + n);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        LogFailure("read", path, "read error");
        return std::nullopt;
    }
    return buffer;
}

} // namespace

void Files::SetPersistentDataPath(std::string path) { PersistentPath() = std::move(path); }
std::string Files::PersistentDataPath() { return PersistentPath(); }
void Files::SetStreamingAssetsPath(std::string path) { StreamingPath() = std::move(path); }
std::string Files::StreamingAssetsPath() { return StreamingPath(); }

bool Files::Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Files::FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

bool Files::DirectoryExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::string> Files::ReadText(const std::string& path) { return ReadWhole<std::string>(path); }

std::optional<std::vector<std::uint8_t>> Files::ReadBytes(const std::string& path)
{
    return ReadWhole<std::vector<std::uint8_t>>(path);
}

bool Files::WriteText(const std::string& path, std::string_view text)
{
    return WriteAtomically(path, text.data(), text.size());
}

bool Files::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return WriteAtomically(path, bytes.data(), bytes.size());
}

bool Files::CreateDirectory(const std::string& path)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return true;
    if (Refused(path, "create folder"))
        return false;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) {
        LogFailure("create folder", path, ec ? ec.message() : "a file is in the way");
        return false;
    }
    return true;
}

bool Files::DeleteFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec)))
        return false;
    if (Refused(path, "delete"))
        return false;
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        LogFailure("delete file", path, "it is a folder");
        return false;
    }
    if (!fs::remove(path, ec)) {
        LogFailure("delete file", path, ec.message());
        return false;
    }
    return true;
}

bool Files::DeleteDirectory(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return false;
    if (Refused(path, "delete"))
        return false;
    fs::remove_all(path, ec);
    if (ec) {
        LogFailure("delete folder", path, ec.message());
        return false;
    }
    return true;
}

std::vector<std::string> Files::ListFiles(const std::string& dir) { return List(dir, false); }

std::vector<std::string> Files::ListDirectories(const std::string& dir) { return List(dir, true); }

std::string Files::Combine(std::string_view a, std::string_view b)
{
    if (a.empty())
        return std::string(b);
    if (b.empty())
        return std::string(a);
    return (fs::path(a) / fs::path(b)).string();
}

fs::path Files::NormalPath(const std::string& p)
{
    std::error_code ec;
    fs::path out = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec)
        out = fs::absolute(p, ec).lexically_normal();
    if (!out.empty() && !out.has_filename())
        out = out.parent_path();
    return out;
}

bool Files::IsWithin(const fs::path& inner, const fs::path& outer)
{
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

} // namespace engine
