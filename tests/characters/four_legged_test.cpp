// The rideable animal (its saddle, its mouth, the press that makes it perform, what it stops at its
// feet) and the pet that goes into a hand.

#include "character_support.h"
#include "characters/character/four_legged.h"
#include "core/framework/asset_loader.h"

using chartest::CharacterTest;
using chartest::Snack;
using engine::JsonNode;
using engine::Vector3;

namespace {

// States of their own for what the animal is told to play.
const char* ANIMAL_CONTROLLER = R"({
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "length": 2, "loop": true},
    {"name": "exercise_1", "length": 2, "loop": true},
    {"name": "Ridden", "length": 2, "loop": true},
    {"name": "Eat", "length": 1, "loop": false}]}]
})";

// Each test first calls BuildHost, then creates its objects, then calls Attach. Load and a few
// steps follow wherever a running scene is needed. Animals come from MakeAnimal, so the state
// names the tests compare are those in ANIMAL_CONTROLLER.
class AnimalTest : public CharacterTest {
protected:
    AnimalTest() { animalController = engine::AnimatorController::FromJson(ANIMAL_CONTROLLER, "Animal.controller"); }

    // Animal units: the body box is 6 x 4 standing on the object's origin; the saddle is at height 4
    // and the mouth at the head, (3, 3.5), both a little in front of the body.
    FourLeggedBehaviour* MakeAnimal(const std::string& name, Vector3 at)
    {
        auto* animal = Add<FourLeggedBehaviour>(name, at, {6, 4});
        // Lifts the 4-high box by half its height, so its bottom is at the object's origin. An
        // animal placed at y = -4 therefore covers y from -4 to 0, and the press point and feet
        // height used below depend on that.
        animal->object()->GetComponent<engine::BoxCollider2D>()->SetOffset({0, 2});
        animal->Category = "Animals";
        animal->SetGUID("guid-" + name);
        auto* animator = Child(animal->object(), "Rig", {0, 0, 0})->AddComponent<engine::Animator>();
        animator->SetController(animalController);
        animal->animator = animator;
        // SeatOf and MouthOf find these two children by the names "BackSeat" and "Mouth", so a
        // name changed here has to change there too.
        auto* seat = Add<FourLeggedBackSeat>(animal->object(), "BackSeat", {0, 4, -0.1f}, {2, 1});
        // Has to name a state in ANIMAL_CONTROLLER, because the tests read it back through
        // Playing. The same goes for "Eat" on the mouth.
        seat->AnimStateAfterSitting = "Ridden";
        auto* mouth = Add<FourLeggedMouth>(animal->object(), "Mouth", {3, 3.5f, -0.2f}, {0.8f, 0.6f});
        mouth->AnimStateOnEating = "Eat";
        mouth->eatingAnimation = Child(mouth->object(), "Chewing", {0, 0, 0});
        return animal;
    }

    // Works only on an animal built by MakeAnimal: the result of Find is dereferenced at once,
    // with no check for a missing child.
    static FourLeggedBackSeat* SeatOf(FourLeggedBehaviour& a)
    {
        return a.object()->transform().Find("BackSeat")->object()->GetComponent<FourLeggedBackSeat>();
    }
    static FourLeggedMouth* MouthOf(FourLeggedBehaviour& a)
    {
        return a.object()->transform().Find("Mouth")->object()->GetComponent<FourLeggedMouth>();
    }
    static std::string Playing(const FourLeggedBehaviour& a) { return a.animator->GetCurrentStateName(); }

    std::shared_ptr<engine::AnimatorController> animalController;
};

