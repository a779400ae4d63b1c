// The kitchen end to end: the runner on the real content with the kitchen script enters the kitchen
// from the home screen, puts the cucumber on the pad and holds the knife over it (two cuts: halves,
// then slices once the pad has armed the halves), lays the slices on the stack plate, fries the fish
// in the oven and takes the dish out on its plate, bins the cookie, makes a fruit salad of banana and
// apple and feeds it and the banana to the kid, puts the lid on the bin and the orange on the plate,
// leaves and comes back: the plates are rebuilt with what lay on them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/registry.h"
#include "core/framework/game_manager_2.h"
#include "engine/core/log.h"
#include "engine/headless/runner.h"

#include "dump_reading.h"

namespace {

using dump_reading::FindObject;
using dump_reading::ReadJson;
using nlohmann::json;

std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const json* SavedItem(const json& saved, const std::string& guid)
{
    for (const auto& item : saved["items"])
        if (item.value("guid", "") == guid)
            return &item;
    return nullptr;
}

class KitchenGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAllComponents();
        engine::Runner::SetSceneEntry(&Core::GameManager_2::EnterFirstScene);
        root = std::filesystem::temp_directory_path() / ("plimbo_kitchen_game_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    bool Run(const std::string& script, int frames, const std::string& log)
    {
        engine::RunnerError error;
        auto options = engine::ParseRunnerOptions({"--headless", "--content", content, "--data", (root / "data").string(),
                                                   "--frames", std::to_string(frames), "--script", script, "--dump",
                                                   (root / "dump.json").string(), "--log", (root / log).string()},
                                                  &error);
        EXPECT_TRUE(options) << error.Line();
        if (!options)
            return false;
        engine::LogCapture quiet;
        engine::Runner runner(std::move(*options));
        std::ostringstream err;
        EXPECT_EQ(runner.RunHeadless(err), 0) << err.str();
        return true;
    }

    const std::string content = std::string(PLIMBO_SOURCE_DIR) + "/content";
    std::filesystem::path root;
};

TEST_F(KitchenGameTest, TheScriptedKitchenCutsFriesCombinesFeedsBinsAndRebuildsItsPlates)
{
    ASSERT_TRUE(Run(content + "/Scripts/kitchen.json", 1420, "run.log"));
    const std::string log = ReadText(root / "run.log");
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template and sound resolves";
    EXPECT_EQ(log.find("not found"), std::string::npos);
    // Each step, in the words of the drop resolution.
    for (const char* step : {"Cucumber handled By ChoppingPad", "CucumberSlices(Clone) handled By StackPlate",
                             "Fish handled By Oven", "ServingPlate(Clone) handled By Floor", "Cookie handled By Dustbin",
                             "Banana handled By Apple", "FruitSalad(Clone) handled By Mouth", "Banana handled By Mouth",
                             "Lid handled By Dustbin", "Orange handled By Plate"}) {
        SCOPED_TRACE(step);
        EXPECT_NE(log.find(step), std::string::npos);
    }
    EXPECT_EQ(log.find("CucumberHalves(Clone) handled"), std::string::npos) << "the halves were cut on the pad, not carried";

    // What the first visit left, as saved when it ended.
    json saved = ReadJson(root / "data" / "Storage" / "Kitchen.json");
    struct Dish {
        const char* plate;
        const char* eatable;
        const char* path;
    };
    const Dish dishes[] = {
        {"kitchen-plate", "kitchen-orange", "Kitchen/Plate/Orange"},
        {"kitchen-stack-plate", "kitchen-cucumber-slices", "Kitchen/StackPlate/CucumberSlices"},
        {"kitchen-serving-plate", "kitchen-fried-fish", "Kitchen/ServingPlate/FriedFish"},
    };
    json dump = ReadJson(root / "dump.json");
    EXPECT_EQ(dump["activeScene"], "Kitchen");
    for (const Dish& d : dishes) {
        SCOPED_TRACE(d.plate);
        const json* plate = SavedItem(saved, d.plate);
        ASSERT_NE(plate, nullptr) << saved.dump();
        ASSERT_EQ((*plate)["children"].size(), 1u) << plate->dump();
        EXPECT_EQ((*plate)["children"][0]["guid"], d.eatable);
        // The second visit rebuilt it on its plate.
        EXPECT_NE(FindObject(dump, d.path), nullptr);
    }
    // The apple and the banana were away (used in the salad, eaten) when the kitchen was left: they
    // are saved where they come back to, not 100 below.
    for (const char* guid : {"kitchen-apple", "kitchen-banana"}) {
        SCOPED_TRACE(guid);
        const json* item = SavedItem(saved, guid);
        ASSERT_NE(item, nullptr);
        EXPECT_GT((*item)["pos"][1].get<float>(), -1.f);
    }
    EXPECT_NE(FindObject(dump, "Kitchen/Counter/CounterTop/Apple"), nullptr) << "back on the counter";
    EXPECT_EQ(FindObject(dump, "Kitchen/FruitSalad"), nullptr) << "eaten";
}

} // namespace
