/*
 * Reads whole regular files, replaces files by way of a temporary, and lists, creates and deletes
 * folders. Both read calls go through ReadWhole and both write calls through WriteAtomically,
 * which runs Refused, CreateTemporary, WriteAll, a sync and a rename in that order. Writes, folder
 * creation and deletes ask Refused before they change anything on disk. Refused and Inside both
 * rest on NormalPath and IsWithin, which resolve links first and compare after. The two base paths
 * and the queued temporary names are static state, changed without a lock.
 */
#include "engine/io/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// The environment is read once, on first use, so later changes to it have no effect. A variable
// set to an empty string counts as unset; with neither usable the path is a folder relative to the
// working one.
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
    // An empty streaming path switches the guard off.
    if (StreamingPath().empty())
        return false;
    // Both sides are resolved through links, so a link elsewhere that points into the streaming
    // folder is refused too.
    fs::path target = Normal(path);
    fs::path streaming = Normal(StreamingPath());
    // Tested in both directions: with streaming at /g/content/S, a target of /g/content/S/a lies
    // inside it, and deleting /g/content would take it along. A sibling such as /g/content/b
    // passes.
    if (!IsWithin(target, streaming) && !IsWithin(streaming, target))
        return false;
    Log::Error(std::string("Files: ") + operation + " refused: " + path + " is in the read-only streaming assets folder");
    return true;
}

void LogFailure(const char* operation, const std::string& path, const std::string& reason)
{
    Log::Error(std::string("Files: cannot ") + operation + " " + path + ": " + reason);
}

std::vector<std::string>& NextTemporaryNames()
{
    static std::vector<std::string> names;
    return names;
}

// 64 bits from the system's random source: a name nobody can plant a link at beforehand.
std::string RandomPart()
{
    if (auto& queued = NextTemporaryNames(); !queued.empty()) {
        std::string part = std::move(queued.front());
        queued.erase(queued.begin());
        return part;
    }
    std::random_device source;
    std::uint64_t bits = (static_cast<std::uint64_t>(source()) << 32) ^ source();
    // Sixteen hex digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// A new file beside the target, open for writing, or -1 with errno set.
int CreateTemporary(const fs::path& target, fs::path& temporary)
{
    // A name that is taken (a planted link among them) is never opened; a few fresh ones are tried.
    constexpr int ATTEMPTS = 8;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        // Starts again from the target each time, since the suffix is appended and would otherwise
        // pile up over the attempts.
        temporary = target;
        // The process id keeps two running copies (a test run beside the game) apart.
        temporary += ".tmp-" + std::to_string(::getpid()) + "-" + RandomPart();
        // 0666 less the umask, as any other file the game makes.
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth another try; any other error goes straight back, with errno
        // intact for the caller's log line.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const char* bytes, std::size_t size)
{
    // write may take fewer bytes than asked: with 10 to go and 4 taken, the next round starts 4
    // further on with 6 left. An interrupted call is repeated without moving on.
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so one is supplied for the caller to report.
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAtomically(const std::string& path, const void* bytes, std::size_t size)
{
    if (Refused(path, "write"))
        return false;
    std::error_code ec;
    fs::path target(path);
    // True for a path that ends in a slash, such as "a/b/".
    if (target.filename().empty()) {
        LogFailure("write", path, "not a file name");
        return false;
    }
    // A bare name such as "save.txt" has an empty parent, meaning the working folder, so there is
    // nothing to create.
    fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            LogFailure("write", path, ec.message());
            return false;
        }
    }
    // NOTE: the target itself is not followed: a link there is replaced by the new file.
    if (fs::is_directory(fs::symlink_status(target, ec))) {
        LogFailure("write", path, "it is a folder");
        return false;
    }

    // Same folder as the target so that the rename cannot cross file systems.
    fs::path temporary;
    int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        LogFailure("write", path, std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, static_cast<const char*>(bytes), size);
    // Without the sync the rename can reach the disk before the data does, and a power cut leaves
    // an empty file under the old name.
    ok = ok && ::fsync(fd) == 0;
    // Kept as text now, because close and the clean-up below can overwrite errno.
    std::string reason = ok ? std::string() : std::strerror(errno);
    // close can report a write error that came late. It counts only when the earlier steps went
    // well, so the first reason is the one logged.
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    // Until this rename the old file has not been touched, so each failure above leaves it as it
    // was.
    if (ok) {
        fs::rename(temporary, target, ec);
        if (ec) {
            ok = false;
            reason = ec.message();
        }
    }
    if (!ok) {
        fs::remove(temporary, ec);
        LogFailure("write", path, reason);
    }
    return ok;
}

// A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
// the names found so far. Types are read through links: a link to a folder is listed as a folder,
// and a link to nothing appears in neither list.
std::vector<std::string> List(const std::string& dir, bool folders)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that one entry whose type cannot be read does not end the loop.
        std::error_code typeError;
        bool isFolder = it->is_directory(typeError);
        if (folders ? isFolder : (!isFolder && it->exists(typeError)))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a file to its end into a string or byte vector. An empty optional means missing or failed,
// while an empty file gives a buffer with nothing in it.
template <class Buffer>
std::optional<Buffer> ReadWhole(const std::string& path)
{
    // NOTE: non-blocking, or opening a pipe waits for a writer that never comes. The kind is taken
    // from the open file, so nothing can be swapped in between the look and the read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is a file, so this also counts as not there and
        // is not logged.
        if (errno != ENOENT && errno != ENOTDIR)
            LogFailure("read", path, std::strerror(errno));
        return std::nullopt;
    }
    struct stat info {};
    std::optional<Buffer> out;
    if (::fstat(fd, &info) != 0)
        LogFailure("read", path, std::strerror(errno));
    else if (S_ISDIR(info.st_mode))
        LogFailure("read", path, "it is a folder");
    else if (!S_ISREG(info.st_mode))
        LogFailure("read", path, "not a regular file (a pipe, a device or a socket); read as missing");
    else
        out.emplace();
    if (!out) {
        ::close(fd);
        return out;
    }
    // The size is a hint only: read to the end, the file may change under us.
    out->reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // What was read so far is thrown away, so a caller does not mistake part of a file for the
        // whole.
        if (n < 0) {
            LogFailure("read", path, std::strerror(errno));
            out.reset();
            break;
        }
        if (n == 0)
            break;
        out->insert(out->end(), chunk, chunk + n);
    }
    ::close(fd);
    return out;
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
    // Anything that exists and is not a folder counts, so a pipe answers true here although
    // ReadText treats it as missing.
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
    // Comes before the refusal, so asking for a folder that already stands inside the streaming
    // assets succeeds without a log line.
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
    // Looks at the link itself, not at what it points to: a dangling link can be deleted, and for
    // a link to a folder only the link goes.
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
    // A link to a folder is not a folder here, so the tree behind it is left alone; DeleteFile is
    // the call that removes such a link.
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return false;
    if (Refused(path, "delete"))
        return false;
    // Can fail partway, in which case some of the tree is already gone when this answers false.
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
    // Joining with an absolute second part drops the first: "a" and "/b" give "/b". Inside
    // therefore turns absolute names away before it calls this.
    return (fs::path(a) / fs::path(b)).string();
}