TEST_F(AnimalTest, ACharacterRidesTheSaddleAtItsOriginAndTheAnimalPlaysItsRiddenState)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    auto* adult = MakeCharacter("Adult", {-10, -4, 0});
    Attach();
    Load();
    Steps(2);
    FourLeggedBackSeat* seat = SeatOf(*horse);
    ASSERT_EQ(seat->id, ID::FOUR_LEGGED_BACKSEAT);
    ASSERT_EQ(seat->FourLegged(), horse) << "bound when the animal was registered";
    // An odd scale before sitting gives the later check for (1, 1, 1) something to prove.
    adult->SetLocalScale({1.5f, 1.5f, 1});

    // The capture has to exist before the interaction, since the lines looked for below are
    // written while it runs.
    engine::LogCapture log;
    adult->SimulateInteractionWith(seat);
    EXPECT_EQ(seat->Child(), adult);
    EXPECT_EQ(adult->transform().parent(), &seat->transform());
    EXPECT_TRUE(log.HasLine("Placed_On_Four_Legged   Name  BackSeatEntity   Adult"));
    EXPECT_EQ(Playing(*horse), "Ridden");
    // The character reset first ("Idle"), then sat.
    EXPECT_TRUE(log.HasLine("anim = Idle"));
    EXPECT_EQ(StateOf(*adult), "Sit");
    // At 0.05 s a step this is 1.5 s, time for the rider to settle on the seat's origin before its
    // local position is read.
    Steps(30);
    EXPECT_NEAR(adult->LocalPosition().x, 0, 1e-4f);
    EXPECT_NEAR(adult->LocalPosition().y, 0, 1e-4f);
    EXPECT_NEAR(adult->LocalPosition().z, 0, 1e-4f);
    EXPECT_EQ(adult->LocalRotation(), engine::Quaternion::Identity());
    EXPECT_EQ(adult->LocalScale(), (Vector3{1, 1, 1}));

    // It rides along.
    horse->transform().SetPosition({4, -4, 0});
    // No step runs after the horse is moved, so the rider follows through parenting alone: horse x
    // 4, plus seat x 0, plus rider x 0.
    EXPECT_NEAR(adult->Position().x, 4, 1e-4f);

    // The seat writes its rider's template; a rider that resolves to nothing is logged and skipped.
    EXPECT_EQ(seat->ToJSON().ToString(), R"({"child":"guid-Adult"})");
    seat->FromJSON(JsonNode::Parse(R"({"child":"no-such-rider"})").node);
    EXPECT_TRUE(log.HasLine("no-such-rider Not found"));
    // The failed lookup must not empty the saddle: the rider from before is still seated.
    EXPECT_EQ(seat->Child(), adult);
    EXPECT_FALSE(seat->OnObstructInteractee(adult));
}

// The shipped characters bundle: a saved rider comes back from its template.
class AnimalWithContent : public chartest::WithShippedContent<AnimalTest> {};

// No character stands in this scene, so the id in the JSON can only be met by creating one from
// the loaded bundle.
TEST_F(AnimalWithContent, ASavedRiderIsMadeFromItsTemplateAndSeatedAtOnce)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    Attach();
    auto* loader = world.CreateObject("Loader")->AddComponent<AssetLoader>();
    // The bundle list is set before Init, and both come before FromJSON, which needs the character
    // templates.
    loader->requiredAssetBundles = {"characters"};
    loader->Init();
    Load();
    Steps(2);
    FourLeggedBackSeat* seat = SeatOf(*horse);
    engine::LogCapture log;
    seat->FromJSON(JsonNode::Parse(R"({"child":"characters-kid"})").node);
    // The cast gives null for an empty seat as well as for a child of another type, so the one
    // assertion after it covers both.
    auto* rider = dynamic_cast<CharacterBehaviour*>(seat->Child());
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->object()->name(), "Kid");
    EXPECT_EQ(rider->transform().parent(), &seat->transform());
    // Nothing has stepped since FromJSON, so the position, the registration and both animation
    // states must have been set inside that call.
    EXPECT_EQ(rider->LocalPosition(), Vector3::Zero()) << "no move: it sits at once";
    EXPECT_TRUE(host->IsRegistered(rider));
    EXPECT_EQ(StateOf(*rider), "Sit");
    EXPECT_EQ(Playing(*horse), "Ridden");
    EXPECT_TRUE(log.HasLine("Placed_On_Four_Legged   Name  BackSeatEntity   Kid"));

    // A second one finds the saddle taken and is let down into the scene.
    seat->FromJSON(JsonNode::Parse(R"({"child":"characters-adult"})").node);
    EXPECT_EQ(seat->Child(), rider);
    // The search is among the host object's children, so finding "Adult" here also shows that it
    // was not left under the seat.
    auto* second = hostObject->transform().Find("Adult");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(host->IsRegistered(second->object()->GetComponent<CharacterBehaviour>()));
}

