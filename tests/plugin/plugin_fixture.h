/*
 * Builds a fresh plug-in environment for one test and puts the process-wide state back afterwards.
 * The PluginTest constructor points files, preferences, native bridge and ads at test versions
 * before it makes the world, since the plug-in reads them while it starts. OpenRoot then takes the
 * root object cut out by RootSceneText and attaches it, which runs its start-up. From there a test
 * moves time on with Frames or Seconds and looks at the result through the lookup helpers. Because
 * the services are shared statics, two of these fixtures must not be alive at once in one process.
 */
#pragma once
// The plug-in root as the game's first scene holds it (its object is read out of the real scene file,
// templates and all), in a world of its own with a stand-in native part and ads service that answer
// at once, a data folder of its own and English as the device language.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scene/register_core.h"
#include "engine/register/register_engine.h"
#include "plugin/register_plugin.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/player_info.h"
#include "core/framework/scene_links.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/standard_loaders.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/files.h"
#include "engine/io/preferences.h"
#include "engine/io/web.h"
#include "engine/services/ads.h"
#include "engine/services/device.h"
#include "engine/services/frame_services.h"
#include "engine/services/main_thread.h"
#include "engine/services/native.h"
#include "engine/services/url_opener.h"
#include "engine/ui/text.h"
#include "plugin/native/native_plugin_manager.h"
#include "plugin/plugin_manager.h"
#include "plugin/zorvik_plugin_config.h"

namespace plugintest {

using namespace std::chrono_literals;

inline std::string ContentDir() { return std::string(PLIMBO_SOURCE_DIR) + "/content"; }

// The plug-in root object of the first scene, as a scene file of its own.
inline std::string RootSceneText()
{
    // The first entry of the scene list names a file below Scenes: an entry "A" leads to
    // Scenes/A.json. A file that cannot be read makes the JSON parser throw, which fails the test.
    std::ifstream list(ContentDir() + "/build.json");
    const std::string first = nlohmann::json::parse(list)["scenes"][0].get<std::string>();
    std::ifstream in(ContentDir() + "/Scenes/" + first + ".json");
    nlohmann::json scene = nlohmann::json::parse(in);
    // Looks through the scene's top-level list and takes the first match, together with what is
    // nested in it. The new "objects" array gives it the shape of a scene file, so the ordinary
    // scene parser can read it.
    for (const auto& o : scene["objects"])
        if (o["name"] == "ZorvikPlugin")
            return nlohmann::json{{"objects", nlohmann::json::array({o})}}.dump();
    ADD_FAILURE() << "the first scene has no ZorvikPlugin object";
    // The failure is recorded without leaving the function, so a scene text that still parses has
    // to be returned.
    return "{\"objects\": []}";
}

class PluginTest : public ::testing::Test {
protected:
    // Frame time in seconds: 20 frames make one second.
    static constexpr float DT = 0.05f;

