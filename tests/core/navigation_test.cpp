// The scene loader and the navigator over small scenes built in code: a scene source that makes
// each named scene with a journalling host, and test stand-ins for the palette, the scene audio and
// the plug-in root's services.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/framework/asset_loader.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/mv_json_helper.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_links.h"
#include "core/framework/sound_manager.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/io_next_scene.h"
#include "core/scene/register_core.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/register/register_engine.h"
#include "engine/services/device.h"
#include "engine/services/main_thread.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"

using Core::GameManager_2;
using Core::Systems::SceneBuilder;

namespace {

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A host that journals the loader's calls; its scene-loaded routine takes `loadFrames` frames.
class JournalHost : public InteractiveSystem {
public:
    engine::Routine OnSceneLoaded(engine::JsonNode config) override
    {
        // The configuration goes in as its JSON text, so a test that compares this line checks the
        // keys, their values and their order in one go.
        Calls().push_back(name() + " loaded " + config.ToString());
        for (int i = 0; i < loadFrames; ++i)
            co_await engine::NextFrame{};
        Calls().push_back(name() + " loaded end");
    }
    void OnSceneUnload() override
    {
        // Written before the throw, so the call shows up in the journal even when the host fails
        // to unload.
        Calls().push_back(name() + " unload");
        if (throwOnUnload)
            throw std::runtime_error("arrangement not writable");
    }
    bool OnBackButton() override { return consumeBack; }

