// The shop end to end: the runner on the real content with the shop script enters the shop from the
// home screen, draws on the specials board in red, picks the blue chalk and draws again, rubs part of
// the blue line out with the duster, belts a box off the end of the till, weighs the cereal and
// dispenses a bottle and a ticket. A second visit puts a tin on the counter and leaves, which saves it.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/texture2d.h"
#include "objects/drawing_board.h"

#include "scripted_run.h"

namespace {

using dump_reading::FieldsOf;
using dump_reading::FindObject;
using dump_reading::ReadJson;
using dump_reading::ReadText;
using scripted_run::Script;

using nlohmann::json;

class ShopGameTest : public scripted_run::ScriptedRunTest {};

TEST_F(ShopGameTest, TheScriptedShopDrawsBeltsWeighsAndDispenses)
{
    // The runner kept: the board's pixels are read from its world.
    ASSERT_TRUE(Run({.script = Script("shop"), .frames = 723, .keepRunner = true}));
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template and sound resolves";
    EXPECT_NE(log.find("BLUE is Selected"), std::string::npos);
    EXPECT_NE(log.find("Box handled By Belt"), std::string::npos);

    EXPECT_EQ(dump["activeScene"], "Shop");
    // The cereal, 1.26 wide, on the scales.
    const json* readout = FindObject(dump, "Shop/Scales/Readout/Text");
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ((*FieldsOf(*readout, "Text"))["text"], "25.00");
    EXPECT_NE(FindObject(dump, "Shop/Scales/Cereal"), nullptr);
    // The box rode off the right end of the belt (-6.5 .. -1.5) and came down on the counter at the
    // belt's bottom (-0.9) + 0.3, a box of 0.8 standing with its middle at -0.2.
    const json* box = FindObject(dump, "Shop/Box");
    ASSERT_NE(box, nullptr) << "back under the host, off the belt";
    EXPECT_GT((*box)["position"][0].get<float>(), -1.5f + 0.5f);
    EXPECT_LT((*box)["position"][0].get<float>(), 0.2f);
    EXPECT_NEAR((*box)["position"][1].get<float>(), -0.2f, 1e-3);
    const json* belt = FindObject(dump, "Shop/Belt");
    ASSERT_NE(belt, nullptr);
    EXPECT_TRUE((*FieldsOf(*belt, "IOConveyorBelt"))["list"].empty());
    // One bottle waits on the dispenser, one ticket below the machine.
    EXPECT_NE(FindObject(dump, "Shop/Machines/BottleDispenser/bottle"), nullptr);
    EXPECT_NE(FindObject(dump, "Shop/Machines/TicketMachine/ticket"), nullptr);

    // The board's pixels (512 x 256, 100 a unit, centred at (-4.2, 2.55)): the red line along row 193
    // from column 76 to 376; the blue one along row 73 from 76, rubbed out from column 319 on, where
    // the duster went (1.7 above the finger, 13 columns wide).
    auto* board = runner->world().FindObjectOfType<Core::Entities::Drawable>();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->CanvasTexture());
    const engine::Texture2D& pixels = *board->CanvasTexture();
    ASSERT_EQ(pixels.width(), 512);
    const engine::Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, blank = engine::Color32::From(board->Reset_Colour);
    struct Case {
        int x, y;
        engine::Color32 expected;
    };
    const Case cases[] = {
        {80, 193, red}, {250, 193, red}, {372, 193, red}, {250, 198, blank}, {390, 193, blank},
        {80, 73, blue}, {300, 73, blue}, {330, 73, blank}, {420, 73, blank}, {450, 200, blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        engine::Color32 p = pixels.GetPixel32(c.x, c.y);
        EXPECT_EQ(p, c.expected) << int(p.r) << " " << int(p.g) << " " << int(p.b);
    }
    EXPECT_EQ(board->Pen_Colour, engine::Color(0, 0, 1, 1)) << "the duster gave the blue pen back";
}

TEST_F(ShopGameTest, WhatIsLeftOnTheCounterIsSavedWhenTheShopIsLeft)
{
    // The first visit accepts the consent on the home screen and leaves at once.
    ASSERT_TRUE(Run({.script = Script("shop"), .frames = 183, .log = "first.log"}));
    const std::string visit = (root / "visit.json").string();
    std::ofstream(visit) << R"([{"frame": 143, "type": "down", "pointer": 0, "x": 1480, "y": 460, "screen": true},
        {"frame": 144, "type": "up", "pointer": 0, "x": 1480, "y": 460, "screen": true},
        {"frame": 273, "type": "down", "pointer": 0, "x": -1.8, "y": -2.65},
        {"frame": 277, "type": "drag", "pointer": 0, "x": -1, "y": -2.2},
        {"frame": 281, "type": "drag", "pointer": 0, "x": -0.6, "y": -1.75},
        {"frame": 323, "type": "up", "pointer": 0, "x": -0.6, "y": -1.75},
        {"frame": 383, "type": "back"}])";
    ASSERT_TRUE(Run({.script = visit, .frames = 443, .log = "second.log"}));
    json saved = ReadJson(root / "data" / "Storage" / "Shop.json");
    const json* tin = nullptr;
    for (const auto& item : saved["items"])
        if (item.value("guid", "") == "shop-tin")
            tin = &item;
    ASSERT_NE(tin, nullptr) << saved.dump();
    EXPECT_NEAR((*tin)["pos"][0].get<float>(), -0.6f, 0.1f);
    EXPECT_NEAR((*tin)["pos"][1].get<float>(), -0.25f, 0.1f) << "on the counter top";
    EXPECT_EQ(saved["items"].size(), 3u) << "the box, the cereal and the tin; the machines are the scene's";
    EXPECT_EQ(ReadText(root / "second.log").find("Not found"), std::string::npos);
}

} // namespace
