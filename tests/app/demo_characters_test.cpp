// The character room end to end: the runner on the shipped content enters it from the first scene
// (without a scene id), puts a ball into the adult's hand and the baby into the kid's, drops a block
// over the naked character, and walks the kid away with the baby.
#include <gtest/gtest.h>

#include <cmath>

#include "scripted_run.h"

namespace {

using dump_reading::FieldsOf;
using dump_reading::FindObject;

using nlohmann::json;

class CharacterRoomTest : public scripted_run::ScriptedRunTest {};

TEST_F(CharacterRoomTest, TheScriptedVisitPutsToysAndTheBabyIntoHandsAndABlockBeforeTheFeet)
{
    ASSERT_TRUE(Run({.script = scripted_run::Script("characters"), .frames = 643}));
    EXPECT_EQ(log.find("Not found"), std::string::npos) << "every template resolves";
    EXPECT_EQ(log.find("Handled Exception"), std::string::npos);

    EXPECT_EQ(dump["activeScene"], "Characters");

    // The ball sits in the adult's left fist, and the hand knows it holds it.
    const json* ball = FindObject(dump, "CharacterRoom/Adult/L_Hand/Ball");
    const json* hand = FindObject(dump, "CharacterRoom/Adult/L_Hand");
    ASSERT_TRUE(ball && hand);
    EXPECT_NEAR((*ball)["position"][0].get<float>(), (*hand)["position"][0].get<float>(), 1e-3f);
    EXPECT_NEAR((*ball)["position"][1].get<float>(), (*hand)["position"][1].get<float>(), 1e-3f);
    const json* held = FieldsOf(*hand, "CharacterHand");
    ASSERT_TRUE(held);
    EXPECT_FALSE((*held)["child"].is_null());
    EXPECT_FLOAT_EQ((*held)["layerWeight"].get<float>(), 1);

    // The kid went where the finger took it, the baby in its right hand all the way.
    const json* kid = FindObject(dump, "CharacterRoom/Kid");
    const json* baby = FindObject(dump, "CharacterRoom/Kid/R_Hand/Baby");
    ASSERT_TRUE(kid && baby);
    EXPECT_NEAR((*kid)["position"][0].get<float>(), -1.0f, 0.05f);
    EXPECT_NEAR((*kid)["position"][1].get<float>(), -5.8f, 0.05f);
    EXPECT_EQ(FindObject(dump, "CharacterRoom/Baby"), nullptr);

    // The block released over the naked character fell to just in front of its feet: its bottom 0.1
    // below theirs (the block stands turned by 15 degrees, so its box is cos + sin high), and nearer.
    const json* naked = FindObject(dump, "CharacterRoom/Naked");
    const json* block = FindObject(dump, "CharacterRoom/Block");
    ASSERT_TRUE(naked && block);
    const float feet = (*naked)["position"][1].get<float>();
    const float halfHeight = (std::cos(15 * 3.14159265f / 180) + std::sin(15 * 3.14159265f / 180)) / 2;
    EXPECT_NEAR((*block)["position"][1].get<float>(), feet - 0.1f + halfHeight, 1e-3f);
    EXPECT_LT((*block)["position"][2].get<float>(), (*naked)["position"][2].get<float>());
}

} // namespace