    // BuildScene overwrites this with the entry in hostLoadFrames, which is 0 for a scene without
    // one. The 1 therefore holds just for a host made some other way.
    int loadFrames = 1;
    bool throwOnUnload = false;
    // True means the host took the back press for itself, and the navigator must then neither load
    // a scene nor touch its history.
    bool consumeBack = false;
};

// Stands for the character palette. Its loaded routine takes one frame and records which host the
// delegate handed over, or "none" when there is no host.
class TestPalette : public engine::Component, public IScenePalette {
public:
    void InitFromSceneBuilder() override { Calls().push_back("palette init"); }
    void OnSceneUnload() override { Calls().push_back("palette unload"); }
    engine::Routine OnSceneLoaded(Core::SceneDelegate* d, engine::JsonNode) override
    {
        ISceneHost* host = d->GetInteractiveSystem();
        Calls().push_back("palette loaded " + (host ? host->name() : std::string("none")));
        co_await engine::NextFrame{};
    }
};

// Stands for the scene audio and journals each call under the "audio" prefix, which the audio and
// timer test filters on.
class TestAudio : public engine::Component, public ISceneAudio {
public:
    void MuteSound() override { Calls().push_back("audio mute"); }
    void PlaySound() override { Calls().push_back("audio play"); }
    void OnSceneLoaded(ISceneHost* host, engine::JsonNode) override
    {
        Calls().push_back("audio loaded " + (host ? host->name() : std::string("none")));
    }
    void OnSceneUnload() override { Calls().push_back("audio unload"); }
};

struct TestTimer : RateUsTimerLink {
    void StopTimer() override { Calls().push_back("timer stop"); }
    void tryShowDialog() override { Calls().push_back("timer try"); }
};

struct TestConsent : ConsentProvider {
    // Consent is never given here, so a navigator that checks it has to ask, and `asked` counts
    // how many times that happened.
    bool IsConsentAgreed() override { return false; }
    void showConsentDialog() override { ++asked; }
    int asked = 0;
};

// Answers the way the native part does: later, on a thread of its own.
struct ThreadedExitDialog : ExitDialogProvider {
    std::string GetText(const std::string& key, const std::string& fallback) override
    {
        // Translates just the two button words and returns the fallback for other keys. One dialog
        // thus shows both cases: "Oui" and "Non" on the buttons, the caller's own words in the
        // title and message.
        return key == "yes" ? "Oui" : key == "no" ? "Non" : fallback;
    }
    void showDialog(const std::string& t, const std::string& m, std::vector<std::string> b,
                    std::function<void(std::string)> onAnswer) override
    {
        // Nothing is answered here. The texts and the handler are kept so the test can inspect
        // them and choose when the answer comes.
        title = t;
        message = m;
        buttons = std::move(b);
        handler = std::move(onAnswer);
    }
    void AnswerFromNativeThread(const std::string& text)
    {
        // The handler runs on another thread, but the join means it has returned before the test
        // goes on. Checks made right after it do not depend on thread timing.
        std::thread native([this, text] { handler(text); });
        native.join();
    }
    std::string title, message;
    std::vector<std::string> buttons;
    std::function<void(std::string)> handler;
};

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest()
    {
        // Together with the process id this gives each fixture its own data folder: the names end
        // in -0, -1 and so on within one process, and the id keeps test processes running side by
        // side apart.
        static std::atomic<int> counter{0};
        engine::RegisterEngineComponents();
        RegisterCoreComponents();
        engine::ComponentRegistry::Register<JournalHost>("JournalHost");
        dataDir = std::filesystem::temp_directory_path() /
                  ("plimbo-nav-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dataDir);
        // Read before the path is switched, because the destructor has to put the old one back.
        previousData = engine::Files::PersistentDataPath();
        engine::Files::SetPersistentDataPath(dataDir.string());
        // The path is switched first, so the reload and the wipe work on this test's own empty
        // folder and not on the preferences of whoever ran before.
        engine::Preferences::Reload();
        engine::Preferences::DeleteAll();
        engine::MainThreadQueue::Clear();
        engine::Application::ClearQuitRequest();
        // Some tests call a failing path twice and expect exactly one log line. The record of what
        // was already reported has to be emptied here, or an earlier test could use that one line
        // up.
        ResetMissingLogs();
        Calls().clear();
        world.SetFixedDeltaTime(0.1f);
        // The source builds a scene for whatever name it is given and reports success, so tests
        // can invent scene names freely. A test that needs a scene to be absent sets a scene probe
        // on the world.
        world.SetSceneSource([this](engine::World& w, engine::Scene& s) {
            BuildScene(w, s);
            return true;
        });
    }
    ~NavigationTest() override
    {
        ExitDialogProvider::Set(nullptr);
        ConsentProvider::Set(nullptr);
        RateUsTimerLink::Set(nullptr);
        engine::MainThreadQueue::Clear();
        engine::Application::ClearQuitRequest();
        engine::Files::SetPersistentDataPath(previousData);
        engine::Preferences::Reload();
        // With an error code, remove_all reports a failed cleanup through `ec` instead of
        // throwing, which in a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Every scene gets a host named after it ("<scene>Host"); `extras` adds more roots.
    void BuildScene(engine::World& w, engine::Scene& s)
    {
        std::vector<std::unique_ptr<engine::SceneObject>> roots;
        auto host = std::make_unique<engine::SceneObject>(s.name() + "Host");
        auto* h = host->AddComponent<JournalHost>();
        // The map's index operator adds a zero or false entry for a scene that was not set up, so
        // an unlisted scene gets a host that loads without waiting and unloads without throwing.
        h->loadFrames = hostLoadFrames[s.name()];
        h->throwOnUnload = throwOnUnload[s.name()];
        roots.push_back(std::move(host));
        if (auto it = extras.find(s.name()); it != extras.end())
            it->second(roots);
        // The roots are attached together after the extras have run, so the extras can add
        // components and fill in their fields before the objects belong to the world.
        w.AttachRoots(s, std::move(roots));
    }

    // The first scene, opened as the engine opens it, with the loader (and its palette) in it.
    void Open(const std::string& scene, bool withPalette = true)
    {
        // The test's own extra for this scene is kept and run first, and the loader is added after
        // it. Without this, opening a scene would discard the roots the test asked for.
        auto before = extras[scene];
        extras[scene] = [withPalette, before](std::vector<std::unique_ptr<engine::SceneObject>>& roots) {
            if (before)
                before(roots);
            auto loader = std::make_unique<engine::SceneObject>("Loader");
            loader->AddComponent<AssetLoader>();
            loader->AddComponent<SceneBuilder>();
            if (withPalette)
                loader->AdoptChild(std::make_unique<engine::SceneObject>("CharacterPalette"))->AddComponent<TestPalette>();
            roots.push_back(std::move(loader));
        };
        world.LoadScene(scene);
        // Drops the wrapper and the test's own extra with it. When a test later comes back to this
        // scene it gets just its host, not a second loader or a second copy of the extra roots.
        extras.erase(scene);
        builder = SceneBuilder::Instance();
        ASSERT_NE(builder, nullptr);
        // No palette template in any bundle here: the test places one as its template would.
        if (withPalette)
            builder->characterPalette = world.Find("Loader/CharacterPalette")->GetComponent<TestPalette>();
    }

    // Frames until the loader is idle again (bounded); answers the frame time that took.
    float RunLoad()
    {
        float t = 0;
        // At 0.1 seconds a frame, 200 frames allow 20 simulated seconds. A loader that never
        // finishes ends the loop there and fails the check below instead of hanging the run. If
        // the loader is already idle, no frame is stepped and the answer is 0.
        for (int i = 0; i < 200 && builder->IsSceneLoading(); ++i) {
            world.Step();
            t += world.fixedDeltaTime();
        }
        EXPECT_FALSE(builder->IsSceneLoading());
        return t;
    }
    // Extra frames after the loader is idle, so that a late call or a wrongly queued load has time
    // to show before the test checks.
    void Settle(int frames = 5) { world.RunFrames(frames); }

    // Takes just the node from the parse result and does not look at errors, so the text passed in
    // must be valid JSON.
    static engine::JsonNode Json(const std::string& text) { return engine::JsonNode::Parse(text).node; }
    std::string Active() const { return world.GetActiveScene() ? world.GetActiveScene()->name() : ""; }
    std::vector<std::string> HistoryNames(GameManager_2* nav)
    {
        std::vector<std::string> names;
        // Popping empties the stack, so it is done on a copy. The newest entry comes off first and
        // each name goes in at the front: with Islands on top of HomeScreen the list becomes
        // {Islands}, then {HomeScreen, Islands}, oldest first.
        Core::SceneStack copy = nav->historyS;
        while (copy.Count() > 0)
            names.insert(names.begin(), copy.Pop().first);
        return names;
    }

    // Hosts without camera or ground say so on every load; kept out of the test output.
    engine::LogCapture quiet;
    // Declared after `quiet` and so destroyed before it, which keeps lines logged during the
    // world's teardown captured too.
    engine::World world;
    // Not owned: it belongs to the Loader object in the world. Open sets it, and a test that does
    // not use Open must set it before calling RunLoad.
    SceneBuilder* builder = nullptr;
    std::map<std::string, int> hostLoadFrames;
    std::map<std::string, bool> throwOnUnload;
    // Keyed by scene name and run each time that scene is built, so an extra applies to repeated
    // visits as well, except for the scene that Open removes from the map.
    std::map<std::string, std::function<void(std::vector<std::unique_ptr<engine::SceneObject>>&)>> extras;
    std::filesystem::path dataDir;
    std::string previousData;
};

// ---- loader

TEST_F(NavigationTest, LoaderRunsTheSwitchInOrderAndKeepsThePanelUpOverHalfASecond)
{
    TestTimer timer;
    RateUsTimerLink::Set(&timer);
    // The scene audio lives in the first scene and goes with it: the loader must skip it afterwards.
    extras["HomeScreen"] = [](auto& roots) {
        roots.push_back(std::make_unique<engine::SceneObject>("SceneAudio"));
        // `roots` has a deduced type inside this generic lambda, so the `template` keyword is
        // needed for the compiler to read AddComponent<...> as a template call.
        roots.back()->template AddComponent<TestAudio>();
    };
    // The host throws while the scene is being let go. The loader must log that and carry on,
    // which the palette and audio unload lines after it in the expected journal show.
    throwOnUnload["HomeScreen"] = true;
    engine::LogCapture log;
    Open("HomeScreen");
    EXPECT_FALSE(builder->LoadingPanelShown());
    // Drops what opening the first scene journalled, so the comparison below begins at the switch.
    Calls().clear();

    // Created under the loader's object, which outlives HomeScreen, so the slider can still be
    // read once that scene is gone.
    engine::SceneObject* bar = world.CreateObject("Progress", builder->object());
    bar->AddComponent<engine::RectTransform>();
    builder->progressSlider = bar->AddComponent<engine::Slider>();
    builder->LoadScene("Islands", Json(R"({"nextSceneType": "scene_select"})"));
    EXPECT_TRUE(builder->IsSceneLoading());
    EXPECT_TRUE(builder->LoadingPanelShown());
    float took = RunLoad();

    // The Islands host waits for no frames and the palette for one, so a time above the minimum
    // comes from the loader holding the panel up, not from slow scene work.
    EXPECT_GT(took, SceneBuilder::MIN_PANEL_SECONDS);
    EXPECT_FALSE(builder->LoadingPanelShown());
    EXPECT_FLOAT_EQ(builder->progressSlider->value(), 1.f);
    // The audio hears its unload while HomeScreen still exists and is then destroyed with it, so
    // no further audio line follows. A scene_select load stops the timer first and has no "timer
    // try" at the end.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "timer stop", "HomeScreenHost unload", "palette unload", "audio unload",
                           R"(IslandsHost loaded {"nextSceneType":"scene_select"})", "IslandsHost loaded end",
                           "palette loaded IslandsHost"}));
    EXPECT_TRUE(log.Contains("arrangement not writable"));
    EXPECT_TRUE(log.HasLine(std::string(59, '-')));
    EXPECT_EQ(Active(), "Islands");
    EXPECT_EQ(world.GetSceneByName("HomeScreen"), nullptr);
    EXPECT_EQ(builder->GetInteractiveSystem(), world.Find("IslandsHost")->GetComponent<InteractiveSystem>());
    EXPECT_EQ(builder->SoundSystem(), nullptr);
}

