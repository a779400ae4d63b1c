// The pony and the puppy end to end: the runner on the shipped content enters the character room,
// seats the naked character on the pony, holds the pony for 2 s, puts the puppy into the rider's
// hand, opens the animation selector with the palette's dance button, picks a dance (the puppy
// goes out of sight in a puff), then "Idle" from the faces (it comes back), and closes the window
// with a press on the wall.
#include <gtest/gtest.h>

#include "scripted_run.h"

namespace {

using dump_reading::FieldsOf;
using dump_reading::FindObject;
using nlohmann::json;

const std::string ROOM = "CharacterRoom";
const std::string RIDER = ROOM + "/Pony/BackSeat/Naked";

struct Visited {
    json dump;
    std::string log;
};

class AnimalsGameTest : public scripted_run::ScriptedRunTest {
protected:
    // The scripted visit up to `frames`, in a data folder of its own.
    Visited Visit(int frames)
    {
        Run({.script = scripted_run::Script("animals"), .frames = frames, .freshData = true});
        return {dump, log};
    }
};

TEST_F(AnimalsGameTest, ARiderOnThePonyDancesWithThePuppyOutOfSightAndGetsItBackOnIdle)
{
    // ---- just after the dance was picked
    const Visited dancing = Visit(643);
    ASSERT_EQ(dancing.dump["activeScene"], "Characters");
    EXPECT_EQ(dancing.log.find("Not found"), std::string::npos) << "every template resolves";
    EXPECT_EQ(dancing.log.find("Handled Exception"), std::string::npos);
    EXPECT_NE(dancing.log.find("Placed_On_Four_Legged   Name  BackSeatEntity   Naked\n"), std::string::npos);

    // The rider sits at the saddle's origin.
    const json* seat = FindObject(dancing.dump, ROOM + "/Pony/BackSeat");
    const json* rider = FindObject(dancing.dump, RIDER);
    ASSERT_TRUE(seat && rider);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR((*rider)["position"][i].get<float>(), (*seat)["position"][i].get<float>(), 1e-3f);
    EXPECT_FALSE((*FieldsOf(seat, "FourLeggedBackSeat"))["child"].is_null());

    // Held 2 s without a drag, the pony performed: its trick's stars show while "exercise_1" plays.
    const json* pony = FieldsOf(FindObject(dancing.dump, ROOM + "/Pony"), "FourLeggedBehaviour");
    ASSERT_TRUE(pony);
    EXPECT_GT((*pony)["time"].get<float>(), 1.5f);
    EXPECT_FALSE((*pony)["dragged"].get<bool>());
    const json* stars = FindObject(dancing.dump, ROOM + "/Pony/Tricks/Stars");
    ASSERT_TRUE(stars);
    EXPECT_TRUE((*stars)["activeSelf"].get<bool>());

    // The dance: the seated rider's posture plays it, and the puppy in its hand is hidden.
    const json* sitting = FieldsOf(FindObject(dancing.dump, RIDER + "/States/Sit"), "CharacterState");
    ASSERT_TRUE(sitting);
    EXPECT_TRUE((*sitting)["IsDoingSpecialAnimation"].get<bool>());
    EXPECT_EQ((*sitting)["specialAnimationName"], "Dance_Hip_01");
    const json* puppy = FindObject(dancing.dump, RIDER + "/L_Hand/Puppy");
    const json* hand = FieldsOf(FindObject(dancing.dump, RIDER + "/L_Hand"), "CharacterHand");
    ASSERT_TRUE(puppy && hand);
    EXPECT_FALSE((*puppy)["activeSelf"].get<bool>());
    EXPECT_FALSE((*hand)["hiddenChild"].is_null());
    // The palette's puff where the hand hid it, for a second.
    const json* puff = FindObject(dancing.dump, "PoofEffect(Clone)");
    const json* handObject = FindObject(dancing.dump, RIDER + "/L_Hand");
    ASSERT_TRUE(puff) << "the puff of the palette's selector";
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR((*puff)["position"][i].get<float>(), (*handObject)["position"][i].get<float>(), 1e-3f);
    const json* window = FindObject(dancing.dump, RIDER + "/AnimationSelectorWindow(Clone)/Canvas");
    ASSERT_TRUE(window) << "the window opened beside the rider";
    EXPECT_TRUE((*window)["activeSelf"].get<bool>());

    // ---- after "Idle" and a press on the wall
    const Visited back = Visit(743);
    EXPECT_EQ(back.log.find("Handled Exception"), std::string::npos);
    const std::size_t dance = back.log.find("anim = Dance_Hip_01\n");
    ASSERT_NE(dance, std::string::npos);
    EXPECT_NE(back.log.find("anim = Idle\n", dance), std::string::npos);
    sitting = FieldsOf(FindObject(back.dump, RIDER + "/States/Sit"), "CharacterState");
    ASSERT_TRUE(sitting);
    EXPECT_FALSE((*sitting)["IsDoingSpecialAnimation"].get<bool>());
    puppy = FindObject(back.dump, RIDER + "/L_Hand/Puppy");
    hand = FieldsOf(FindObject(back.dump, RIDER + "/L_Hand"), "CharacterHand");
    ASSERT_TRUE(puppy && hand);
    EXPECT_TRUE((*puppy)["activeSelf"].get<bool>()) << "the puppy is back in the hand";
    EXPECT_FALSE((*hand)["child"].is_null());
    EXPECT_TRUE((*hand)["hiddenChild"].is_null());
    window = FindObject(back.dump, RIDER + "/AnimationSelectorWindow(Clone)/Canvas");
    ASSERT_TRUE(window);
    EXPECT_FALSE((*window)["activeSelf"].get<bool>()) << "closed by the press";
}

} // namespace