TEST_F(AnimalTest, TheSaddleRefusesASecondRiderBabiesAndAnimals)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    auto* adult = MakeCharacter("Adult", {-10, -4, 0});
    auto* kid = MakeCharacter("Kid", {-13, -4, 0});
    auto* baby = MakeCharacter<BabyCharacterBehaviour>("Baby", {10, -4, 0});
    auto* pony = MakeAnimal("Pony", {14, -4, 0});
    Attach();
    Load();
    Steps(2);
    FourLeggedBackSeat* seat = SeatOf(*horse);
    // The list type is spelled out because the two pointers have different classes, and a bare
    // braced list could not deduce a common one.
    for (IObject* refused : std::initializer_list<IObject*>{baby, pony}) {
        SCOPED_TRACE(refused->object()->name());
        EXPECT_FALSE(seat->OnHandleInteractee(refused));
        // A refusal has to leave no trace: returning false after already taking the object as a
        // child would fail here.
        EXPECT_NE(refused->transform().parent(), &seat->transform());
    }
    EXPECT_EQ(seat->Child(), nullptr);
    EXPECT_EQ(seat->ToJSON().Exists(), false) << "an empty saddle writes nothing";

    // Asserted rather than expected, since the checks that follow mean nothing unless the adult is
    // seated.
    ASSERT_TRUE(seat->OnHandleInteractee(adult));
    EXPECT_FALSE(seat->OnHandleInteractee(kid));
    EXPECT_EQ(seat->Child(), adult);
    EXPECT_EQ(kid->transform().parent(), &hostObject->transform());
    // The adult is already the seat's child, so a plain "is it occupied" test would turn it away
    // just like the kid. The seat has to tell its own rider from a stranger.
    EXPECT_TRUE(seat->OnHandleInteractee(adult)) << "its own rider, offered again by a release pass, stays";
    EXPECT_EQ(seat->Child(), adult);
}

TEST_F(AnimalTest, ARiderPickedUpLeavesTheSaddleUnscaledAndUpright)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    auto* adult = MakeCharacter("Adult", {-10, -4, 0});
    Attach();
    Load();
    Steps(2);
    FourLeggedBackSeat* seat = SeatOf(*horse);
    ASSERT_TRUE(seat->OnHandleInteractee(adult));
    // Scale and tilt are spoiled after sitting down, so the clean values checked below can only
    // come from the pick-up.
    adult->SetLocalScale({2, 2, 1});
    adult->SetLocalRotation(engine::Quaternion::Euler(0, 0, 25));
    adult->OnSelected(); // a finger takes it
    // No step runs after OnSelected, so the seat must be emptied and the rider handed back to the
    // host object within that call.
    EXPECT_EQ(seat->Child(), nullptr);
    EXPECT_EQ(adult->transform().parent(), &hostObject->transform());
    EXPECT_EQ(adult->LocalScale(), (Vector3{1, 1, 1}));
    EXPECT_EQ(adult->LocalRotation(), engine::Quaternion::Identity());
    EXPECT_TRUE(seat->OnHandleInteractee(adult)) << "free again";
}

TEST_F(AnimalTest, AnAnimalWithoutAHostBindsItsSaddleAndRiderToTheOneAboveIt)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    // The rider is placed under the saddle in the hierarchy and never offered to the seat, so it
    // has to be found there when the animal gets its host.
    auto* rider = MakeCharacter("Adult", {0, 0, 0}, horse->transform().Find("BackSeat")->object());
    Attach();
    FourLeggedBackSeat* seat = SeatOf(*horse);
    // Load is not called in this test, so the animal starts without a host. If it had one already,
    // the checks below would prove nothing.
    ASSERT_EQ(horse->GetISystem(), nullptr);
    // This one call on the animal has to carry the host down to the saddle and on to the rider,
    // which must be registered as well as bound.
    horse->SetParent(nullptr);
    EXPECT_EQ(horse->GetISystem(), host);
    EXPECT_EQ(seat->GetISystem(), host);
    EXPECT_EQ(rider->GetISystem(), host);
    EXPECT_TRUE(host->IsRegistered(rider));
}