TEST_F(NavigationTest, SceneTypeDecidesAudioAndRateUsTimer)
{
    TestTimer timer;
    RateUsTimerLink::Set(&timer);
    // A scene audio that survives scene changes gets every call; no palette this time.
    extras["HomeScreen"] = [](auto& roots) {
        roots.push_back(std::make_unique<engine::SceneObject>("SceneAudio"));
        roots.back()->template AddComponent<TestAudio>();
    };
    Open("HomeScreen", false);
    // Taken out of HomeScreen's lifetime, so the same audio object receives the calls of all three
    // loads below.
    world.DontDestroyOnLoad(world.Find("SceneAudio"));
    struct Case {
        const char* scene;
        const char* config;
        std::vector<std::string> calls;
    };
    // Only game_play mutes the sound and tries the rating dialog, and that try comes last. Both
    // scene_select and a configuration with no type stop the timer first and play the sound.
    const Case cases[] = {
        {"Town", R"({"nextSceneType":"game_play"})",
         {"audio unload", "audio mute", "audio loaded TownHost", "timer try"}},
        {"Islands", R"({"nextSceneType":"scene_select"})",
         {"timer stop", "audio unload", "audio play", "audio loaded IslandsHost"}},
        {"Credits", R"({})", {"timer stop", "audio unload", "audio play", "audio loaded CreditsHost"}},
    };
    // The cases share one world and run in sequence, so each load leaves the scene the case before
    // it entered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Calls().clear();
        builder->LoadScene(c.scene, Json(c.config));
        RunLoad();
        Settle();
        // Keeps the lines that start with "audio" or "timer" in their order and leaves out the
        // hosts' lines. Calling rfind with position 0 can match at the very start only, which
        // makes it a prefix test.
        std::vector<std::string> got;
        for (const auto& call : Calls())
            if (call.rfind("audio", 0) == 0 || call.rfind("timer", 0) == 0)
                got.push_back(call);
        EXPECT_EQ(got, c.calls);
        EXPECT_EQ(Active(), c.scene);
    }
}

