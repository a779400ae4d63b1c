// The game's start as every script meets it: the splash hands over to the home screen after a fixed
// number of frames, and the home screen keeps its scene buttons where the scripts tap them, with the
// places other scenes' buttons take left free.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <unistd.h>

#include "app/registry.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/scene_builder.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/runner.h"
#include "engine/input/event_system.h"
#include "engine/ui/rect_transform.h"

#include "scripted_run.h"

namespace {

// Frames from the start of a run to the first frame of the home screen: the splash's 2 s intro at
// the default frame time and its load. A script written against a start on the home screen moves
// every event from frame 9 on by this much.
constexpr int HOME_SCREEN_DELAY = 123;

class HomeScreenLayoutTest : public scripted_run::ScriptedRunTest {
protected:
    void SetUp() override
    {
        scripted_run::ScriptedRunTest::SetUp();
        std::filesystem::create_directories(root / "data");
        // Consent given in an earlier run: no dialog over the screen.
        std::ofstream(root / "data" / "preferences.json") << R"({"CONSENT_AGREEMENT": "1/1/0001 12:00:00 AM"})";
    }
};

std::string ActiveScene(engine::Runner& runner)
{
    engine::Scene* s = runner.world().GetActiveScene();
    return s ? s->name() : "<none>";
}

// The object a tap at a point of the home canvas (pixels from the screen's centre) reaches, or "".
std::string Hit(float x, float y)
{
    engine::SceneObject* o = engine::EventSystem::Current()->Raycast({960 + x, 540 + y});
    return o ? o->name() : "";
}

TEST_F(HomeScreenLayoutTest, TheHomeScreenComesAfterAFixedDelayWithItsButtonsWhereScriptsTapThem)
{
    // Stepped here frame by frame, not run to an end.
    auto options = Options({.dump = "", .log = ""});
    ASSERT_TRUE(options);
    engine::RunnerError error;
    engine::LogCapture quiet;
    engine::Runner runner(std::move(*options));
    ASSERT_TRUE(runner.Start(&error)) << error.Line();
    for (int i = 0; i < HOME_SCREEN_DELAY - 1; ++i)
        runner.Step();
    EXPECT_EQ(ActiveScene(runner), "SplashScreenWithVideo") << "one frame early";
    runner.Step();
    ASSERT_EQ(ActiveScene(runner), "HomeScreen");
    runner.Step(); // the home screen's first frame: its panels hidden

    // What the splash scene brought stays for the run: the loader with its slider panel, the
    // navigator with its back button (nothing to go back to yet) and its sound pack.
    Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_NE(loader->progressSlider.Get(), nullptr);
    ASSERT_NE(loader->loadingPanel.Get(), nullptr);
    EXPECT_NE(loader->loadingPanel->GetComponent<engine::RectTransform>(), nullptr) << "a UI panel";
    Core::GameManager_2* nav = Core::GameManager_2::Registered();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->backButton.Get(), nullptr);
    EXPECT_FALSE(nav->backButton->activeSelf());
    EXPECT_NE(nav->SoundPack.Get(), nullptr);
    EXPECT_EQ(nav->HistoryCount(), 1);

    struct Place {
        const char* what;
        float x, y;
        const char* expected; // "" for a place that must stay free
    };
    const Place places[] = {
        {"the room", 0, -80, "RoomButton"},
        {"the shop", 520, -80, "ShopButton"},
        {"the character room", 0, -300, "CharactersButton"},
        {"the islands", 0, 220, "PlayArea"},
        {"the kitchen", -520, -80, "KitchenButton"},
        {"the garden", 520, -300, "GardenButton"},
        {"create mode", -520, -300, "CreateButton"},
        {"the older levels", 0, -460, "OlderLevelsButton"},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        // The middle and points near the corners of a scene button (420 x 140 or 160).
        for (auto [dx, dy] : {std::pair{0.f, 0.f}, {-190.f, -60.f}, {190.f, -60.f}, {-190.f, 60.f}, {190.f, 60.f}})
            EXPECT_EQ(Hit(p.x + dx, p.y + dy), p.expected) << "at " << p.x + dx << ", " << p.y + dy;
    }
    // The cross-promotion thumb takes a corner, up to a fifth of the screen's height a side: no
    // control of the home screen lies under it.
    for (float cx : {-1.f, 1.f})
        for (float cy : {-1.f, 1.f})
            for (float inset : {10.f, 100.f, 206.f}) {
                SCOPED_TRACE("corner " + std::to_string(cx) + ", " + std::to_string(cy));
                EXPECT_EQ(Hit(cx * (960 - inset), cy * (540 - inset)), "");
                EXPECT_EQ(Hit(cx * (960 - inset), cy * (540 - 10)), "");
                EXPECT_EQ(Hit(cx * (960 - 10), cy * (540 - inset)), "");
            }
}

// Every command of the home screen's controller has a button, and one button leads out by an address.
TEST(HomeScreenContentTest, EveryCommandHasAButton)
{
    std::ifstream in(std::string(PLIMBO_SOURCE_DIR) + "/content/Scenes/HomeScreen.json");
    const nlohmann::json home = nlohmann::json::parse(in);
    std::set<std::string> commands;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Button")
                for (const auto& call : c.value("onClick", nlohmann::json::array()))
                    if (call.value("method", "") == "OnButtonClick")
                        commands.insert(call.value("argument", ""));
        for (const auto& child : o.value("children", nlohmann::json::array()))
            walk(child);
    };
    for (const auto& o : home["objects"])
        walk(o);
    for (const char* command : {"open settings", "close settings", "update consent", "reset plimbo", "open reset panel",
                                "close reset panel"})
        EXPECT_EQ(commands.count(command), 1u) << command;
    int links = 0;
    for (const std::string& c : commands)
        links += c.starts_with("https://");
    EXPECT_EQ(links, 1);
}

} // namespace
