// The character palette end to end on the shipped content: the scripted visit pulls the adult out of
// the strip into the room and gives it the ball, leaves for the garden and drops the kid standing
// there onto the strip. The palette's files record it all, and a second run on the same data folder
// finds the adult with the ball where it was left, once.
#include <gtest/gtest.h>

#include "core/scene/io_scrolling_object.h"

#include "scripted_run.h"

namespace {

using dump_reading::CountNamed;
using dump_reading::FindObject;
using dump_reading::ReadJson;
using dump_reading::ReadText;
using nlohmann::json;

class PaletteGameTest : public scripted_run::ScriptedRunTest {};

TEST_F(PaletteGameTest, ACharacterCarriedIntoTheRoomKeepsItsBallAndItsPlaceAcrossRuns)
{
    // The camera places the scroller remembers are the run's: a run before this one in the same
    // process may have left the room scrolled, and the strip hangs under the camera.
    IOScrollingObject::_camPositions.clear();
    Run({.script = scripted_run::Script("palette"), .frames = 923});
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template resolves";
    EXPECT_EQ(log.find("Handled Exception"), std::string::npos);
    EXPECT_NE(log.find("removing Adult"), std::string::npos) << "pulled out of the strip";
    EXPECT_NE(log.find("Ball handled By R_Hand"), std::string::npos);
    EXPECT_NE(log.find("Kid handled By CharacterPalette"), std::string::npos) << "dropped back on the strip";

    // The scene tabs: the adult stands in the room; of the garden's first two only the baby is left.
    const auto storage = root / "data" / "Storage";
    json tabs = ReadJson(storage / "SystemTabs.json");
    ASSERT_TRUE(tabs["Room"]["characters"].contains("characters-adult")) << tabs.dump();
    const json& placed = tabs["Room"]["characters"]["characters-adult"];
    EXPECT_NEAR(placed["pos"][0].get<float>(), -5.81f, 0.05f);
    EXPECT_NEAR(placed["pos"][1].get<float>(), -3.9f, 0.05f);
    EXPECT_EQ(tabs["Garden"]["characters"].size(), 1u) << tabs.dump();
    EXPECT_TRUE(tabs["Garden"]["characters"].contains("characters-baby"));
    // The states: the adult holds the ball; the room's own file keeps no loose ball beside it.
    json states = ReadJson(storage / "CharacterPalette.json");
    EXPECT_EQ(states["characters-adult"]["parts"]["R_Hand"]["child"], "room-ball") << states.dump();
    EXPECT_EQ(ReadText(storage / "Room.json").find("room-ball"), std::string::npos);
    json favourites = ReadJson(storage / "FavouritesTab.json");
    EXPECT_EQ(favourites.size(), 5u);
    EXPECT_EQ(favourites[0], "CharacterBehaviour/SLOT_0");
    EXPECT_EQ(dump["activeScene"], "HomeScreen");

    // A second run on the same data folder, straight into the room.
    Run({.frames = 150,
         .dump = "dump2.json",
         .log = "",
         .extra = {"--scene", "Room", "--config", R"({"sceneId": "Room", "playMode": true, "worldName": "Gorvan"})"}});
    EXPECT_EQ(dump["activeScene"], "Room");
    const json* adult = FindObject(dump, "Playroom/Adult");
    ASSERT_NE(adult, nullptr);
    EXPECT_NEAR((*adult)["position"][0].get<float>(), -5.81f, 0.05f);
    EXPECT_NEAR((*adult)["position"][1].get<float>(), -3.9f, 0.05f);
    EXPECT_NE(FindObject(dump, "Playroom/Adult/R_Hand/Ball"), nullptr);
    EXPECT_EQ(CountNamed(dump, "Adult"), 1) << "not also in the strip";
    EXPECT_EQ(CountNamed(dump, "Ball"), 1);
}

} // namespace
