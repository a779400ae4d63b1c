// Dressing up in the character room end to end: the runner on the shipped content puts the hat and
// the glasses on the adult, swaps its outfit (the old one falls at its feet, the new one shown on the
// mannequin while dragged), crowns the naked character and takes the crown off again.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "scripted_run.h"

namespace {

using dump_reading::FieldsOf;
using dump_reading::FindObject;
using nlohmann::json;

constexpr const char* ADULT = "CharacterRoom/Adult";
constexpr const char* ADULT_HEAD = "CharacterRoom/Adult/Rig/Body_Transform/Body_Anim/Head";
constexpr const char* ADULT_BODY = "CharacterRoom/Adult/Rig/Body_Transform/Body_Anim";
constexpr const char* NAKED = "CharacterRoom/Naked";

std::string SpriteOf(const json& dump, const std::string& path, const char* type = "SpriteRenderer")
{
    const json* f = FieldsOf(FindObject(dump, path), type);
    return f && (*f)["sprite"].is_object() ? (*f)["sprite"]["asset"].get<std::string>() : std::string("<none>");
}

// The colours of every sprite renderer below `path`, by object path.
std::map<std::string, std::vector<float>> ColoursBelow(const json& dump, const std::string& path)
{
    std::map<std::string, std::vector<float>> out;
    for (const auto& s : dump["scenes"])
        for (const auto& o : s["objects"]) {
            const std::string p = o["path"];
            if (p.rfind(path + "/", 0) != 0 || !o["activeInHierarchy"].get<bool>())
                continue;
            for (const auto& c : o["components"])
                if (c["type"] == "SpriteRenderer" || c["type"] == "SpriteMeshRenderer")
                    out[p] = c["fields"]["color"].get<std::vector<float>>();
        }
    return out;
}

class WearablesGameTest : public scripted_run::ScriptedRunTest {
protected:
    // The script replayed for `frames` frames on fresh data; the dump and the log of that run.
    json Run(int frames, std::string* log = nullptr)
    {
        scripted_run::ScriptedRunTest::Run(
            {.script = scripted_run::Script("wearables"), .frames = frames, .freshData = true});
        if (log)
            *log = this->log;
        return dump;
    }
};

TEST_F(WearablesGameTest, HatGlassesAndANewOutfitGoOnTheAdultAndTheOldOutfitFallsAtItsFeet)
{
    std::string log;
    const json dump = Run(743, &log);
    EXPECT_EQ(dump["activeScene"], "Characters");
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template resolves";
    EXPECT_EQ(log.find("Handled Exception"), std::string::npos);
    EXPECT_EQ(log.find("BodyWear is missing"), std::string::npos) << "every dressed character starts in its outfit";

    const json* hat = FindObject(dump, std::string(ADULT_HEAD) + "/HeadWearPlaceholder/Hat");
    const json* glasses = FindObject(dump, std::string(ADULT_HEAD) + "/EyeWearPlaceholder/Glasses");
    ASSERT_TRUE(hat && glasses);
    const json* placeholder = FindObject(dump, std::string(ADULT_HEAD) + "/HeadWearPlaceholder");
    EXPECT_NEAR((*hat)["position"][0].get<float>(), (*placeholder)["position"][0].get<float>(), 1e-3f) << "moved home";
    EXPECT_NEAR((*hat)["position"][1].get<float>(), (*placeholder)["position"][1].get<float>(), 1e-3f);
    EXPECT_EQ((*FieldsOf(hat, "SpriteRenderer"))["sortingOrder"], 3) << "the placeholder's order";

    // The red outfit is worn: hidden inside, its parts on the body.
    const json* red = FindObject(dump, std::string(ADULT) + "/RedOutfit");
    ASSERT_TRUE(red);
    EXPECT_FALSE((*red)["activeSelf"].get<bool>());
    EXPECT_EQ(SpriteOf(dump, std::string(ADULT_BODY) + "/Torso"), "Assets/Wear/ShirtRed.svg");
    EXPECT_EQ(SpriteOf(dump, std::string(ADULT_BODY) + "/RightFoot"), "Assets/Wear/ShoeRed.svg");
    EXPECT_EQ(SpriteOf(dump, std::string(ADULT_BODY) + "/Hips"), "Assets/Wear/BeltRed.svg");
    const json* cape = FieldsOf(FindObject(dump, std::string(ADULT_BODY) + "/Cape"), "SpriteMeshRenderer");
    ASSERT_TRUE(cape);
    EXPECT_EQ((*cape)["spriteMesh"]["asset"], "Assets/Wear/Cape.spritemesh");

    // The blue one lies folded just before the adult's feet.
    const json* blue = FindObject(dump, "CharacterRoom/BlueOutfit");
    const json* adult = FindObject(dump, ADULT);
    ASSERT_TRUE(blue && adult);
    EXPECT_TRUE((*blue)["activeSelf"].get<bool>());
    EXPECT_NEAR((*blue)["position"][0].get<float>(), (*adult)["position"][0].get<float>(), 1e-3f);
    EXPECT_NEAR((*blue)["position"][1].get<float>() - 0.45f, (*adult)["position"][1].get<float>() - 0.1f, 1e-3f)
        << "its bottom 0.1 below the feet";
    EXPECT_EQ(SpriteOf(dump, "CharacterRoom/BlueOutfit"), "Assets/Wear/FoldedBlue.svg");
    EXPECT_EQ(FindObject(dump, "CharacterRoom/BlueOutfit/Mannequin(Clone)"), nullptr);

    // The crown is off and lies on the floor; the naked character is fully seen again.
    const json* crown = FindObject(dump, "CharacterRoom/Crown");
    ASSERT_TRUE(crown);
    EXPECT_NEAR((*crown)["position"][0].get<float>(), 6, 0.05f);
    EXPECT_EQ((*FieldsOf(crown, "SpriteRenderer"))["sortingOrder"], 0);
    for (const auto& [path, colour] : ColoursBelow(dump, NAKED))
        EXPECT_EQ(colour, (std::vector<float>{1, 1, 1, 1})) << path;
}

TEST_F(WearablesGameTest, TheDraggedOutfitShowsOnTheMannequinAndTheCrownFadesItsWearerButTheEyes)
{
    // Half-way through the outfit's drag.
    const json dragged = Run(423);
    const json* outfit = FindObject(dragged, "CharacterRoom/RedOutfit");
    const json* figure = FindObject(dragged, "CharacterRoom/RedOutfit/Mannequin(Clone)");
    ASSERT_TRUE(outfit && figure);
    EXPECT_EQ(SpriteOf(dragged, "CharacterRoom/RedOutfit"), "<none>") << "its own picture hidden";
    EXPECT_EQ((*figure)["position"], (*outfit)["position"]) << "the figure follows it";
    EXPECT_EQ(SpriteOf(dragged, "CharacterRoom/RedOutfit/Mannequin(Clone)/shirt"), "Assets/Wear/ShirtRed.svg");
    EXPECT_EQ(SpriteOf(dragged, "CharacterRoom/RedOutfit/Mannequin(Clone)/lowerBody"), "Assets/Wear/BeltRed.svg");

    // Crowned and faded out: everything but the crown and the eyes.
    const json crowned = Run(593);
    ASSERT_TRUE(FindObject(crowned, "CharacterRoom/Naked/Rig/Body_Transform/Body_Anim/Head/HeadWearPlaceholder/Crown"));
    const auto colours = ColoursBelow(crowned, NAKED);
    ASSERT_FALSE(colours.empty());
    for (const auto& [path, colour] : colours) {
        const bool kept = path.find("/Crown") != std::string::npos || path.ends_with("eyeball_anim") || path.ends_with("eyelid_anim");
        EXPECT_EQ(colour, kept ? (std::vector<float>{1, 1, 1, 1}) : (std::vector<float>{1, 1, 1, 0})) << path;
    }
}

} // namespace
