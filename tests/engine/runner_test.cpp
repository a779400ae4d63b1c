/*
 * Runs the headless runner from its command line to its results: options and input scripts are
 * parsed, a small content folder is loaded, frames are stepped, and the log, dump and exit code
 * are examined. Components and script handlers write what happens to one shared event list, mostly
 * with the frame number in front, so a test can compare the whole order at once. The fixture
 * rebuilds the content and clears that list before each test. The native bridge, device language,
 * quit request and scene entry are process-wide, so the tests that change them put them back
 * before they end.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/headless/runner.h"
#include "engine/register/register_engine.h"
#include "engine/services/device.h"
#include "engine/services/main_thread.h"
#include "engine/services/native.h"
#include "support/temp_content.h"

using namespace engine;
using nlohmann::json;

namespace {

// Shared by the components and the script handlers. Pushes take no lock, so they must happen on
// the frame loop's thread; the dialog listener below goes through the queue for that reason.
std::vector<std::string> events;

class Recorder : public Component {
public:
    // The default differs from the 2 in the fixture's scene, so a dump showing 2 proves that the
    // field was read from the file.
    float speed = 1.5f;
    Ref<SceneObject> buddy;
    // The names given here are the keys used both in scene files and in the dump's "fields"
    // object.
    template <class T>
    static void Describe(Fields<T>& f) { f.Field("speed", &Recorder::speed).Field("buddy", &Recorder::buddy); }
    void OnFrame() override { events.push_back(std::to_string(Time::frameCount()) + ":frame"); }
    // Logged without a frame number; its place between the numbered entries shows when it arrived.
    void OnApplicationPause(bool paused) override { events.push_back(paused ? "paused" : "resumed"); }
};

// On its first frame asks "Leave?" through the native part; a "Yes" quits, as the game's exit dialog
// does (the answer comes on the native thread: the quit is the frame loop's to do).
class Asker : public Component {
public:
    template <class T>
    static void Describe(Fields<T>&) {}
    void OnFirstFrame() override
    {
        struct Quitter : NativeAlertListener {
            void onButtonTapped(std::string text) override
            {
                // The text is captured by value because the callback's parameter is gone by the
                // time the queue runs the action. Time and the event list are touched only inside
                // the action.
                MainThreadQueue::Enqueue([text] {
                    events.push_back(std::to_string(Time::frameCount()) + ":" + text);
                    if (text == "Yes")
                        Application::Quit();
                });
            }
        };
        // The arguments are title, message, then the button texts, so button 0 is "Yes" and button
        // 1 is "No".
        NativeBridge::Get().Call("Plugin", "showDialog", {"Leave?", "Really?", "Yes", "No"}, std::make_shared<Quitter>());
    }
};

// Gives an empty optional when the arguments are refused; the reason goes to error if the caller
// passed one.
std::optional<RunnerOptions> Parse(std::vector<std::string> args, RunnerError* error = nullptr)
{
    return ParseRunnerOptions(args, error);
}

// A missing or malformed file makes json::parse throw, which fails the test that asked for it.
json ReadJson(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return json::parse(in);
}

// A content folder with one scene, "Main".
class RunnerTest : public ::testing::Test {
protected:
    // Also called by hand between the cases of the bad content test, so it has to restore both
    // files completely and not rely on a fresh folder.
    void SetUp() override
    {
        events.clear();
        // Component types must be registered before a scene is loaded, since the loader finds them
        // by the "type" name in the file.
        RegisterEngineComponents();
        ComponentRegistry::Register<Recorder>("Recorder");
        content.Write("build.json", R"({"scenes": ["Main"]})");
        // "buddy" refers to id 2, which appears later in the file, so the reference can be
        // resolved only once the child is known. The child is inactive and offset from its parent
        // to give the dump something to tell apart.
        content.Write("Scenes/Main.json", R"({"objects": [
          {"id": 1, "name": "Root", "transform": {"position": [10, 0, 0]},
           "components": [{"type": "Recorder", "speed": 2, "buddy": {"ref": 2}}],
           "children": [{"id": 2, "name": "Child", "active": false, "transform": {"position": [1, 2, 0]}}]}]})");
    }
    // Builds options on top of a headless run with the temporary content folder. The extra
    // arguments come last, so a repeated option such as a second --content replaces the one given
    // here.
    RunnerOptions Options(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args{"--headless", "--content", content.str()};
        args.insert(args.end(), extra.begin(), extra.end());
        RunnerError error;
        auto o = ParseRunnerOptions(args, &error);
        EXPECT_TRUE(o) << error.Line();
        // A parse failure has already been recorded above; default options are returned so that
        // the helper still has a value to give.
        return o.value_or(RunnerOptions{});
    }

    TempContent content;
};

TEST(RunnerOptionsTest, EveryOptionAndTheDefaults)
{
    auto d = Parse({});
    ASSERT_TRUE(d);
    // 600 frames of 1/60 second make ten seconds of game time.
    EXPECT_EQ(d->frames, 600);
    EXPECT_FLOAT_EQ(d->dt, 1.f / 60.f);
    EXPECT_EQ(d->screenWidth, 1920);
    EXPECT_EQ(d->screenHeight, 1080);
    EXPECT_FALSE(d->headless);
    // The seed is optional and stays unset, which is different from a seed of 0.
    EXPECT_FALSE(d->seed);
    // Only that there is some default folder is checked, because its path may depend on the
    // machine.
    EXPECT_FALSE(d->contentDir.empty());
    EXPECT_FALSE(d->dataDir.empty());

    // "--data=d" is written with an equals sign and the others with a separate word; both
    // spellings must give the same result.
    auto o = Parse({"--headless", "--content", "c", "--data=d", "--scene", "Main", "--config", R"({"module": 2})",
                    "--frames", "12", "--dt", "0.1", "--seed", "42", "--script", "s.json", "--dump", "out.json",
                    "--log", "run.log", "--screen", "800x600", "--screenshot", "shot.png", "--language", "French"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->contentDir, "c");
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->scene, "Main");
    EXPECT_EQ(o->config, R"({"module": 2})");
    EXPECT_EQ(o->frames, 12);
    EXPECT_FLOAT_EQ(o->dt, 0.1f);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->scriptFile, "s.json");
    EXPECT_EQ(o->dumpFile, "out.json");
    EXPECT_EQ(o->logFile, "run.log");
    EXPECT_EQ(o->screenWidth, 800);
    EXPECT_EQ(o->screenHeight, 600);
    EXPECT_EQ(o->screenshotFile, "shot.png");
    EXPECT_EQ(o->language, "French");
    // Goes back to the options parsed from no arguments: without --language the name is empty.
    EXPECT_EQ(d->language, "");
}

TEST(RunnerOptionsTest, BadArgumentsGiveOneLineNamingTheOption)
{
    // The expected text is the complete line, so the program prefix, the option, the quoted value
    // and the allowed range are all fixed by these cases.
    struct Case {
        std::vector<std::string> args;
        const char* line;
    };
    const Case cases[] = {
        {{"--frames", "-1"}, R"(plimbo: --frames: "-1" is not a frame count (0 or more))"},
        {{"--frames", "10x"}, R"(plimbo: --frames: "10x" is not a frame count (0 or more))"},
        {{"--dt", "0"}, R"(plimbo: --dt: "0" is not a frame time in seconds (above 0, at most 10))"},
        {{"--dt", "nan"}, R"(plimbo: --dt: "nan" is not a frame time in seconds (above 0, at most 10))"},
        {{"--seed", "-3"}, R"(plimbo: --seed: "-3" is not a seed (0..4294967295))"},
        {{"--screen", "800"}, R"(plimbo: --screen: "800" is not a size WIDTHxHEIGHT in pixels)"},
        {{"--screen", "0x600"}, R"(plimbo: --screen: "0x600" is not a size WIDTHxHEIGHT in pixels)"},
        {{"--config", "{"}, R"(plimbo: --config: "{" is not JSON)"},
        {{"--language", "fr_FR"}, R"(plimbo: --language: "fr_FR" is not a language name (such as English or French))"},
        {{"--scene"}, "plimbo: --scene: needs a value"},
        {{"--dump="}, "plimbo: --dump: needs a value"},
        {{"--headless=yes"}, "plimbo: --headless: takes no value"},
        {{"--fast"}, "plimbo: --fast: unknown option"},
        {{"Main"}, "plimbo: Main: unexpected argument"},
    };
    for (const Case& c : cases) {
        // A fresh error for each case, so a message left by the previous one cannot satisfy the
        // check.
        RunnerError error;
        EXPECT_FALSE(Parse(c.args, &error)) << c.line;
        EXPECT_EQ(error.Line(), c.line);
    }
}

TEST(ScriptTest, ParsesEventsInFrameOrder)
{
    ContentError error;
    auto s = ParseScript(R"([
      {"frame": 5, "type": "up", "pointer": 1, "x": 1, "y": 2},
      {"frame": 2, "type": "down", "pointer": 1, "x": 1.5, "y": -2},
      {"frame": 5, "type": "back"},
      {"frame": 2, "type": "drag", "x": 100, "y": 200, "screen": true},
      {"frame": 7, "type": "pause"}, {"frame": 8, "type": "resume"},
      {"frame": 9, "type": "alert", "button": 1}])", "s.json", &error);
    // The text goes into the failure message because a refused script has no events to look at.
    ASSERT_TRUE(s) << error.Text();
    // The file's frames are 5, 2, 5, 2, 7, 8, 9. Sorted, they give down and drag for frame 2, then
    // up and back for frame 5, then the last three as written.
    ASSERT_EQ(s->size(), 7u);
    // Stable: within a frame, file order.
    EXPECT_EQ((*s)[0].type, ScriptEventType::Down);
    EXPECT_EQ((*s)[0].pointer, 1);
    // The point is kept as written; turning world coordinates into screen ones is left to the sink
    // when the event is played.
    EXPECT_EQ((*s)[0].point, (Vector2{1.5f, -2}));
    EXPECT_FALSE((*s)[0].screen);
    EXPECT_EQ((*s)[1].type, ScriptEventType::Drag);
    EXPECT_TRUE((*s)[1].screen);
    EXPECT_EQ((*s)[2].type, ScriptEventType::Up);
    EXPECT_EQ((*s)[3].type, ScriptEventType::Back);
    EXPECT_EQ((*s)[4].type, ScriptEventType::Pause);
    EXPECT_EQ((*s)[5].type, ScriptEventType::Resume);
    EXPECT_EQ((*s)[6].type, ScriptEventType::Alert);
    EXPECT_EQ((*s)[6].button, 1);
}

TEST(ScriptTest, MistakesAreErrorsNamingTheEvent)
{
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({"frame": 1})", "s.json: a script is a JSON array of events"},
        {R"([{"type": "back"}])", R"(s.json: event 1: "frame" must be a frame number, 1 or more)"},
        {R"([{"frame": 1, "type": "back"}, {"frame": 0, "type": "back"}])",
         R"(s.json: event 2: "frame" must be a frame number, 1 or more)"},
        {R"([{"frame": 1, "type": "tap", "x": 0, "y": 0}])",
         R"(s.json: event 1: "type" must be one of down, drag, up, back, pause, resume)"},
        {R"([{"frame": 1, "type": "down", "x": 0}])", R"(s.json: event 1: a pointer event needs "x" and "y")"},
        {R"([{"frame": 1, "type": "down", "x": 0, "y": "1"}])", R"(s.json: event 1: "y" must be a number)"},
        {R"([{"frame": 1, "type": "down", "pointer": 10, "x": 0, "y": 0}])", R"(s.json: event 1: "pointer" must be 0..9)"},
        {R"([{"frame": 1, "type": "down", "x": 0, "y": 0, "scren": true}])", R"(s.json: event 1: unknown key "scren")"},
        {"[\n{\"frame\": 1,\n", "s.json:3: "},
        {R"([{"frame": 1, "type": "alert"}])", R"(s.json: event 1: an alert event needs "button")"},
        {R"([{"frame": 1, "type": "alert", "button": -1}])", R"(s.json: event 1: "button" must be a button index, 0 or more)"},
        {R"([{"frame": 1, "type": "alert", "button": "Yes"}])", R"(s.json: event 1: "button" must be a button index, 0 or more)"},
        {R"([{"frame": 1, "type": "back", "button": 0}])", R"(s.json: event 1: only an alert event has a "button")"},
    };
    for (const Case& c : cases) {
        ContentError error;
        EXPECT_FALSE(ParseScript(c.text, "s.json", &error)) << c.text;
        // A prefix is enough, so the parser's description after "s.json:3: " is not tied to this
        // test.
        EXPECT_TRUE(error.Text().starts_with(c.message)) << error.Text();
    }
}

TEST_F(RunnerTest, ScriptEventsReachTheSinkAtTheirFrameBeforeFrameHooks)
{
    content.Write("script.json", R"([
      {"frame": 3, "type": "down", "pointer": 2, "x": 1, "y": 2},
      {"frame": 3, "type": "drag", "pointer": 2, "x": 5, "y": 6, "screen": true},
      {"frame": 2, "type": "back"},
      {"frame": 4, "type": "up", "pointer": 2, "x": 0, "y": 0},
      {"frame": 4, "type": "pause"}, {"frame": 5, "type": "resume"},
      {"frame": 9, "type": "back"}])");
    // Five frames are run while the script goes up to frame 9, so its last event can never be
    // played.
    Runner runner(Options({"--frames", "5", "--script", (content.path() / "script.json").string()}));
    // Coordinates are cut to whole numbers to keep the expected strings short. The handlers below
    // hold this lambda by reference, so it has to stay in scope until the run is over.
    auto point = [](const char* what, int id, Vector2 p) {
        events.push_back(std::to_string(Time::frameCount()) + ":" + what + " " + std::to_string(id) + " " +
                         std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    };
    // The sink belongs to the runner and is filled in before the run starts, so that the first
    // scripted event already finds its handlers.
    ScriptSink& sink = runner.sink();
    // A factor of ten shows which points were converted: the down at (1, 2) arrives as 10,20,
    // while the drag marked "screen" arrives unchanged as 5,6.
    sink.worldToScreen = [](Vector2 w) { return w * 10.f; };
    sink.pointerDown = [&](int id, Vector2 p) { point("down", id, p); };
    sink.pointerDrag = [&](int id, Vector2 p) { point("drag", id, p); };
    sink.pointerUp = [&](int id, Vector2 p) { point("up", id, p); };
    sink.back = [] { events.push_back(std::to_string(Time::frameCount()) + ":back"); };
    // The runner's own pause reaches every component.
    LogCapture log;
    std::ostringstream err;
    ASSERT_EQ(runner.RunHeadless(err), 0) << err.str();
    // In each frame the scripted events come before the component's own entry. The pause in frame
    // 4 is delivered before "4:frame", and frames go on being run while paused; otherwise the
    // resume in frame 5 would never come.
    EXPECT_EQ(events, (std::vector<std::string>{"1:frame", "2:back", "2:frame", "3:down 2 10,20", "3:drag 2 5,6",
                                                "3:frame", "4:up 2 0,0", "paused", "4:frame", "resumed", "5:frame"}));
    // The back event at frame 9 is still waiting when the run ends after frame 5.
    EXPECT_EQ(runner.scriptEventsLeft(), 1);
    EXPECT_TRUE(log.Contains("script: 1 events come after the last frame (5)"));
}

TEST_F(RunnerTest, AlertsWaitForTheScriptsTapAndAQuitEndsTheRunWithItsFrame)
{
    ComponentRegistry::Register<Asker>("Asker");
    // Three taps: button 5 exists on no alert and only logs a line, button 1 answers the top alert
    // with "No", and button 0 answers the remaining one with "Yes".
    content.Write("script.json", R"([{"frame": 3, "type": "alert", "button": 5}, {"frame": 6, "type": "alert", "button": 1},
                                     {"frame": 8, "type": "alert", "button": 0}])");
    // Kept in a local pointer as well, so that the bridge can be inspected after the runner has
    // been destroyed.
    auto bridge = std::make_shared<DesktopNativeBridge>();
    NativeBridge::Set(bridge);
    // Two asks: "No" keeps the run going, "Yes" ends it with the frame that quits.
    content.Write("Scenes/Main.json", R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "Asker"}]},
                                                      {"id": 2, "name": "B", "components": [{"type": "Asker"}]}]})");
    {
        // Fifty frames are allowed, far more than needed, so that ending at frame 9 can only be
        // the result of the quit.
        Runner runner(Options({"--frames", "50", "--language", "French", "--script", (content.path() / "script.json").string()}));
        LogCapture log;
        std::ostringstream err;
        ASSERT_EQ(runner.RunHeadless(err), 0) << err.str();
        EXPECT_EQ(DeviceInfo::Language(), "French");
        // The failed tap uses up its event but leaves both alerts open for the later ones.
        EXPECT_TRUE(log.Contains("script: no open native alert has a button 5; the \"alert\" event at frame 3 taps nothing"));
        // Held for the player: nothing answered until the script's taps, the top alert first.
        EXPECT_EQ(events, (std::vector<std::string>{"7:No", "9:Yes"}));
        EXPECT_TRUE(runner.QuitRequested());
        // The tap of frame 8 is queued and handled in frame 9. That frame is completed and counted
        // before the loop stops.
        EXPECT_EQ(runner.framesRun(), 9);
        EXPECT_TRUE(bridge->OpenAlerts().empty());
    }
    EXPECT_FALSE(bridge->HoldAlerts()) << "the runner's player leaves with it";
    // These settings outlive the test. A quit request left set would still be there for the next
    // run in this process.
    NativeBridge::Set(nullptr);
    DeviceInfo::Reset();
    Application::ClearQuitRequest();
}

TEST_F(RunnerTest, DumpHoldsEveryLoadedSceneWithObjectsAndFields)
{
    auto dumpFile = content.path() / "out" / "dump.json";
    // The dump's folder is created here, before the run, so the test does not depend on the runner
    // making it.
    std::filesystem::create_directories(dumpFile.parent_path());
    Runner runner(Options({"--frames", "3", "--dt", "0.5", "--dump", dumpFile.string()}));
    std::ostringstream err;
    ASSERT_EQ(runner.RunHeadless(err), 0) << err.str();
    // No temporary file with this suffix may remain beside the finished dump.
    EXPECT_FALSE(std::filesystem::exists(dumpFile.string() + ".tmp"));
    json d = ReadJson(dumpFile);
    EXPECT_EQ(d["frame"], 3);
    // Three frames of 0.5 seconds each.
    EXPECT_FLOAT_EQ(d["time"].get<float>(), 1.5f);
    EXPECT_EQ(d["activeScene"], "Main");
    // The loaded scene comes first, followed by the scene for objects that survive scene changes,
    // which is listed even though the content puts nothing in it.
    ASSERT_EQ(d["scenes"].size(), 2u);
    EXPECT_EQ(d["scenes"][1]["name"], "DontDestroyOnLoad");
    EXPECT_EQ(d["scenes"][1]["persistent"], true);
    const json& main = d["scenes"][0];
    EXPECT_EQ(main["name"], "Main");
    EXPECT_EQ(main["buildIndex"], 0);
    // Objects are a flat list with the parent before its child; the hierarchy is given by the
    // "path" value instead of by nesting.
    ASSERT_EQ(main["objects"].size(), 2u);
    const json& root = main["objects"][0];
    const json& child = main["objects"][1];
    EXPECT_EQ(root["path"], "Root");
    EXPECT_EQ(child["path"], "Root/Child");
    EXPECT_EQ(child["name"], "Child");
    EXPECT_EQ(child["activeSelf"], false);
    EXPECT_EQ(child["activeInHierarchy"], false);
    // The parent's (10, 0, 0) plus the child's (1, 2, 0) gives (11, 2, 0).
    EXPECT_EQ(child["position"], json({11.0, 2.0, 0.0})); // world, not local
    EXPECT_EQ(child["rotation"], json({0.0, 0.0, 0.0, 1.0}));
    EXPECT_EQ(child["components"], json::array());
    ASSERT_EQ(root["components"].size(), 1u);
    const json& rec = root["components"][0];
    EXPECT_EQ(rec["type"], "Recorder");
    EXPECT_EQ(rec["enabled"], true);
    EXPECT_EQ(rec["fields"]["speed"], 2.0);
    // Only the presence of "ref" is checked, so the number the dump uses for an object is left
    // open.
    EXPECT_TRUE(rec["fields"]["buddy"].contains("ref"));
}

TEST_F(RunnerTest, BadContentEndsTheRunWithOneLine)
{
    // Each case prepares the folder with arrange, runs with args and expects the error output to
    // begin with line.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> args;
        std::string line;
    };
    // Taken with forward slashes, because the expected messages are built by joining it with "/".
    std::string root = content.path().generic_string();
    const Case cases[] = {
        {"no build list", [&] { std::filesystem::remove(content.path() / "build.json"); }, {},
         "plimbo: " + root + "/build.json: not found"},
        {"build list not JSON", [&] { content.Write("build.json", "{\n\"scenes\": [\"Main\""); }, {},
         "plimbo: " + root + "/build.json:2: syntax error while parsing array - unexpected end of input; expected ']'"},
        {"empty build list", [&] { content.Write("build.json", R"({"scenes": []})"); }, {},
         "plimbo: " + root + "/build.json: lists no scene"},
        {"scene not JSON", [&] { content.Write("Scenes/Main.json", "{\"objects\": [\n  {\"name\": \"a\",,}]}"); }, {},
         "plimbo: " + root + "/Scenes/Main.json:2: "},
        {"missing scene", [] {}, {"--scene", "Elsewhere"}, "plimbo: " + root + "/Scenes/Elsewhere.json: not found"},
        {"missing scene entered with a configuration", [] {}, {"--scene", "Elsewhere", "--config", "{}"},
         "plimbo: " + root + "/Scenes/Elsewhere.json: not found"},
        {"missing script", [] {}, {"--script", root + "/none.json"}, "plimbo: " + root + "/none.json: not found"},
        {"log not writable", [] {}, {"--log", root + "/no/such/dir/run.log"},
         "plimbo: " + root + "/no/such/dir/run.log: cannot be opened for writing"},
    };
    // The game's entry of a configured first scene; a scene that is not there never reaches it.
    int entered = 0;
    // The handler holds a reference to the local counter and is stored for the whole process, so
    // it must be removed again before this test returns.
    Runner::SetSceneEntry([&entered](const std::string&, const std::string&) { ++entered; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the damage of the previous case: the build list may have been deleted and the
        // scene overwritten.
        SetUp();
        c.arrange();
        Runner runner(Options(c.args));
        // Keeps a log of its own for the length of the case; the check below is about the error
        // stream alone.
        LogCapture quiet;
        std::ostringstream err;
        EXPECT_NE(runner.RunHeadless(err), 0);
        std::string text = err.str();
        // Exactly one line break means one complete line, so neither a second message nor an
        // unfinished line passes.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_TRUE(text.starts_with(c.line)) << text;
    }
    Runner::SetSceneEntry(nullptr);
    EXPECT_EQ(entered, 0);
    {
        // This second --content comes after the fixture's own and wins, so the error names the
        // missing folder.
        Runner runner(Options({"--content", root + "/nowhere"}));
        std::ostringstream err;
        EXPECT_NE(runner.RunHeadless(err), 0);
        EXPECT_EQ(err.str(), "plimbo: " + root + "/nowhere: content folder not found\n");
    }
}

TEST_F(RunnerTest, LogFileGetsTheRunsLinesAndTheSinkIsPutBack)
{
    auto logFile = content.path() / "run.log";
    // An unknown component type is only logged, so the run still succeeds and leaves a line to
    // look for in the file.
    content.Write("Scenes/Main.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    // Set up before the runner, so it stands for the sink that was there first and has to receive
    // lines both during and after the run.
    LogCapture outer;
    {
        // The inner scope destroys the runner before the file is read, so the checks look at the
        // state it leaves behind.
        Runner runner(Options({"--frames", "1", "--log", logFile.string()}));
        std::ostringstream err;
        ASSERT_EQ(runner.RunHeadless(err), 0);
    }
    std::ifstream in(logFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(R"(unknown component type "Nope")"), std::string::npos);
    EXPECT_TRUE(outer.Contains(R"(unknown component type "Nope")"));
    // Emptied first, so that the comparison below proves that the new line arrives, once and
    // unchanged, after the runner has gone.
    outer.Clear();
    Log::Info("after the run");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"after the run"}));
}

TEST_F(RunnerTest, WorldsUnloadOfUnusedAssetsEmptiesTheResourceCache)
{
    content.Write("Resources/Notes/A.txt", "a");
    Runner runner(Options());
    // Only started, with no frames run: the cache is tested through the world's own call.
    ASSERT_TRUE(runner.Start(nullptr));
    auto note = Resources::Load<TextAsset>("Notes/A");
    ASSERT_TRUE(note);
    runner.world().UnloadUnusedAssets();
    EXPECT_EQ(Resources::CachedCount(), 1); // still held here
    // Gives up the last handle outside the cache. The next unload may then drop the asset, which
    // it had to keep a moment ago.
    note.reset();
    runner.world().UnloadUnusedAssets();
    EXPECT_EQ(Resources::CachedCount(), 0);
}

} // namespace
