#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/script.h"

namespace engine {

// Everything the executable is told on its command line.
struct RunnerOptions {
    std::string contentDir;      // --content; ./content, else the source tree's content folder
    std::string dataDir;         // --data; the persistent data folder, under the user's data home
    std::string scene;           // --scene; empty: the first scene of the build list
    std::string config;          // --config JSON, entered as the navigator would
    int frames = 600;            // --frames, for a headless run
    bool framesGiven = false;    // --frames was on the command line (a window then stops after them)
    float dt = 1.f / 60.f;       // --dt, seconds per frame
    std::optional<std::uint32_t> seed; // --seed
    std::string scriptFile;      // --script
    std::string dumpFile;        // --dump
    std::string logFile;         // --log
    std::string screenshotFile;  // --screenshot, taken by the desktop front-end
    std::string language;        // --language, the device language ("French"); empty: the system's
    bool headless = false;       // --headless
    int screenWidth = 1920;      // --screen WxH
    int screenHeight = 1080;
    bool help = false;           // --help
};

// A reason the run cannot go on, shown as one line.
struct RunnerError {
    std::string subject; // the option or file
    std::string problem;

    std::string Line() const { return "plimbo: " + subject + ": " + problem; }
};

// The arguments after the program name; "--name value" and "--name=value" both work.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args, RunnerError* error);
std::string RunnerUsage();
std::string DefaultContentDir();
std::string DefaultDataDir();

// One run of the game: the world, its content, the script and the dump.
class Runner {
public:
    explicit Runner(RunnerOptions options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // With --config, the first scene is entered through this instead of a plain load: the game
    // fills it with its navigator's entry (the engine knows no game classes). Gets the scene name
    // and the configuration's text.
    using SceneEntry = std::function<void(const std::string& scene, const std::string& configJson)>;
    static void SetSceneEntry(SceneEntry entry);

    const RunnerOptions& options() const { return opts; }
    World& world() { return *gameWorld; }
    // Filled by the front-end before Start: camera conversion and input feed.
    ScriptSink& sink() { return scriptSink; }

    // Log file, seed, screen, frame time, content, build list, script and the first scene.
    bool Start(RunnerError* error);
    // One frame at the fixed frame time (a window front-end calls it at its own pace).
    void Step();
    int framesRun() const { return frameCount; }
    int scriptEventsLeft() const { return player ? player->remaining() : 0; }

    nlohmann::json Dump() const;
    // Written whole: a temporary file beside it, then renamed over it.
    bool WriteDump(RunnerError* error) const;

    // Start, options().frames frames (fewer when the game quits: the run ends with the frame that
    // asked), the dump. Problems go to `err` as one line. Answers the exit code: 0 when the run
    // completed.
    int RunHeadless(std::ostream& err);
    // The game asked to quit (Application::Quit) by the end of the last frame run.
    bool QuitRequested() const;

private:
    void ConnectDefaultSink();

    RunnerOptions opts;
    std::unique_ptr<World> gameWorld;
    ScriptSink scriptSink;
    std::unique_ptr<ScriptPlayer> player;
    std::optional<ContentError> sceneError;
    Log::Sink previousSink;
    bool sinkReplaced = false;
    int frameCount = 0;
};

#ifdef PLIMBO_HAS_DESKTOP
// The window front-end: starts the runner, shows it until the window closes (or, with --frames or a
// screenshot file, until the frames are run), answers the exit code.
int RunDesktop(Runner& runner);
#endif

} // namespace engine
