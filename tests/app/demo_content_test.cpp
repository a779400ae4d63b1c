// The demo content with every component type of the game registered: the runner on the demo scene
// (a run with a dump, a scripted drag), the demo's own draggable, and damaged copies of the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/demo_draggable.h"
#include "app/registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/headless/runner.h"
#include "engine/support/temp_content.h"

using namespace engine;
using nlohmann::json;

#include "dump_reading.h"

namespace {

using dump_reading::ReadJson;

// An empty content root, so the demo scene's asset references find nothing and only its objects load.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllComponents();
        Resources::SetContentRoot(content.path());
        Resources::ClearCache();
        world.CreateScene("Test");
    }
    void TearDown() override { Resources::ClearCache(); }

    TempContent content;
    World world;
};

TEST_F(ContentTest, TruncatedAndCorruptedDemoSceneNeverCrash)
{
    std::ifstream in(std::string(PLIMBO_SOURCE_DIR) + "/content/Scenes/Demo.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string demo = ss.str();
    ASSERT_GT(demo.size(), 500u);
    LogCapture quiet; // unknown types, and the skipped parts of damaged copies; not the point here
    ASSERT_TRUE(SceneFile::Parse(demo, "Demo.json").ok());
    const int lines = 1 + static_cast<int>(std::count(demo.begin(), demo.end(), '\n'));
    const size_t lastBrace = demo.rfind('}');

    // About 700 cuts whatever the size of the demo: every cut parses up to the whole file.
    const size_t stride = std::max<size_t>(5, demo.size() / 700);
    for (size_t cut = 0; cut < demo.size(); cut += stride) {
        SceneFileContent r = SceneFile::Parse(std::string_view(demo).substr(0, cut), "Demo.json");
        if (cut <= lastBrace) {
            ASSERT_TRUE(r.error) << "cut at " << cut;
            EXPECT_FALSE(r.error->message.empty());
            EXPECT_GE(r.error->line, 1);
            EXPECT_LE(r.error->line, lines);
        }
    }
    std::mt19937 rng(20240601u);
    int errors = 0, loaded = 0;
    for (int i = 0; i < 400; ++i) {
        std::string copy = demo;
        int flips = 1 + static_cast<int>(rng() % 3);
        for (int f = 0; f < flips; ++f)
            copy[rng() % copy.size()] ^= static_cast<char>(1 + rng() % 255);
        SceneFileContent r = SceneFile::Parse(copy, "Demo.json");
        if (r.error) {
            ++errors;
            EXPECT_FALSE(r.error->message.empty());
            continue;
        }
        ++loaded;
        // What still loads must also go live without trouble.
        Scene& s = world.CreateScene("Damaged" + std::to_string(i));
        world.AttachRoots(s, std::move(r.roots));
        world.Step();
    }
    EXPECT_GT(errors, 0);
    EXPECT_GT(loaded, 0);
}

TEST(RunnerTest, ScriptedDragMovesTheDemoObjectAndTheDumpShowsIt)
{
    RegisterAllComponents();
    TempContent content;
    // The real demo content, the real input feed and camera conversion.
    auto dumpFile = content.path() / "dump.json";
    // The ball follows the finger, rises 1.5 above it once lifted, and let go on the wall it falls
    // to the wall's foot (y -2, z 0) with one bounce.
    content.Write("drag.json", R"([{"frame": 2, "type": "down", "pointer": 0, "x": -3, "y": -1.5},
        {"frame": 3, "type": "drag", "pointer": 0, "x": -1, "y": 0},
        {"frame": 4, "type": "drag", "pointer": 0, "x": 1, "y": 1},
        {"frame": 60, "type": "up", "pointer": 0, "x": 1, "y": 1}])");
    RunnerOptions o;
    RunnerError error;
    auto parsed = ParseRunnerOptions({"--content", std::string(PLIMBO_SOURCE_DIR) + "/content", "--scene", "Demo", "--data",
                                      (content.path() / "data").string(), "--frames", "100", "--script",
                                      (content.path() / "drag.json").string(), "--dump", dumpFile.string()},
                                     &error);
    ASSERT_TRUE(parsed) << error.Line();
    Runner runner(std::move(*parsed));
    std::ostringstream err;
    ASSERT_EQ(runner.RunHeadless(err), 0) << err.str();
    json d = ReadJson(dumpFile);
    const json* ball = nullptr;
    for (const auto& o2 : d["scenes"][0]["objects"])
        if (o2["path"] == "Playroom/Ball")
            ball = &o2;
    ASSERT_NE(ball, nullptr);
    EXPECT_NEAR((*ball)["position"][0].get<float>(), 1.f, 1e-3f);
    EXPECT_NEAR((*ball)["position"][1].get<float>(), -1.5f, 1e-3f);
    EXPECT_NEAR((*ball)["position"][2].get<float>(), 0.f, 1e-3f);
}

