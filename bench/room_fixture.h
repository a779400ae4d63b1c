#pragma once

// The shipped playroom with N saved toys, played through the headless runner as a child would
// reach it: the first scene, a tap on Play, the room rebuilt from its arrangement file. Shared by
// the rebuild and the steady-frame benchmarks (each bench/*.cpp is its own program).
//
// The toys are the room's eight templates in turn, laid on a grid of fixed spacing that grows with
// N: every toy overlaps the same few others whatever the count, so what grows with N in a frame is
// the frame's own work, not the density of the pile a release has to search.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/registry.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/scene_builder.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/headless/runner.h"

namespace room_bench {

inline constexpr const char* TOYS[] = {"Lamp", "Cup", "Book", "Ball", "Block", "Cushion", "Duck", "Stool"};
inline constexpr int COLUMNS = 60;
inline constexpr float SPACING = 1.25f;
// The Play button of the first scene, in screen pixels, and the frame it is tapped on.
inline constexpr int TAP_FRAME = 10;
inline constexpr const char* ENTER_SCRIPT =
    R"([{"frame": 10, "type": "down", "pointer": 0, "x": 960, "y": 460, "screen": true},)"
    R"( {"frame": 11, "type": "up", "pointer": 0, "x": 960, "y": 460, "screen": true}])";
// A rebuild of N objects takes about 3N frames; more than this is a stuck load.
inline int FrameLimit(int toys) { return 100 + 4 * toys; }

inline std::string Arrangement(int toys)
{
    std::string s = R"({"items":[)";
    for (int i = 0; i < toys; ++i) {
        std::string name = TOYS[i % 8];
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        float x = -8 + static_cast<float>(i % COLUMNS) * SPACING;
        float y = -4 + static_cast<float>(i / COLUMNS) * SPACING;
        if (i)
            s += ',';
        s += R"({"name":")" + name + R"(","guid":"room-)" + lower + R"(","path":"Assets/)" + name +
             R"(.prefab","pos":[)" + std::to_string(x) + "," + std::to_string(y) + R"(,-2],"rot":[0,0,0,1]})";
    }
    return s + "]}";
}

// A data folder of its own holding the arrangement, and the script that enters the room.
class DataFolder {
public:
    explicit DataFolder(int toys)
        : root(std::filesystem::temp_directory_path() /
               ("plimbo_bench_room_" + std::to_string(::getpid()) + "_" + std::to_string(toys)))
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data" / "Storage");
        arrangement = Arrangement(toys);
        std::ofstream(root / "enter.json") << ENTER_SCRIPT;
        Reset();
    }
    ~DataFolder() { std::filesystem::remove_all(root); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // The saved room as it was before a run (a run that leaves the room would write over it).
    void Reset() const
    {
        std::filesystem::remove_all(root / "data");
        std::filesystem::create_directories(root / "data" / "Storage");
        std::ofstream(root / "data" / "Storage" / "Room.json") << arrangement;
    }

    std::filesystem::path root;
    std::string arrangement;
};

// A runner on the shipped content and the folder's data, started (the first scene open).
inline std::unique_ptr<engine::Runner> StartRunner(const DataFolder& folder, std::string* error)
{
    static bool registered = false;
    if (!registered) {
        RegisterAllComponents();
        engine::Runner::SetSceneEntry(&Core::GameManager_2::EnterFirstScene);
        registered = true;
    }
    // The drop walk logs a line per candidate; the benchmark measures the game, not the terminal.
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    engine::RunnerError e;
    auto options = engine::ParseRunnerOptions({"--headless", "--content", std::string(PLIMBO_SOURCE_DIR) + "/content",
                                               "--data", (folder.root / "data").string(), "--script",
                                               (folder.root / "enter.json").string()},
                                              &e);
    if (!options) {
        *error = e.Line();
        return nullptr;
    }
    auto runner = std::make_unique<engine::Runner>(std::move(*options));
    if (!runner->Start(&e)) {
        *error = e.Line();
        return nullptr;
    }
    return runner;
}

inline bool Loading()
{
    Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance();
    return loader && loader->IsSceneLoading();
}

// Steps up to the tap, then through the room's load until the loader is idle again. Answers the
// seconds spent from the tap to the end of the load, or a negative number when the load never
// started or never ended.
inline double EnterRoom(engine::Runner& runner, int toys)
{
    while (runner.framesRun() < TAP_FRAME - 1)
        runner.Step();
    auto start = std::chrono::steady_clock::now();
    bool started = false;
    for (int frame = 0; frame < FrameLimit(toys); ++frame) {
        runner.Step();
        if (Loading())
            started = true;
        else if (started)
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return -1;
}

} // namespace room_bench
