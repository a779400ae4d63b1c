// The kitchen's drinks end to end: the kitchen script's second visit puts a glass under the sink's tap
// and turns the water on and off, puts a second glass into the juice machine's slot, juices the orange
// from the plate into it and holds it to the kid's mouth until it is drunk, then sets it down.
#include <gtest/gtest.h>

#include "scripted_run.h"

namespace {

using dump_reading::FindObject;
using nlohmann::json;

// The glass's picture sizes: a filler 0.5 tall inside a mask 0.6 tall, both centred.
constexpr float FILLER_HALF = 0.25f;
constexpr float MASK_HALF = 0.3f;

class LiquidsGameTest : public scripted_run::ScriptedRunTest {
protected:
    // The kitchen script run to `frames` on fresh data; `dump` is its last frame's.
    void Run(int frames)
    {
        scripted_run::ScriptedRunTest::Run(
            {.script = scripted_run::Script("kitchen"), .frames = frames, .freshData = true});
    }

    // Null where the object or the component is missing, so a lookup on it fails its expectation.
    static json FieldsOf(const json* object, const std::string& type)
    {
        const json* fields = dump_reading::FieldsOf(object, type);
        return fields ? *fields : json();
    }
    // The filler's colour of the glass at `path`.
    static json Colour(const json& dump, const std::string& path)
    {
        return FieldsOf(FindObject(dump, path + "/filler"), "SpriteRenderer")["color"];
    }
    // How far the mask's bottom lies above the filler's bottom: -0.6 empty (its top at the filler's
    // bottom), 0 full.
    static float Level(const json& dump, const std::string& path)
    {
        const json* filler = FindObject(dump, path + "/filler");
        const json* mask = FindObject(dump, path + "/Mask");
        if (!filler || !mask)
            return 1e9f;
        return ((*mask)["position"][1].get<float>() - MASK_HALF) - ((*filler)["position"][1].get<float>() - FILLER_HALF);
    }
};

const json BLUE = json::array({0, 0, 1, 1});
const json CLEAR = json::array({0, 0, 0, 0});

TEST_F(LiquidsGameTest, TheJuicedGlassIsOrangeAndFullInTheSlotBeforeTheKidDrinks)
{
    Run(2098);
    ASSERT_FALSE(dump.is_null());
    EXPECT_EQ(dump["activeScene"], "Kitchen");
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template and sound resolves";
    EXPECT_NE(log.find("Glass2 handled By Slot"), std::string::npos);
    EXPECT_NE(log.find("liquidColor = RGBA(1.000, 0.500, 0.000, 1.000)"), std::string::npos);

    const std::string glass = "Kitchen/JuiceMachine/Slot/Glass2";
    ASSERT_NE(FindObject(dump, glass), nullptr) << "kept by the slot";
    const json orange = json::array({1, 0.5, 0, 1});
    EXPECT_EQ(Colour(dump, glass), orange);
    EXPECT_NEAR(Level(dump, glass), 0, 0.011) << "filled: the mask's bottom at the filler's";
    EXPECT_EQ(FieldsOf(FindObject(dump, "Kitchen/JuiceMachine/Juicer/Juice_controller/Juice_falling"), "SpriteRenderer")["color"],
              orange);
}

TEST_F(LiquidsGameTest, TheTapColoursTheGlassUnderItAndTheKidDrinksTheJuiceEmpty)
{
    Run(2283);
    ASSERT_FALSE(dump.is_null());
    EXPECT_EQ(log.find("Not found"), std::string::npos);

    // Under the tap, which was turned on and off: blue, the level untouched (a tap only colours).
    const json* under = FindObject(dump, "Kitchen/DrinksShelf/Glass1");
    ASSERT_NE(under, nullptr);
    EXPECT_NEAR((*under)["position"][0].get<float>(), -4.76f, 0.05f);
    EXPECT_EQ(Colour(dump, "Kitchen/DrinksShelf/Glass1"), BLUE);
    EXPECT_NEAR(Level(dump, "Kitchen/DrinksShelf/Glass1"), -2 * MASK_HALF, 1e-3);
    const json* water = FindObject(dump, "Kitchen/Sink/Water");
    ASSERT_NE(water, nullptr);
    EXPECT_FALSE((*water)["activeSelf"].get<bool>()) << "turned off again";

    // Drunk at the mouth: clear, the mask's top gone below the filler's bottom; then set down.
    const std::string drunk = "Kitchen/Glass2";
    ASSERT_NE(FindObject(dump, drunk), nullptr) << "on the floor";
    EXPECT_EQ(Colour(dump, drunk), CLEAR);
    EXPECT_LT(Level(dump, drunk), -2 * MASK_HALF);
    EXPECT_GT(Level(dump, drunk), -2 * MASK_HALF - 0.02f) << "one step past empty, no more";

    // Untouched, clear and empty whatever its picture showed; the orange came back to its plate.
    EXPECT_EQ(Colour(dump, "Kitchen/DrinksShelf/Glass3"), CLEAR);
    EXPECT_NEAR(Level(dump, "Kitchen/DrinksShelf/Glass3"), -2 * MASK_HALF, 1e-3);
    EXPECT_NE(FindObject(dump, "Kitchen/Plate/Orange"), nullptr);

    // The garden tap outside holds its spray.
    EXPECT_FALSE(FieldsOf(FindObject(dump, "Kitchen/GardenTap"), "LakeTap")["waterTap"].is_null());
    EXPECT_FALSE(FieldsOf(FindObject(dump, "Kitchen/GardenTap/Water"), "ParticleSystem").is_null());
}

} // namespace