TEST_F(NavigationTest, LoadWhileBusyIsDroppedAndTheNextOneIsTaken)
{
    Open("HomeScreen");
    // Ten frames keep Islands loading, so the request for Town one frame later is sure to find the
    // loader busy.
    hostLoadFrames["Islands"] = 10;
    builder->LoadScene("Islands", {});
    world.Step();
    builder->LoadScene("Town", {});
    RunLoad();
    Settle();
    EXPECT_EQ(Active(), "Islands");
    EXPECT_EQ(world.GetSceneByName("Town"), nullptr);

    // The same request as the one dropped above, now made while idle. It also shows that the
    // loader does not stay blocked after refusing a load.
    builder->LoadScene("Town", {});
    RunLoad();
    EXPECT_EQ(Active(), "Town");
}

TEST_F(NavigationTest, SoundEffectsAreSilentBehindThePanelInWhicheverSceneHoldsThem)
{
    // Each host makes its scene's sound-effect object ("AudioSystem"); the loader keeps the one it
    // found, so it must let go of it when it goes with its scene or stops being active.
    extras["Islands"] = [](auto& roots) {
        // A second object with the same name as the one the Islands host makes for itself, so the
        // test can later switch one off and see whether the loader moves to the other.
        roots.push_back(std::make_unique<engine::SceneObject>("AudioSystem"));
        roots.back()->template AddComponent<engine::AudioSource>();
    };
    auto effects = [this](const std::string& path) {
        engine::SceneObject* o = world.Find(path);
        return o ? o->GetComponent<engine::AudioSource>() : nullptr;
    };
    Open("HomeScreen");
    // One frame lets the loader find the sound-effect object and set its volume.
    Settle(1);
    engine::AudioSource* home = effects("HomeScreenHost/AudioSystem");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->volume(), 1.f);

    builder->LoadScene("Islands", {});
    world.Step();
    EXPECT_EQ(home->volume(), 0.f) << "the panel is up";
    EXPECT_FALSE(home->playOnAwake());
    RunLoad();
    engine::AudioSource* islands = effects("IslandsHost/AudioSystem");
    engine::AudioSource* spare = nullptr;
    // Looks among the scene's roots because the host's own "AudioSystem" is a child of the host
    // and does not appear there.
    for (engine::SceneObject* root : world.GetSceneByName("Islands")->GetRootGameObjects())
        if (root->name() == "AudioSystem")
            spare = root->GetComponent<engine::AudioSource>();
    ASSERT_NE(islands, nullptr);
    ASSERT_NE(spare, nullptr);
    // Neither muted nor full, so finding 1 a frame later proves that the loader wrote to this
    // source and was not still holding the old scene's one.
    islands->SetVolume(0.5f);
    Settle(1);
    EXPECT_EQ(islands->volume(), 1.f) << "the new scene's, once the old one went with its scene";
    EXPECT_TRUE(islands->playOnAwake());

    // Switching off the source the loader holds must make it look again. The spare starts at 0.5,
    // so its 0 under the panel can come only from being muted, while the inactive one keeps its 1.
    islands->object()->SetActive(false);
    spare->SetVolume(0.5f);
    builder->LoadScene("Town", {});
    world.Step();
    EXPECT_EQ(spare->volume(), 0.f) << "the active one is muted, not the one found before";
    EXPECT_EQ(islands->volume(), 1.f);
    RunLoad();
}

