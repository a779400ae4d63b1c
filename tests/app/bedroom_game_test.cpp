// The bedroom corner of the room end to end: the runner on the shipped content enters the room from
// the home screen, pans to its right end, seats the kid in the armchair, moves the cup from the side
// table onto the free chair, lays the adult in the bed, walks the kid onto the stand mat, goes back
// home and enters again. Stopped at three frames, the scene is read from the dump in between.
#include <gtest/gtest.h>

#include "scripted_run.h"

namespace {

using dump_reading::FieldsOf;
using dump_reading::FindObject;
using dump_reading::Item;
using dump_reading::ReadJson;
using nlohmann::json;

class BedroomGameTest : public scripted_run::ScriptedRunTest {
protected:
    // The scripted visit run for `frames` frames on a fresh data folder; the dump and the log read back.
    void Run(int frames)
    {
        scripted_run::ScriptedRunTest::Run(
            {.script = scripted_run::Script("bedroom"), .frames = frames, .freshData = true});
    }
};

TEST_F(BedroomGameTest, TheKidSitsTheCupMovesAndTheAdultSleeps)
{
    Run(423);
    EXPECT_EQ(dump["activeScene"], "Room");
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template resolves";
    EXPECT_EQ(log.find("Handled Exception"), std::string::npos);
    const json* camera = FindObject(dump, "Playroom/Main Camera");
    ASSERT_TRUE(camera);
    EXPECT_GT((*camera)["position"][0].get<float>(), 45.f) << "panned to the right end of the wider room";
    EXPECT_NE(FindObject(dump, "Playroom/Bedroom and Bathroom/Armchair/Kid"), nullptr) << "seated";
    EXPECT_NE(FindObject(dump, "Playroom/Side Table/Cup"), nullptr) << "the shipped cup came back on the side table";

    Run(703);
    EXPECT_NE(FindObject(dump, "Playroom/Chair/Cup"), nullptr);
    EXPECT_EQ(FindObject(dump, "Playroom/Side Table/Cup"), nullptr);
    const json* bed = FieldsOf(FindObject(dump, "Playroom/Bed/Mattress"), "IEBed");
    const json* adult = FieldsOf(FindObject(dump, "Playroom/Bed/Mattress/Naked"), "NakedCharacterBehaviour");
    ASSERT_TRUE(bed && adult);
    EXPECT_FALSE((*bed)["currentCharacter"].is_null());
    EXPECT_FALSE((*adult)["currentBed"].is_null());
    // The sheet lies just in front of the sleeper.
    const json* sheet = FindObject(dump, "Playroom/Bed/Mattress/BedSheet");
    ASSERT_TRUE(sheet);
    EXPECT_LT((*sheet)["position"][2].get<float>(), FindObject(dump, "Playroom/Bed/Mattress/Naked")->at("position")[2].get<float>());
    const json* kid = FindObject(dump, "Playroom/Bedroom and Bathroom/Stand Mat/Kid");
    const json* mat = FindObject(dump, "Playroom/Bedroom and Bathroom/Stand Mat");
    ASSERT_TRUE(kid && mat) << "the kid walked onto the mat";
    EXPECT_NEAR((*kid)["position"][0].get<float>(), (*mat)["position"][0].get<float>(), 1e-3f);
    EXPECT_EQ(FindObject(dump, "Playroom/Bedroom and Bathroom/Armchair/Kid"), nullptr);
}

TEST_F(BedroomGameTest, TheFreeChairAndItsCupAreSavedAndRebuilt)
{
    Run(1023);
    EXPECT_EQ(dump["activeScene"], "Room");
    EXPECT_EQ(log.find("Not found"), std::string::npos);

    json saved = ReadJson(root / "data" / "Storage" / "Room.json");
    const json* chair = Item(saved["items"], "room-chair");
    ASSERT_NE(chair, nullptr) << saved.dump();
    ASSERT_TRUE(chair->contains("child")) << chair->dump();
    EXPECT_EQ((*chair)["child"]["guid"], "room-cup");
    EXPECT_NEAR((*chair)["pos"][0].get<float>(), 48.3f, 0.05f);
    const json* table = Item(saved["items"], "room-smalltable");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(table->contains("child")) << "the cup left it";
    EXPECT_EQ(Item(saved["items"], "characters-kid"), nullptr) << "characters are the palette's";
    EXPECT_EQ(Item(saved["items"], "characters-naked"), nullptr);
    const json* bed = Item(saved["items"], "room-bed");
    ASSERT_NE(bed, nullptr);
    EXPECT_FALSE((*bed)["children"][0].is_object()) << "a bed saves no sleeper";
    json shipped = ReadJson(std::string(PLIMBO_SOURCE_DIR) + "/content/StreamingAssets/Storage/Room.json");
    EXPECT_EQ(saved["items"].size(), shipped["items"].size());

    // Entered again: the chair from the file with the cup on it; the characters stand anew.
    const json* cup = FindObject(dump, "Playroom/Chair/Cup");
    ASSERT_NE(cup, nullptr);
    EXPECT_NEAR((*cup)["position"][0].get<float>(), 48.3f, 0.05f);
    const json* seat = FieldsOf(FindObject(dump, "Playroom/Chair"), "IOChair");
    ASSERT_TRUE(seat);
    EXPECT_FALSE((*seat)["child"].is_null()) << "the seat knows it holds the cup";
    EXPECT_NE(FindObject(dump, "Playroom/Kid"), nullptr);
    EXPECT_NE(FindObject(dump, "Playroom/Naked"), nullptr);
    EXPECT_EQ(FindObject(dump, "Playroom/Bed/Mattress/Naked"), nullptr);
}

} // namespace
