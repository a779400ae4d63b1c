/*
 * Runs the storage manager and the player's launch record against real files: where reads look and
 * in what order, how writes, deletes and erasing keep to the storage folder, which temporaries a
 * start clears, and how launch times and versions move along. Synchronous calls are checked
 * directly, while asynchronous reads are started on a Reader component that can also collect their
 * text. To act out a new start within one process, a test drops the cached state, with
 * ResetLocations for storage or through Launch for the player record.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <string>
#include <vector>

#include <httplib.h>
#include <sys/resource.h>

#include "core/framework/player_info.h"
#include "core/framework/storage_manager.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/io/web.h"
#include "engine/services/device.h"
#include "storage_fixture.h"

using engine::LogCapture;
using engine::Preferences;

namespace {

// Runs reads inside a routine, as the host and the palette do.
class Reader : public engine::Component {
public:
    std::vector<std::string> got;
    // The parameters are taken by value because a coroutine keeps its own copies across co_await;
    // references could outlive the caller's strings.
    engine::Routine ReadAll(std::vector<std::string> files, std::string fallback)
    {
        for (const auto& f : files) {
            auto op = StorageManager::Read(f, fallback);
            co_await op->Read();
            got.push_back(op->data);
        }
    }
    // Waits on the operation itself instead of calling its Read, so a read that was already
    // started is not run a second time. The shared_ptr parameter keeps it alive meanwhile.
    engine::Routine AwaitStarted(std::shared_ptr<ReadOperation> op)
    {
        co_await op;
        got.push_back(op->data);
    }
};

class Storage : public StorageFixture {
protected:
    Reader* MakeReader() { return world.CreateObject("reader")->AddComponent<Reader>(); }
};

} // namespace

TEST_F(Storage, ReadsFallBackFromStorageToResourcesToPackagedFolder)
{
    // Abc and Both each exist in two places, so the text that comes back tells which place was
    // asked first: storage, then resources, then the packaged folder.
    Put("content/Resources/Storage/Abc.txt", "resource abc");
    Put("content/Resources/Storage/Both.json", "resource both");
    Put("data/Storage/Both.json", "stored both");
    Put("content/Resources/Storage/CharacterBehaviour/SLOT_0.json", "resource slot");
    Put("content/StreamingAssets/Storage/Packaged.json", "packaged");
    Put("content/StreamingAssets/Storage/Abc.json", "packaged abc");

    struct Case {
        const char* file;
        const char* now;   // ReadNow
        const char* async; // Read
    } cases[] = {
        {"Abc.json", "resource abc", "resource abc"}, // the resource is named without extension
        {"Both.json", "stored both", "stored both"},  // the storage folder comes first
        {"CharacterBehaviour/SLOT_0", "resource slot", "resource slot"},
        {"Packaged.json", "{}", "packaged"}, // only the asynchronous read looks in the packaged folder
        {"Missing.json", "{}", "{}"},
    };
    auto* reader = MakeReader();
    std::vector<std::string> files;
    for (const auto& c : cases) {
        EXPECT_EQ(StorageManager::ReadNow(c.file, "{}"), c.now) << c.file;
        files.push_back(c.file);
    }
    // Without a fallback, a miss gives an empty optional, not an empty string.
    EXPECT_FALSE(StorageManager::ReadNow("Missing.json").has_value());
    // Plain folders: every read completes in the step that starts it.
    reader->StartCoroutine(reader->ReadAll(files, "{}"));
    // No world.Step has run, so a full list proves the reads finished inside StartCoroutine. It is
    // an ASSERT because the loop below indexes got by case.
    ASSERT_EQ(reader->got.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reader->got[i], cases[i].async) << cases[i].file;
}

TEST_F(Storage, ReadOperationCompletesOnceWithOrWithoutCallback)
{
    Put("data/Storage/Scene1.json", R"({"items":[1]})");
    std::vector<std::string> calls;
    auto op = StorageManager::Read("Scene1.json", R"({"items":[]})")->OnComplete([&](const std::string& text) {
        calls.push_back(text);
    });
    // Creating the operation reads nothing: until Start, data holds the fallback.
    EXPECT_FALSE(op->isComplete);
    EXPECT_EQ(op->data, R"({"items":[]})");
    auto* reader = MakeReader();
    op->Start(*reader);
    EXPECT_TRUE(op->isComplete);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(calls, std::vector<std::string>{R"({"items":[1]})"});

    // Awaiting a started read waits for it and does not read or call back again.
    reader->StartCoroutine(reader->AwaitStarted(op));
    world.Step();
    EXPECT_EQ(reader->got, std::vector<std::string>{R"({"items":[1]})"});
    EXPECT_EQ(calls.size(), 1u);

    // No callback, missing file: still completes, with the fallback.
    auto bare = StorageManager::Read("Nowhere.json", "{}");
    bare->Start(*reader);
    EXPECT_TRUE(bare->isComplete);
    EXPECT_EQ(bare->data, "{}");
}

// A streaming-assets path that is a URL sends the read through the web client, so the test serves
// the folder from a local server and turns the frames by hand.
TEST_F(Storage, PackagedFolderBehindAUrlIsFetchedAcrossFramesAndKeepsTheFallbackOnError)
{
    httplib::Server server;
    server.set_keep_alive_max_count(1); // else stop() waits out the idle connection
    server.Get("/packaged/Storage/Scene.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"items":["served"]})", "application/json");
    });
    // The system picks a free port, so parallel runs do not collide. Binding here, before the
    // thread starts, means the port is known and listening by the time the reads begin.
    int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    engine::Files::SetStreamingAssetsPath("http://127.0.0.1:" + std::to_string(port) + "/packaged");

    auto* reader = MakeReader();
    std::vector<std::string> calls;
    auto served = StorageManager::Read("Scene.json", "{}")->OnComplete([&](const std::string& t) { calls.push_back(t); });
    auto missing = StorageManager::Read("Missing.json", "{}");
    served->Start(*reader);
    missing->Start(*reader);
    EXPECT_FALSE(served->isComplete); // the web client answers in a later frame, never at once
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each round polls the web client and steps the world, standing in for a frame. The
    // five-second limit turns a lost answer into a failed check instead of a hang.
    while (!(served->isComplete && missing->isComplete) && std::chrono::steady_clock::now() < end) {
        engine::WebClient::Get().Poll();
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // listen_after_bind returns only once the server is stopped, so join must come second. Keep
    // ASSERTs out of the stretch from the thread's start to the join: their early return would
    // destroy a joinable std::thread, which terminates the program.
    server.stop();
    serving.join();
    EXPECT_EQ(served->data, R"({"items":["served"]})");
    EXPECT_EQ(calls, std::vector<std::string>{R"({"items":["served"]})"});
    EXPECT_TRUE(missing->isComplete);
    EXPECT_EQ(missing->data, "{}"); // a 404 keeps the fallback

    // A scheme the web client refuses fails at once, still through the callback.
    engine::Files::SetStreamingAssetsPath("nohost://packaged");
    calls.clear();
    StorageManager::Read("Scene.json", "fallback")->OnComplete([&](const std::string& t) { calls.push_back(t); })->Start(*reader);
    EXPECT_EQ(calls, std::vector<std::string>{"fallback"});
}

TEST_F(Storage, WriteMakesFoldersReplacesWholeAndKeepsTheOldFileWhenItFails)
{
    ASSERT_FALSE(Has("data/Storage"));
    EXPECT_TRUE(StorageManager::Write("BodyWear/1234", R"({"PrefabGuid":"long old text"})"));
    EXPECT_EQ(Text("data/Storage/BodyWear/1234"), R"({"PrefabGuid":"long old text"})");
    // The second text is shorter on purpose: writing over the first without cutting it would leave
    // the tail of the long one behind "{}".
    EXPECT_TRUE(StorageManager::Write("BodyWear/1234", "{}"));
    EXPECT_EQ(StorageManager::ReadNow("BodyWear/1234", "?"), "{}");

    // A write that fails half-way (a file-size limit; root ignores permissions) leaves the old file.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write call fail with an error that Write can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again. The write below is 1 << 20 = 1048576 bytes, far above 4096.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    LogCapture log;
    bool written = StorageManager::Write("BodyWear/1234", std::string(1 << 20, 'x'));
    // Restored before any check runs, since the limit applies to the whole process and would also
    // cut off test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(StorageManager::ReadNow("BodyWear/1234", "?"), "{}");
    // The old file must be the only one there, so the failed write also left no temporary behind.
    EXPECT_EQ(engine::Files::ListFiles((root / "data/Storage/BodyWear").string()), std::vector<std::string>{"1234"});

    // TouchPath makes the folders leading to the name, but not the file itself.
    EXPECT_TRUE(StorageManager::TouchPath("A/B/file.json"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "data/Storage/A/B"));
    EXPECT_FALSE(Has("data/Storage/A/B/file.json"));
}

TEST_F(Storage, EraseEverythingThenWriteRecreatesTheFolderAndNothingOutsideGoes)
{
    Put("data/Storage/Scene1.json", "saved");
    Put("data/Storage/CharacterBehaviour/SLOT_0", "slot");
    Put("data/MoreApps/thumbs.xml", "cache"); // beside the storage folder
    Put("outside/keep.txt", "keep");
    // Erasing walks the storage folder, and this link would lead it out to a file that must
    // survive.
    std::filesystem::create_directory_symlink(root / "outside", root / "data/Storage/link");
    Preferences::SetInt("COUNT", 7);
    ASSERT_TRUE(Preferences::Save());

    LogCapture log;
    StorageManager::EraseEverything();
    EXPECT_TRUE(log.HasLine("All scene json deleted"));
    EXPECT_FALSE(Has("data/Storage"));
    EXPECT_EQ(StorageManager::ReadNow("Scene1.json", R"({"items":[]})"), R"({"items":[]})");
    EXPECT_EQ(Text("outside/keep.txt"), "keep"); // a link inside is removed, never followed
    EXPECT_EQ(Text("data/MoreApps/thumbs.xml"), "cache");
    EXPECT_TRUE(Has("data/preferences.json"));

    EXPECT_TRUE(StorageManager::Write("Scene1.json", "again"));
    EXPECT_EQ(Text("data/Storage/Scene1.json"), "again");
}

// EraseEverything removes the whole location, so a folder that holds other data must not become
// one. Refused here are the empty name, the file system's root, the data folder itself and its
// parent; the default location stays in force each time.
TEST_F(Storage, ALocationThatWouldEraseOtherDataIsRefused)
{
    Preferences::SetInt("COUNT", 7);
    ASSERT_TRUE(Preferences::Save());
    LogCapture log;
    for (std::string location : {std::string(), std::string("/"), (root / "data").string(), root.string()}) {
        log.Clear();
        StorageManager::Init(location);
        EXPECT_EQ(log.Count("Init refused"), 1) << location;
        EXPECT_EQ(StorageManager::ExternalLocation(), (root / "data/Storage/").string()) << location;
    }
    // An accepted location is created at once and gets a closing slash, which the names are then
    // appended to.
    StorageManager::Init((root / "elsewhere").string());
    EXPECT_EQ(StorageManager::ExternalLocation(), (root / "elsewhere/").string());
    EXPECT_TRUE(std::filesystem::is_directory(root / "elsewhere"));
    EXPECT_TRUE(StorageManager::Write("x.json", "x"));
    EXPECT_EQ(Text("elsewhere/x.json"), "x");
    StorageManager::EraseEverything();
    EXPECT_FALSE(Has("elsewhere"));
    EXPECT_TRUE(Has("data/preferences.json"));
}

TEST_F(Storage, NamesThatLeaveTheStorageFolderAreRefusedWithALogLine)
{
    Put("data/Storage/Good.json", "good");
    Put("data/secret.json", "secret");      // the data folder, one step above the storage folder
    Put("content/Resources/secret.txt", "resource secret");
    Put("outside/secret.json", "outside");
    std::filesystem::create_directory_symlink(root / "outside", root / "data/Storage/link");
    const std::string absolute = (root / "outside/secret.json").string();

    // Names are judged by where they lead: "a/../../secret.json" goes into a, back to Storage and
    // up to data. "link/secret.json" has no dots but leaves through the symlink, while "" and "."
    // mean the storage folder itself.
    const std::vector<std::string> bad = {"../secret.json", "a/../../secret.json", "../../content/Resources/secret",
                                          absolute, "link/secret.json", "", "."};
    auto* reader = MakeReader();
    for (const auto& name : bad) {
        LogCapture log;
        EXPECT_EQ(StorageManager::ReadNow(name, "{}"), "{}") << name;
        EXPECT_FALSE(StorageManager::Write(name, "overwritten")) << name;
        EXPECT_FALSE(StorageManager::IsFileExist(name)) << name;
        EXPECT_FALSE(StorageManager::Delete(name)) << name;
        EXPECT_FALSE(StorageManager::TouchPath(name)) << name;
        auto op = StorageManager::Read(name, "{}");
        op->Start(*reader);
        EXPECT_TRUE(op->isComplete) << name;
        EXPECT_EQ(op->data, "{}") << name;
        // The six are ReadNow, Write, IsFileExist, Delete, TouchPath and the started Read. A call
        // that logs twice, or that refuses silently, breaks the count.
        EXPECT_EQ(log.Count("StorageManager: \""), 6) << name; // one line per refused call
    }
    EXPECT_EQ(Text("data/secret.json"), "secret");
    EXPECT_EQ(Text("outside/secret.json"), "outside");
    EXPECT_EQ(StorageManager::ReadNow("Good.json", "{}"), "good");
}

TEST_F(Storage, ExistsAndDeleteLookInTheStorageFolderAndOnlyDeleteThere)
{
    Put("data/Storage/Mine.json", "mine");
    Put("content/StreamingAssets/Storage/Shipped.json", "shipped");
    EXPECT_TRUE(StorageManager::IsFileExist("Mine.json"));
    EXPECT_TRUE(StorageManager::IsFileExist("Shipped.json"));
    EXPECT_TRUE(StorageManager::IsFileExist((root / "data/Storage/Mine.json").string())); // a full path inside
    EXPECT_FALSE(StorageManager::IsFileExist("Other.json"));

    // IsFileExist finds the shipped file, yet Delete reports false and leaves it, because it acts
    // on the storage folder alone.
    EXPECT_FALSE(StorageManager::Delete("Shipped.json"));
    EXPECT_TRUE(Has("content/StreamingAssets/Storage/Shipped.json"));
    EXPECT_TRUE(StorageManager::Delete((root / "data/Storage/Mine.json").string()));
    EXPECT_FALSE(StorageManager::Delete("Mine.json"));

    EXPECT_EQ(StorageManager::GetFullPath("Shipped.json"), (root / "content/StreamingAssets/Storage/Shipped.json").string());
    LogCapture log;
    // GetFullPath answers for the packaged folder, so the path it logs for the miss lies there and
    // not in storage.
    EXPECT_FALSE(StorageManager::GetFullPath("Mine.json"));
    EXPECT_TRUE(log.HasLine((root / "content/StreamingAssets/Storage/Mine.json").string() + " Doesn't exist"));

    // Numbers already taken by a file are skipped, and the counter is kept.
    Put("data/Storage/Save1.json", "");
    Put("data/Storage/Save2.json", "");
    EXPECT_EQ(StorageManager::GetNewFileName("Save", ".json"), "Save3.json");
    Preferences::Reload();
    // Gives 4 although Save3.json was never written: the last number is kept in the preferences,
    // and since Reload reads them from the file again, it had been saved there.
    EXPECT_EQ(StorageManager::GetNewFileName("Save", ".json"), "Save4.json");
}

// ---------------------------------------------------------------- launch information

namespace {

class LaunchInfo : public StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        previousVersion = engine::Application::Version();
    }
    void TearDown() override
    {
        // The version and the clock are process-wide like the paths, so they are put back too, or
        // later tests would run at the pretended time.
        engine::Application::SetVersion(previousVersion);
        engine::LocalClock::Reset();
        StorageFixture::TearDown();
    }
    // A run of its own: the preferences come from the file, the record is made again.
    const PlayerInfo& Launch(engine::LocalDateTime now, const std::string& version)
    {
        // The clock and the version must be set before GetPlayerInfo, which makes the record from
        // them on its first call after Forget. Check the returned record before the next Launch,
        // which makes a new one.
        PlayerInfo::Forget();
        Preferences::Reload();
        engine::LocalClock::Set(now);
        engine::Application::SetVersion(version);
        return PlayerInfo::GetPlayerInfo();
    }
    std::string previousVersion;
};

} // namespace

// On each launch the stored current values become the last ones and the present ones become
// current, while the first ones and the user id stay. The very first launch has nothing stored, so
// all three are equal.
TEST_F(LaunchInfo, FirstAndSecondLaunchRotateTheStoredTimesAndVersions)
{
    // The 589 milliseconds do not appear in the stored text, which ends at whole seconds.
    const engine::LocalDateTime first{2026, 3, 14, 9, 26, 53, 589};
    const PlayerInfo& one = Launch(first, "1.0");
    const std::string firstText = "3/14/2026 9:26:53 AM";
    for (const char* key : {"firstLaunchTime", "lastLaunchTime", "currentLaunchTime"})
        EXPECT_EQ(Preferences::GetString(key), firstText) << key;
    for (const char* key : {"firstLaunchVersion", "lastLaunchVersion", "currentLaunchVersion"})
        EXPECT_EQ(Preferences::GetString(key), "1.0") << key;
    EXPECT_EQ(one.firstLaunchTime, one.currentLaunchTime);
    EXPECT_EQ(one.lastLaunchTime, one.currentLaunchTime);
    const std::string userID = Preferences::GetString("userID");
    // 36 characters is the length of a GUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(userID.size(), 36u);
    EXPECT_EQ(one.userID, userID);
    EXPECT_EQ(&PlayerInfo::GetPlayerInfo(), &one); // once per run

    const PlayerInfo& two = Launch({2026, 3, 15, 21, 5, 0, 0}, "1.1");
    EXPECT_EQ(Preferences::GetString("firstLaunchTime"), firstText);
    EXPECT_EQ(Preferences::GetString("lastLaunchTime"), firstText);
    EXPECT_EQ(Preferences::GetString("currentLaunchTime"), "3/15/2026 9:05:00 PM");
    EXPECT_EQ(Preferences::GetString("firstLaunchVersion"), "1.0");
    EXPECT_EQ(Preferences::GetString("lastLaunchVersion"), "1.0");
    EXPECT_EQ(Preferences::GetString("currentLaunchVersion"), "1.1");
    EXPECT_EQ(two.userID, userID);
    EXPECT_EQ(two.currentLaunchVersion, "1.1");

    // The third launch shows that last follows the launch before and not the first. Midnight is
    // hour 12 AM in this format, so 0:00:01 becomes 12:00:01 AM.
    Launch({2026, 4, 1, 0, 0, 1, 0}, "1.2");
    EXPECT_EQ(Preferences::GetString("lastLaunchTime"), "3/15/2026 9:05:00 PM");
    EXPECT_EQ(Preferences::GetString("lastLaunchVersion"), "1.1");
    EXPECT_EQ(Preferences::GetString("currentLaunchTime"), "4/1/2026 12:00:01 AM");
}

TEST_F(LaunchInfo, AStoredTimeThatDoesNotParseCountsAsNow)
{
    Preferences::SetString("firstLaunchTime", "yesterday");
    Preferences::SetString("currentLaunchTime", "2/30/2026 1:00:00 PM");
    // Saved to the file because Launch reloads the preferences and would lose values held only in
    // memory.
    ASSERT_TRUE(Preferences::Save());
    const engine::LocalDateTime now{2026, 5, 2, 12, 30, 0, 0};
    const PlayerInfo& info = Launch(now, "1.0");
    EXPECT_EQ(info.firstLaunchTime, now);
    EXPECT_EQ(Preferences::GetString("firstLaunchTime"), "5/2/2026 12:30:00 PM");
    // The last time is taken from the stored current one, and February 30 does not exist, so it
    // becomes now as well.
    EXPECT_EQ(Preferences::GetString("lastLaunchTime"), "5/2/2026 12:30:00 PM");

    struct Case {
        const char* text;
        // 2024 is a leap year and 2025 is not; hour 13 has no place on a 12-hour clock; a missing
        // AM or PM and trailing text are refused too.
        bool ok;
    } cases[] = {{"2/29/2024 11:59:59 PM", true}, {"12/31/1999 12:00:00 AM", true}, {"2/29/2025 1:00:00 AM", false},
                 {"13/1/2026 1:00:00 AM", false}, {"1/1/2026 13:00:00 PM", false},  {"1/1/2026 1:00:00", false},
                 {"1/1/2026 1:00:00 AM x", false}, {"", false}};
    for (const auto& c : cases) {
        auto parsed = PlayerInfo::ParseTime(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        if (parsed) {
            // What parses must format back to the same text, so a stored time does not drift from
            // launch to launch.
            EXPECT_EQ(PlayerInfo::FormatTime(*parsed), c.text);
        }
    }
}

TEST_F(Storage, StartingRemovesTheTemporariesThatKilledWritesLeftAndNothingElse)
{
    namespace fs = std::filesystem;
    // Five minutes is old enough to count as left behind; a file just written may still belong to
    // a running write.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    auto aged = [&](const std::string& relative, const std::string& text) {
        fs::path p = Put(relative, text);
        // Set after Put, because writing the file gives it the present time.
        fs::last_write_time(p, old);
        return p;
    };
    aged("data/Storage/Room.json", "saved");
    aged("data/Storage/Room.json.tmp-4711-0", "half");           // the writer's old form
    aged("data/Storage/BodyWear/1.tmp-Xq3Zr8", "half");          // an unpredictable suffix, in a folder
    aged("data/Storage/.tmp-notes", "mine");                     // nothing before the mark: a name of its own
    Put("data/Storage/Attic.json.tmp-99-1", "being written");   // young: another running copy's write
    fs::create_directories(root / "data/Storage/Old.tmp-1");     // a folder is no temporary
    fs::path outside = Put("outside.txt", "keep");
    fs::path planted = root / "data/Storage/Link.json.tmp-1-1";
    // Neither the link nor its target is aged, yet the link is expected to go.
    fs::create_symlink(outside, planted);

    LogCapture log;
    // The first use of storage after a reset does the clearing, so this plain read sets it off.
    EXPECT_EQ(StorageManager::ReadNow("Room.json", "?"), "saved");
    EXPECT_FALSE(Has("data/Storage/Room.json.tmp-4711-0"));
    EXPECT_FALSE(Has("data/Storage/BodyWear/1.tmp-Xq3Zr8"));
    // symlink_status looks at the link itself; a plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted))) << "the link goes";
    EXPECT_EQ(Text("outside.txt"), "keep") << "what it points at stays";
    for (const char* kept : {"data/Storage/.tmp-notes", "data/Storage/Attic.json.tmp-99-1", "data/Storage/Old.tmp-1"})
        EXPECT_TRUE(Has(kept)) << kept;
    const std::string folder = (root / "data/Storage").generic_string();
    // Three: the Room.json temporary, the one in BodyWear and the link.
    EXPECT_EQ(log.Count("removed 3 temporary files that unfinished writes left in " + folder), 1);

    // Once per start: a later one waits for the next start.
    aged("data/Storage/Late.json.tmp-1-2", "half");
    StorageManager::Write("Room.json", "again");
    EXPECT_TRUE(Has("data/Storage/Late.json.tmp-1-2"));
    // Makes the next call count as a new start, so the temporary that Write left alone above is
    // cleared now.
    StorageManager::ResetLocations();
    EXPECT_EQ(StorageManager::ReadNow("Room.json", "?"), "again");
    EXPECT_FALSE(Has("data/Storage/Late.json.tmp-1-2"));
}
