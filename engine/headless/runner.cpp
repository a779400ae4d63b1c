/*
 * Reads the command line into options, sets up a world with its services and runs it frame by
 * frame, optionally writing a JSON dump at the end. Start must succeed before Step: it puts
 * content, input, scripts and scene loading in place and then asks for the first scene.
 * RunHeadless chains Start, the steps and WriteDump; a windowed front end can call the same
 * methods itself. Much of what Start sets is shared by the process, such as the log sink and the
 * native bridge, and the destructor puts those two back. Failures are handed up as a subject and a
 * problem.
 */
#include "engine/headless/runner.h"

#include "engine/content/standard_loaders.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/render/camera.h"
#include "engine/services/device.h"
#include "engine/services/frame_services.h"
#include "engine/services/native.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/build.h"
#include "engine/content/resources.h"
#include "engine/core/time.h"
#include "engine/headless/dump.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The number must fill the whole text: "12x" stops at the x and fails, as do an empty text, a
// leading "+" or space, and a value too large for N. A failed call may already have written out
// ("12x" leaves 12), so callers must not use it then.
template <class N>
bool WholeNumber(const std::string& text, N& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Gives "file:line", or the file alone when the error carries no line (0).
std::string ErrorSubject(const ContentError& e)
{
    return e.line > 0 ? e.file + ":" + std::to_string(e.line) : e.file;
}

// One entry shared by all runners in the process. As a function's static it is built on first use,
// so it can be set during static initialisation too.
Runner::SceneEntry& SceneEntryHook()
{
    static Runner::SceneEntry entry;
    return entry;
}

} // namespace

void Runner::SetSceneEntry(SceneEntry entry) { SceneEntryHook() = std::move(entry); }

// A "content" folder in the working directory wins over the source tree's. The result may not
// exist; Start checks that and reports it.
std::string DefaultContentDir()
{
    std::error_code ec;
    if (fs::is_directory("content", ec))
        return "content";
#ifdef PLIMBO_SOURCE_DIR
    return std::string(PLIMBO_SOURCE_DIR) + "/content";
#else
    return "content";
#endif
}

// A variable that is set but empty counts as unset; without that test an empty HOME would give a
// path at the file system's root. The last resort is relative to the working directory.
std::string DefaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/plimbo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/plimbo";
    return ".plimbo-data";
}

std::string RunnerUsage()
{
    return "usage: plimbo [--headless] [--content DIR] [--data DIR] [--scene NAME] [--config JSON]\n"
           "              [--frames N] [--dt S] [--seed N] [--script FILE] [--dump FILE] [--log FILE]\n"
           "              [--screen WxH] [--screenshot FILE] [--language NAME]\n";
}