TEST(DemoContentTest, TheDemoSceneRunsAndDumps)
{
    RegisterAllComponents();
    TempContent out;
    auto dumpFile = out.path() / "demo.json";
    RunnerError error;
    auto o = ParseRunnerOptions({"--headless", "--content", std::string(PLIMBO_SOURCE_DIR) + "/content", "--scene", "Demo", "--frames", "3",
                                 "--dump", dumpFile.string()},
                                &error);
    ASSERT_TRUE(o);
    Runner runner(*o);
    LogCapture quiet; // kinds registered by other areas are skipped here
    std::ostringstream err;
    ASSERT_EQ(runner.RunHeadless(err), 0) << err.str();
    json d = ReadJson(dumpFile);
    EXPECT_EQ(d["activeScene"], "Demo");
    std::vector<std::string> draggable;
    for (const auto& obj : d["scenes"][0]["objects"])
        for (const auto& c : obj["components"])
            if (c["type"] == "IOSimple" || c["type"] == "IOSimpleTap" || c["type"] == "IOSimpleDrag")
                draggable.push_back(obj["path"]);
    EXPECT_EQ(draggable, (std::vector<std::string>{"Playroom/Table/TableTop/Lamp", "Playroom/Table/TableTop/Cup",
                                                   "Playroom/Shelf/ShelfTop/Radio", "Playroom/Shelf/ShelfTop/Book",
                                                   "Playroom/Ball", "Playroom/Block", "Playroom/Cushion", "Playroom/Duck",
                                                   "Playroom/Stool"}));
    EXPECT_NE(runner.world().FindWithTag("MainCamera"), nullptr);
}

TEST(DemoDraggableTest, FollowsThePointerThatPressedItKeepingTheGrabOffset)
{
    RegisterAllComponents();
    World world;
    world.CreateScene("T");
    auto* d = world.CreateObject("Box")->AddComponent<DemoDraggable>();
    d->transform().SetPosition({2, 2, 5});
    DemoDraggable::SetScreenToWorld([](Vector2 s) { return Vector3{s.x / 10, s.y / 10, -10}; });

    PointerEventData e;
    e.pointerId = 1;
    e.position = {10, 10}; // world (1, 1): grabbed one unit left and below its centre
    d->OnPointerPressed(e);
    EXPECT_TRUE(d->isDragging());
    e.position = {30, 40};
    d->OnPointerDragged(e);
    EXPECT_EQ(d->transform().position(), (Vector3{4, 5, 5})); // depth kept
    PointerEventData other;
    other.pointerId = 2;
    other.position = {0, 0};
    d->OnPointerPressed(other); // a second finger does not take it over
    d->OnPointerDragged(other);
    d->OnPointerReleased(other);
    EXPECT_EQ(d->transform().position(), (Vector3{4, 5, 5}));
    EXPECT_TRUE(d->isDragging());
    d->snapBack = true;
    d->OnPointerReleased(e);
    EXPECT_FALSE(d->isDragging());
    EXPECT_EQ(d->transform().position(), (Vector3{2, 2, 5}));
    DemoDraggable::SetScreenToWorld(nullptr);
}

} // namespace