// ---- navigator

TEST_F(NavigationTest, HistoryPushesByNameAndBackReloadsWithShowInterstitialOnce)
{
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    ASSERT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen"}));

    engine::JsonNode a = Json(R"({"worldName": "Quastel", "nextSceneType": "scene_select"})");
    GameManager_2::LoadScene("Islands", a);
    RunLoad();
    engine::JsonNode b = Json(R"({"worldName": "Gorvan"})");
    // Islands is already on top of the history, so this load adds no entry, and the entry keeps
    // the first configuration `a` rather than taking `b`.
    GameManager_2::LoadScene("Islands", b);
    RunLoad();
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen", "Islands"}));
    EXPECT_TRUE(nav->historyS.Peek().second.SameAs(a));

    hostLoadFrames["Islands"] = 20; // a slow scene: the second back lands while it loads
    GameManager_2::LoadScene("Town", Json(R"({"sceneId": "town_1", "nextSceneType": "game_play"})"));
    RunLoad();
    EXPECT_EQ(nav->currentSceneData, (GameSceneData{"town_1", "Town"}));
    // Cleared so that the HomeScreen line searched for at the end comes from going back and not
    // from opening the scene.
    Calls().clear();
    nav->OnBack();
    world.Step();
    EXPECT_TRUE(a["showInterstitial"].AsBool()) << "the history's own node goes to the loader";
    // The loader is busy with Islands and drops this one, so the history must not lose an entry
    // for it. Otherwise it would shrink to HomeScreen while Islands is on screen.
    nav->OnBack();
    RunLoad();
    Settle();
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen", "Islands"}));
    EXPECT_EQ(Active(), "Islands");
    EXPECT_TRUE(nav->historyS.Peek().second.SameAs(a));
    // The flag is written into the stored node for one load and taken out again, so a later use of
    // the entry does not carry it along.
    EXPECT_FALSE(a.HasKey("showInterstitial"));

    // Back to a first entry stored without a configuration: it travels as {} plus the flag.
    nav->OnBack();
    RunLoad();
    EXPECT_EQ(Active(), "HomeScreen");
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen"}));
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), R"(HomeScreenHost loaded {"showInterstitial":true})"),
              Calls().end());
}

TEST_F(NavigationTest, HostThatConsumesBackKeepsTheHistory)
{
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    GameManager_2::LoadScene("Islands", {});
    RunLoad();
    world.Find("IslandsHost")->GetComponent<JournalHost>()->consumeBack = true;
    nav->OnBack();
    EXPECT_FALSE(builder->IsSceneLoading());
    EXPECT_EQ(nav->HistoryCount(), 2);
}

TEST_F(NavigationTest, ExitDialogOnHomeScreenQuitsOnTheLocalisedYesThroughTheMainThread)
{
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    {
        engine::LogCapture log;
        // No dialog provider is set yet. Two presses must produce one message between them and
        // must not fail.
        nav->OnBack();
        nav->OnBack();
        EXPECT_EQ(log.Count("no plug-in root for the exit dialog"), 1);
    }

    ThreadedExitDialog dialog;
    ExitDialogProvider::Set(&dialog);
    nav->OnBack();
    // The answers below call this handler on another thread, where calling an empty std::function
    // would throw and end the process, so the test stops here if none was given.
    ASSERT_TRUE(dialog.handler);
    EXPECT_EQ(dialog.title, "Plimbo");
    EXPECT_EQ(dialog.message, "Do you want to exit?");
    EXPECT_EQ(dialog.buttons, (std::vector<std::string>{"Oui", "Non"}));

    dialog.AnswerFromNativeThread("Non");
    // Runs whatever the answer may have posted, so the check that follows really shows that "Non"
    // does not quit.
    engine::MainThreadQueue::Drain();
    EXPECT_FALSE(engine::Application::QuitRequested());

    dialog.AnswerFromNativeThread("Oui");
    EXPECT_FALSE(engine::Application::QuitRequested()) << "quit waits for the frame loop";
    engine::MainThreadQueue::Drain();
    EXPECT_TRUE(engine::Application::QuitRequested());
}

TEST_F(NavigationTest, BackWithOneEntryElsewhereOpensNoDialog)
{
    // One history entry as in the exit dialog test, but the scene is not HomeScreen, so back
    // neither asks to exit nor loads anything.
    Open("Islands");
    ThreadedExitDialog dialog;
    ExitDialogProvider::Set(&dialog);
    GameManager_2::Instance()->OnBack();
    EXPECT_FALSE(dialog.handler);
    EXPECT_FALSE(builder->IsSceneLoading());
}

