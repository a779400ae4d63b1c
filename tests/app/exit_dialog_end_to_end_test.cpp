// The game end to end through the runner: the first run's consent is accepted, back on the home screen
// with a single history entry opens the localised exit alert, and the alert's yes quits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/services/ads.h"
#include "engine/services/device.h"
#include "engine/services/native.h"
#include "plugin/native/native_plugin_manager.h"
#include "plugin/zorvik_plugin_config.h"

#include "scripted_run.h"

namespace {

using namespace std::chrono_literals;

class ExitDialogEndToEndTest : public scripted_run::ScriptedRun<::testing::TestWithParam<int>> {
protected:
    ExitDialogEndToEndTest()
    {
        bridge = std::make_shared<engine::DesktopNativeBridge>();
        bridge->SetAnswerDelay(0);
        engine::NativeBridge::Set(bridge);
        engine::AdsService::Set(std::make_shared<engine::DesktopAdsService>());
        ZorvikPlugin::UI::NativePluginManager::Instance().Forget();
        ZorvikPlugin::ZorvikPluginConfig::Reset();
    }
    ~ExitDialogEndToEndTest() override
    {
        engine::NativeBridge::Set(nullptr);
        engine::AdsService::Set(nullptr);
        engine::DeviceInfo::Reset();
        engine::Application::ClearQuitRequest();
        ZorvikPlugin::ZorvikPluginConfig::Reset();
    }

    std::shared_ptr<engine::DesktopNativeBridge> bridge;
};

TEST_P(ExitDialogEndToEndTest, BackOnTheHomeScreenAsksInTheDeviceLanguageAndOnlyYesQuits)
{
    const int button = GetParam(); // 0: "Oui", 1: "Non"
    // The demo's consent taps (the terms toggle, then confirm), then back on the home screen, then the
    // alert's button.
    nlohmann::json script = nlohmann::json::array();
    std::ifstream demo(scripted_run::Script("demo"));
    for (const auto& e : nlohmann::json::parse(demo))
        if (e["frame"].get<int>() < 10)
            script.push_back(e);
    script.push_back({{"frame", 153}, {"type", "back"}});
    script.push_back({{"frame", 163}, {"type", "alert"}, {"button", button}});
    const auto scriptFile = root / "exit.json";
    std::ofstream(scriptFile) << script.dump();

    // The runner kept for its answers, the capture for the lines logged.
    ASSERT_TRUE(Run({.script = scriptFile.string(),
                     .frames = 243,
                     .dump = "",
                     .log = "",
                     .extra = {"--language", "French"},
                     .keepRunner = true}));

    // The consent was taken before anything else.
    std::ifstream prefs(root / "data" / "preferences.json");
    EXPECT_TRUE(nlohmann::json::parse(prefs).contains("CONSENT_AGREEMENT"));

    // One alert, in French, held open until the script tapped it.
    int alerts = 0;
    for (const engine::NativeCall& c : bridge->Calls())
        if (c.method == "showDialog") {
            ++alerts;
            EXPECT_EQ(c.args, (std::vector<std::string>{"Plimbo", "Veux-tu quitter le jeu ?", "Oui", "Non"}));
        }
    EXPECT_EQ(alerts, 1);
    EXPECT_TRUE(bridge->OpenAlerts().empty());
    EXPECT_TRUE(captured().HasLine(button == 0 ? "Button tapped: Oui" : "Button tapped: Non"));
    if (button == 0) {
        EXPECT_TRUE(runner->QuitRequested());
        EXPECT_LT(runner->framesRun(), 168) << "the run ends with the frame that quit";
    } else {
        EXPECT_FALSE(runner->QuitRequested());
        EXPECT_EQ(runner->framesRun(), 243);
    }
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, ExitDialogEndToEndTest, ::testing::Values(0, 1));

} // namespace