// Stops at the first mistake and returns nothing, so half-read options never reach a runner. An
// option given twice keeps its last value. The error pointer may be null.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args, RunnerError* error)
{
    RunnerOptions o;
    auto fail = [&](std::string subject, std::string problem) -> std::optional<RunnerOptions> {
        if (error)
            *error = {std::move(subject), std::move(problem)};
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first "=" splits, so a value may hold more of them: "--config={"a":"b=c"}"
        // keeps everything after the first. The value has to be cut out before name is shortened.
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--headless" || name == "--help" || name == "-h") {
            if (inlineValue)
                return fail(name, "takes no value");
            (name == "--headless" ? o.headless : o.help) = true;
            continue;
        }
        // Checked before a value is taken, so a mistyped option is reported as unknown and not as
        // lacking a value. A new option needs an entry here and a branch below; with the entry
        // alone its value would be swallowed without effect.
        static const char* valued[] = {"--content", "--data", "--scene", "--config", "--frames", "--dt", "--seed",
                                       "--script", "--dump", "--log", "--screen", "--screenshot",
                                       "--language"};
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued))
            return fail(name, name.starts_with("-") ? "unknown option" : "unexpected argument");
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even if it starts with "-". That way
            // "--frames -1" reaches the range check and gets its message.
            value = args[++i];
        } else {
            return fail(name, "needs a value");
        }
        // Catches both "--scene=" and an empty quoted argument. The defaults after the loop count
        // on this: an empty folder there means the option was not given.
        if (value.empty())
            return fail(name, "needs a value");

        if (name == "--content") {
            o.contentDir = value;
        } else if (name == "--data") {
            o.dataDir = value;
        } else if (name == "--scene") {
            o.scene = value;
        } else if (name == "--config") {
            // Kept as text for the navigator; a value that is not JSON is a mistake worth stopping for.
            if (nlohmann::json::parse(value, nullptr, false).is_discarded())
                return fail(name, "\"" + value + "\" is not JSON");
            o.config = value;
        } else if (name == "--frames") {
            if (!WholeNumber(value, o.frames) || o.frames < 0)
                return fail(name, "\"" + value + "\" is not a frame count (0 or more)");
            o.framesGiven = true;
        } else if (name == "--dt") {
            char* end = nullptr;
            float dt = std::strtof(value.c_str(), &end);
            // strtof stops quietly at the first character it cannot use, so "0.02s" is caught by
            // the end check. It also accepts "nan" and "inf", hence the finite test.
            if (end != value.c_str() + value.size() || !std::isfinite(dt) || dt <= 0 || dt > 10)
                return fail(name, "\"" + value + "\" is not a frame time in seconds (above 0, at most 10)");
            o.dt = dt;
        } else if (name == "--seed") {
            // Read into a local so that o.seed stays unset unless a valid seed was given; Start
            // seeds the generator only when it is set.
            std::uint32_t seed = 0;
            if (!WholeNumber(value, seed))
                return fail(name, "\"" + value + "\" is not a seed (0..4294967295)");
            o.seed = seed;
        } else if (name == "--screen") {
            auto x = value.find('x');
            int w = 0, h = 0;
            // For "1280x720" the split is at index 4. A second "x" fails by itself: "1280x720x2"
            // leaves "720x2", which is not a whole number.
            if (x == std::string::npos || !WholeNumber(value.substr(0, x), w) || !WholeNumber(value.substr(x + 1), h) ||
                w <= 0 || h <= 0 || w > 16384 || h > 16384)
                return fail(name, "\"" + value + "\" is not a size WIDTHxHEIGHT in pixels");
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (name == "--script") {
            o.scriptFile = value;
        } else if (name == "--dump") {
            o.dumpFile = value;
        } else if (name == "--log") {
            o.logFile = value;
        } else if (name == "--screenshot") {
            o.screenshotFile = value;
        } else if (name == "--language") {
            // A header name of the localisation table: letters only, so a typo shows here and not
            // as a silently English game.
            if (!std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isalpha(c) != 0; }))
                return fail(name, "\"" + value + "\" is not a language name (such as English or French)");
            o.language = value;
        }
    }
    if (o.contentDir.empty())
        o.contentDir = DefaultContentDir();
    if (o.dataDir.empty())
        o.dataDir = DefaultDataDir();
    return o;
}

Runner::Runner(RunnerOptions options) : opts(std::move(options)), gameWorld(std::make_unique<World>())
{
    // Filled before Start, so ConnectDefaultSink leaves it alone and a script's pause goes to this
    // runner's world. The lambda holds this, so the runner must stay at one address.
    scriptSink.pause = [this](bool paused) { gameWorld->SetApplicationPause(paused); };
}

namespace {

// The stand-in of the native part, unless a test put another bridge in.
DesktopNativeBridge* StandInBridge() { return dynamic_cast<DesktopNativeBridge*>(&NativeBridge::Get()); }

} // namespace

Runner::~Runner()
{
    // The world goes before the log sink is put back, so whatever its teardown logs still reaches
    // this run's log file.
    player.reset();
    gameWorld.reset();
    if (DesktopNativeBridge* bridge = StandInBridge())
        bridge->SetHoldAlerts(false);
    if (sinkReplaced)
        Log::SetSink(std::move(previousSink));
}

