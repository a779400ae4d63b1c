// The end-to-end tests' fixture: the whole game run by the headless runner on the shipped content,
// in a temporary folder of the test's own, its dump and its log read back.
//
//     class KitchenGameTest : public scripted_run::ScriptedRunTest {};
//     TEST_F(KitchenGameTest, ...) {
//         ASSERT_TRUE(Run({.script = Script("kitchen"), .frames = 1543}));
//         EXPECT_EQ(dump["activeScene"], "Kitchen");  // log, root and Data() likewise
//     }
//
// Traps: the data folder is kept from run to run unless a run asks for `freshData` (a second visit
// on the same saves is the point of some tests); the runner puts its log file's sink over the
// capture's and puts the capture's back when it dies, so a kept runner must die before the capture
// (the fixture orders it so; never keep a runner of your own beyond the fixture's capture).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/registry.h"
#include "core/framework/game_manager_2.h"
#include "engine/core/log.h"
#include "engine/headless/runner.h"

#include "dump_reading.h"

namespace scripted_run {

using nlohmann::json;

inline const std::string CONTENT = std::string(PLIMBO_SOURCE_DIR) + "/content";

// The shipped demo script of that name.
inline std::string Script(const std::string& name) { return CONTENT + "/Scripts/" + name + ".json"; }

// One run. Relative paths are below the test's root; an absolute one stands as it is.
struct RunSpec {
    std::string script = {};               // --script; empty: none
    int frames = 0;                        // --frames; 0: none (the runner's own count)
    std::filesystem::path data = "data";   // --data
    std::filesystem::path dump = "dump.json"; // --dump; empty: none
    std::filesystem::path log = "run.log"; // --log; empty: none
    std::vector<std::string> extra = {};   // more options: --scene, --config, --seed, --language
    bool freshData = false;                // the data folder emptied first
    bool keepRunner = false;               // the runner left in `runner` (its world, its answers)
};

template <class Base = ::testing::Test>
class ScriptedRun : public Base {
protected:
    ~ScriptedRun() override { Release(); }

    void SetUp() override
    {
        RegisterAllComponents();
        engine::Runner::SetSceneEntry(&Core::GameManager_2::EnterFirstScene);
        // Named after the test and the pid: ctest runs the tests of this executable side by side.
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("plimbo_") + test->test_suite_name() + "_" + test->name() + "_" +
                           std::to_string(::getpid());
        for (char& c : name)
            if (c == '/')
                c = '_';
        root = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override
    {
        Release();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path Path(const std::filesystem::path& p) const { return root / p; }
    std::filesystem::path Data() const { return Path(lastData); }

    // The command line of `spec`, parsed; empty (and a failure) when the runner refuses it.
    std::optional<engine::RunnerOptions> Options(const RunSpec& spec)
    {
        std::vector<std::string> args{"--headless", "--content", CONTENT, "--data", Path(spec.data).string()};
        if (spec.frames > 0)
            args.insert(args.end(), {"--frames", std::to_string(spec.frames)});
        if (!spec.script.empty())
            args.insert(args.end(), {"--script", spec.script});
        if (!spec.dump.empty())
            args.insert(args.end(), {"--dump", Path(spec.dump).string()});
        if (!spec.log.empty())
            args.insert(args.end(), {"--log", Path(spec.log).string()});
        args.insert(args.end(), spec.extra.begin(), spec.extra.end());
        engine::RunnerError error;
        auto options = engine::ParseRunnerOptions(args, &error);
        EXPECT_TRUE(options) << error.Line();
        return options;
    }

    // Runs `spec` to its end; `dump` and `log` are what it wrote (null and empty where it wrote
    // none). Answers false, with a failure, when the options are refused or the run did not complete.
    bool Run(const RunSpec& spec)
    {
        Release();
        std::filesystem::create_directories(root);
        lastData = spec.data;
        if (spec.freshData)
            std::filesystem::remove_all(Path(spec.data));
        // What an earlier run wrote must not pass for this one's; the runner makes no folder for them.
        for (const std::filesystem::path* written : {&spec.dump, &spec.log})
            if (!written->empty()) {
                std::filesystem::remove(Path(*written));
                std::filesystem::create_directories(Path(*written).parent_path());
            }
        dump = json();
        log.clear();
        auto options = Options(spec);
        if (!options)
            return false;
        capture = std::make_unique<engine::LogCapture>(); // the game's lines, quiet
        runner = std::make_unique<engine::Runner>(std::move(*options));
        std::ostringstream err;
        const int code = runner->RunHeadless(err);
        EXPECT_EQ(code, 0) << err.str();
        if (!spec.keepRunner)
            runner.reset();
        if (!spec.log.empty())
            log = dump_reading::ReadText(Path(spec.log));
        if (!spec.dump.empty() && std::filesystem::exists(Path(spec.dump)))
            dump = dump_reading::ReadJson(Path(spec.dump));
        return code == 0;
    }

    // The lines the last run logged (the capture lives until the next run or the test's end).
    const engine::LogCapture& captured() const { return *capture; }

    std::filesystem::path root;
    json dump;
    std::string log;
    std::unique_ptr<engine::Runner> runner;

private:
    void Release()
    {
        runner.reset(); // first: it puts back the capture's sink
        capture.reset();
    }

    std::unique_ptr<engine::LogCapture> capture;
    std::filesystem::path lastData = "data";
};

using ScriptedRunTest = ScriptedRun<>;

} // namespace scripted_run