TEST_F(NavigationTest, LaunchCounterCountsEveryNavigatorAndASecondOneGoes)
{
    TestConsent consent;
    ConsentProvider::Set(&consent);
    Open("HomeScreen");
    ASSERT_FALSE(engine::Preferences::HasKey("COUNT"));
    // No navigator exists after Open, as the absent key shows. Asking for the instance makes one,
    // and its start brings the count to 6.
    GameManager_2* first = GameManager_2::Instance();
    EXPECT_EQ(GameManager_2::Count(), 6);

    // Islands brings a navigator of its own. It adds to the count and asks for consent, giving 7
    // and 2, but is then removed, and the first one stays the instance with its history.
    extras["Islands"] = [](auto& roots) {
        roots.push_back(std::make_unique<engine::SceneObject>("SceneNavigator"));
        roots.back()->template AddComponent<GameManager_2>();
    };
    GameManager_2::LoadScene("Islands", {});
    RunLoad();
    Settle();
    EXPECT_EQ(GameManager_2::Count(), 7);
    EXPECT_EQ(consent.asked, 2);
    EXPECT_EQ(world.Find("SceneNavigator"), nullptr);
    EXPECT_EQ(GameManager_2::Instance(), first);
    EXPECT_EQ(first->HistoryCount(), 2);
    // Forgets the values in memory and reads the stored ones, so the next check fails if the count
    // was set without being saved.
    engine::Preferences::Reload();
    EXPECT_EQ(engine::Preferences::GetInt("COUNT"), 7) << "saved, not only set";

    // At the top of the int range it stays there.
    GameManager_2::SetCount(std::numeric_limits<int>::max() - 1);
    // Starting one below the maximum, the navigator in Town brings the count to the maximum and
    // the one in Farm must leave it there instead of overflowing.
    for (const char* scene : {"Town", "Farm"}) {
        extras[scene] = extras["Islands"];
        GameManager_2::LoadScene(scene, {});
        RunLoad();
        Settle();
        EXPECT_EQ(GameManager_2::Count(), std::numeric_limits<int>::max()) << scene;
    }
}

TEST_F(NavigationTest, ANavigatorPlacedInTheFirstSceneStartsTheHistoryThere)
{
    // Made while the engine loads the scene, before that scene is the active one.
    extras["HomeScreen"] = [](auto& roots) {
        roots.push_back(std::make_unique<engine::SceneObject>("Navigator"));
        roots.back()->template AddComponent<GameManager_2>();
    };
    Open("HomeScreen");
    // Registered is used here because Instance makes a navigator when there is none, which would
    // hide a failure to pick up the one placed in the scene.
    GameManager_2* nav = GameManager_2::Registered();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen"}));
    GameManager_2::LoadScene("Islands", {});
    RunLoad();
    nav->OnBack();
    RunLoad();
    EXPECT_EQ(Active(), "HomeScreen");
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen"}));
}

TEST_F(NavigationTest, ASceneThatDoesNotExistIsRefusedBeforeAnythingIsLetGo)
{
    std::set<std::string> gone{"Nowhere"};
    // The set is captured by reference, so a name added to it later in the test makes that scene
    // unavailable from then on.
    world.SetSceneProbe([&gone](const std::string& name) { return !gone.contains(name); });
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    GameManager_2::LoadScene("Islands", {});
    RunLoad();
    nav->gameSceneData.gameScenesData = {{"n1", "Nowhere"}};
    Calls().clear();
    engine::LogCapture log;
    // Through the navigator, straight to the loader, and as the next scene of the list.
    GameManager_2::LoadScene("Nowhere", Json(R"({"sceneId": "n1"})"));
    builder->LoadScene("Nowhere", {});
    GameManager_2::LoadNextGameScene();
    EXPECT_FALSE(builder->IsSceneLoading());
    Settle();
    // One line for each of the three routes. The list holds Nowhere alone, so the next scene is
    // Nowhere as well.
    EXPECT_EQ(log.Count("SceneBuilder: there is no scene 'Nowhere'; staying in 'Islands'"), 3);
    EXPECT_TRUE(Calls().empty()) << "nothing was asked to save or let go";
    EXPECT_EQ(Active(), "Islands");
    EXPECT_NE(world.Find("IslandsHost"), nullptr);
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen", "Islands"}));
    EXPECT_EQ(nav->currentSceneData, GameSceneData{}) << "the record does not move to it";

    // Back to a scene gone since it was entered: the history stays as it was.
    gone.insert("HomeScreen");
    nav->OnBack();
    EXPECT_FALSE(builder->IsSceneLoading());
    EXPECT_EQ(log.Count("there is no scene 'HomeScreen'"), 1);
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen", "Islands"}));
    EXPECT_EQ(Active(), "Islands");
}