fs::path Files::NormalPath(const std::string& p)
{
    std::error_code ec;
    fs::path out = fs::weakly_canonical(fs::absolute(p, ec), ec);
    // When links cannot be resolved, the path is only tidied as text, so "a/./b" still becomes
    // "a/b" below the working folder.
    if (ec)
        out = fs::absolute(p, ec).lexically_normal();
    // A trailing slash leaves an empty last element, which IsWithin would compare as a step of its
    // own.
    if (!out.empty() && !out.has_filename())
        out = out.parent_path();
    return out;
}

void Files::SetNextTemporaryNames(std::vector<std::string> randomParts)
{
    NextTemporaryNames() = std::move(randomParts);
}

// Checks the name as text first, then the joined path with its links resolved. The why string
// doubles as the failure flag, so it must start empty and be set by each refusal.
std::optional<std::string> Files::Inside(const std::string& folder, const std::string& name, std::string& why)
{
    why.clear();
    fs::path p(name);
    if (name.empty())
        why = "no name";
    else if (name.find('\0') != std::string::npos)
        why = "the name holds a NUL character";
    else if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        why = "an absolute path; names are relative to " + folder;
    else if (std::any_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; }))
        why = "a \"..\" step would leave " + folder;
    if (!why.empty())
        return std::nullopt;
    // This plain join is what the caller gets back; the resolved forms below serve only for the
    // check.
    std::string full = Combine(folder, name);
    // Checked again once links are resolved: a link inside the folder may point anywhere.
    fs::path root = Normal(folder.empty() ? "." : folder);
    fs::path target = Normal(full);
    // A name such as "." passes the text checks and is caught here.
    if (target == root)
        why = "names " + folder + " itself, not something in it";
    else if (!IsWithin(target, root))
        why = "leads out of " + folder + " through a link";
    if (!why.empty())
        return std::nullopt;
    return full;
}

bool Files::IsWithin(const fs::path& inner, const fs::path& outer)
{
    // Compares whole path elements, not characters: /a/b holds /a/b/c because outer runs out
    // first, but not /a/bc, where b and bc differ. Equal paths count as within.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

} // namespace engine