// Presses, drags and releases on the animal at the given frames (0.05 s each).
TEST_F(AnimalTest, APressHeldOverOneAndAHalfSecondsWithoutADragMakesTheAnimalPerform)
{
    struct Event {
        // The list is scanned in full at each frame, so events need not be sorted. Two on the same
        // frame would run in list order.
        int frame;
        char kind; // 'd' down, 'm' drag, 'u' up
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        // Index of the last frame. The loop includes frame 0, so 28 makes 29 steps, or 1.45 s,
        // still under the limit, while 33 makes 34 steps, or 1.7 s.
        int frames;
        bool performs;
    };
    const Case cases[] = {
        {"held 1.4 s", {{0, 'd'}}, 28, false},
        {"held 1.65 s", {{0, 'd'}}, 33, true},
        {"dragged after 0.5 s", {{0, 'd'}, {10, 'm'}}, 40, false},
        {"released without a drag: the timer goes on", {{0, 'd'}, {2, 'u'}}, 33, true},
        {"pressed again, then dragged", {{0, 'd'}, {2, 'u'}, {10, 'd'}, {12, 'm'}}, 40, false},
        // Two timers running at once would both count into the one hold time: twice as fast.
        {"pressed again: the hold counts from the second press alone", {{0, 'd'}, {2, 'u'}, {10, 'd'}}, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so no hold time or running timer carries over from the one
        // before.
        BuildHost();
        auto* horse = MakeAnimal("Horse", {0, -4, 0});
        Attach();
        Load();
        Steps(2);
        // The middle of the body box, which spans x -3 to 3 and y -4 to 0. It lies clear of the
        // saddle around y = 0 and the mouth around (3, -0.5).
        const engine::Vector2 at{0, -2};
        // Remembers whether finger 0 is still pressed when the case ends, so that it can be
        // released before the scene is destroyed.
        bool down = false;
        for (int frame = 0; frame <= c.frames; ++frame) {
            for (const Event& e : c.events) {
                if (e.frame != frame)
                    continue;
                if (e.kind == 'd') {
                    // Down must return the animal itself; if something else took the press, the
                    // case would be timing the wrong object.
                    ASSERT_EQ(Down(0, at), horse);
                    down = true;
                } else if (e.kind == 'm') {
                    Drag(0, {at.x + 1, at.y});
                } else {
                    Up(0, at);
                    down = false;
                }
            }
            // Checked before this frame's step. A press at frame 0 has then been held for 26
            // steps, or 1.3 s, and one at frame 10 for 16 steps, or 0.8 s. Two timers adding to
            // the same hold time would make that 1.6 s and start the exercise too early.
            if (frame == 26) {
                EXPECT_NE(Playing(*horse), "exercise_1") << "not before 1.5 s of the last press";
            }
            world.Step();
        }
        // exercise_1 loops, so an animal that began performing a few frames earlier is still in
        // that state here.
        EXPECT_EQ(Playing(*horse) == "exercise_1", c.performs) << Playing(*horse);
        if (down)
            Up(0, at);
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(AnimalTest, PickAndDropSoundsPlayOnlyWhenTheSceneHasTheirClips)
{
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "clips loaded" : "no clips");
        BuildHost();
        auto* horse = MakeAnimal("Horse", {0, -4, 0});
        Attach();
        if (loaded) {
            GiveSound(FourLeggedBehaviour::PickSound);
            GiveSound(FourLeggedBehaviour::DropSound);
        }
        Load();
        Steps(2);
        // The result is dropped on purpose: it clears sounds played while the scene started, so
        // the next call returns only the two asked for below.
        OneShots();
        horse->PlayPickSound();
        horse->PlayGroundHitSound();
        // The clip names are written out instead of using the constants, so changing a constant's
        // text fails here. The order matters too: pick-up first, then drop.
        EXPECT_EQ(OneShots(), loaded ? (std::vector<std::string>{"character pick up", "character drop"}) : std::vector<std::string>{});
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(AnimalTest, TheMouthEatsFoodIntoTheTrashAndTheAnimalPlaysItsEatingState)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    auto* apple = Add<Snack>("Apple", {-10, -4, 0});
    auto* pebble = Toy("Pebble", {-8, -4, 0});
    Attach();
    GiveSound(FourLeggedMouth::DefaultEatingSound);
    Load();
    Steps(2);
    OneShots();
    FourLeggedMouth* mouth = MouthOf(*horse);
    ASSERT_EQ(mouth->id, ID::FOUR_LEGGED_MOUTH);
    engine::SceneObject* chewing = mouth->eatingAnimation.Get();
    ASSERT_FALSE(chewing->activeSelf()) << "hidden from the start";

    // Neither a toy nor null is food. The four checks after these calls show that a refusal
    // changes no animation, trash or sound.
    EXPECT_FALSE(mouth->OnHandleInteractee(pebble));
    EXPECT_FALSE(mouth->OnHandleInteractee(nullptr));
    EXPECT_EQ(Playing(*horse), "Idle");
    EXPECT_TRUE(host->Trash()->list.empty());
    EXPECT_TRUE(OneShots().empty());

    EXPECT_TRUE(mouth->OnHandleInteractee(apple));
    EXPECT_EQ(Playing(*horse), "Eat");
    EXPECT_EQ(OneShots(), std::vector<std::string>{FourLeggedMouth::DefaultEatingSound});
    ASSERT_EQ(host->Trash()->list.size(), 1u);
    // Eaten food is switched off and kept in the trash list, not destroyed, which is why the apple
    // pointer can still be used on the next line.
    EXPECT_EQ(host->Trash()->list[0].Get(), apple);
    EXPECT_FALSE(apple->object()->activeSelf());
    EXPECT_TRUE(chewing->activeSelf());
    // 21 steps are 1.05 s, just past the one-second length of the Eat state; the chewing object
    // has to be hidden again by then.
    Steps(21);
    EXPECT_FALSE(chewing->activeSelf());
}

TEST_F(AnimalTest, WhatIsDroppedOverTheAnimalLandsAtItsFeetButCharactersPassOn)
{
    BuildHost();
    auto* horse = MakeAnimal("Horse", {0, -4, 0});
    auto* block = Toy("Block", {0, 0, 0});
    auto* adult = MakeCharacter("Adult", {-10, -4, 0});
    Attach();
    Load();
    Steps(2);
    // The body box stands on the origin, so this is -4. It is read once and serves as the base for
    // both landing checks.
    const float feet = horse->Bottom();
    ASSERT_TRUE(horse->OnObstructInteractee(block));
    // The call above only accepts the block; these 2 s give it time to come down to its resting
    // place.
    Steps(40);
    EXPECT_NEAR(block->Bottom(), feet - FourLeggedBehaviour::FEET_DROP, 1e-3f);
    // Depth has to match the landing height, so the ground is asked for the order at the same y
    // the block's bottom rests on.
    EXPECT_NEAR(block->Position().z, ground->GetZOrder(feet - FourLeggedBehaviour::FEET_DROP), 1e-4f);

    EXPECT_FALSE(horse->OnObstructInteractee(adult));
    block->transform().SetPosition({0, -5, 0}); // its bottom below the animal's
    EXPECT_FALSE(horse->OnObstructInteractee(block));
    horse->inPalette = true;
    // Back to the spot where it was stopped the first time, so the palette flag is the only thing
    // that can change the answer.
    block->transform().SetPosition({0, 0, 0});
    EXPECT_FALSE(horse->OnObstructInteractee(block)) << "in the strip it stops nothing";
}

TEST_F(AnimalTest, APetGoesIntoAnEmptyHandAndNotIntoAFullOne)
{
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "the hand holds a toy" : "an empty hand");
        BuildHost();
        hostObject->GetComponent<engine::BoxCollider2D>()->SetSize({10, 20});
        auto* adult = MakeCharacter("Adult", {0, -4, 0});
        auto* puppy = Add<PetBehaviour>("Puppy", {-3.5f, -4, 0}, {0.6f, 0.6f});
        auto* rattle = Toy("Rattle", {3.5f, -4, 0});
        Attach();
        Load();
        Steps(5);
        ASSERT_EQ(puppy->id, ID::PET);
        CharacterHand* hand = HandOf(*adult, true);
        if (full) {
            // The toy is put straight into the hand without a drag, so the puppy is the only thing
            // the finger moves.
            ASSERT_TRUE(hand->OnHandleInteractee(rattle));
        }
        // Copied before the drag, so the press target stays fixed even if the hand moves during
        // the steps.
        const Vector3 fist = hand->transform().position();
        Down(0, {-3.5f, -4});
        Drag(0, {fist.x, fist.y - 1.5f});
        // The finger stays down for 1.5 s so the puppy can catch up with it before the release;
        // the 2 s after it let the drop finish.
        Steps(30);
        Up(0, {fist.x, fist.y - 1.5f});
        Steps(40);
        if (full) {
            EXPECT_EQ(hand->Child(), rattle);
            // Checking the parent as well as the hand's child catches a puppy that was attached to
            // the fist without being recorded as held.
            EXPECT_NE(puppy->transform().parent(), &hand->transform());
        } else {
            EXPECT_EQ(hand->Child(), puppy);
            EXPECT_EQ(puppy->transform().parent(), &hand->transform());
        }
        world.DestroyImmediate(hostObject);
    }
}

} // namespace
