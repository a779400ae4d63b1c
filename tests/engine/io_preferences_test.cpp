/*
 * Exercises the static preferences store against a real file in a temporary folder. The store
 * lives in memory: setters change that copy, Save writes it out as JSON, and Reload throws it away
 * and reads the file again. The tests therefore go set, Save, Reload, get, since without the
 * Reload a get would prove nothing about the file. The data path and the store are shared by the
 * whole process, so the fixture swaps them in and puts them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "io_temp_folder.h"

using engine::Files;
using engine::Preferences;

namespace {

class IoPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousData = Files::PersistentDataPath();
        Files::SetPersistentDataPath(folder / "data"); // not there yet: Save must make it
        Preferences::Reload();
    }
    void TearDown() override
    {
        // Runs before the folder member is destroyed, so the path is back in place by the time the
        // temporary files go.
        Files::SetPersistentDataPath(previousData);
        Preferences::Reload();
    }

    // A missing file reads as empty text here, so a failed lookup shows up as a mismatch.
    std::string FileText() const { return Files::ReadText(folder / "data/preferences.json").value_or(""); }

    TempFolder folder;
    std::string previousData;
};

} // namespace

TEST_F(IoPreferences, RoundTripThroughTheFileKeepsKinds)
{
    engine::LogCapture log;
    EXPECT_FALSE(Preferences::HasKey("level")); // no file yet: empty, silently
    Preferences::SetInt("level", 3);
    Preferences::SetFloat("volume", 0.1f);
    Preferences::SetFloat("whole", 2.f);
    Preferences::SetString("name", "Ann \"the\" brave");
    Preferences::SetInt("gone", 1);
    Preferences::DeleteKey("gone");
    ASSERT_TRUE(Preferences::Save());
    EXPECT_NE(FileText().find("\"volume\": 0.1"), std::string::npos) << FileText();

    // Set after the Save, so it exists in memory alone and the Reload must drop it.
    Preferences::SetInt("unsaved", 9);
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("unsaved"));
    EXPECT_FALSE(Preferences::HasKey("gone"));
    EXPECT_EQ(Preferences::GetInt("level"), 3);
    EXPECT_EQ(Preferences::GetFloat("volume"), 0.1f);
    EXPECT_EQ(Preferences::GetFloat("whole"), 2.f);
    EXPECT_EQ(Preferences::GetString("name"), "Ann \"the\" brave");
    EXPECT_TRUE(log.lines().empty());

    // Kinds: an int reads as a float; everything else read as the wrong kind is the default.
    EXPECT_EQ(Preferences::GetFloat("level"), 3.f);
    EXPECT_EQ(Preferences::GetInt("whole", -1), -1); // a float stays a float after the file
    EXPECT_EQ(Preferences::GetInt("name", -1), -1);
    EXPECT_EQ(Preferences::GetString("level", "d"), "d");
    EXPECT_EQ(Preferences::GetInt("missing", 5), 5);

    // The Save is needed too: DeleteAll without it would leave "level" in the file for the Reload
    // to bring back.
    Preferences::DeleteAll();
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("level"));
}

TEST_F(IoPreferences, CorruptFileReadsAsEmptyAndIsKeptUntilSave)
{
    // The brackets balance, so depth is the trouble here, not syntax. "level" comes first to show
    // that nothing read before the failure is kept.
    const std::string deep = R"({"level": 3, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (const std::string& corrupt : {std::string(R"({"level": 3,)"), std::string("[1, 2]"), std::string("\x01\x02"), deep}) {
        ASSERT_TRUE(Files::WriteText(folder / "data/preferences.json", corrupt));
        engine::LogCapture log;
        Preferences::Reload();
        EXPECT_FALSE(Preferences::HasKey("level"));
        // The message is cut to 40 characters because the deep case is 200,000 brackets long.
        EXPECT_EQ(log.lines().size(), 1u) << corrupt.substr(0, 40);
        EXPECT_EQ(FileText(), corrupt); // reading never rewrites
    }
    Preferences::SetInt("level", 4);
    ASSERT_TRUE(Preferences::Save());
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("level"), 4);

    // Values of kinds preferences do not have are skipped, the rest kept.
    ASSERT_TRUE(Files::WriteText(folder / "data/preferences.json", R"({"a": true, "b": [1], "c": 7})"));
    engine::LogCapture log;
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetInt("c"), 7);
    EXPECT_FALSE(Preferences::HasKey("a"));
    // Two values are skipped, "a" and "b", yet one line is logged for the whole load.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(IoPreferences, ReloadFollowsTheDataFolder)
{
    Preferences::SetString("who", "first");
    ASSERT_TRUE(Preferences::Save());
    Files::SetPersistentDataPath(folder / "other");
    Preferences::Reload();
    EXPECT_FALSE(Preferences::HasKey("who"));
    Files::SetPersistentDataPath(folder / "data");
    Preferences::Reload();
    EXPECT_EQ(Preferences::GetString("who"), "first");

    // A save that cannot be written answers false and keeps the values in memory.
    ASSERT_TRUE(Files::WriteText(folder / "blocker", "a file, not a folder"));
    // No Reload follows, so "first" is still in memory when Save fails on a path that is a plain
    // file.
    Files::SetPersistentDataPath(folder / "blocker");
    engine::LogCapture log;
    EXPECT_FALSE(Preferences::Save());
    EXPECT_EQ(Preferences::GetString("who"), "first");
    EXPECT_EQ(log.lines().size(), 1u);
}
