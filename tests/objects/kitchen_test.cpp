/*
 * Tests an oven, plates and a dustbin by calling their tap, drop and dump handlers directly and
 * then stepping the world in frames of 0.05 s. Each fixture has its own Build, called from the
 * test body, which makes the host, adds the objects, and then runs Attach and Enter. Because Build
 * is an ordinary call, a test can loop over cases, destroying the host after each and building
 * again. The fixtures' raw pointers are valid only between one Build and that destruction, so
 * where an object may vanish on its own a test holds an engine::Ref instead.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "kitchen_support.h"

using Core::Entities::IODustbin;
using Core::Entities::IODustbinTop;
using Core::Entities::IOOven;
using Core::Entities::IOPlateSimple;
using engine::Vector2;
using engine::Vector3;
using namespace kitchentest;
using objectstest::ExpectNear;

namespace {

// A plate template: 1.4 x 0.3, eatables standing on a base line 0.1 above its centre.
std::shared_ptr<engine::Template> PlateTemplate(bool multiples = false)
{
    auto root = std::make_unique<engine::SceneObject>("Served");
    root->AddComponent<engine::BoxCollider2D>()->SetSize({1.4f, 0.3f});
    auto* plate = root->AddComponent<IOPlateSimple>();
    plate->baseLine = {0, 0.1f, 0};
    plate->multiples = multiples;
    // The template takes over the root here, so the plate has to be fully set up before this line.
    return std::make_shared<engine::Template>(std::move(root));
}

// ---------------------------------------------------------------- oven

class OvenTest : public KitchenTest {
protected:
    // Length in seconds of the cooking state. At 0.05 s a frame it lasts 1 / 0.05 = 20 frames, the
    // number the oven tests wait for.
    static constexpr float CLIP = 1;
    static constexpr int CLOSED = 0;
    static constexpr int OPEN = 1;

    // An oven 3 x 2.4 at (2, 1.5, 3), two states (closed, open), a still picture and a frying
    // animation of 1 s, holding at 0.5 below its centre; a raw fish whose cooked dish is fried fish,
    // and a second fish; plates of the scene beside it.
    void Build(bool withPlate = true)
    {
        BuildHost();
        oven = Add<IOOven>("Oven", {2, 1.5f, 3}, {3, 2.4f});
        oven->isStatic = true;
        oven->holdPoint = {0, -0.5f, -0.2f};
        // The order matters: the index in this list is the value of currentState, so closed must
        // be 0 and open 1. The open picture is then switched off to match an oven that starts
        // closed.
        oven->states = {Child(oven->object(), "Closed", {0, 0, 0}), Child(oven->object(), "Open", {0, 0, 0})};
        oven->states[1]->SetActive(false);
        oven->stillObject = Child(oven->object(), "Still", {0, 0, 0});
        // The default state is an idle one of no length, so the cooking state is reached only if
        // the oven asks for it. The object starts inactive, which lets the tests see the oven
        // switch it on.
        oven->animObject = AnimatorOn(oven->object(), "Frying", {{"idle", 0}, {IOOven::CookingState.c_str(), CLIP}}, false)->object();
        // Only the open box is given. The size for the closed state is left for the oven to take
        // from its own 3 x 2.4 collider.
        oven->openColliderOffset = {0, -0.2f};
        oven->openColliderSize = {3, 2.8f};
        if (withPlate)
            oven->platePrefab = PlateTemplate();
        // Made before the two fish, because AddFood runs the setup at once and the setup copies
        // this pointer.
        fried = Food("FriedFish");
        fish = AddFood("Fish", {-6, 1, 2}, [&](IOEatableAdvanced& f) { f.preparedEatablePrefab = fried; });
        secondFish = AddFood("Second", {-9, 1, 2}, [&](IOEatableAdvanced& f) { f.preparedEatablePrefab = fried; });
        plate = Add<IOPlateSimple>("Plate", {-12, 1, 2}, {1.4f, 0.3f});
        plate->baseLine = {0, 0.1f, 0};
        Attach();
        Enter();
    }
    // Taps the oven's centre and expects the tap to be accepted. Acceptance says nothing about a
    // change of state, so callers check currentState themselves.
    void Tap() { EXPECT_TRUE(oven->OnTap({2, 1.5f}, 0)); }
    bool MainOn() const { return oven->MainCollider()->enabled(); }
    bool TouchOn() { return oven->TouchCollider()->enabled(); }
    // Needs the touch collider to be a box: the cast gives null for any other shape.
    engine::BoxCollider2D& TouchBox() { return *dynamic_cast<engine::BoxCollider2D*>(oven->TouchCollider()); }
    // Reads the picture's own active flag, not that of its parents.
    bool Showing(int state) const { return oven->states[static_cast<size_t>(state)]->activeSelf(); }
    IOPlateSimple* ServedPlate() const { return oven->getPlate(); }

    IOOven* oven = nullptr;
    IOEatableAdvanced* fish = nullptr;
    IOEatableAdvanced* secondFish = nullptr;
    IOPlateSimple* plate = nullptr;
    std::shared_ptr<engine::Template> fried;
};

TEST_F(OvenTest, TapsCycleAnEmptyOvenAndNothingCooks)
{
    Build();
    EXPECT_EQ(oven->id, ID::OVEN);
    EXPECT_TRUE(oven->onReleaseFilter.IsEmpty());
    EXPECT_FALSE(MainOn()) << "closed: nothing can be put in";
    // Build never sets this size, so a match shows that the oven recorded its collider's size
    // while being set up.
    ExpectNear({oven->closeColliderSize.x, oven->closeColliderSize.y, 0}, {3, 2.4f, 0});

    Tap();
    EXPECT_EQ(oven->currentState, OPEN);
    EXPECT_TRUE(Showing(OPEN));
    EXPECT_FALSE(Showing(CLOSED));
    EXPECT_TRUE(MainOn());
    EXPECT_TRUE(TouchOn());
    EXPECT_NEAR(TouchBox().size().y, 2.8f, 1e-5f) << "the open box";
    EXPECT_TRUE(oven->stillObject->activeSelf());
    EXPECT_FALSE(oven->animObject->activeSelf());

    Tap();
    EXPECT_EQ(oven->currentState, CLOSED);
    EXPECT_TRUE(Showing(CLOSED));
    EXPECT_FALSE(MainOn());
    EXPECT_NEAR(TouchBox().size().y, 2.4f, 1e-5f) << "the closed box";
    EXPECT_FALSE(oven->created);
    EXPECT_FALSE(oven->animObject->activeSelf()) << "nothing to cook";
}

TEST_F(OvenTest, ARawFishIsFriedAndServedOnANewPlateAsTheOvenReopens)
{
    Build();
    Tap();
    // No tap follows this drop: closing, hiding the fish and starting the animation must all come
    // from the oven's own handling of it.
    ASSERT_TRUE(oven->OnHandleInteractee(fish));
    EXPECT_EQ(fish->Parent(), oven);
    EXPECT_EQ(oven->eatable.Get(), fish);
    EXPECT_EQ(oven->currentState, CLOSED) << "it closes itself";
    EXPECT_TRUE(oven->created);
    EXPECT_FALSE(TouchOn());
    EXPECT_FALSE(MainOn());
    EXPECT_TRUE(oven->animObject->activeSelf());
    EXPECT_FALSE(oven->stillObject->activeSelf());
    EXPECT_TRUE(oven->anim->IsInState(IOOven::CookingState));
    EXPECT_FALSE(Shown(*fish));

    // The frame the oven opens again, the dish is already on its plate.
    int frames = 0;
    // The limit of 40 frames is twice the expected 20, so an oven that never reopens fails the
    // count below instead of hanging the test.
    while (oven->currentState == CLOSED && frames < 40) {
        Steps(1);
        ++frames;
    }
    EXPECT_EQ(frames, static_cast<int>(CLIP / FRAME)) << "the clip's length";
    EXPECT_FALSE(oven->created) << "the step that reopened it found the dish on its plate";
    IOPlateSimple* served = ServedPlate();
    ASSERT_NE(served, nullptr);
    EXPECT_TRUE(served->isSpawned);
    EXPECT_EQ(served->GetISystem(), host);
    ExpectNear(served->LocalPosition(), oven->holdPoint);
    ASSERT_EQ(served->child.size(), 1u);
    IOEatableAdvanced* dish = served->FirstEatable();
    ASSERT_NE(dish, nullptr);
    EXPECT_TRUE(dish->Prepared());
    EXPECT_EQ(dish->Parent(), served);
    EXPECT_TRUE(MainOn());
    EXPECT_TRUE(oven->stillObject->activeSelf());
    Steps(20);
    // The oven's centre is at y 1.5 and the hold point 0.5 lower, so the plate's centre is at 1.0
    // and its base line at 1.1. The 20 frames before this give the dish time to settle there.
    EXPECT_NEAR(dish->Bottom(), served->transform().TransformPoint(served->baseLine).y, 1e-3f) << "on the base line";
    // The raw fish is not turned into the dish. The dish is a new copy, and the fish, which began
    // at y 1, is sent about 100 down.
    EXPECT_NEAR(fish->Position().y, 1 - 100, 1.5f) << "the scene fish went out of sight";

    // While the dish waits inside: no second fish, no taps.
    EXPECT_FALSE(oven->OnHandleInteractee(secondFish));
    Tap();
    Tap();
    EXPECT_EQ(oven->currentState, OPEN);
    // Taking the plate out of the oven's children is what clears created, with no frame needed in
    // between.
    served->SetParent(nullptr);
    EXPECT_FALSE(oven->created);
    Tap();
    EXPECT_EQ(oven->currentState, CLOSED) << "free again once the plate is out";
}

TEST_F(OvenTest, WithoutAPlateTemplateTheDishStaysInTheOven)
{
    Build(false);
    Tap();
    ASSERT_TRUE(oven->OnHandleInteractee(fish));
    // One frame more than the 20 of the clip, so the check falls after the oven has reopened.
    Steps(static_cast<int>(CLIP / FRAME) + 1);
    EXPECT_EQ(oven->getPlate(), nullptr);
    // Made matches the beginning of the name among the oven's direct children, so a dish lying on
    // a plate would not be counted.
    EXPECT_EQ(Made(oven->object(), "FriedFish").size(), 1u);
    EXPECT_EQ(oven->currentState, OPEN);
}

TEST_F(OvenTest, APlateGivesUpItsRawEatableAndVanishesACookedOrEmptyOneIsRefused)
{
    struct Case {
        const char* name;
        bool withFish;
        bool cooked;
        bool taken;
    };
    const Case cases[] = {
        {"a raw fish on it", true, false, true},
        {"a cooked dish on it", true, true, false},
        {"nothing on it", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        Tap();
        // The Ref turns false once the plate is destroyed, whereas the raw pointer would be left
        // dangling.
        engine::Ref<IOPlateSimple> dropped = plate;
        if (c.withFish) {
            // The flag is set on the fish itself, so the raw and the cooked case differ in nothing
            // else.
            fish->prepared = c.cooked;
            plate->PlaceEatable(fish);
        }
        ASSERT_EQ(oven->OnHandleInteractee(plate), c.taken);
        // Gives the destruction of the plate a frame to take effect. With the 20 frames further
        // down, the wait is again one more than the clip.
        Steps(1);
        if (c.taken) {
            EXPECT_FALSE(dropped) << "the plate is destroyed";
            EXPECT_EQ(fish->Parent(), oven);
            EXPECT_EQ(oven->eatable.Get(), fish);
            EXPECT_EQ(oven->currentState, CLOSED);
            Steps(static_cast<int>(CLIP / FRAME));
            // The plate that was dropped is gone by now, so this one can only come from the plate
            // template.
            ASSERT_NE(ServedPlate(), nullptr);
            EXPECT_TRUE(ServedPlate()->FirstEatable()->Prepared());
        } else {
            EXPECT_TRUE(dropped);
            EXPECT_EQ(oven->currentState, OPEN);
        }
        // Removes the whole scene at once, so that the next case does not meet leftovers of this
        // one. The fixture's pointers are stale until Build sets them again.
        world.DestroyImmediate(hostObject);
    }
}

// ---------------------------------------------------------------- plates

class PlateTest : public KitchenTest {
protected:
    void Build(bool multiples)
    {
        BuildHost();
        plate = Add<IOPlateSimple>("Plate", {0, 1, 2}, {1.4f, 0.3f});
        plate->baseLine = {0, 0.1f, 0};
        plate->multiples = multiples;
        // The shorter AddFood has no size parameter, so a null parent is passed here to reach the
        // one that does.
        apple = AddFood(nullptr, "Apple", {-4, 3, 2}, {}, {0.5f, 0.5f});
        banana = AddFood(nullptr, "Banana", {4, 3, 2}, {}, {0.9f, 0.3f});
        Attach();
        Enter();
    }

    IOPlateSimple* plate = nullptr;
    IOEatableAdvanced* apple = nullptr;
    IOEatableAdvanced* banana = nullptr;
};

TEST_F(PlateTest, APlateTakesASecondEatableOnlyWithMultiples)
{
    for (bool multiples : {false, true}) {
        SCOPED_TRACE(multiples ? "multiples" : "one at a time");
        Build(multiples);
        EXPECT_EQ(plate->id, ID::SIMPLE_PLATE);
        EXPECT_TRUE(plate->onReleaseFilter.IsMatch(ID::OVEN));
        EXPECT_FALSE(plate->onReleaseFilter.IsMatch(ID::SIMPLE_PLATE)) << "no stack plate";
        // Created anew in each pass, so lines logged in the first pass cannot satisfy the checks
        // of the second.
        engine::LogCapture log;
        // The apple is 0.5 high, so its bottom is at 1.25, above the plate. It then has 0.15 to
        // fall to the base line at 1.1.
        apple->SetPosition({0, 1.5f, 2});
        ASSERT_TRUE(plate->OnHandleInteractee(apple));
        EXPECT_TRUE(log.HasLine("IsEatablePresent False interactee.id = 29"));
        EXPECT_TRUE(log.HasLine("Apple***"));
        Steps(20);
        EXPECT_EQ(apple->Parent(), plate);
        EXPECT_NEAR(apple->Bottom(), 1.1f, 1e-3f) << "standing on the base line";
        EXPECT_NEAR(apple->LocalPosition().z, -0.01f, 1e-5f) << "just in front";
        banana->SetPosition({0, 1.6f, 2});
        EXPECT_EQ(plate->OnHandleInteractee(banana), multiples);
        EXPECT_TRUE(log.HasLine("IsEatablePresent True interactee.id = 29"));
        EXPECT_EQ(plate->child.size(), multiples ? 2u : 1u);
        EXPECT_EQ(plate->FirstEatable(), apple);
        // Leaving the parent is enough to drop the apple from the list. With multiples the banana
        // remains, otherwise nothing does.
        apple->SetParent(nullptr);
        EXPECT_EQ(plate->child.size(), multiples ? 1u : 0u) << "the list follows the children";
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(PlateTest, APlateRefusesWhatComesFromBelowButTakesAnyObject)
{
    Build(false);
    auto* cup = Make("cup", {6, 3, 2});
    ASSERT_NE(cup, nullptr);
    // The plate is 0.3 high about y 1, so its bottom is at 0.85. Even the cup's centre is below
    // that.
    cup->SetPosition({0, 0.5f, 2});
    EXPECT_FALSE(plate->OnHandleInteractee(cup)) << "its bottom below the plate's";
    cup->SetPosition({0, 1.5f, 2});
    EXPECT_TRUE(plate->OnHandleInteractee(cup)) << "not an eatable, taken all the same";
    ASSERT_EQ(plate->child.size(), 1u);
    // An object that is no eatable still adds an entry, but a null one. The size of child is
    // therefore not the number of eatables, and entries must be checked before use.
    EXPECT_EQ(plate->child[0].Get(), nullptr) << "an empty entry";
    apple->SetPosition({0, 1.5f, 2});
    // The plate holds one at a time here, yet takes the apple, because the limit looks for an
    // eatable already present and not for a filled list.
    EXPECT_TRUE(plate->OnHandleInteractee(apple)) << "a cup is no eatable on the plate";
}

TEST_F(PlateTest, ASpawnedPlateDumpedIsDestroyedASceneOneComesBack)
{
    for (bool spawned : {true, false}) {
        SCOPED_TRACE(spawned ? "spawned" : "the scene's");
        Build(false);
        plate->isSpawned = spawned;
        engine::Ref<IOPlateSimple> ref = plate;
        const Vector3 start = plate->Position();
        EXPECT_TRUE(plate->OnDump());
        Steps(1);
        if (spawned) {
            EXPECT_FALSE(ref);
        } else {
            ASSERT_TRUE(ref);
            EXPECT_NEAR(plate->Position().y, start.y - 100, 1e-3f);
            // The extra frame covers the fraction lost when the division is cut to a whole number.
            Steps(static_cast<int>(IOSimple::RESPAWN_SECONDS / FRAME) + 1);
            EXPECT_NEAR(plate->Position().x, start.x, 1e-3f);
            // The height need not equal the start. Being above -1 is enough to tell a returned
            // plate from one still at 1 - 100 = -99.
            EXPECT_GT(plate->Position().y, -1);
        }
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(PlateTest, APlateSavesWhatLiesOnItAndRebuildsIt)
{
    Build(true);
    auto* cup = Make("cup", {6, 3, 2});
    ASSERT_NE(cup, nullptr);
    plate->SetGUID("plate");
    cup->SetPosition({0, 1.5f, 2});
    ASSERT_TRUE(plate->OnHandleInteractee(cup));
    Steps(20);
    engine::LogCapture log;
    engine::JsonNode item = plate->ToJSON();
    EXPECT_TRUE(log.HasLine("Plate ToJSON()"));
    EXPECT_EQ(item["name"].AsString(), "Plate");
    EXPECT_EQ(item["guid"].AsString(), "plate");
    ASSERT_EQ(item["children"].Count(), 1u);
    EXPECT_EQ(item["children"][0]["guid"].AsString(), "cup");

    auto* other = Add<IOPlateSimple>("Other", {8, 1, 2}, {1.4f, 0.3f});
    // This plate is added after Build has run Attach and Enter, so it is given its system by hand
    // before it rebuilds its children.
    other->SetISystem(host);
    other->FromJSON(item);
    ASSERT_EQ(other->object()->GetComponentsInChildren<IOSimple>().size(), 2u) << "the plate and its cup";
    // The search includes the plate itself, which comes first, so the cup is at index 1.
    engine::SceneObject* rebuilt = other->object()->GetComponentsInChildren<IOSimple>()[1]->object();
    EXPECT_EQ(rebuilt->GetComponent<IObject>()->Parent(), other);
    ASSERT_EQ(other->child.size(), 1u);
}

// ---------------------------------------------------------------- dustbin

class DustbinTest : public KitchenTest {
protected:
    void Build()
    {
        BuildHost();
        bin = Add<IODustbin>("Bin", {0, 1, 2}, {1.4f, 1.6f});
        // The bin is 1.6 high about y 1, so 0.8 above its centre is its top edge, at 1.8.
        bin->baseLine = {0, 0.8f, -0.05f};
        puff = Child(bin->object(), "Puff", {0, 0.9f, -0.1f})->AddComponent<engine::ParticleSystem>();
        // With no start of its own and no looping, the puff can be playing only because the bin
        // set it off.
        puff->playOnAwake = false;
        puff->loop = false;
        puff->burstCount = 5;
        puff->duration = 0.3f;
        lid = Add<IODustbinTop>("Lid", {-5, 1, 2}, {1.5f, 0.4f});
        stubborn = Add<coretest::TestObject>("Stubborn", {-8, 1, 2});
        Attach();
        GiveSound(IODustbin::DefaultTrashSound);
        Enter();
        // Reading the list of sounds also empties it, so this call discards what was played during
        // set-up.
        OneShots();
    }

    IODustbin* bin = nullptr;
    engine::ParticleSystem* puff = nullptr;
    IODustbinTop* lid = nullptr;
    coretest::TestObject* stubborn = nullptr;
};

TEST_F(DustbinTest, ACupDisposesOfItselfWithThePuffAndTheBinsSound)
{
    Build();
    EXPECT_EQ(bin->id, ID::DUSTBIN);
    EXPECT_EQ(bin->pickSound, IODustbin::DefaultTrashSound);
    // The test never assigns this: the bin found the particle system on its child by itself.
    EXPECT_EQ(bin->boomBoom.Get(), puff);
    EXPECT_EQ(bin->OnPointerDown({0, 1}, 0), nullptr) << "never picked up";
    auto* cup = Make("cup", {6, 3, 2});
    ASSERT_NE(cup, nullptr);
    engine::Ref<IObject> ref = cup;
    EXPECT_TRUE(bin->OnHandleInteractee(cup));
    EXPECT_TRUE(puff->isPlaying());
    EXPECT_EQ(OneShots(), std::vector<std::string>{IODustbin::DefaultTrashSound});
    Steps(1);
    EXPECT_FALSE(ref) << "a cup that does not respawn is destroyed";

    // Clears the first burst, so that the isPlaying check below can only report a new one.
    puff->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    stubborn->SetPosition({0, 1.5f, 2});
    // The result tells that the drop was handled, not that the object is gone. With nothing
    // disposed of, there is no sound and no puff, and the object stays where it was.
    EXPECT_TRUE(bin->OnHandleInteractee(stubborn)) << "taken, though it would not go";
    EXPECT_TRUE(OneShots().empty());
    EXPECT_FALSE(puff->isPlaying());
    ExpectNear(stubborn->Position(), {0, 1.5f, 2});
}

TEST_F(DustbinTest, TheLidClosesTheBinUntilItIsLiftedOff)
{
    Build();
    // The lid is 0.4 high, so its bottom is at 1.9 and it has 0.1 to fall to the bin's edge at
    // 1.8.
    lid->SetPosition({0, 2.1f, 2});
    ASSERT_TRUE(bin->OnHandleInteractee(lid));
    EXPECT_TRUE(bin->isClosed);
    EXPECT_EQ(lid->Parent(), bin);
    Steps(20);
    EXPECT_NEAR(lid->Bottom(), 1.8f, 1e-3f) << "on the base line";
    // The base line's own -0.05 plus the same -0.01 step to the front that a plate gives its
    // eatables.
    EXPECT_NEAR(lid->LocalPosition().z, -0.06f, 1e-5f);
    auto* cup = Make("cup", {6, 3, 2});
    EXPECT_FALSE(bin->OnHandleInteractee(cup));
    EXPECT_FALSE(bin->OnHandleInteractee(stubborn));
    EXPECT_TRUE(OneShots().empty());
    lid->SetParent(nullptr);
    EXPECT_FALSE(bin->isClosed) << "lifting the lid opens it";
    // The same cup that was refused under the lid is now taken, so the refusal came from the lid
    // and not from the cup.
    EXPECT_TRUE(bin->OnHandleInteractee(cup));
}

} // namespace
