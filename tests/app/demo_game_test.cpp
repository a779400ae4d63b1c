// The demo game end to end: the runner on the real content with the demo script accepts the first
// run's consent during the splash, goes from the home screen through the island and scene lists into
// the room, puts the ball on the table, a cup in the basket, the book on the upper board and the
// picture on the rail, goes back to the list and enters again; then back home, resets the game from
// the settings and enters the room once more.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scripted_run.h"

namespace {

using dump_reading::FindObject;
using dump_reading::ReadJson;
using scripted_run::CONTENT;

using nlohmann::json;

class DemoGameTest : public scripted_run::ScriptedRunTest {
protected:
    // The demo script for its first `frames` frames, in a fresh data folder.
    bool RunDemo(int frames)
    {
        return Run({.script = scripted_run::Script("demo"), .frames = frames, .log = "", .freshData = true});
    }
};

TEST_F(DemoGameTest, TheScriptedVisitIsSavedAndRebuilt)
{
    // Up to the second stay in the room, entered again from the scene list.
    if (!RunDemo(990))
        return;

    // The consent form came first: the terms were agreed to, with ads left not personalised.
    json prefs = ReadJson(root / "data" / "preferences.json");
    EXPECT_TRUE(prefs.contains("CONSENT_AGREEMENT"));
    EXPECT_EQ(prefs["CONSENT_PERSONALIZED"], 0);

    // Leaving the room wrote its arrangement. What furniture holds is saved inside the furniture's
    // item: the ball where the finger put it, inside the table top's node of the table's item.
    json saved = ReadJson(root / "data" / "Storage" / "Room.json");
    auto item = [](const json& items, const std::string& guid) -> const json* {
        for (const auto& i : items)
            if (i.is_object() && i.value("guid", "") == guid)
                return &i;
        return nullptr;
    };
    const json* table = item(saved["items"], "room-table");
    ASSERT_NE(table, nullptr) << saved.dump();
    ASSERT_EQ((*table)["children"].size(), 1u) << "one entry per wrapped part";
    EXPECT_EQ((*table)["children"][0]["name"], "TableTop");
    const json* ball = item((*table)["children"][0]["children"], "room-ball");
    ASSERT_NE(ball, nullptr) << table->dump();
    EXPECT_NEAR((*ball)["pos"][0].get<float>(), 3.5f, 0.05f);
    EXPECT_NEAR((*ball)["pos"][1].get<float>(), 0.f, 0.05f);
    EXPECT_EQ(item(saved["items"], "room-ball"), nullptr) << "not also a loose item";
    const json* basket = item(saved["items"], "room-basket");
    ASSERT_NE(basket, nullptr);
    EXPECT_NE(item((*basket)["children"], "room-cup"), nullptr) << basket->dump();
    const json* shelf = item(saved["items"], "room-shelf");
    ASSERT_NE(shelf, nullptr);
    ASSERT_EQ((*shelf)["children"].size(), 2u);
    EXPECT_NE(item((*shelf)["children"][0]["children"], "room-book"), nullptr) << "the book moved up a board";
    EXPECT_EQ((*shelf)["children"][1]["children"].size(), 0u);
    const json* picture = item(saved["items"], "room-picture");
    ASSERT_NE(picture, nullptr) << "a rail keeps what it holds loose";
    EXPECT_NEAR((*picture)["pos"][1].get<float>(), 2.95f, 0.05f) << "resting on the rail";
    // The ball went into the table's item and the picture came out of the crate's: as many loose
    // items as the shipped room has.
    json shipped = ReadJson(CONTENT + "/StreamingAssets/Storage/Room.json");
    EXPECT_EQ(saved["items"].size(), shipped["items"].size()) << "every object of the room, once";

    // Entering again rebuilt the room from that file: the ball is on the table top, once, and the
    // others are back in what held them.
    EXPECT_EQ(dump["activeScene"], "Room");
    const json* rebuilt = FindObject(dump, "Playroom/Table/TableTop/Ball");
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NEAR((*rebuilt)["position"][0].get<float>(), 3.5f, 0.05f);
    EXPECT_NEAR((*rebuilt)["position"][1].get<float>(), 0.f, 0.05f);
    int balls = 0;
    for (const auto& s : dump["scenes"])
        for (const auto& o : s["objects"])
            balls += o["name"] == "Ball";
    EXPECT_EQ(balls, 1);
    EXPECT_NE(FindObject(dump, "Playroom/Basket/Slot/Cup"), nullptr);
    EXPECT_NE(FindObject(dump, "Playroom/Shelf/Top Board/Book"), nullptr);
    EXPECT_NE(FindObject(dump, "Playroom/Shelf/Top Board/Radio"), nullptr);
    EXPECT_NE(FindObject(dump, "Playroom/Picture"), nullptr);
}

TEST_F(DemoGameTest, TheResetFromTheSettingsBringsBackTheRoomAsBuilt)
{
    if (!RunDemo(1600))
        return;

    // The reset erased the saved room (the script is still in the room, so nothing wrote it again)
    // and left the preferences alone.
    EXPECT_FALSE(std::filesystem::exists(root / "data" / "Storage" / "Room.json"));
    json prefs = ReadJson(root / "data" / "preferences.json");
    EXPECT_TRUE(prefs.contains("CONSENT_AGREEMENT")) << "no new consent asked";

    // The room entered after the reset is the shipped one: the ball on the floor where it was built,
    // the book back on the lower board, the picture in the crate.
    EXPECT_EQ(dump["activeScene"], "Room");
    json shipped = ReadJson(CONTENT + "/StreamingAssets/Storage/Room.json");
    const json* shippedBall = nullptr;
    for (const auto& i : shipped["items"])
        if (i.value("guid", "") == "room-ball")
            shippedBall = &i;
    ASSERT_NE(shippedBall, nullptr);
    const json* ball = FindObject(dump, "Playroom/Ball");
    ASSERT_NE(ball, nullptr) << "loose again, not on the table";
    EXPECT_NEAR((*ball)["position"][0].get<float>(), (*shippedBall)["pos"][0].get<float>(), 0.05f);
    EXPECT_EQ(FindObject(dump, "Playroom/Table/TableTop/Ball"), nullptr);
    EXPECT_NE(FindObject(dump, "Playroom/Shelf/Bottom Board/Book"), nullptr);
    EXPECT_NE(FindObject(dump, "Playroom/Crate/Slot/Picture"), nullptr);
    EXPECT_EQ(FindObject(dump, "Playroom/Picture"), nullptr);
}

// Entered by a configuration, the runner's loader is the one that lives: the saved room must still
// be what the player sees and what is written on leaving, however the game was entered.
TEST_F(DemoGameTest, EveryWayOfEnteringShowsTheSavedRoom)
{
    // The shipped first arrangement without its duck: a room only the saved file can give.
    json room = ReadJson(CONTENT + "/StreamingAssets/Storage/Room.json");
    auto& items = room["items"];
    const size_t all = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [](const json& i) { return i["guid"] == "room-duck"; }),
                items.end());
    ASSERT_EQ(items.size(), all - 1);
    const size_t rest = items.size();
    const std::string play = (root / "play.json").string();

    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        // The first scene by configuration, Play, then back (which saves the room).
        {"first scene with a configuration", {"--config", "{}", "--script", play, "--frames", "423"}},
        {"the room itself",
         {"--scene", "Room", "--config", R"({"sceneId": "Room", "playMode": true})", "--frames", "150", "--dump",
          (root / "dump.json").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data" / "Storage");
        std::ofstream(root / "data" / "Storage" / "Room.json") << room.dump();
        std::ofstream(play) << R"([{"frame": 183, "type": "down", "pointer": 0, "x": 960, "y": 460, "screen": true},
                                   {"frame": 184, "type": "up", "pointer": 0, "x": 960, "y": 460, "screen": true},
                                   {"frame": 343, "type": "back"}])";
        ASSERT_TRUE(Run({.dump = "", .extra = c.args}));
        EXPECT_EQ(log.find("Not found"), std::string::npos) << "every saved object resolves";
        json saved = ReadJson(root / "data" / "Storage" / "Room.json");
        EXPECT_EQ(saved["items"].size(), rest) << saved.dump();
        if (std::filesystem::exists(root / "dump.json")) {
            json dump = ReadJson(root / "dump.json");
            EXPECT_NE(FindObject(dump, "Playroom/Ball"), nullptr);
            EXPECT_EQ(FindObject(dump, "Playroom/Duck"), nullptr);
        }
    }
}

} // namespace
