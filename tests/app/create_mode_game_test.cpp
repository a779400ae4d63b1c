// Create mode end to end: the runner on the real content with the create-mode script makes slot 0,
// picks the same template twice (a play-mode visit, then create mode with the object strip), scrolls
// the strip, pulls a chair out and, after a switch to the toys, a ball, saves and leaves, opens the
// slot again and then walks through the home screen into the older levels and their two rooms.
#include <gtest/gtest.h>

#include <vector>

#include "scripted_run.h"

namespace {

using dump_reading::FieldsOf;
using dump_reading::FindObject;
using dump_reading::NamesBelow;
using dump_reading::Occurrences;
using dump_reading::ReadJson;
using nlohmann::json;

class CreateModeGameTest : public scripted_run::ScriptedRunTest {
protected:
    // The script up to `frames`, in a data folder of its own; answers the dump.
    json Run(int frames)
    {
        const std::filesystem::path data = std::to_string(frames);
        scripted_run::ScriptedRunTest::Run({.script = scripted_run::Script("create_mode"),
                                            .frames = frames,
                                            .data = data,
                                            .dump = data / "dump.json",
                                            .log = data / "run.log"});
        preferences = ReadJson(Data() / "preferences.json");
        return dump;
    }

    json preferences;
};

TEST_F(CreateModeGameTest, StripObjectsArePulledSavedInTheSlotAndBroughtBack)
{
    // In create mode, just before saving: the chair and the ball stand in the room, the row holds
    // the rest of the toys.
    json dump = Run(813);
    EXPECT_EQ(dump["activeScene"], "Template1");
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template resolves";
    EXPECT_EQ(Occurrences(log, "----------Save Complete--------------"), 1) << "the play-mode visit saved and left";
    const json* strip = FindObject(dump, "Room/Main Camera/ObjectStrip");
    ASSERT_NE(strip, nullptr) << "the create-mode handler put the strip under the camera";
    EXPECT_TRUE((*FieldsOf(*strip, "IEPalette"))["isShowing"].get<bool>());
    EXPECT_EQ(NamesBelow(dump, "Room/Main Camera/ObjectStrip/Contents"), (std::vector<std::string>{"Star", "Plant"}));
    const json* chair = FindObject(dump, "Room/Chair");
    ASSERT_NE(chair, nullptr) << "pulled out of the row";
    EXPECT_NEAR((*chair)["position"][1].get<float>(), 0, 1e-3) << "a chair 2 tall on the floor's top at -1";
    EXPECT_LT((*chair)["position"][0].get<float>(), -3.5f);
    int balls = 0;
    for (const std::string& name : NamesBelow(dump, "Room"))
        balls += name == "Ball";
    EXPECT_EQ(balls, 2) << "the room's own ball and the one from the toys";

    // Saved and opened again from the slot: the record names the template and the two objects.
    dump = Run(923);
    EXPECT_EQ(dump["activeScene"], "Template1");
    ASSERT_TRUE(preferences.contains("SaveAllData0"));
    json record = json::parse(preferences["SaveAllData0"].get<std::string>());
    EXPECT_EQ(record["template"], json::array({1}));
    std::vector<std::string> saved;
    for (const auto& item : record["items"])
        saved.push_back(item["guid"]);
    EXPECT_EQ(saved, (std::vector<std::string>{"Load/Chair", "Load/Ball"})) << record.dump();
    EXPECT_EQ(FindObject(dump, "Room/Main Camera/ObjectStrip"), nullptr) << "no mode given: no strip";
    ASSERT_NE(FindObject(dump, "Room/Chair"), nullptr) << "brought back by the slot store";
    EXPECT_GE(Occurrences(log, "----------Load Complete--------------"), 3);
}

TEST_F(CreateModeGameTest, TheOlderLevelsShowOneRoomAtATimeWithTheStrip)
{
    json dump = Run(1223);
    EXPECT_EQ(dump["activeScene"], "HomeScene");
    EXPECT_EQ(log.find("Not found"), std::string::npos);
    const json* garden = FindObject(dump, "Garden");
    const json* attic = FindObject(dump, "Attic");
    ASSERT_NE(garden, nullptr);
    ASSERT_NE(attic, nullptr);
    EXPECT_TRUE((*garden)["activeSelf"].get<bool>()) << "shown again after the attic";
    EXPECT_FALSE((*attic)["activeSelf"].get<bool>());
    const json* strip = FindObject(dump, "Garden/Main Camera/ObjectStrip");
    ASSERT_NE(strip, nullptr) << "the first strip of the run follows the shown room";
    EXPECT_FALSE((*FieldsOf(*strip, "IEPalette"))["isShowing"].get<bool>()) << "hidden by the switch";
    EXPECT_EQ(NamesBelow(dump, "Garden/Main Camera/ObjectStrip/Contents").size(), 4u) << "its row untouched by the room";
    ASSERT_NE(FindObject(dump, "OlderGameManager"), nullptr) << "kept across scenes";
    EXPECT_EQ(preferences.value("RATE_US_COUNT", 0), 1);
    // 5 when absent; the navigator of the splash scene (the one kept for the run), the older manager.
    EXPECT_EQ(preferences.value("COUNT", 0), 7);
}

} // namespace