TEST_F(NavigationTest, EveryLoadPlacesTheSoundPackByTheHistoryDepth)
{
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    engine::SceneObject* packObject = world.CreateObject("SoundPack");
    // Kept across scene changes, because the pack is created while HomeScreen is active and is
    // read after that scene has gone.
    world.DontDestroyOnLoad(packObject);
    auto* pack = packObject->AddComponent<engine::RectTransform>();
    // All three fields point at one rectangle, so its position shows the result whichever of them
    // the navigator reads or writes.
    nav->rectTransform = nav->initialRectTransform = nav->updatedRecttransform = pack;
    nav->initialRectTransfor2 = {-60, -40};

    GameManager_2::LoadScene("Islands", {});
    RunLoad();
    EXPECT_EQ(pack->anchorMin(), (engine::Vector2{1, 1}));
    EXPECT_EQ(pack->anchorMax(), (engine::Vector2{1, 1}));
    EXPECT_EQ(pack->anchoredPosition(), (engine::Vector2{-102, -92})) << "two entries: the deeper place";
    nav->OnBack();
    RunLoad();
    EXPECT_EQ(pack->anchoredPosition(), (engine::Vector2{-60, -40})) << "back to one entry: where it started";
}

TEST_F(NavigationTest, GlobalVolumeToggles)
{
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    nav->GlobalVolumeButtonON = world.CreateObject("On");
    nav->GlobalVolumeButtonOFF = world.CreateObject("Off");
    nav->ToggleGlobalVolume();
    EXPECT_EQ(GameManager_2::GlobalVolume(), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
    EXPECT_TRUE(nav->GlobalVolumeButtonON->activeSelf()) << "the toggle does not swap the buttons";
    // Changing the volume and swapping the buttons are separate calls. This one shows the Off
    // button because the volume is already 0.
    nav->ToggleSoundButton();
    EXPECT_FALSE(nav->GlobalVolumeButtonON->activeSelf());
    EXPECT_TRUE(nav->GlobalVolumeButtonOFF->activeSelf());
    nav->ToggleGlobalVolume();
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.f);
}

// ---- next and previous scenes

TEST(GameSceneDataTest, NextAndPreviousWrapAndFallBack)
{
    GameSceneDataScriptable list;
    // An empty list has nothing to wrap to, so the answer is an empty record.
    EXPECT_EQ(list.GetNextGameSceneData("a", "A"), GameSceneData{});
    list.gameScenesData = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
    EXPECT_EQ(list.GetNextGameSceneData("c", "C"), (GameSceneData{"a", "A"}));
    EXPECT_EQ(list.GetPreviousGameSceneData("a", "A"), (GameSceneData{"c", "C"}));
    EXPECT_EQ(list.GetNextGameSceneData("b", "B"), (GameSceneData{"c", "C"}));
    // A record that is not in the list falls back to an end: next gives the first entry and
    // previous gives the last. Id and name are compared together, so a known id under another name
    // counts as not found.
    EXPECT_EQ(list.GetNextGameSceneData("x", "X"), (GameSceneData{"a", "A"}));
    EXPECT_EQ(list.GetPreviousGameSceneData("x", "X"), (GameSceneData{"c", "C"}));
    // Both must match.
    EXPECT_EQ(list.GetNextGameSceneData("a", "B"), (GameSceneData{"a", "A"}));
    EXPECT_EQ((GameSceneData{"a", "A"}).ToString(), "sceneID: a ; sceneName A");
}

TEST_F(NavigationTest, NextSceneObjectGoesStraightToTheLoaderAndGuardsItsRecord)
{
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Instance();
    {
        engine::LogCapture log;
        GameManager_2::LoadNextGameScene();
        GameManager_2::LoadPreviousGameScene();
        EXPECT_EQ(log.Count("no game scenes listed"), 1);
        EXPECT_FALSE(builder->IsSceneLoading());
    }
    nav->gameSceneData.gameScenesData = {{"t1", "Town"}, {"t2", "Farm"}};
    auto* next = world.CreateObject("Next")->AddComponent<Core::Enitites::IONextScene>();
    EXPECT_EQ(next->OnPointerDown({0, 0}, 0), nullptr);
    // Pressing down does nothing by itself; the tap starts the load. The current record is still
    // empty and so not in the list, which makes the next scene the first one, Town.
    EXPECT_TRUE(next->OnTap({0, 0}, 0));
    EXPECT_EQ(nav->currentSceneData, (GameSceneData{"t1", "Town"}));
    // Dropped by the busy loader: the record must not move on.
    GameManager_2::LoadNextGameScene();
    EXPECT_EQ(nav->currentSceneData, (GameSceneData{"t1", "Town"}));
    Calls().clear();
    RunLoad();
    EXPECT_EQ(Active(), "Town");
    // The unload calls for HomeScreen were journalled during the tap, before the clear, so the new
    // host's line comes first. The history stays at one entry because this route does not go
    // through the navigator's own LoadScene.
    EXPECT_EQ(Calls().front(), R"(TownHost loaded {"createMode":false,"sceneId":"t1"})");
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"HomeScreen"}));

    // Town is the first entry, so previous wraps round to the last, Farm.
    GameManager_2::LoadPreviousGameScene();
    RunLoad();
    EXPECT_EQ(Active(), "Farm");
    EXPECT_EQ(nav->currentSceneData, (GameSceneData{"t2", "Farm"}));
}