// The order matters: whatever the first scene load may need is set before the load at the end. On
// failure the steps already done stay in place, and the destructor restores the sink and the alert
// setting.
bool Runner::Start(RunnerError* error)
{
    auto fail = [&](std::string subject, std::string problem) {
        if (error)
            *error = {std::move(subject), std::move(problem)};
        return false;
    };
    if (!opts.logFile.empty()) {
        // Kept so that the file sink goes away with the runner (tests make many runners).
        previousSink = Log::SetSink(nullptr);
        // Swapping in null was just the way to get hold of the current sink; it goes straight back
        // so that logging carries on and the file is added to it.
        Log::SetSink(previousSink);
        if (!Log::AlsoToFile(opts.logFile))
            return fail(opts.logFile, "cannot be opened for writing");
        sinkReplaced = true;
    }
    // Done before the scene load, so random draws made while loading repeat from run to run as
    // well.
    if (opts.seed)
        Random::Seed(*opts.seed);
    if (!opts.language.empty())
        DeviceInfo::SetLanguage(opts.language);
    // The request is shared by the process: one left from an earlier run would end this one before
    // its first frame.
    Application::ClearQuitRequest();
    // A run has a player: alerts wait for a click in the window or a script's "alert" event.
    if (DesktopNativeBridge* bridge = StandInBridge())
        bridge->SetHoldAlerts(true);
    Screen::SetSize(opts.screenWidth, opts.screenHeight);
    gameWorld->SetFixedDeltaTime(opts.dt);

    std::error_code ec;
    fs::path root = opts.contentDir;
    if (!fs::is_directory(root, ec))
        return fail(opts.contentDir, "content folder not found");
    Resources::SetContentRoot(root);
    RegisterStandardLoaders();
    Files::SetPersistentDataPath(opts.dataDir);
    Files::SetStreamingAssetsPath((root / "StreamingAssets").generic_string());
    Preferences::Reload();
    InstallFrameServices(*gameWorld);
    EventSystem::Install(*gameWorld);
    // Has to come before the ScriptPlayer is made below, so that the sink it is handed has all its
    // handlers.
    ConnectDefaultSink();
    gameWorld->SetUnusedAssetsHook([] { Resources::UnloadUnusedAssets(); });
    if (auto e = LoadBuildList(*gameWorld, root))
        return fail(ErrorSubject(*e), e->message);
    // Scene load errors arrive through this callback and not as a return value. The first one is
    // kept, as later ones may just follow from it; the check at the end of Start turns it into a
    // failure.
    gameWorld->SetSceneSource(MakeSceneSource(root, [this](const ContentError& e) {
        if (!sceneError)
            sceneError = e;
    }));
    gameWorld->SetSceneProbe(MakeSceneProbe(root));

    if (!opts.scriptFile.empty()) {
        ContentError e;
        auto text = ReadContentText(opts.scriptFile, &e);
        // An unreadable file and a script that does not parse both end with no events and the
        // reason in e, so one check covers the two.
        auto events = text ? ParseScript(*text, opts.scriptFile, &e) : std::nullopt;
        if (!events)
            return fail(ErrorSubject(e), e.message);
        player = std::make_unique<ScriptPlayer>(std::move(*events), scriptSink);
        // Delivered in the input phase of the frame, so an event for frame 30 goes out when the
        // clock's count reaches 30.
        gameWorld->AddFrameHook(FramePhase::Input, [this] { player->DeliverUpTo(Time::frameCount()); });
    }

    std::string scene = opts.scene;
    // Without --scene the run starts at the first entry of the build list. A named scene skips
    // this, so it works with an empty list too.
    if (scene.empty()) {
        if (gameWorld->buildList().empty())
            return fail((root / "build.json").generic_string(), "lists no scene");
        scene = gameWorld->buildList().front();
    }
    // The config text is used only if an entry was set with SetSceneEntry; otherwise the scene
    // loads plainly.
    if (!opts.config.empty() && SceneEntryHook()) {
        // NOTE: the entry's load runs frames later, after this answers; a scene that is not there
        // must stop the run here, with the same line as a plain load gives.
        ContentError missing;
        if (!FindSceneFile(root, scene, &missing))
            return fail(ErrorSubject(missing), missing.message);
        SceneEntryHook()(scene, opts.config);
    } else {
        gameWorld->LoadScene(scene);
    }
    if (sceneError)
        return fail(ErrorSubject(*sceneError), sceneError->message);
    return true;
}

