#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/resource.h>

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
    EXPECT_TRUE(Files::WriteText(path, "second"));
    EXPECT_EQ(Files::ReadText(path).value_or("?"), "second");
    EXPECT_EQ(Files::ListFiles(folder / "save"), std::vector<std::string>{"slot.json"});

    std::vector<std::uint8_t> bytes{0, 1, 255, 0, 10, 13};
    EXPECT_TRUE(Files::WriteBytes(folder / "b.bin", bytes));
    EXPECT_EQ(Files::ReadBytes(folder / "b.bin").value_or(std::vector<std::uint8_t>{}), bytes);
    EXPECT_TRUE(Files::WriteText(folder / "empty", ""));
    EXPECT_EQ(Files::ReadText(folder / "empty").value_or("?"), "");

    engine::LogCapture log;
    EXPECT_FALSE(Files::ReadText(folder / "missing").has_value());
    EXPECT_FALSE(Files::ReadBytes(folder / "missing").has_value());
    EXPECT_TRUE(log.lines().empty()); // absence is an answer, not an error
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
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    engine::LogCapture log;
    bool written = Files::WriteText(path, std::string(1 << 20, 'x'));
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
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(Files::ReadText(path).value_or("?"), "old contents");
}

TEST_F(IoFiles, StreamingAssetsAreReadOnly)
{
    // Put a file there behind the folder's back, as the build would.
    std::string asset = folder / "StreamingAssets/bundle/a.txt";
    Files::SetStreamingAssetsPath("");
    ASSERT_TRUE(Files::WriteText(asset, "asset"));
    Files::SetStreamingAssetsPath(folder / "StreamingAssets/"); // a trailing slash changes nothing

    engine::LogCapture log;
    EXPECT_FALSE(Files::WriteText(asset, "changed"));
    EXPECT_FALSE(Files::WriteBytes(folder / "StreamingAssets/new.bin", {1}));
    EXPECT_FALSE(Files::WriteText(folder / "StreamingAssets/../StreamingAssets/sneaky.txt", "x"));
    EXPECT_FALSE(Files::CreateDirectory(folder / "StreamingAssets/sub"));
    EXPECT_FALSE(Files::DeleteFile(asset));
    EXPECT_FALSE(Files::DeleteDirectory(folder / "StreamingAssets/bundle"));
    EXPECT_FALSE(Files::DeleteDirectory(folder.path)); // would take the streaming folder along
    EXPECT_EQ(log.Count("read-only streaming assets"), 7);

    EXPECT_EQ(Files::ReadText(asset).value_or("?"), "asset");
    EXPECT_FALSE(Files::Exists(folder / "StreamingAssets/sub"));
    EXPECT_TRUE(Files::WriteText(folder / "StreamingAssetsBeside.txt", "a sibling is not inside"));
}

TEST_F(IoFiles, ListAndDelete)
{
    for (const char* name : {"b.txt", "a.txt", "c/x.txt", "d/e/f.txt"})
        ASSERT_TRUE(Files::WriteText(folder / name, name));
    EXPECT_EQ(Files::ListFiles(folder.path), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Files::ListDirectories(folder.path), (std::vector<std::string>{"StreamingAssets", "c", "d"}));
    EXPECT_TRUE(Files::ListFiles(folder / "none").empty());

    EXPECT_TRUE(Files::FileExists(folder / "a.txt"));
    EXPECT_FALSE(Files::DirectoryExists(folder / "a.txt"));
    EXPECT_TRUE(Files::DirectoryExists(folder / "d/e"));
    EXPECT_TRUE(Files::Exists(folder / "d"));

    engine::LogCapture log;
    EXPECT_TRUE(Files::DeleteFile(folder / "a.txt"));
    EXPECT_FALSE(Files::DeleteFile(folder / "a.txt"));
    EXPECT_FALSE(Files::DeleteDirectory(folder / "nothing"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(Files::DeleteFile(folder / "c")); // a folder: refused with a line
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(Files::DeleteDirectory(folder / "d"));
    EXPECT_FALSE(Files::Exists(folder / "d"));
    EXPECT_TRUE(Files::FileExists(folder / "c/x.txt"));

    EXPECT_TRUE(Files::CreateDirectory(folder / "p/q/r"));
    EXPECT_TRUE(Files::CreateDirectory(folder / "p/q/r")); // already there
}

TEST(IoFilesPaths, CombineAndDefaults)
{
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    for (const Case& c : {Case{"a", "b", "a/b"}, Case{"a/", "b", "a/b"}, Case{"", "b", "b"}, Case{"a", "", "a"},
                          Case{"a/b", "c/d.json", "a/b/c/d.json"}})
        EXPECT_EQ(Files::Combine(c.a, c.b), c.joined) << c.a << " + " << c.b;

    std::string data = Files::PersistentDataPath();
    EXPECT_NE(data.find("plimbo"), std::string::npos);
    Files::SetPersistentDataPath("/somewhere/else");
    EXPECT_EQ(Files::PersistentDataPath(), "/somewhere/else");
    Files::SetPersistentDataPath(data);
}
