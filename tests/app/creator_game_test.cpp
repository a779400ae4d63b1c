// The character creator end to end on the shipped content: the scripted visit enters from the home
// screen's wardrobe button, opens the dressing room with the wardrobe (a custom character jumps in),
// puts on the red shirt and takes the hair off, saves, goes back and opens the palette's heart tab in
// the playroom. The slot's file, its outfit file and the palette's files record the look, and a second
// run on the same data folder finds it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/scene/io_scrolling_object.h"

#include "scripted_run.h"

namespace {

using dump_reading::ReadJson;
using dump_reading::ReadText;
using nlohmann::json;

const char* const SLOTS[] = {"CharacterBehaviour/SLOT_0", "CharacterBehaviour/SLOT_1", "CharacterBehaviour/SLOT_2",
                             "CharacterBehaviour/SLOT_3", "CharacterBehaviour/SLOT_4"};

class CreatorGameTest : public scripted_run::ScriptedRunTest {};

// The custom characters' torso sprites in the palette's strip, in strip order.
std::vector<std::string> StripShirts(const json& dump)
{
    std::vector<std::string> out;
    for (const auto& s : dump["scenes"])
        for (const auto& o : s["objects"]) {
            const std::string path = o["path"];
            if (path.find("CharacterPalette(Clone)/Content/") == std::string::npos ||
                path.find("CustomCharacter(Clone)/Rig/Body_Transform/Body_Anim/Torso") == std::string::npos)
                continue;
            for (const auto& c : o["components"])
                if (c["type"] == "SpriteRenderer")
                    out.push_back(c["fields"]["sprite"].is_object() ? c["fields"]["sprite"]["asset"].get<std::string>() : "");
        }
    return out;
}

TEST_F(CreatorGameTest, ADressedCustomCharacterIsSavedWithItsOutfitAndKeepsItsLookAcrossRuns)
{
    IOScrollingObject::_camPositions.clear();
    ASSERT_TRUE(Run({.script = scripted_run::Script("creator"), .frames = 880}));
    EXPECT_EQ(log.find("Handled Exception"), std::string::npos);
    EXPECT_EQ(log.find("no character palette is bound"), std::string::npos) << "entered through the navigator";
    EXPECT_NE(log.find("removing CustomCharacter(Clone)"), std::string::npos) << "a slot left the strip for the chamber";

    // Exactly one slot wears the red shirt and no hair; its outfit file holds the shirt.
    const auto storage = root / "data" / "Storage";
    std::string dressed, outfit;
    for (const char* slot : SLOTS) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(std::filesystem::exists(storage / slot)) << "every slot has its file";
        json file = ReadJson(storage / slot);
        EXPECT_EQ(file["PrefabGuid"], "characters-custom");
        const std::string wear = file["wearables"]["bodyWear"]["guid"];
        ASSERT_EQ(wear.rfind("BodyWear/", 0), 0u) << file.dump();
        json outfitFile = ReadJson(storage / wear);
        if (outfitFile.value("shirt", "") == "characters-sprite-shirtred") {
            EXPECT_TRUE(dressed.empty()) << "a second dressed slot: " << dressed;
            dressed = slot;
            outfit = wear;
            EXPECT_EQ(outfitFile["RUHand"], "characters-sprite-sleevered");
            EXPECT_EQ(file["skin"]["hairHandler"]["backHair"], "none") << file.dump();
            EXPECT_EQ(file["skin"]["hairHandler"]["foreHair"], "none");
        } else {
            EXPECT_FALSE(outfitFile.contains("shirt")) << outfitFile.dump();
        }
    }
    ASSERT_FALSE(dressed.empty());

    // The palette's files, written with the slot's: its state names the same outfit; the creator's
    // scene records no scene tab; the custom tab lists the five slots.
    json states = ReadJson(storage / "CharacterPalette.json");
    ASSERT_TRUE(states.contains(dressed)) << states.dump();
    EXPECT_EQ(states[dressed]["wearables"]["bodyWear"]["guid"], outfit);
    json tabs = ReadJson(storage / "SystemTabs.json");
    EXPECT_FALSE(tabs.contains("CharacterCreator")) << tabs.dump();
    json favourites = ReadJson(storage / "FavouritesTab.json");
    ASSERT_EQ(favourites.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(favourites[i], SLOTS[i]);

    // In the playroom the heart tab shows the five, one in the red shirt.
    EXPECT_EQ(dump["activeScene"], "Room");
    std::vector<std::string> shirts = StripShirts(dump);
    EXPECT_EQ(shirts.size(), 5u);
    EXPECT_EQ(std::count(shirts.begin(), shirts.end(), "Assets/Wear/ShirtRed.svg"), 1) << ::testing::PrintToString(shirts);

    // A second run, straight into the creator's scene: the slot comes back from its file dressed.
    IOScrollingObject::_camPositions.clear();
    ASSERT_TRUE(Run({.frames = 150,
                     .dump = "dump2.json",
                     .log = "",
                     .extra = {"--scene", "CharacterCreator", "--config",
                               R"({"CharacterCreator": true, "sceneId": "CharacterCreator"})"}}));
    EXPECT_EQ(dump["activeScene"], "CharacterCreator");
    shirts = StripShirts(dump);
    EXPECT_EQ(shirts.size(), 5u);
    EXPECT_EQ(std::count(shirts.begin(), shirts.end(), "Assets/Wear/ShirtRed.svg"), 1) << ::testing::PrintToString(shirts);
    EXPECT_EQ(ReadJson(storage / dressed)["wearables"]["bodyWear"]["guid"], outfit) << "the file was not made anew";
}

// The home screen's wardrobe button enters through the navigator, so the creator's host is set up
// and the palette bound: the switch then opens the dressing room.
TEST_F(CreatorGameTest, TheHomeScreensButtonEntersTheCreatorThroughTheNavigator)
{
    IOScrollingObject::_camPositions.clear();
    // The scripted visit's first taps: consent, the wardrobe button, the wardrobe.
    ASSERT_TRUE(Run({.script = scripted_run::Script("creator"), .frames = 340}));
    EXPECT_EQ(dump["activeScene"], "CharacterCreator");
    const json* host = dump_reading::FindObject(dump, "CharacterCreator");
    ASSERT_NE(host, nullptr);
    bool creatorView = false, paletteBound = false;
    for (const auto& c : (*host)["components"])
        if (c["type"] == "CharacterCreatorInteractiveSystem") {
            creatorView = c["fields"]["IsCreatorMode"].get<bool>();
            paletteBound = c["fields"]["palette"].is_object();
        }
    EXPECT_TRUE(paletteBound);
    EXPECT_TRUE(creatorView) << "the wardrobe opened the dressing room";
}

} // namespace