// Fills just the handlers that are still empty, so one set before Start is kept.
void Runner::ConnectDefaultSink()
{
    // Scripts give world points unless they say "screen"; the main camera of the moment converts.
    if (!scriptSink.worldToScreen)
        scriptSink.worldToScreen = [](Vector2 world) {
            Camera* cam = Camera::main();
            // With no main camera the point passes through unchanged, as if the script had given
            // screen pixels.
            if (!cam)
                return world;
            // Script points are two-dimensional and are taken to lie on the z = 0 plane; the depth
            // that comes back is dropped.
            Vector3 s = cam->WorldToScreenPoint(Vector3(world.x, world.y, 0));
            return Vector2{s.x, s.y};
        };
    if (!scriptSink.pointerDown)
        scriptSink.pointerDown = [](int id, Vector2 p) { Input::PointerDown(id, p); };
    if (!scriptSink.pointerDrag)
        scriptSink.pointerDrag = [](int id, Vector2 p) { Input::PointerMove(id, p); };
    if (!scriptSink.pointerUp)
        scriptSink.pointerUp = [](int id, Vector2 p) { Input::PointerUp(id, p); };
    if (!scriptSink.back)
        scriptSink.back = [] { Input::BackKeyDown(); };
    if (!scriptSink.pause)
        scriptSink.pause = [](bool paused) { Input::SetApplicationPaused(paused); };
    if (!scriptSink.alert)
        scriptSink.alert = [](int button) {
            DesktopNativeBridge* bridge = StandInBridge();
            // The bridge is null when another kind of bridge is installed. That case and a button
            // no open alert has both end in the warning, and the run goes on.
            if (!bridge || !bridge->AnswerAlert(button)) {
                Log::Warning("script: no open native alert has a button " + std::to_string(button) +
                             "; the \"alert\" event at frame " + std::to_string(Time::frameCount()) + " taps nothing");
                return;
            }
            // The answer comes on the bridge's own thread; waiting for it here puts it on the game's
            // queue before this frame's game code runs, so a scripted run plays the same every time.
            if (!bridge->WaitIdle(std::chrono::seconds(2)))
                Log::Warning("script: the native alert's answer is late; it reaches the game in a later frame");
        };
}

bool Runner::QuitRequested() const { return Application::QuitRequested(); }

void Runner::Step()
{
    gameWorld->Step();
    // Counted once the world's step is over, so during a step this is the number of frames already
    // finished.
    ++frameCount;
}

nlohmann::json Runner::Dump() const { return DumpWorld(*gameWorld); }

// Writes to a ".tmp" file beside the target and then renames it, so a failed write leaves an
// earlier dump untouched. Being in the same folder keeps the rename within one file system.
bool Runner::WriteDump(RunnerError* error) const
{
    fs::path target = opts.dumpFile;
    fs::path temp = target;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename; some systems refuse to rename an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // Names come from files that were checked as UTF-8, but a component may hold any bytes.
        out << Dump().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Buffered output can fail as late as here, on a full disk for instance, so the flush must
        // come before the stream is tested.
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            if (error)
                *error = {opts.dumpFile, "cannot be written"};
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        // This overwrites ec, which loses nothing because the message below is fixed.
        fs::remove(temp, ec);
        if (error)
            *error = {opts.dumpFile, "cannot be written"};
        return false;
    }
    return true;
}

// Returns the process's exit code: 1 if the start or the dump fails, otherwise 0. Script events
// left over are logged but do not change it.
int Runner::RunHeadless(std::ostream& err)
{
    RunnerError error;
    if (!Start(&error)) {
        err << error.Line() << '\n';
        return 1;
    }
    // The quit request is tested between frames, so the frame that asks for it still runs to its
    // end. With 0 frames nothing steps, and a dump shows the scene as loaded.
    for (int i = 0; i < opts.frames && !Application::QuitRequested(); ++i)
        Step();
    // Events left after a quit are expected and logged as information. Without a quit the script
    // outlasts the run, such as an event at frame 150 with --frames 100, and that earns a warning.
    if (int left = scriptEventsLeft(); left > 0 && Application::QuitRequested())
        Log::Info("The game quit at frame " + std::to_string(frameCount) + "; " + std::to_string(left) +
                  " script events were not delivered");
    else if (left > 0)
        Log::Warning("script: " + std::to_string(left) + " events come after the last frame (" +
                     std::to_string(opts.frames) + ") and were not delivered");
    if (!opts.dumpFile.empty() && !WriteDump(&error)) {
        err << error.Line() << '\n';
        return 1;
    }
    return 0;
}

} // namespace engine
