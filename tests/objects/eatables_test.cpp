/*
 * Checks how food behaves in the kitchen: its colour rule, its release filters, being eaten,
 * combining two foods into a product, cooking, and cutting on a pad with a knife. Combining and
 * cutting share one path: the source eatable hides, the product appears a frame later in its
 * place, and a frame after that the product has joined the host and the source is disposed of.
 * Disposal depends on spawnable: a spawnable eatable is destroyed, while one that belongs to the
 * scene is moved 100 units down and returns after RESPAWN_SECONDS. The tests count frames of FRAME
 * seconds, so the order of steps and checks matters.
 */
#include <gtest/gtest.h>

#include "characters/character/character_mouth.h"
#include "engine/core/log.h"
#include "kitchen_support.h"

using Core::Entities::IEChoppingPad;
using Core::Entities::IOEatable;
using Core::Entities::IOKnife;
using engine::Color;
using engine::Vector3;
using namespace kitchentest;
using objectstest::ExpectNear;

namespace {

// ---------------------------------------------------------------- colours

class EatableTest : public KitchenTest {};

TEST_F(EatableTest, TheColourRuleDerivesJuiceableAndPotFromTheTwoColours)
{
    // The clear colour and black differ in alpha alone, which is why a black juice has a row of
    // its own below.
    const Color orange{1, 0.5f, 0, 1}, green{0, 1, 0, 1}, clear = Color::Clear();
    struct Case {
        const char* name;
        Color juice, eatable;
        bool potInTemplate;
        Color eatableAfter;
        bool juiceable, pot;
    };
    // Juiceable follows from the juice colour being given. The pot flag is true when just one of
    // the two colours is given, false when neither is, and the template's own flag when both are.
    // In the row with the eatable colour only, the template says false and the result is still
    // true.
    const Case cases[] = {
        {"juice only: the eatable colour is taken from it", orange, clear, false, orange, true, true},
        {"both clear: neither", clear, clear, false, clear, false, false},
        {"a black juice is a colour all the same", {0, 0, 0, 1}, clear, false, {0, 0, 0, 1}, true, true},
        {"eatable colour only: pots only", clear, green, false, green, false, true},
        {"both given: the template's pot flag, unset", orange, green, false, green, true, false},
        {"both given: the template's pot flag, set", orange, green, true, green, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        // The callback fills in the template values before Attach and Enter, because the colour
        // rule is expected to have run by the time Enter returns.
        IOEatableAdvanced* food = AddFood("Fruit", {0, 1, 0}, [&](IOEatableAdvanced& f) {
            f.juiceColor = c.juice;
            f.eatableColor = c.eatable;
            f.interactableWithPot = c.potInTemplate;
        });
        Attach();
        Enter();
        EXPECT_EQ(food->eatableColor, c.eatableAfter);
        EXPECT_EQ(food->Juiceable(), c.juiceable);
        EXPECT_EQ(food->InteractableWithPot(), c.pot);
        EXPECT_EQ(food->id, ID::EATABLE);
        EXPECT_EQ(food->eatableId, food->object()->GetInstanceID());
        ASSERT_EQ(food->spriteRenderers.size(), 1u);
        // The host is torn down at once, not at the end of a frame, so the next case can build its
        // own in the same world.
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(EatableTest, FiltersAddMouthsPlatesAndTheKitchenToTheSimpleObjects)
{
    BuildHost();
    IOEatableAdvanced* food = AddFood("Fruit", {0, 1, 0});
    auto* cookie = Add<IOFood>("Cookie", {2, 1, 0});
    auto* knife = Add<IOKnife>("Knife", {4, 1, 0});
    Attach();
    Enter();
    // The loop prints the kind on failure, which tells which of the eight entries is missing from
    // the filter.
    for (int kind : {ID::GROUND, ID::CHARACTER_MOUTH, ID::SIMPLE_PLATE, ID::FOUR_LEGGED_MOUTH, ID::CHOPPING_PAD, ID::JUICER,
                     ID::OVEN, ID::EATABLE})
        EXPECT_TRUE(food->onReleaseFilter.IsMatch(kind)) << kind;
    EXPECT_EQ(cookie->id, ID::FOOD);
    for (int kind : {ID::CHARACTER_MOUTH, ID::GROUNDSURFACE, ID::CONVEYOR_BELT, ID::DUSTBIN})
        EXPECT_TRUE(cookie->onReleaseFilter.IsMatch(kind)) << kind;
    // One kind that the cookie must not match shows that its filter is a real selection and does
    // not let everything through.
    EXPECT_FALSE(cookie->onReleaseFilter.IsMatch(ID::OVEN));
    EXPECT_EQ(knife->id, ID::KNIFE);
    EXPECT_TRUE(knife->onReleaseFilter.IsMatch(ID::EATABLE));
}

TEST_F(EatableTest, FoodIsMadeStaticByNameAndSaysSo)
{
    BuildHost();
    auto* cookie = Add<IOFood>("Cookie", {2, 1, 0});
    Attach();
    Enter();
    engine::LogCapture log;
    // The call by name passes the integer 1 for a flag; it must arrive as true, as the logged
    // "True" confirms. The direct call below goes through the same logging.
    EXPECT_TRUE(cookie->CallMethod("SetStatic", 1));
    EXPECT_TRUE(cookie->IsStatic());
    cookie->SetStatic(false);
    EXPECT_FALSE(cookie->IsStatic());
    EXPECT_TRUE(log.HasLine("static called True"));
    EXPECT_TRUE(log.HasLine("static called False"));
}

TEST_F(EatableTest, ConsumingHidesTheEatable)
{
    BuildHost();
    auto* cookie = Add<IOFood>("Cookie", {2, 1, 0});
    Attach();
    Enter();
    // Consuming alone deactivates the object. The cookie still exists afterwards, so its pointer
    // may be used in the check.
    cookie->OnConsume();
    EXPECT_FALSE(cookie->object()->activeSelf());
}

TEST_F(EatableTest, AMouthEatsWhatItIsGivenAndTheEatableDisposesOfItself)
{
    BuildHost();
    auto* mouth = Add<CharacterMouth>("Mouth", {0, 3, 1}, {0.4f, 0.3f});
    // The three foods cover the three ways out: a spawnable eatable is destroyed, a scene eatable
    // goes away and comes back, and plain food respawns as a simple object does.
    IOEatableAdvanced* salad = AddFood("Salad", {-4, 3, 1}, [](IOEatableAdvanced& f) { f.spawnable = true; });
    IOEatableAdvanced* apple = AddFood("Apple", {4, 3, 1});
    auto* cookie = Add<IOFood>("Cookie", {8, 3, 1});
    Attach();
    Enter();
    // The plain pointer would dangle once the salad is destroyed, so a Ref is kept, which then
    // tests as false.
    engine::Ref<IOEatableAdvanced> saladRef = salad;
    EXPECT_FALSE(salad->OnHover(mouth)) << "it opens the mouth but does not hover it";
    EXPECT_TRUE(mouth->OnHandleInteractee(salad));
    EXPECT_TRUE(mouth->OnHandleInteractee(apple));
    EXPECT_TRUE(mouth->OnHandleInteractee(cookie));
    Steps(1);
    EXPECT_FALSE(saladRef) << "made at run time: gone";
    // The food was at y 3, so being sent 100 units down puts it at -97.
    EXPECT_NEAR(apple->Position().y, 3 - 100, 1e-3f) << "the scene's apple went out of sight";
    EXPECT_NEAR(cookie->Position().y, 3 - 100, 1e-3f) << "food respawns as a simple object";
    EXPECT_TRUE(host->Trash()->list.empty()) << "nothing parked: each disposed of itself";
    // The respawn time is turned into whole frames, with one more added to get past the moment
    // itself. After that, x is compared exactly but y only against -1, since the apple has been
    // released and may have dropped a little.
    Steps(static_cast<int>(IOEatableAdvanced::RESPAWN_SECONDS / FRAME) + 1);
    EXPECT_NEAR(apple->Position().x, 4, 1e-3f);
    EXPECT_GT(apple->Position().y, -1);
}

// ---------------------------------------------------------------- combination

class CombinationTest : public KitchenTest {
protected:
    // Eatables are matched by the template they share, so each template is made once here and the
    // same pointer goes into several lists.
    void SetUp() override
    {
        salad = Food("Salad");
        pie = Food("Pie");
        juice = Food("Juice");
    }
    std::shared_ptr<engine::Template> salad, pie, juice;
};

// The apple lists salad and pie, the banana juice and pie. The pie is the one template in both, so
// it is made, and index 1 is its place in the apple's list, not in the banana's. The cases then
// differ in which of the two foods survives.
TEST_F(CombinationTest, AnAppleTakingABananaMakesThePieAtTheApplesPlace)
{
    struct Case {
        const char* name;
        bool bananaSpawnable;
        bool appleSpawnable;
    };
    const Case cases[] = {
        {"both the scene's", false, false},
        {"a spawnable banana", true, false},
        {"a spawnable apple", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        IOEatableAdvanced* apple = AddFood("Apple", {1, 2, 3}, [&](IOEatableAdvanced& f) {
            f.processedEatable = {salad, pie};
            f.spawnable = c.appleSpawnable;
        });
        IOEatableAdvanced* banana = AddFood("Banana", {-4, 1, 2}, [&](IOEatableAdvanced& f) {
            f.processedEatable = {juice, pie};
            f.spawnable = c.bananaSpawnable;
        });
        Attach();
        Enter();
        // Either food may be destroyed in the course of a case, so Refs are taken while both are
        // alive and checked before the raw pointers are used again.
        engine::Ref<IOEatableAdvanced> appleRef = apple, bananaRef = banana;
        const Vector3 at = apple->Position();
        // The banana is moved off its starting place so that the later check can tell that a scene
        // banana stays where it was dropped.
        banana->SetPosition({1.2f, 2.1f, 3}); // released over the apple
        ASSERT_TRUE(apple->OnHandleInteractee(banana));
        EXPECT_EQ(apple->index, 1) << "the pie's place in the apple's list";
        EXPECT_FALSE(Shown(*apple)) << "hidden while it makes the pie";
        // The first frame makes the pie at the apple's place; the second one gives it its host.
        // Checking after both frames fixes this order.
        Steps(1);
        std::vector<IOEatableAdvanced*> pies = Made(hostObject, "Pie");
        ASSERT_EQ(pies.size(), 1u);
        ExpectNear(pies[0]->Position(), at);
        EXPECT_EQ(pies[0]->GetISystem(), nullptr) << "joins the host a frame later";
        Steps(1);
        EXPECT_EQ(pies[0]->GetISystem(), host);
        EXPECT_FALSE(pies[0]->Prepared());
        EXPECT_FALSE(pies[0]->Cutted());
        if (c.bananaSpawnable) {
            EXPECT_FALSE(bananaRef) << "used up";
        } else {
            ASSERT_TRUE(bananaRef);
            ExpectNear(banana->Position(), {1.2f, 2.1f, 3});
        }
        if (c.appleSpawnable) {
            EXPECT_FALSE(appleRef);
        } else {
            ASSERT_TRUE(appleRef);
            EXPECT_TRUE(Shown(*apple)) << "shown again, out of sight";
            // The apple started at y 2, so out of sight means -98. It is active again there, which
            // lets it come back later.
            EXPECT_NEAR(apple->Position().y, 2 - 100, 1e-3f);
            Steps(static_cast<int>(IOEatableAdvanced::RESPAWN_SECONDS / FRAME) + 1);
            EXPECT_NEAR(apple->Position().x, 1, 1e-3f) << "back where it was created";
            EXPECT_GT(apple->Position().y, -1) << "released there";
            EXPECT_TRUE(Touchable(*apple));
        }
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CombinationTest, DropsThatShareNoProductAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<engine::Template>> apple, banana;
        bool self;
        bool plainEatable;
    };
    // The first row gives the apple a list that would match itself, so the refusal must come from
    // the identity check. In the fourth row both lists have a null at place 0, and two nulls must
    // not count as a shared product.
    const Case cases[] = {
        {"on itself", {salad, pie}, {salad, pie}, true, false},
        {"nothing in common", {salad}, {juice, pie}, false, false},
        {"an empty list", {salad}, {}, false, false},
        {"entries that name no template match nothing", {nullptr, salad}, {nullptr, juice}, false, false},
        {"a plain eatable", {salad}, {salad}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        IOEatableAdvanced* apple = AddFood("Apple", {1, 2, 3}, [&](IOEatableAdvanced& f) { f.processedEatable = c.apple; });
        IOEatableAdvanced* banana = AddFood("Banana", {-4, 2, 3}, [&](IOEatableAdvanced& f) { f.processedEatable = c.banana; });
        auto* plain = Add<IOEatable>("Bun", {6, 2, 3});
        Attach();
        Enter();
        // The casts bring the branches to one common type, since the conditional operator needs
        // it. The self case is tested first, then the plain eatable, and otherwise the banana is
        // dropped.
        IObject* dropped = c.self ? static_cast<IObject*>(apple) : c.plainEatable ? static_cast<IObject*>(plain) : banana;
        EXPECT_FALSE(apple->OnHandleInteractee(dropped));
        // A product would appear a frame after an accepted drop, so two frames are run before
        // looking for one.
        Steps(2);
        EXPECT_TRUE(Made(hostObject, "Salad").empty());
        EXPECT_TRUE(Made(hostObject, "Juice").empty());
        EXPECT_TRUE(Shown(*apple));
        world.DestroyImmediate(hostObject);
    }
}

// The orange would match the apple's list just as the banana does. It is refused twice for the
// apple's own condition: first while the apple is hidden and waiting to make the salad, then while
// it is away after being used up.
TEST_F(CombinationTest, AnEatableMakingAProductTakesNoSecondOne)
{
    BuildHost();
    IOEatableAdvanced* apple = AddFood("Apple", {1, 2, 3}, [&](IOEatableAdvanced& f) { f.processedEatable = {salad}; });
    IOEatableAdvanced* banana = AddFood("Banana", {-4, 2, 3}, [&](IOEatableAdvanced& f) { f.processedEatable = {salad}; });
    IOEatableAdvanced* orange = AddFood("Orange", {6, 2, 3}, [&](IOEatableAdvanced& f) { f.processedEatable = {salad}; });
    Attach();
    Enter();
    ASSERT_TRUE(apple->OnHandleInteractee(banana));
    EXPECT_FALSE(apple->OnHandleInteractee(orange)) << "hidden, about to become the salad";
    Steps(2);
    EXPECT_EQ(Made(hostObject, "Salad").size(), 1u);
    EXPECT_FALSE(apple->OnHandleInteractee(orange)) << "away, out of sight";
}

TEST_F(CombinationTest, AProductInAReceiverIsParentedThereAtTheEatablesLocalPlace)
{
    BuildHost();
    auto* tray = Add<coretest::TestEntity>("Tray", {5, 1, 2}, {4, 1});
    IOEatableAdvanced* apple = AddFood(tray->object(), "Apple", {0.5f, 0.3f, -0.1f},
                                       [&](IOEatableAdvanced& f) { f.processedEatable = {salad}; });
    IOEatableAdvanced* banana = AddFood("Banana", {-4, 1, 2}, [&](IOEatableAdvanced& f) { f.processedEatable = {salad}; });
    Attach();
    Enter();
    // AddFood has already put the object below the tray's object; SetParent makes the tray its
    // parent entity too, which is what the product takes over.
    apple->SetParent(tray);
    // The local place is read after SetParent and before the drop, because the apple leaves the
    // tray once the product is made.
    const Vector3 local = apple->LocalPosition();
    ASSERT_TRUE(apple->OnHandleInteractee(banana));
    Steps(1);
    std::vector<IOEatableAdvanced*> made = Made(tray->object(), "Salad");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->Parent(), tray);
    ExpectNear(made[0]->LocalPosition(), local);
    // The tray notes each attachment by name, so a count of 1 shows that the product was attached
    // once and not again when it joined the host.
    EXPECT_EQ(coretest::Count(coretest::NotesOf("Tray"), "attached " + made[0]->object()->name()), 1);
    Steps(1);
    EXPECT_EQ(apple->Parent(), nullptr) << "the scene apple went back under the host, out of sight";
}

// Two kinds of broken product are tried: a null template, and one whose root has a sprite renderer
// but no draggable object. The second can be instantiated, so its copy has to be removed again.
TEST_F(CombinationTest, ABrokenProductTemplateIsLoggedAndTheEatableStays)
{
    auto picture = std::make_unique<engine::SceneObject>("Picture");
    picture->AddComponent<engine::SpriteRenderer>();
    const std::shared_ptr<engine::Template> noObject = std::make_shared<engine::Template>(std::move(picture));
    for (const auto& product : {std::shared_ptr<engine::Template>(), noObject}) {
        SCOPED_TRACE(product ? "a template that is no draggable object" : "no template");
        BuildHost();
        IOEatableAdvanced* apple = AddFood("Apple", {1, 2, 3});
        Attach();
        Enter();
        engine::LogCapture log;
        // The product is passed in directly, without a drop, because a null entry in the lists
        // would never be matched and so would not get this far.
        apple->InstantiateObject(product, 0);
        Steps(3);
        EXPECT_EQ(log.Count("Apple"), 1) << "one warning naming the eatable";
        EXPECT_TRUE(Shown(*apple));
        EXPECT_TRUE(Touchable(*apple));
        EXPECT_EQ(apple->Parent(), nullptr);
        EXPECT_NEAR(apple->Position().x, 1, 1e-4f) << "still in place";
        // rfind with position 0 tests for a prefix, so a copy whose name merely begins with
        // "Picture" is found as well.
        for (const auto& c : hostObject->children())
            EXPECT_NE(c->name().rfind("Picture", 0), 0u) << "nothing is left of the broken product";
        world.DestroyImmediate(hostObject);
    }
}

// ---------------------------------------------------------------- cooking without a cooked template

TEST_F(EatableTest, CookingWithoutACookedTemplateHidesTheEatableForTheTime)
{
    BuildHost();
    IOEatableAdvanced* fish = AddFood("Fish", {1, 2, 3});
    Attach();
    Enter();
    Vector3 at = fish->Position();
    // 3 s are 60 frames of 0.05 s. The fish is still hidden after 59 and must be back after 61,
    // which leaves one frame either side for rounding.
    fish->PrepareEatable(3);
    EXPECT_FALSE(Shown(*fish));
    EXPECT_FALSE(Touchable(*fish));
    Steps(59);
    EXPECT_FALSE(Shown(*fish)) << "still hidden before 3 s";
    Steps(2);
    EXPECT_TRUE(Shown(*fish));
    EXPECT_TRUE(Touchable(*fish));
    ExpectNear(fish->Position(), at);
    // The single match is the fish itself, which is still below the host; a cooked product of that
    // name would make it two.
    EXPECT_TRUE(Made(hostObject, "Fish").size() == 1u) << "no product";
}

// ---------------------------------------------------------------- pad and knife

class CuttingTest : public KitchenTest {
protected:
    // At 0.05 s a frame the clip lasts 10 frames, and the pad's delay below lasts 20.
    static constexpr float CLIP = 0.5f;
    static constexpr float DELAY = 1;

    // A pad 3 x 0.4 at (0, 1, 2) holding its eatable 0.3 above; a knife with its still picture and a
    // 0.5 s cut; a cucumber cut in two stages: halves, then slices.
    void Build(bool cucumberSpawnable = false)
    {
        BuildHost();
        pad = Add<IEChoppingPad>("Pad", {0, 1, 2}, {3, 0.4f});
        pad->baseline = {0, 0.3f, -0.05f};
        pad->delay = DELAY;
        // The templates are built from the last stage backwards: the halves need the slices and
        // the cucumber needs the halves, and each callback reads the pointer as it runs.
        slices = Food("Slices");
        halves = Food("Halves", [&](IOEatableAdvanced& f) { f.cuttedPrefab = slices; });
        cucumber = AddFood("Cucumber", {-5, 1, 2}, [&](IOEatableAdvanced& f) {
            f.cuttedPrefab = halves;
            f.spawnable = cucumberSpawnable;
        });
        knife = Add<IOKnife>("Knife", {-8, 1, 2}, {1.2f, 0.3f});
        knife->knife = Child(knife->object(), "Still", {0, 0, 0});
        knife->knifeAnim = AnimatorOn(knife->object(), "Cutting", {{"cut", CLIP}}, false)->object();
        second = AddFood("Second", {5, 1, 2});
        bun = Add<IOEatable>("Bun", {5, 3, 2});
        // The bread is marked as cutable but has no pieces to become, a combination that the
        // template alone can produce.
        bread = AddFood("Bread", {8, 1, 2}, [](IOEatableAdvanced& f) { f.cutable = true; });
        Attach();
        Enter();
    }
    void PutOnPad(IOEatableAdvanced& e)
    {
        // The 20 frames give the eatable a second to come to rest on the pad before its local
        // place is compared or the knife passes.
        ASSERT_TRUE(pad->OnHandleInteractee(&e));
        Steps(20);
    }

    IEChoppingPad* pad = nullptr;
    IOKnife* knife = nullptr;
    IOEatableAdvanced* cucumber = nullptr;
    IOEatableAdvanced* second = nullptr;
    IOEatable* bun = nullptr;
    IOEatableAdvanced* bread = nullptr;
    std::shared_ptr<engine::Template> halves, slices;
};

TEST_F(CuttingTest, ACucumberOnAFreePadIsCutInTwoStagesAtTheSameLocalPlace)
{
    Build();
    PutOnPad(*cucumber);
    EXPECT_EQ(cucumber->Parent(), pad);
    ExpectNear(cucumber->LocalPosition(), {0, 0.3f, -0.05f});
    EXPECT_TRUE(cucumber->Cutable()) << "armed at once";

    // The hover starts the cut as a side effect and still returns false. Starting it disarms the
    // cucumber, so the second pass below finds nothing to cut.
    EXPECT_FALSE(knife->OnHover(cucumber)) << "never the hover target";
    EXPECT_TRUE(knife->playingAnim);
    EXPECT_FALSE(cucumber->Cutable()) << "one pass cuts once";
    EXPECT_FALSE(knife->knife->activeSelf());
    EXPECT_TRUE(knife->knifeAnim->activeSelf());
    knife->OnHover(cucumber); // a second pass during the cut changes nothing
    // 0.5 / 0.05 may come out slightly below 10 in floating point, and the cast cuts off, so 0.5
    // is added to round to 10.
    const int clipFrames = static_cast<int>(CLIP / FRAME + 0.5f);
    // After 9 frames the clip still plays, and the tenth ends it and hides the cucumber. The
    // halves appear in the eleventh, and by the twelfth the cucumber has been sent away.
    Steps(clipFrames - 1);
    EXPECT_TRUE(knife->knifeAnim->activeSelf()) << "the clip is still playing";
    Steps(1);
    EXPECT_TRUE(knife->knife->activeSelf()) << "after exactly the clip's length";
    EXPECT_FALSE(knife->playingAnim);
    EXPECT_FALSE(Shown(*cucumber)) << "hidden, about to become the halves";
    Steps(1);
    std::vector<IOEatableAdvanced*> cut = Made(pad->object(), "Halves");
    ASSERT_EQ(cut.size(), 1u);
    IOEatableAdvanced* piece = cut[0];
    EXPECT_TRUE(piece->Cutted());
    EXPECT_EQ(piece->Parent(), pad);
    ExpectNear(piece->LocalPosition(), {0, 0.3f, -0.05f});
    EXPECT_FALSE(piece->MainCollider()->enabled()) << "resting for the pad's delay";
    EXPECT_FALSE(piece->Cutable());
    Steps(1);
    // On the pad the cucumber lay at 1 + 0.3 = 1.3, so 100 units down is -98.7.
    EXPECT_NEAR(cucumber->Position().y, 1.3f - 100, 1e-3f) << "the scene cucumber went out of sight";
    EXPECT_EQ(Made(pad->object(), "Cucumber").size(), 0u);

    knife->OnHover(piece);
    EXPECT_FALSE(knife->playingAnim) << "not armed while it rests";
    // One frame of the rest has already passed since the halves were made. These 18 bring it to
    // 19, where the piece is still asleep, and the next one completes the 20 frames of the delay.
    Steps(static_cast<int>(DELAY / FRAME) - 2);
    EXPECT_FALSE(piece->Cutable());
    Steps(1);
    EXPECT_TRUE(piece->MainCollider()->enabled());
    EXPECT_TRUE(piece->Cutable()) << "it can be cut further";

    knife->OnHover(piece);
    // 10 frames for the clip and one more for the slices to appear.
    Steps(clipFrames + 1);
    std::vector<IOEatableAdvanced*> sliced = Made(pad->object(), "Slices");
    ASSERT_EQ(sliced.size(), 1u);
    Steps(static_cast<int>(DELAY / FRAME) + 1);
    EXPECT_TRUE(sliced[0]->MainCollider()->enabled());
    // The slices have no cuttedPrefab, so the end of their rest wakes the collider without arming
    // them.
    EXPECT_FALSE(sliced[0]->Cutable()) << "no further stage";
}

TEST_F(CuttingTest, ThePadHoldsOneAdvancedEatableAtATime)
{
    Build();
    EXPECT_FALSE(pad->OnHandleInteractee(bun)) << "a plain eatable";
    PutOnPad(*cucumber);
    EXPECT_FALSE(pad->OnHandleInteractee(second));
    EXPECT_EQ(second->Parent(), nullptr);
    // Taking the cucumber off does two things: it disarms the cucumber and frees the pad for the
    // second eatable that was refused before.
    cucumber->SetParent(nullptr);
    EXPECT_FALSE(cucumber->Cutable()) << "disarmed as it leaves";
    EXPECT_TRUE(pad->OnHandleInteractee(second));
}

TEST_F(CuttingTest, AnEatableLyingElsewhereIsNotCut)
{
    Build();
    // The cucumber has pieces to give but was never put on a pad, so it is not armed and the knife
    // ignores it.
    knife->OnHover(cucumber);
    EXPECT_FALSE(knife->playingAnim);
    // 20 frames are more than the 11 that a cut needs to show its pieces, so a cut begun by
    // mistake would be noticed.
    Steps(20);
    EXPECT_TRUE(Made(hostObject, "Halves").empty());
    EXPECT_TRUE(Shown(*cucumber));
}

TEST_F(CuttingTest, ACutArmedByItsTemplateWithoutPiecesOnlyDisarms)
{
    Build();
    knife->OnHover(bread);
    // 15 frames run past the 10 of the clip. With no pieces to make, the bread loses its armed
    // state and stays visible.
    Steps(15);
    EXPECT_FALSE(bread->Cutable());
    EXPECT_TRUE(Shown(*bread));
}

// The knife's cut and the pieces' rest act after a wait: what they act on may be gone by then.
TEST_F(CuttingTest, ACutWhoseEatableIsDestroyedOrEatenDuringTheClipStops)
{
    for (bool eaten : {false, true}) {
        SCOPED_TRACE(eaten ? "eaten (a scene cucumber goes away)" : "destroyed");
        Build();
        PutOnPad(*cucumber);
        knife->OnHover(cucumber);
        // After 3 of the clip's 10 frames the cut is well under way; the 15 frames after the loss
        // then run past its end.
        Steps(3);
        if (eaten)
            EXPECT_TRUE(cucumber->OnDump());
        else
            world.Destroy(cucumber->object());
        Steps(15);
        EXPECT_FALSE(knife->playingAnim);
        // The knife must go back to its still picture even though there is nothing left to cut, or
        // it could not be used again.
        EXPECT_TRUE(knife->knife->activeSelf());
        EXPECT_TRUE(Made(pad->object(), "Halves").empty());
        EXPECT_TRUE(Made(hostObject, "Halves").empty());
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CuttingTest, APieceDestroyedOrTakenOffDuringItsRestIsLeftAloneOrOnlyWokenUp)
{
    for (bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "taken off the pad");
        // A spawnable cucumber is used here, so it is destroyed after the cut and does not come
        // back while the piece is watched.
        Build(true);
        PutOnPad(*cucumber);
        // The cut is called directly, without the knife, so there is no clip to wait for: the
        // piece appears in the next frame.
        cucumber->ProcessCutting();
        Steps(2);
        std::vector<IOEatableAdvanced*> cut = Made(pad->object(), "Halves");
        ASSERT_EQ(cut.size(), 1u);
        engine::Ref<IOEatableAdvanced> piece = cut[0];
        if (destroyed)
            world.Destroy(piece->object());
        else
            piece->SetParent(nullptr);
        // 22 frames on top of the 2 above exceed the 20 of the rest, so the delayed wake-up has
        // had its turn in both cases.
        Steps(static_cast<int>(DELAY / FRAME) + 2);
        if (destroyed) {
            EXPECT_FALSE(piece);
        } else {
            ASSERT_TRUE(piece);
            // A piece taken off the pad still gets its collider back, since it could not be
            // touched otherwise, but it is not armed away from a pad.
            EXPECT_TRUE(piece->MainCollider()->enabled());
            EXPECT_FALSE(piece->Cutable()) << "armed only on a pad";
        }
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CuttingTest, AProductWhoseEatableOrItselfIsGoneByTheNextFrameStillEndsWell)
{
    for (bool productGone : {false, true}) {
        SCOPED_TRACE(productGone ? "the product destroyed" : "the eatable destroyed");
        Build(true);
        PutOnPad(*cucumber);
        engine::Ref<IOEatableAdvanced> eatable = cucumber;
        cucumber->ProcessCutting();
        // One frame is the gap that matters: the piece exists, but it has not joined the host yet
        // and the cucumber has not been disposed of.
        Steps(1);
        std::vector<IOEatableAdvanced*> cut = Made(pad->object(), "Halves");
        ASSERT_EQ(cut.size(), 1u);
        engine::Ref<IOEatableAdvanced> piece = cut[0];
        // One of the two partners is destroyed within that gap, and the work left for the other
        // must still be done in the next frames.
        world.Destroy(productGone ? piece->object() : cucumber->object());
        Steps(2);
        if (productGone) {
            EXPECT_FALSE(eatable) << "the spawnable cucumber was used up all the same";
        } else {
            ASSERT_TRUE(piece);
            EXPECT_EQ(piece->GetISystem(), host) << "the piece joined the host all the same";
        }
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CuttingTest, AScenePieceAwayWhenTheSceneIsLeftIsSavedWhereItComesBack)
{
    Build();
    cucumber->SetGUID("cucumber");
    Vector3 start = cucumber->StartPosition;
    cucumber->TryDestroyEatable();
    // While it is away, the cucumber really is at 1 - 100 = -99; saving that place would restore
    // it out of sight.
    EXPECT_NEAR(cucumber->Position().y, start.y - 100, 1e-3f);
    engine::JsonNode item = cucumber->ToJSON();
    ASSERT_TRUE(item.HasKey("pos"));
    // What is saved is the start position, which is where the respawn would have put it.
    ExpectNear(item["pos"].AsVector3(), start);
    // A second move would take it down by another 100 units or start a second respawn, so the call
    // has to do nothing while the cucumber is away.
    cucumber->TryDestroyEatable(); // already away: the second call changes nothing
    Steps(static_cast<int>(IOEatableAdvanced::RESPAWN_SECONDS / FRAME) + 1);
    EXPECT_TRUE(cucumber->Cutable()) << "armed again: it has pieces to give";
    EXPECT_NEAR(cucumber->Position().x, start.x, 1e-3f);
}

} // namespace
