// The playroom's gadgets end to end: the runner on the real content with the gadgets script opens
// the cupboard and the gift, pops bubbles, zaps the TV, flies and lands the drone, leaves the room
// and enters it again.
#include <gtest/gtest.h>

#include "scripted_run.h"

namespace {

using dump_reading::FindObject;
using dump_reading::ReadJson;

using nlohmann::json;

const json* FindItem(const json& saved, const std::string& guid) { return dump_reading::Item(saved["items"], guid); }

class GadgetsGameTest : public scripted_run::ScriptedRunTest {};

TEST_F(GadgetsGameTest, TheScriptedPlayWithTheGadgetsIsSavedAndRebuilt)
{
    ASSERT_TRUE(Run({.script = scripted_run::Script("gadgets"), .frames = 1123, .extra = {"--seed", "3"}}));
    EXPECT_NE(log.find("Insidedededdddddd onstoippp"), std::string::npos) << "the drone was stopped";
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every saved object resolves";

    // Leaving wrote the cupboard open with its shelf's teddy in its node, the drone flown, the gift
    // opened (its car loose in the room) and no bubble.
    json saved = ReadJson(root / "data" / "Storage" / "Room.json");
    const json* cupboard = FindItem(saved, "room-cupboard");
    ASSERT_NE(cupboard, nullptr) << saved.dump();
    EXPECT_EQ((*cupboard)["state"], "1");
    ASSERT_EQ((*cupboard)["children"].size(), 1u);
    EXPECT_EQ((*cupboard)["children"][0]["name"], "Shelf");
    ASSERT_EQ((*cupboard)["children"][0]["children"].size(), 1u);
    EXPECT_EQ((*cupboard)["children"][0]["children"][0]["guid"], "room-teddy");
    const json* drone = FindItem(saved, "room-drone");
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ((*drone)["state"], 1);
    EXPECT_EQ(FindItem(saved, "room-giftbox"), nullptr) << "an opened box is gone";
    EXPECT_NE(FindItem(saved, "room-car"), nullptr) << "its gift is a toy of the room";
    for (const auto& item : saved["items"])
        EXPECT_FALSE(item["guid"].get<std::string>().empty()) << item.dump();

    // Entering again rebuilt them: the door open on its shelf, the drone playing "anim1" (its rotors
    // spin) after it set itself up again, its panel down.
    EXPECT_EQ(dump["activeScene"], "Room");
    const json* open = FindObject(dump, "Playroom/Cupboard/Open");
    const json* closed = FindObject(dump, "Playroom/Cupboard/Closed");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE((*open)["activeSelf"].get<bool>());
    EXPECT_FALSE((*closed)["activeSelf"].get<bool>());
    EXPECT_NE(FindObject(dump, "Playroom/Cupboard/Shelf/Teddy"), nullptr);
    const json* rotor = FindObject(dump, "Playroom/Drone/Rotors/Blur L");
    ASSERT_NE(rotor, nullptr);
    EXPECT_TRUE((*rotor)["activeSelf"].get<bool>()) << "anim1 shows the spinning rotors";
    const json* panel = FindObject(dump, "Playroom/Gadgets/Flight/Joystick");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE((*panel)["activeSelf"].get<bool>());
}

} // namespace
