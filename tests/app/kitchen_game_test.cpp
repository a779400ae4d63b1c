// The kitchen end to end: the runner on the real content with the kitchen script enters the kitchen
// from the home screen, puts the cucumber on the pad and holds the knife over it (two cuts: halves,
// then slices once the pad has armed the halves), lays the slices on the stack plate, fries the fish
// in the oven and takes the dish out on its plate, bins the cookie, makes a fruit salad of banana and
// apple and feeds it and the banana to the kid, puts the lid on the bin and the orange on the plate,
// leaves and comes back: the plates are rebuilt with what lay on them.
#include <gtest/gtest.h>

#include "scripted_run.h"

namespace {

using dump_reading::FindObject;
using dump_reading::ReadJson;
using nlohmann::json;

const json* SavedItem(const json& saved, const std::string& guid) { return dump_reading::Item(saved["items"], guid); }

class KitchenGameTest : public scripted_run::ScriptedRunTest {};

TEST_F(KitchenGameTest, TheScriptedKitchenCutsFriesCombinesFeedsBinsAndRebuildsItsPlates)
{
    ASSERT_TRUE(Run({.script = scripted_run::Script("kitchen"), .frames = 1543}));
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
