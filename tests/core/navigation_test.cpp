// The scene loader and the navigator over small scenes built in code: a scene source that makes
// each named scene with a journalling host, and test stand-ins for the palette, the scene audio and
// the plug-in root's services.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/registry.h"
#include "core/framework/asset_loader.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/io_next_scene.h"
#include "core/framework/mv_json_helper.h"
#include "core/framework/scene_builder.h"
#include "core/framework/scene_links.h"
#include "core/scene/interactive_system.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/services/device.h"
#include "engine/services/main_thread.h"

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
    static void Describe(engine::Fields<JournalHost>&) {}
    engine::Routine OnSceneLoaded(engine::JsonNode config) override
    {
        Calls().push_back(name() + " loaded " + config.ToString());
        for (int i = 0; i < loadFrames; ++i)
            co_await engine::NextFrame{};
        Calls().push_back(name() + " loaded end");
    }
    void OnSceneUnload() override
    {
        Calls().push_back(name() + " unload");
        if (throwOnUnload)
            throw std::runtime_error("arrangement not writable");
    }
    bool OnBackButton() override { return consumeBack; }

    int loadFrames = 1;
    bool throwOnUnload = false;
    bool consumeBack = false;
};

class TestPalette : public engine::Component, public IScenePalette {
public:
    static void Describe(engine::Fields<TestPalette>&) {}
    void InitFromSceneBuilder() override { Calls().push_back("palette init"); }
    void OnSceneUnload() override { Calls().push_back("palette unload"); }
    engine::Routine OnSceneLoaded(Core::SceneDelegate* d, engine::JsonNode) override
    {
        InteractiveSystem* host = d->GetInteractiveSystem();
        Calls().push_back("palette loaded " + (host ? host->name() : std::string("none")));
        co_await engine::NextFrame{};
    }
};

class TestAudio : public engine::Component, public ISceneAudio {
public:
    static void Describe(engine::Fields<TestAudio>&) {}
    void MuteSound() override { Calls().push_back("audio mute"); }
    void PlaySound() override { Calls().push_back("audio play"); }
    void OnSceneLoaded(InteractiveSystem* host, engine::JsonNode) override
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
    bool IsConsentAgreed() override { return false; }
    void showConsentDialog() override { ++asked; }
    int asked = 0;
};

// Answers the way the native part does: later, on a thread of its own.
struct ThreadedExitDialog : ExitDialogProvider {
    std::string GetText(const std::string& key, const std::string& fallback) override
    {
        return key == "yes" ? "Oui" : key == "no" ? "Non" : fallback;
    }
    void showDialog(const std::string& t, const std::string& m, std::vector<std::string> b,
                    std::function<void(std::string)> onAnswer) override
    {
        title = t;
        message = m;
        buttons = std::move(b);
        handler = std::move(onAnswer);
    }
    void AnswerFromNativeThread(const std::string& text)
    {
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
        static std::atomic<int> counter{0};
        RegisterEngineComponents();
        engine::ComponentRegistry::Register<JournalHost>("JournalHost");
        dataDir = std::filesystem::temp_directory_path() /
                  ("plimbo-nav-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dataDir);
        previousData = engine::Files::PersistentDataPath();
        engine::Files::SetPersistentDataPath(dataDir.string());
        engine::Preferences::Reload();
        engine::Preferences::DeleteAll();
        engine::MainThreadQueue::Clear();
        engine::Application::ClearQuitRequest();
        ResetMissingLogs();
        Calls().clear();
        world.SetFixedDeltaTime(0.1f);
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
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // Every scene gets a host named after it ("<scene>Host"); `extras` adds more roots.
    void BuildScene(engine::World& w, engine::Scene& s)
    {
        std::vector<std::unique_ptr<engine::SceneObject>> roots;
        auto host = std::make_unique<engine::SceneObject>(s.name() + "Host");
        auto* h = host->AddComponent<JournalHost>();
        h->loadFrames = hostLoadFrames[s.name()];
        h->throwOnUnload = throwOnUnload[s.name()];
        roots.push_back(std::move(host));
        if (auto it = extras.find(s.name()); it != extras.end())
            it->second(roots);
        w.AttachRoots(s, std::move(roots));
    }

    // The first scene, opened as the engine opens it, with the loader (and its palette) in it.
    void Open(const std::string& scene, bool withPalette = true)
    {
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
        for (int i = 0; i < 200 && builder->IsSceneLoading(); ++i) {
            world.Step();
            t += world.FixedDeltaTime();
        }
        EXPECT_FALSE(builder->IsSceneLoading());
        return t;
    }
    void Settle(int frames = 5) { world.RunFrames(frames); }

    static engine::JsonNode Json(const std::string& text) { return engine::JsonNode::Parse(text).node; }
    std::string Active() const { return world.GetActiveScene() ? world.GetActiveScene()->name() : ""; }
    std::vector<std::string> HistoryNames(GameManager_2* nav)
    {
        std::vector<std::string> names;
        Core::SceneStack copy = nav->historyS;
        while (copy.Count() > 0)
            names.insert(names.begin(), copy.Pop().first);
        return names;
    }

    // Hosts without camera or ground say so on every load; kept out of the test output.
    engine::LogCapture quiet;
    engine::World world;
    SceneBuilder* builder = nullptr;
    std::map<std::string, int> hostLoadFrames;
    std::map<std::string, bool> throwOnUnload;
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
        roots.back()->template AddComponent<TestAudio>();
    };
    throwOnUnload["HomeScreen"] = true;
    engine::LogCapture log;
    Open("HomeScreen");
    EXPECT_FALSE(builder->LoadingPanelShown());
    Calls().clear();

    builder->LoadScene("Islands", Json(R"({"nextSceneType": "scene_select"})"));
    EXPECT_TRUE(builder->IsSceneLoading());
    EXPECT_TRUE(builder->LoadingPanelShown());
    float took = RunLoad();

    EXPECT_GT(took, SceneBuilder::MIN_PANEL_SECONDS);
    EXPECT_FALSE(builder->LoadingPanelShown());
    EXPECT_FLOAT_EQ(builder->progressSlider, 1.f);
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
    world.DontDestroyOnLoad(world.Find("SceneAudio"));
    struct Case {
        const char* scene;
        const char* config;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Town", R"({"nextSceneType":"game_play"})",
         {"audio unload", "audio mute", "audio loaded TownHost", "timer try"}},
        {"Islands", R"({"nextSceneType":"scene_select"})",
         {"timer stop", "audio unload", "audio play", "audio loaded IslandsHost"}},
        {"Credits", R"({})", {"timer stop", "audio unload", "audio play", "audio loaded CreditsHost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Calls().clear();
        builder->LoadScene(c.scene, Json(c.config));
        RunLoad();
        Settle();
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
    hostLoadFrames["Islands"] = 10;
    builder->LoadScene("Islands", {});
    world.Step();
    builder->LoadScene("Town", {});
    RunLoad();
    Settle();
    EXPECT_EQ(Active(), "Islands");
    EXPECT_EQ(world.GetSceneByName("Town"), nullptr);

    builder->LoadScene("Town", {});
    RunLoad();
    EXPECT_EQ(Active(), "Town");
}

} // namespace