    PluginTest()
    {
        // Process id and counter together keep data folders apart, both between test programs
        // running side by side and between tests within one process.
        static std::atomic<int> counter{0};
        engine::RegisterEngineComponents();
        RegisterCoreComponents();
        RegisterPluginComponents();
        engine::Resources::SetContentRoot(ContentDir());
        engine::RegisterStandardLoaders();
        dataDir = std::filesystem::temp_directory_path() /
                  ("plimbo-plugin-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dataDir);
        // Kept before it is overwritten, because the destructor puts it back.
        previousData = engine::Files::PersistentDataPath();
        engine::Files::SetPersistentDataPath(dataDir.string());
        // The path is switched first, so that reloading and deleting work on the test's own folder
        // and leave the previous one alone.
        engine::Preferences::Reload();
        engine::Preferences::DeleteAll();
        bridge = std::make_shared<engine::DesktopNativeBridge>();
        // Even without a delay the answers arrive on another thread, so a test has to call
        // WaitIdle before it reads what a callback wrote.
        bridge->SetAnswerDelay(0);
        engine::NativeBridge::Set(bridge);
        ads = std::make_shared<engine::DesktopAdsService>();
        engine::AdsService::Set(ads);
        // Both managers bind to the native part once and remember it. Forgetting that lets a test
        // see the binding calls again, whatever ran before it.
        ZorvikPlugin::UI::NativePluginManager::Instance().Forget();
        ZorvikPlugin::WebView::NativePluginManager::Instance().Forget();
        ZorvikPlugin::ZorvikPluginConfig::Reset();
        engine::DeviceInfo::Reset();
        engine::DeviceInfo::SetLanguage("English");
        engine::DeviceInfo::SetProductName("Plimbo");
        engine::UrlOpener::ClearOpened();
        engine::MainThreadQueue::Clear();
        engine::Application::ClearQuitRequest();
        PlayerInfo::Forget();
        ResetMissingLogs();
        engine::Screen::SetSize(1920, 1080);
        world = std::make_unique<engine::World>();
        world->SetFixedDeltaTime(DT);
        engine::InstallFrameServices(*world);
        scene = &world->CreateScene("First");
    }

    ~PluginTest() override
    {
        // Waits up to five seconds for outstanding native answers, so that none arrives while the
        // world and the services are being taken down.
        EXPECT_TRUE(bridge->WaitIdle(5s));
        // The world goes while the services are still set, because components may use them as they
        // are destroyed. The links cleared below would otherwise carry over into the next test.
        world.reset();
        engine::NativeBridge::Set(nullptr);
        engine::AdsService::Set(nullptr);
        ExitDialogProvider::Set(nullptr);
        ConsentProvider::Set(nullptr);
        RateUsTimerLink::Set(nullptr);
        ZorvikPlugin::ZorvikPluginConfig::Reset();
        engine::DeviceInfo::Reset();
        engine::MainThreadQueue::Clear();
        engine::Application::ClearQuitRequest();
        engine::UrlOpener::ClearOpened();
        engine::Files::SetPersistentDataPath(previousData);
        engine::Preferences::Reload();
        PlayerInfo::Forget();
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // The game's root in the test scene; `localization` replaces its table's text (empty: no text).
    ZorvikPlugin::PluginManager* OpenRoot(std::optional<std::string> localization = std::nullopt)
    {
        engine::SceneFileContent content = engine::SceneFile::Parse(RootSceneText(), "HomeScreen.json");
        EXPECT_TRUE(content.ok());
        EXPECT_EQ(content.problems, 0);
        // The table has to be swapped before the roots are attached, because the plug-in reads it
        // during start-up. No argument keeps the game's own table, "" leaves a null asset, and
        // other text becomes a new asset.
        if (localization) {
            auto* resources = content.roots.front()->GetComponent<ZorvikPlugin::PluginResources>();
            resources->Localization =
                localization->empty() ? nullptr : std::make_shared<engine::TextAsset>(*localization);
        }
        // Ownership of the objects passes to the world here. Start-up happens within this call, so
        // the instance can be returned without stepping a frame.
        world->AttachRoots(*scene, std::move(content.roots));
        return ZorvikPlugin::PluginManager::Instance();
    }

    ZorvikPlugin::PluginManager* Root() const { return ZorvikPlugin::PluginManager::Instance(); }
    ZorvikPlugin::UI::UIManager& Ui() const { return *Root()->ui; }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            world->Step();
    }
    // Frames until `seconds` of frame time have passed (the waits' own sum of float steps).
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / DT + 0.5f)); }

    template <class T>
    T* Find() const
    {
        return world->FindObjectOfType<T>();
    }
    template <class T>
    int CountOf() const
    {
        return static_cast<int>(world->FindObjectsOfType<T>().size());
    }

    // A label's text below an object, by the label object's name.
    std::string LabelText(const engine::Component& under, const std::string& name) const
    {
        // Inactive objects are included, so a label on a hidden panel is found too.
        for (engine::Text* t : under.GetComponentsInChildren<engine::Text>(engine::Inactive::Include))
            if (t->object()->name() == name)
                return t->text;
        // A marker text instead of an empty string tells a missing label from a blank one in a
        // failed comparison.
        return "<no label " + name + ">";
    }

    // The native calls since the last look, as "method(arg, arg)".
    std::vector<std::string> NativeCalls()
    {
        std::vector<std::string> out;
        for (const engine::NativeCall& c : bridge->Calls()) {
            // A field write gets "set " in front, as in "set mainActivity(currentActivity)", and a
            // call without arguments ends up as "getInstance()".
            std::string line = (c.isFieldWrite ? "set " : "") + c.method + "(";
            for (size_t i = 0; i < c.args.size(); ++i)
                line += (i ? ", " : "") + c.args[i];
            out.push_back(line + ")");
        }
        // Clearing makes the next look start from here. Tests that read bridge->Calls() directly
        // leave the list as it is.
        bridge->ClearCalls();
        return out;
    }

    std::filesystem::path dataDir;
    std::string previousData;
    std::shared_ptr<engine::DesktopNativeBridge> bridge;
    std::shared_ptr<engine::DesktopAdsService> ads;
    std::unique_ptr<engine::World> world;
    // Owned by world, so it must be assigned again whenever a test replaces the world.
    engine::Scene* scene = nullptr;
};

} // namespace plugintest
