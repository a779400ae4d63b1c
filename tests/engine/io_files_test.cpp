/*
 * Runs Files against a real temporary folder and checks both the result of a call and what is left
 * on disk. The fixture makes a streaming assets folder inside the temporary one and points Files
 * at it; that path is shared by the process, so it is restored afterwards. Failures come back as
 * false or an empty optional. A LogCapture, made just before the calls of interest, tells a quiet
 * answer such as a missing file from a refusal that logs a line.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "io_temp_folder.h"

using engine::Files;

namespace {

class IoFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousStreaming = Files::StreamingAssetsPath();
        // Made through std::filesystem and before the path is set, so the read-only rule does not
        // come into play.
        std::filesystem::create_directories(folder / "StreamingAssets");
        Files::SetStreamingAssetsPath(folder / "StreamingAssets");
    }
    void TearDown() override { Files::SetStreamingAssetsPath(previousStreaming); }

    TempFolder folder;
    std::string previousStreaming;
};

} // namespace

TEST_F(IoFiles, WritesReplaceWholeAndLeaveNoTemporary)
{
    std::string path = folder / "save/slot.json"; // the missing folder is made
    EXPECT_TRUE(Files::WriteText(path, "first version, longer than the second"));
    // The second text is shorter on purpose: writing over the old file without cutting it would
    // leave the tail of the first.
    EXPECT_TRUE(Files::WriteText(path, "second"));
    EXPECT_EQ(Files::ReadText(path).value_or("?"), "second");
    // A temporary file left beside the target would show up in this listing.
    EXPECT_EQ(Files::ListFiles(folder / "save"), std::vector<std::string>{"slot.json"});

    // The zeros and the line-end bytes show that data is neither cut at a NUL nor translated.
    std::vector<std::uint8_t> bytes{0, 1, 255, 0, 10, 13};
    EXPECT_TRUE(Files::WriteBytes(folder / "b.bin", bytes));
    EXPECT_EQ(Files::ReadBytes(folder / "b.bin").value_or(std::vector<std::uint8_t>{}), bytes);
    EXPECT_TRUE(Files::WriteText(folder / "empty", ""));
    // The fallback "?" keeps an empty file apart from a failed read.
    EXPECT_EQ(Files::ReadText(folder / "empty").value_or("?"), "");

    engine::LogCapture log;
    EXPECT_FALSE(Files::ReadText(folder / "missing").has_value());
    EXPECT_FALSE(Files::ReadBytes(folder / "missing").has_value());
    EXPECT_TRUE(log.lines().empty()); // absence is an answer, not an error
    // The path exists but is a folder, so this read is a failure worth a line, unlike the two
    // above.
    EXPECT_FALSE(Files::ReadText(folder.path).has_value());
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(IoFiles, FailedWriteKeepsTheOldFile)
{
    std::string path = folder / "keep.txt";
    ASSERT_TRUE(Files::WriteText(path, "old contents"));

    // Root ignores permissions, but not a file-size limit: the write fails half-way through.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Lowers the soft limit alone; lowering the hard one could not be undone without privileges.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    engine::LogCapture log;
    // 1 << 20 is 1,048,576 bytes against a limit of 4096, so the write starts and then fails.
    bool written = Files::WriteText(path, std::string(1 << 20, 'x'));
    // Restored before the checks, so that later writes by this process are not limited. The limit
    // goes first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(log.Count("Files: cannot write"), 1);
    EXPECT_EQ(Files::ReadText(path).value_or("?"), "old contents");
    EXPECT_EQ(Files::ListFiles(folder.path), std::vector<std::string>{"keep.txt"}); // temporary gone

    // A parent that is a regular file.
    log.Clear();
    EXPECT_FALSE(Files::WriteText(folder / "keep.txt/inner.txt", "x"));
    EXPECT_FALSE(Files::CreateDirectory(folder / "keep.txt/sub"));
    // keep.txt is a file and cannot be a parent, so both calls fail with one line each.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(Files::ReadText(path).value_or("?"), "old contents");
}

TEST_F(IoFiles, WritesNeverGoThroughAPlantedLink)
{
    namespace fs = std::filesystem;
    std::string save = folder / "save";
    std::string outside = folder / "outside.txt";
    ASSERT_TRUE(Files::WriteText(outside, "not the game's"));
    ASSERT_TRUE(Files::CreateDirectory(save));
    const std::string target = save + "/Room.json";
    // The process id is part of the temporary name, so the place for the link has to be worked out
    // at run time.
    const std::string pid = std::to_string(::getpid());

    struct Case {
        const char* name;
        std::string planted; // where the link stands
    };
    const Case cases[] = {
        // The random part comes out as "taken" first: the link stands at the name the write tries.
        {"at the temporary name", target + ".tmp-" + pid + "-taken"},
        {"at the target itself", target},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left at the target, since create_symlink fails on a name
        // in use. remove takes away a link itself, not the file it points to.
        fs::remove(target);
        fs::create_symlink(outside, c.planted);
        // In the first case this name is occupied by the link, so the write has to move on to
        // another one. In the second it is free.
        Files::SetNextTemporaryNames({"taken"});

        EXPECT_TRUE(Files::WriteText(target, "the room"));
        EXPECT_EQ(Files::ReadText(outside).value_or("?"), "not the game's");
        // symlink_status looks at the entry itself; status would follow a link to outside.txt and
        // report a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        EXPECT_EQ(Files::ReadText(target).value_or("?"), "the room");
        if (c.planted != target) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.planted))); // left to whoever put it there
            fs::remove(c.planted);
        }
        EXPECT_EQ(Files::ListFiles(save), std::vector<std::string>{"Room.json"});
    }
}

TEST_F(IoFiles, OnlyRegularFilesAreRead)
{
    // A pipe would block the open (and a device never end): read as missing, with a line.
    std::string pipe = folder / "Room.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    engine::LogCapture log;
    EXPECT_FALSE(Files::ReadText(pipe).has_value());
    EXPECT_FALSE(Files::ReadBytes(pipe).has_value());
    // One line for each of the two refused reads.
    EXPECT_EQ(log.Count("not a regular file"), 2);
    EXPECT_FALSE(Files::ReadBytes("/dev/zero").has_value());

    // A write replaces the pipe with the file.
    EXPECT_TRUE(Files::WriteText(pipe, "{}"));
    // Reading works now because the name holds a regular file; a pipe would still be refused.
    EXPECT_EQ(Files::ReadText(pipe).value_or("?"), "{}");
}

TEST_F(IoFiles, StreamingAssetsAreReadOnly)
{
    // Put a file there behind the folder's back, as the build would.
    std::string asset = folder / "StreamingAssets/bundle/a.txt";
    // Moves the protected path away for a moment, so that Files itself can write the asset. It has
    // to be set again before the refusals below.
    Files::SetStreamingAssetsPath("");
    ASSERT_TRUE(Files::WriteText(asset, "asset"));
    Files::SetStreamingAssetsPath(folder / "StreamingAssets/"); // a trailing slash changes nothing

    engine::LogCapture log;
    EXPECT_FALSE(Files::WriteText(asset, "changed"));
    EXPECT_FALSE(Files::WriteBytes(folder / "StreamingAssets/new.bin", {1}));
    // The path leaves the folder and comes back in, so it has to be resolved before it is
    // compared.
    EXPECT_FALSE(Files::WriteText(folder / "StreamingAssets/../StreamingAssets/sneaky.txt", "x"));
    EXPECT_FALSE(Files::CreateDirectory(folder / "StreamingAssets/sub"));
    EXPECT_FALSE(Files::DeleteFile(asset));
    EXPECT_FALSE(Files::DeleteDirectory(folder / "StreamingAssets/bundle"));
    EXPECT_FALSE(Files::DeleteDirectory(folder.path)); // would take the streaming folder along
    // Seven calls are refused above, with one line each.
    EXPECT_EQ(log.Count("read-only streaming assets"), 7);

    EXPECT_EQ(Files::ReadText(asset).value_or("?"), "asset");
    EXPECT_FALSE(Files::Exists(folder / "StreamingAssets/sub"));
    // The name starts with the same letters as the protected folder, so a plain text prefix test
    // would refuse it wrongly.
    EXPECT_TRUE(Files::WriteText(folder / "StreamingAssetsBeside.txt", "a sibling is not inside"));
}

TEST_F(IoFiles, ListAndDelete)
{
    for (const char* name : {"b.txt", "a.txt", "c/x.txt", "d/e/f.txt"})
        ASSERT_TRUE(Files::WriteText(folder / name, name));
    // Names come back sorted, without their folder and from this level alone: b.txt was written
    // first, and c/x.txt is not listed.
    EXPECT_EQ(Files::ListFiles(folder.path), (std::vector<std::string>{"a.txt", "b.txt"}));
    // StreamingAssets comes from SetUp and sorts first because capitals precede small letters.
    EXPECT_EQ(Files::ListDirectories(folder.path), (std::vector<std::string>{"StreamingAssets", "c", "d"}));
    EXPECT_TRUE(Files::ListFiles(folder / "none").empty());

    EXPECT_TRUE(Files::FileExists(folder / "a.txt"));
    EXPECT_FALSE(Files::DirectoryExists(folder / "a.txt"));
    EXPECT_TRUE(Files::DirectoryExists(folder / "d/e"));
    EXPECT_TRUE(Files::Exists(folder / "d"));

    engine::LogCapture log;
    EXPECT_TRUE(Files::DeleteFile(folder / "a.txt"));
    // Deleting what is not there returns false without a line, as does the missing folder below.
    EXPECT_FALSE(Files::DeleteFile(folder / "a.txt"));
    EXPECT_FALSE(Files::DeleteDirectory(folder / "nothing"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(Files::DeleteFile(folder / "c")); // a folder: refused with a line
    EXPECT_EQ(log.lines().size(), 1u);
    // Deletes the whole tree: d still holds e/f.txt.
    EXPECT_TRUE(Files::DeleteDirectory(folder / "d"));
    EXPECT_FALSE(Files::Exists(folder / "d"));
    EXPECT_TRUE(Files::FileExists(folder / "c/x.txt"));

    EXPECT_TRUE(Files::CreateDirectory(folder / "p/q/r"));
    EXPECT_TRUE(Files::CreateDirectory(folder / "p/q/r")); // already there
}

TEST_F(IoFiles, NamesFromContentStayInsideTheirFolder)
{
    namespace fs = std::filesystem;
    const std::string root = folder / "StreamingAssets";
    ASSERT_TRUE(Files::CreateDirectory(folder / "elsewhere"));
    // Made through std::filesystem, because Files refuses to create anything inside the streaming
    // folder.
    fs::create_directories(root + "/inside");
    fs::create_symlink(folder / "elsewhere", root + "/out");
    fs::create_symlink(root + "/inside", root + "/in");

    struct Case {
        std::string name;
        const char* problem; // a part of the reason, or null when the name is taken
    };
    // Accepted names need not exist yet, as "bundle" shows. The NUL case passes its length, 12,
    // explicitly: without it the string would end at "bundle" and be accepted.
    const Case cases[] = {
        {"bundle", nullptr},
        {"inside/deeper", nullptr},
        {"in", nullptr}, // a link that stays inside
        {"", "no name"},
        {"../elsewhere", "\"..\" step"},
        {"inside/../../elsewhere", "\"..\" step"},
        {folder / "elsewhere", "absolute path"},
        {".", "itself"},
        {std::string("bundle\0/../x", 12), "NUL"},
        {"out", "through a link"},
        {"out/deeper", "through a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto path = Files::Inside(root, c.name, why);
        if (!c.problem) {
            // The result is the plain joined path: for "in" it names the link, not the folder
            // behind it.
            EXPECT_EQ(path.value_or("<refused>"), Files::Combine(root, c.name));
            EXPECT_EQ(why, "");
        } else {
            EXPECT_FALSE(path.has_value());
            EXPECT_NE(why.find(c.problem), std::string::npos) << why;
        }
    }
}

TEST(IoFilesPaths, CombineAndDefaults)
{
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    // Exactly one slash joins two parts, so "a/" and "b" do not give "a//b", and an empty side
    // adds no slash.
    for (const Case& c : {Case{"a", "b", "a/b"}, Case{"a/", "b", "a/b"}, Case{"", "b", "b"}, Case{"a", "", "a"},
                          Case{"a/b", "c/d.json", "a/b/c/d.json"}})
        EXPECT_EQ(Files::Combine(c.a, c.b), c.joined) << c.a << " + " << c.b;

    // This path is shared by the process too, so it is kept here and put back at the end.
    std::string data = Files::PersistentDataPath();
    EXPECT_NE(data.find("plimbo"), std::string::npos);
    Files::SetPersistentDataPath("/somewhere/else");
    EXPECT_EQ(Files::PersistentDataPath(), "/somewhere/else");
    Files::SetPersistentDataPath(data);
}