TEST_F(NavigationTest, FirstSceneEnteredAsTheNavigatorWould)
{
    // A run with no scene yet: the entry makes a loader and a navigator and starts the history there.
    GameManager_2::EnterFirstScene("Islands", R"({"worldName": "Tembril"})");
    // Open was not used, so the loader that the entry made is fetched here for RunLoad to step.
    builder = SceneBuilder::Instance();
    ASSERT_NE(builder, nullptr);
    RunLoad();
    EXPECT_EQ(Active(), "Islands");
    GameManager_2* nav = GameManager_2::Instance();
    EXPECT_EQ(HistoryNames(nav), (std::vector<std::string>{"Islands"}));
    EXPECT_EQ(MV_JSONHelper::GetWorldName(nav->historyS.Peek().second), "Tembril");
}

TEST(MV_JSONHelperTest, WritesMoveTheKeyToTheEnd)
{
    engine::JsonNode c = engine::JsonNode::Parse(R"({"sceneId": "a", "playMode": true})").node;
    // The key is removed and added again rather than changed in place: sceneId stood before
    // playMode and ends up after it.
    MV_JSONHelper::SetSceneIDName(c, "b");
    EXPECT_EQ(c.ToString(), R"({"playMode":true,"sceneId":"b"})");
    EXPECT_EQ(MV_JSONHelper::GetSceneIDName(c), "b");
    // A missing key and an empty node both give no value, so callers can tell "not set" from an
    // empty text.
    EXPECT_EQ(MV_JSONHelper::GetNextSceneType(c), std::nullopt);
    EXPECT_EQ(MV_JSONHelper::GetWorldName(engine::JsonNode()), std::nullopt);
    EXPECT_EQ(IslandName(IslandNames::Quastel), "Quastel");
    EXPECT_EQ(IslandFromName("CharacterCreator"), IslandNames::CharacterCreator);
}

} // namespace

namespace {

TEST_F(NavigationTest, TheBackAndSoundButtonsClickThroughToTheNavigator)
{
    // Filled by the lambda while the scene is being built and used once Open has returned. The
    // buttons are children of the navigator's object and last as long as it does, so they can
    // still be clicked after HomeScreen has been left.
    engine::Ref<engine::Button> back, on, off;
    extras["HomeScreen"] = [&](std::vector<std::unique_ptr<engine::SceneObject>>& roots) {
        auto nav = std::make_unique<engine::SceneObject>("GameManager");
        auto button = [&](const char* name) {
            return nav->AdoptChild(std::make_unique<engine::SceneObject>(name))->AddComponent<engine::Button>();
        };
        back = button("Back");
        on = button("On");
        off = button("Off");
        // The button fields are set before the roots are attached to the world, so they are in
        // place by the time the navigator starts and connects the clicks.
        auto* gm = nav->AddComponent<GameManager_2>();
        gm->backButton = back->object();
        gm->GlobalVolumeButtonON = on->object();
        gm->GlobalVolumeButtonOFF = off->object();
        roots.push_back(std::move(nav));
    };
    Open("HomeScreen");
    GameManager_2* nav = GameManager_2::Registered();
    ASSERT_NE(nav, nullptr);
    GameManager_2::LoadScene("Islands", {});
    RunLoad();
    ASSERT_EQ(nav->HistoryCount(), 2);
    back->onClick.Invoke();
    RunLoad();
    EXPECT_EQ(nav->HistoryCount(), 1) << "the click is the back key";
    EXPECT_EQ(world.GetActiveScene()->name(), "HomeScreen");

    // Unlike calling ToggleGlobalVolume directly, this goes through the button's click event: On
    // takes the volume from 1 to 0, and Off brings it back to 1.
    on->onClick.Invoke();
    EXPECT_EQ(GameManager_2::GlobalVolume(), 0);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.f);
    off->onClick.Invoke();
    EXPECT_EQ(GameManager_2::GlobalVolume(), 1);
}

} // namespace
