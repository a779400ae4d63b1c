/*
 * Checks glasses, a water tap, a mug holder and a juicer by driving a small stepped world and
 * reading back two things: the filler's colour and the height of the mask. A source gives only
 * colour and the holder's fill raises the level, so many tests assert the two separately. Each
 * scene is built in the same order: host, objects, then Start(), which loads them, then touches or
 * direct calls followed by Steps(n). A frame is 0.05 s unless a test sets its own, so a wait of 1
 * s is bracketed by checks at 18 and 21 frames. The tap and juicer fixtures add their scenes on
 * top of the shared glass helpers.
 */
#include <functional>
#include <string>
#include <vector>

#include "core/scene/rest_points.h"
#include "engine/render/sprite.h"
#include "gadget_support.h"
#include "objects/eatables.h"
#include "objects/liquids.h"

using engine::Color;
using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

using Core::Entities::IEJuicer;
using Core::Entities::IEMugHolder;
using Core::Entities::IOEatableAdvanced;
using Core::Entities::ILiquidFiller;
using Core::Entities::IOGlass;
using Core::Entities::IOLiquidCarrier;
using Core::Entities::IOWaterTap;

namespace {

constexpr Color ORANGE{1, 0.5f, 0, 1};
constexpr Color RED{1, 0, 0, 1};

// A source that is no entity: the colour it gives now, and how often it was asked.
class TestSource : public engine::Component, public ILiquidFiller {
public:
    // No entity stands behind this source, so a carrier has to cope with null here and rely on the
    // colour alone.
    IEntity* GetEntity() override { return nullptr; }
    Color GetLiquidColor() override
    {
        // Counting the calls shows when the colour is read: it stays 0 for a dropped request and
        // becomes 1 when a fill lands.
        ++asked;
        return colour;
    }
    Color colour = ORANGE;
    int asked = 0;
};

// Glasses 1 x 1 whose filler is 0.8 x 0.2 about the glass's centre and whose mask is 0.24 tall: 24
// fill steps from empty to full, 30 drink steps (and one more to see it empty) back.
class LiquidsTest : public gadgettest::GadgetTest {
protected:
    static constexpr float FILLER_H = 0.2f;
    static constexpr float MASK_H = 0.24f;
    // The mask's local y when the glass is empty (its top at the filler's bottom) and when full.
    static constexpr float EMPTY_Y = -FILLER_H / 2 - MASK_H / 2;
    // With these sizes empty is -0.1 - 0.12 = -0.22 and full is -0.1 + 0.12 = 0.02, 0.24 apart.
    // Raising by 0.01 takes 24 steps; lowering it in 30 steps makes a drink step about 0.008.
    // Changing either height changes the frame counts the tests wait for.
    static constexpr float FULL_Y = -FILLER_H / 2 + MASK_H / 2;

    // Call it before Start(), so that the glass is initialised with its children in place. With a
    // parent given, `at` is local to that parent. Leaving out the mask or the filler gives the
    // incomplete glasses that must still accept every call.
    IOGlass* AddGlass(const std::string& name, Vector3 at, SceneObject* parent = nullptr, bool withMask = true,
                      bool withFiller = true)
    {
        auto* glass = Add<IOGlass>(parent, name, at, {1, 1});
        if (withFiller)
            Child(glass->object(), "filler", {0, 0, -0.01f})->AddComponent<engine::SpriteRenderer>()->sprite =
                engine::Sprite::CreateRectangle({0.8f, FILLER_H}, Color::White());
        // The template shows it half full; a glass starts empty whatever it shows.
        if (withMask)
            Child(glass->object(), "Mask", {0, 0.05f, 0})->AddComponent<engine::SpriteMask>()->sprite =
                engine::Sprite::CreateRectangle({0.8f, MASK_H}, Color::White());
        return glass;
    }
    TestSource* AddSource(const std::string& name, Color colour)
    {
        // Placed at (20, 20), far from the glasses and taps, so that it takes no part in overlaps
        // or touches. It may be added after Start(), since a fill only needs the pointer or its
        // transform.
        auto* s = Child(hostObject, name, {20, 20, 0})->AddComponent<TestSource>();
        s->colour = colour;
        return s;
    }
    // A mouth 1 x 1: any entity of the mouth's kind.
    coretest::TestEntity* AddMouth(Vector3 at)
    {
        auto* mouth = Add<coretest::TestEntity>("Mouth", at, {1, 1});
        mouth->kind = ID::CHARACTER_MOUTH;
        return mouth;
    }
    IEMugHolder* AddHolder(const std::string& name, Vector3 at, SceneObject* parent = nullptr)
    {
        // The hold point is local to the holder; a glass with no rest point of its own belongs 0.1
        // above the holder's centre.
        auto* holder = Add<IEMugHolder>(parent, name, at, {1, 1});
        holder->holdPoint = {0, 0.1f, -0.1f};
        return holder;
    }
    // Run once the scene is complete. The drink sound is registered before the load, and the one
    // step afterwards lets the loaded objects settle before a test touches them.
    void Start()
    {
        Attach();
        GiveSound(IOGlass::DefaultDrinkSound);
        Load();
        world.Step();
    }
    void Tap(Vector2 at)
    {
        // Down and up come with no frame between them, so two taps in a row happen at the same
        // world time. Tests use this to tap again while an earlier fill is still waiting.
        Down(0, at);
        Up(0, at);
    }

    static float MaskY(IOGlass& g) { return g.fillerMask->transform().localPosition().y; }
    // Reads through the filler pointer, which is null on a glass built without that child, so such
    // a glass must not be passed here. MaskY likewise needs a glass with a mask.
    static Color Colour(IOLiquidCarrier& c) { return c.filler->color; }
    void FillFull(IEMugHolder& holder)
    {
        holder.FillGlass(nullptr);
        Steps(40);
    }
};

// ---------------------------------------------------------------- carrier protocol

TEST_F(LiquidsTest, AFillLandsAfterItsWaitWithTheColourTheSourceHasThenAndOneAtATime)
{
    BuildHost();
    IOGlass* glass = AddGlass("Glass", {0, 0, 0});
    Start();
    TestSource* orange = AddSource("Orange", ORANGE);
    TestSource* red = AddSource("Red", RED);
    EXPECT_EQ(Colour(*glass), Color::Clear()) << "made clear when initialised";
    EXPECT_NEAR(MaskY(*glass), EMPTY_Y, 1e-5f) << "empty whatever the template shows";

    glass->FillLiquid(orange, 1);
    // The source changes colour while its fill is pending: a carrier that stored the colour at the
    // request would turn orange, one that asks on landing turns red.
    orange->colour = RED;
    // A request with no wait would be applied inside the call if the carrier were free, so this
    // shows that the pending fill blocks it instead of being replaced by it.
    glass->FillLiquid(red, 0);
    EXPECT_EQ(Colour(*glass), Color::Clear()) << "the second request is dropped, not applied at once";
    EXPECT_EQ(red->asked, 0);
    Steps(18);
    EXPECT_EQ(Colour(*glass), Color::Clear()) << "0.9 s";
    EXPECT_EQ(glass->liquidFiller(), orange);
    // 18 + 3 = 21 frames are 1.05 s, just past the wait of 1 s.
    Steps(3);
    EXPECT_EQ(Colour(*glass), RED) << "asked when it lands, not when it was requested";
    EXPECT_EQ(orange->asked, 1);
    EXPECT_EQ(glass->liquidFiller(), nullptr);

    orange->colour = ORANGE;
    glass->FillLiquid(orange, 0);
    EXPECT_EQ(Colour(*glass), ORANGE) << "no wait: within the call";
    EXPECT_NEAR(MaskY(*glass), EMPTY_Y, 1e-5f) << "a fill colours; it does not raise the level";
    // A null source must leave the carrier free; a carrier that recorded it as pending would
    // refuse later fills.
    glass->FillLiquid(nullptr, 0);
    EXPECT_EQ(glass->liquidFiller(), nullptr);
}

TEST_F(LiquidsTest, AFillWhoseSourceIsDestroyedMeanwhileGivesNothingAndFreesTheCarrier)
{
    BuildHost();
    IOGlass* glass = AddGlass("Glass", {0, 0, 0});
    Start();
    TestSource* doomed = AddSource("Doomed", RED);
    glass->FillLiquid(doomed, 1);
    Steps(5);
    // The source goes after 5 frames, 0.25 s into the wait of 1 s. The next 30 frames carry the
    // world well past the landing time, so the carrier must notice that its source has gone rather
    // than read from it.
    world.Destroy(doomed->object());
    Steps(30);
    EXPECT_EQ(Colour(*glass), Color::Clear());
    EXPECT_EQ(glass->liquidFiller(), nullptr) << "the next fill is taken";
    TestSource* orange = AddSource("Orange", ORANGE);
    glass->FillLiquid(orange, 0);
    EXPECT_EQ(Colour(*glass), ORANGE);
}

TEST_F(LiquidsTest, AnInactiveCarrierTakesNoFillAndStaysFreeForTheNext)
{
    BuildHost();
    IOGlass* glass = AddGlass("Glass", {0, 0, 0});
    Start();
    TestSource* orange = AddSource("Orange", ORANGE);
    glass->object()->SetActive(false);
    // An inactive glass must not record the source: nothing would ever land to clear it, and the
    // fill after reactivation would be dropped as a second request.
    glass->FillLiquid(orange, 1);
    EXPECT_EQ(glass->liquidFiller(), nullptr);
    glass->object()->SetActive(true);
    glass->FillLiquid(orange, 0);
    EXPECT_EQ(Colour(*glass), ORANGE);
}

TEST_F(LiquidsTest, PutAwayMidWayAGlassForgetsItsPendingFillAndItsSound)
{
    BuildHost();
    IEMugHolder* holder = AddHolder("Holder", {0, 0, 0});
    IOGlass* glass = AddGlass("Glass", {0, 0.1f, -0.2f}, holder->object());
    Start();
    TestSource* orange = AddSource("Orange", ORANGE);
    holder->FillGlass(&orange->transform());
    Steps(40);
    // OneShots() hands over the sounds so far and empties the list, so the count below covers only
    // the drink that follows.
    OneShots();
    glass->DrinkIt();
    EXPECT_EQ(coretest::Count(OneShots(), IOGlass::DefaultDrinkSound), 1);
    TestSource* red = AddSource("Red", RED);
    glass->FillLiquid(red, 1);
    // Only 0.1 s passes, which is less than both the pending fill of 1 s and the drink clip of 0.5
    // s. Switching the glass off therefore interrupts both, and neither can have ended by itself.
    Steps(2);
    glass->object()->SetActive(false);
    glass->object()->SetActive(true);
    EXPECT_EQ(glass->liquidFiller(), nullptr) << "free for the next fill";
    glass->FillLiquid(red, 0);
    EXPECT_EQ(Colour(*glass), RED);
    // Without the reset this drink would be silent, because the earlier clip would still count as
    // playing.
    glass->DrinkIt();
    EXPECT_EQ(coretest::Count(OneShots(), IOGlass::DefaultDrinkSound), 1) << "the drink sound is heard again";
}

TEST_F(LiquidsTest, AGlassOfTheSceneIsNeverSavedOneMadeFromATemplateIs)
{
    BuildHost();
    auto* top = Add<coretest::TestEntity>("Top", {0, 0, 0}, {4, 1});
    IOGlass* scenes = AddGlass("ScenesGlass", {-1, 0.2f, 0}, top->object());
    IOGlass* made = AddGlass("MadeGlass", {1, 0.2f, 0}, top->object());
    // The GUID is the one difference between the two glasses that matters for saving: without it
    // ToJSON() gives an empty node, with it the node carries the GUID.
    made->SetGUID("drinks-glass");
    Start();
    EXPECT_FALSE(scenes->ToJSON());
    engine::JsonNode node = made->ToJSON();
    ASSERT_TRUE(node);
    EXPECT_EQ(node["guid"].AsString(), "drinks-glass");
}

TEST_F(LiquidsTest, AGlassWithoutMaskOrFillerTakesFillsAndDrinksAndForgetsThem)
{
    BuildHost();
    IOGlass* maskless = AddGlass("Maskless", {-3, 0, 0}, nullptr, false);
    IOGlass* dry = AddGlass("Dry", {3, 0, 0}, nullptr, true, false);
    IEMugHolder* holder = AddHolder("Holder", {0, 5, 0});
    Start();
    TestSource* orange = AddSource("Orange", ORANGE);
    // Each incomplete glass goes through the whole round: fill, drink, being held, and a fill
    // through the holder. The checks are mainly that nothing is left pending and nothing fails on
    // the absent child.
    for (IOGlass* g : {maskless, dry}) {
        SCOPED_TRACE(g->object()->name());
        g->FillLiquid(orange, 0);
        EXPECT_EQ(g->liquidFiller(), nullptr);
        g->DrinkIt();
        ASSERT_TRUE(holder->OnHandleInteractee(g));
        holder->FillGlass(&orange->transform());
        Steps(5);
        // Detaching the glass empties the holder, which takes one at a time; otherwise the second
        // pass would be refused.
        g->SetParent(nullptr);
    }
    EXPECT_EQ(Colour(*maskless), ORANGE) << "a filler without a mask still shows its colour";
    EXPECT_EQ(dry->filler, nullptr);
    EXPECT_NEAR(MaskY(*dry), 0.05f, 1e-5f) << "with no filler to show, its mask stays where the template put it";
}

// ---------------------------------------------------------------- the water tap

// A sink tap 2 x 4 over (0, 1.5): glasses at y 0 stand under it, one at x 5 does not.
class WaterTapTest : public LiquidsTest {
protected:
    // Runs before each test body. The water starts switched off, so the first tap turns it on. The
    // tap spans x -1 to 1 and y -0.5 to 3.5, which overlaps the left and right glasses, while the
    // third begins at x 4.5.
    void SetUp() override
    {
        BuildHost();
        tap = Add<IOWaterTap>("Tap", {0, 1.5f, 1}, {2, 4});
        tap->isStatic = true;
        tap->watertap = Child(tap->object(), "Water", {0, 0, -0.1f});
        tap->watertap->SetActive(false);
        left = AddGlass("Left", {-0.5f, 0, 0});
        right = AddGlass("Right", {0.6f, 0, 0});
        away = AddGlass("Away", {5, 0, 0});
        Start();
    }
    IOWaterTap* tap = nullptr;
    IOGlass* left = nullptr;
    IOGlass* right = nullptr;
    IOGlass* away = nullptr;
};

TEST_F(WaterTapTest, EachTapOnOrOffColoursEveryCarrierUnderItASecondLater)
{
    EXPECT_EQ(tap->id, ID::WATER_TAP);
    EXPECT_TRUE(tap->onReleaseFilter.Interactors().empty());
    struct Case {
        bool runningAfter;
        Color colour;
    };
    // The order matters because the running state carries over. From off, the first case taps on,
    // off and on again, so it ends running; the second then taps off, on and off. Each case has
    // its own colour, so a glass still showing the previous one cannot pass.
    for (Case c : {Case{true, Color::Blue()}, Case{false, Color{0, 0.8f, 0.2f, 1}}}) {
        SCOPED_TRACE(c.runningAfter ? "turned on" : "turned off");
        tap->liquidColor = c.colour;
        // The point (0, 3) is inside the tap but above the glasses, whose tops are at y 0.5, so
        // the touch reaches the tap and not a glass.
        Tap({0, 3});
        EXPECT_EQ(tap->isTap, c.runningAfter);
        EXPECT_EQ(tap->watertap->activeSelf(), c.runningAfter);
        Tap({0, 3});
        EXPECT_EQ(tap->isTap, !c.runningAfter) << "a second tap within the second turns it back";
        // Waiting is counted from the first tap. The second one does not postpone or cancel the
        // fill already pending: at 0.9 s the colour is still the old one, at 1.05 s the new one.
        Steps(18);
        EXPECT_NE(Colour(*left), c.colour);
        Steps(3);
        EXPECT_EQ(Colour(*left), c.colour);
        EXPECT_EQ(Colour(*right), c.colour);
        EXPECT_EQ(Colour(*away), Color::Clear());
        Tap({0, 3});
        ASSERT_EQ(tap->isTap, c.runningAfter);
        // The third tap started another fill; 25 frames, or 1.25 s, let it land before the next
        // case changes the colour.
        Steps(25);
    }
}

TEST_F(WaterTapTest, AGlassPutUnderRunningWaterIsFilledOnlyByTheNextTap)
{
    Tap({0, 3});
    ASSERT_TRUE(tap->isTap);
    Steps(30);
    // Moved in after the fills from the opening tap have landed, so no earlier request can explain
    // a colour on this glass.
    away->SetPosition({0, 0, 0});
    Steps(30);
    EXPECT_EQ(Colour(*away), Color::Clear()) << "running water fills nothing by itself";
    tap->FillWater(away);
    Steps(21);
    EXPECT_EQ(Colour(*away), Color::Blue()) << "the tap's own call, while it runs";
    // Cleared by hand so that the next fill can be seen; the water is the same blue each time. The
    // tap that follows turns the water off and still fills, unlike a direct FillWater call while
    // it is off.
    away->filler->color = Color::Clear();
    Tap({0, 3});
    Steps(21);
    EXPECT_EQ(Colour(*away), Color::Blue());
    away->filler->color = Color::Clear();
    tap->FillWater(away);
    Steps(21);
    EXPECT_EQ(Colour(*away), Color::Clear()) << "off, it fills nothing on its own call";
}

// ---------------------------------------------------------------- level: filling and drinking

TEST_F(LiquidsTest, FillGlassColoursAtOnceAndRaisesTheMaskEveryHundredthOfASecondToFull)
{
    // One step per frame makes each rise of the mask visible. At the usual 0.05 s a frame would
    // cover several rises of 0.01 s, and the loop below could not check them one by one.
    world.SetFixedDeltaTime(0.01f);
    BuildHost();
    auto* machine = Add<coretest::TestObject>("Machine", {0, 0, 0}, {3, 3});
    machine->isStatic = true;
    Child(machine->object(), "Source", {0, 1, 0})->AddComponent<TestSource>();
    IEMugHolder* holder = AddHolder("Holder", {0, 0, -0.1f}, machine->object());
    IOGlass* glass = AddGlass("Glass", {0, 0.1f, -0.2f}, holder->object());
    Start();

    // With null the holder looks for the source itself, and the machine it hangs under is where
    // the orange one is found.
    holder->FillGlass(nullptr);
    EXPECT_EQ(Colour(*glass), ORANGE) << "from the machine the holder belongs to, at once";
    EXPECT_NEAR(MaskY(*glass), EMPTY_Y + 0.01f, 1e-4f);
    // Starts at 2 because the first rise happened inside FillGlass: -0.22 became -0.21 there, and
    // step 10 stands at -0.12.
    for (int step = 2; step <= 10; ++step) {
        world.Step();
        EXPECT_NEAR(MaskY(*glass), EMPTY_Y + 0.01f * static_cast<float>(step), 1e-4f) << step;
    }
    // Ten rises are done and 24 are needed, so 30 more frames are enough. The level may pass full
    // by less than one step, hence the wide upper tolerance and the tight lower one.
    Steps(30);
    EXPECT_NEAR(MaskY(*glass), FULL_Y, 0.01f);
    float full = MaskY(*glass);
    EXPECT_GE(full, FULL_Y - 1e-4f) << "the mask's bottom reached the filler's";
    Steps(10);
    EXPECT_FLOAT_EQ(MaskY(*glass), full) << "and the routine ended there";
}

TEST_F(LiquidsTest, FillingEndsWhenTheGlassIsDestroyed)
{
    BuildHost();
    IEMugHolder* holder = AddHolder("Holder", {0, 0, 0});
    IOGlass* glass = AddGlass("Glass", {0, 0.1f, -0.2f}, holder->object());
    TestSource* source = Child(hostObject, "Source", {9, 9, 0})->AddComponent<TestSource>();
    Start();
    holder->FillGlass(&source->transform());
    // A full rise takes about 0.24 s, so after one frame of 0.05 s the filling is still under way
    // when the glass is destroyed. The 40 frames after it would expose a routine that keeps using
    // the glass.
    world.Step();
    world.Destroy(glass->object());
    Steps(40);
    EXPECT_FALSE(holder->IsOccupied());
}

// A full orange glass held by the finger over a mouth: the hover search drinks from it on every
// position update.
TEST_F(LiquidsTest, AFullGlassHeldOverAMouthGoesDownEachUpdateWithTheSoundRepeatingThenClear)
{
    BuildHost();
    IEMugHolder* holder = AddHolder("Holder", {-16.5f, 0.5f, 0});
    IOGlass* glass = AddGlass("Glass", {0, 0.1f, -0.2f}, holder->object());
    TestSource* source = Child(hostObject, "Source", {9, 9, 0})->AddComponent<TestSource>();
    // In the view, which the scene's load puts at the host's left end (x -20 to -10): a glass
    // dragged outside it or close to its edges scrolls the camera.
    auto* mouth = AddMouth({-14.5f, 1, 0});
    // Two high about y 1, the mouth spans y 0 to 2. The finger will stop at y -0.5 and the glass
    // rides 1.5 above it, at y 1, the mouth's centre.
    mouth->object()->GetComponent<engine::BoxCollider2D>()->SetSize({1, 2});
    Start();
    holder->FillGlass(&source->transform());
    Steps(40);
    ASSERT_NEAR(MaskY(*glass), FULL_Y, 0.01f);
    // Released from the holder where it stands, at (-16.5, 0.6), which is the point the finger
    // then presses.
    glass->SetParent(nullptr);
    OneShots();

    LogCapture log;
    Down(0, {-16.5f, 0.6f});
    Steps(2);
    EXPECT_EQ(glass->HoverInteractor(), nullptr) << "away from the mouth, nothing is drunk";
    EXPECT_NEAR(MaskY(*glass), FULL_Y, 0.01f);
    // Over the mouth; the glass follows the finger there over some frames, lifted 1.5 above it.
    Drag(0, {-14.5f, -0.5f});
    int frames = 0;
    // The number of frames the glass needs to reach the mouth is not fixed, so the loop waits for
    // the first visible drop, with a limit of 40 so that a glass that never drinks fails the check
    // instead of hanging.
    while (MaskY(*glass) > FULL_Y - 0.005f && frames++ < 40) {
        world.Step();
    }
    ASSERT_LT(frames, 40) << "it reached the mouth and drinking started";
    float before = MaskY(*glass);
    world.Step();
    EXPECT_NEAR(MaskY(*glass), before - IOGlass::DRINK_STEP, 1e-4f) << "one step per position update";
    EXPECT_TRUE(log.Contains("called onhoverrrrrrrrrrrrrrrrrrrrrrrrr"));
    EXPECT_EQ(glass->HoverInteractor(), nullptr) << "the glass never takes the hover";

    // 30 steps from full to empty, then one more that finds it empty. The clip is 0.5 s: the sound
    // starts again every ten frames while drinking goes on.
    Steps(40);
    EXPECT_EQ(Colour(*glass), Color::Clear());
    float empty = MaskY(*glass);
    EXPECT_LT(empty, EMPTY_Y);
    int sounds = coretest::Count(OneShots(), IOGlass::DefaultDrinkSound);
    // About 31 frames of drinking with a start every ten give around four sounds; one either way
    // is allowed for where the first start falls.
    EXPECT_GE(sounds, 3);
    EXPECT_LE(sounds, 5);
    Steps(20);
    EXPECT_FLOAT_EQ(MaskY(*glass), empty) << "clear, it is drunk from no more";
    EXPECT_TRUE(OneShots().empty());
    Up(0, {-14.5f, -0.5f});
}

TEST_F(LiquidsTest, AGlassColouredButEmptyIsClearAfterAtMostTwoDrinkSteps)
{
    BuildHost();
    IOGlass* glass = AddGlass("Glass", {0, 0, 0});
    Start();
    // The fill gives colour without level, so the mask is already at its empty height and drinking
    // has almost nothing to lower. The colour must still go, or an empty glass would stay
    // drinkable.
    glass->FillLiquid(AddSource("Tap", Color::Blue()), 0);
    ASSERT_EQ(Colour(*glass), Color::Blue());
    glass->DrinkIt();
    glass->DrinkIt();
    EXPECT_EQ(Colour(*glass), Color::Clear());
}

TEST_F(LiquidsTest, TheDrinkRoutineEmptiesAtFiveAndAHalfSecondsUnlessTheGlassIsTakenAway)
{
    struct Case {
        const char* name;
        float x;
        int awayAtFrame; // 0: stays over the mouth
        bool emptied;
    };
    // The two glasses stand 6 apart so that each overlaps only its own mouth. Frame 40 is 2 s,
    // well before the routine's end at 5.5 s.
    const Case cases[] = {{"kept over the mouth", -3, 0, true}, {"taken away after 2 s", 3, 40, false}};
    BuildHost();
    std::vector<IOGlass*> glasses;
    std::vector<coretest::TestEntity*> mouths;
    for (const Case& c : cases) {
        glasses.push_back(AddGlass(c.name, {c.x, 0, 0}));
        mouths.push_back(AddMouth({c.x + 0.3f, 0.2f, 0}));
    }
    Start();
    TestSource* juice = AddSource("Juice", ORANGE);
    for (size_t i = 0; i < glasses.size(); ++i) {
        glasses[i]->FillLiquid(juice, 0);
        // The routine runs up to its first wait inside StartCoroutine, which is why `drinking` can
        // be checked without a step.
        glasses[i]->StartCoroutine(glasses[i]->OnDrink(mouths[i]));
        EXPECT_TRUE(glasses[i]->drinking);
    }
    OneShots();
    std::vector<std::string> sounds;
    // The routine ends at frame 110, that is 5.5 s. Frame 106 checks that the colour is still
    // there just before, and stopping at 114 leaves a margin after. Sounds are gathered every
    // frame because reading them empties the list.
    for (int frame = 1; frame <= 114; ++frame) {
        for (size_t i = 0; i < glasses.size(); ++i)
            if (frame == cases[i].awayAtFrame)
                glasses[i]->SetPosition({cases[i].x, 3, 0});
        world.Step();
        if (frame == 106) {
            for (IOGlass* g : glasses)
                EXPECT_EQ(Colour(*g), ORANGE) << "5.3 s: " << g->object()->name();
        }
        for (auto& s : OneShots())
            sounds.push_back(s);
    }
    for (size_t i = 0; i < glasses.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        IOGlass& g = *glasses[i];
        EXPECT_FALSE(g.drinking);
        EXPECT_EQ(Colour(g), cases[i].emptied ? Color::Clear() : ORANGE);
        EXPECT_NEAR(MaskY(g), EMPTY_Y, 1e-5f) << "the routine never moves the level";
        EXPECT_EQ(g.oneTimeCall, !cases[i].emptied) << "the closing sound is used up only by the glass that emptied";
    }
    EXPECT_EQ(coretest::Count(sounds, IOGlass::DefaultDrinkSound), 1);
}

// ---------------------------------------------------------------- mug holder

TEST_F(LiquidsTest, AHolderKeepsOneGlassAtItsHoldPointLessTheGlassRestPoint)
{
    BuildHost();
    IEMugHolder* holder = AddHolder("Holder", {2, 0, 0});
    IOGlass* glass = AddGlass("Glass", {-4, 0, 0});
    // The rest point is taken off the hold point: (0, 0.1) less (0.1, -0.4) is (-0.1, 0.5) in the
    // holder's space. With the holder at x 2 the glass stands at (1.9, 0.5), where the finger
    // later picks it up.
    glass->object()->AddComponent<Core::RestPoint>()->restPoint = {0.1f, -0.4f};
    IOGlass* second = AddGlass("Second", {-6, 0, 0});
    auto* cup = Add<IOSimple>("Cup", {-8, 0, 0});
    Start();
    EXPECT_EQ(holder->id, ID::MUG_HOLDER);
    EXPECT_TRUE(holder->onReleaseFilter.Interactors().empty());
    EXPECT_TRUE(glass->onReleaseFilter.IsMatch(ID::MUG_HOLDER));

    EXPECT_FALSE(holder->OnHandleInteractee(cup)) << "not a glass";
    EXPECT_FALSE(holder->IsOccupied());
    EXPECT_TRUE(holder->OnHandleInteractee(glass));
    EXPECT_TRUE(holder->IsOccupied());
    // Refused at once, before the first glass has had any frames to settle: the holder is occupied
    // from the moment it accepts.
    EXPECT_FALSE(holder->OnHandleInteractee(second)) << "one glass at a time";
    Steps(40);
    EXPECT_EQ(glass->Parent(), holder);
    Vector3 local = glass->LocalPosition();
    EXPECT_NEAR(local.x, -0.1f, 1e-4f);
    EXPECT_NEAR(local.y, 0.5f, 1e-4f);
    EXPECT_NEAR(local.z, -0.1f, 1e-4f);
    EXPECT_EQ(second->Parent(), nullptr);

    // Picked up, the holder is free again: nothing is recorded to forget.
    Down(0, {1.9f, 0.5f});
    Drag(0, {-4, 3});
    Steps(20);
    Up(0, {-4, 3});
    Steps(40);
    EXPECT_NE(glass->Parent(), holder);
    EXPECT_FALSE(holder->IsOccupied());
    EXPECT_TRUE(holder->OnHandleInteractee(second));
}

TEST_F(LiquidsTest, AGlassPutInAHolderStaysThereThroughTheSceneLoadRelease)
{
    BuildHost();
    IEMugHolder* holder = AddHolder("Holder", {0, 0.5f, 0});
    // The shelf spans y 0 to 1 and the glass's centre is at y 0.6, so an offer that went on past
    // the holder would reach the shelf and show in its notes.
    auto* shelf = Add<coretest::TestEntity>("Shelf", {0, 0.5f, 1}, {4, 1});
    shelf->takes = true;
    IOGlass* glass = AddGlass("Glass", {0, 0.1f, -0.1f}, holder->object());
    Start();
    Steps(20);
    EXPECT_EQ(glass->transform().parent(), &holder->transform()) << "offered to its holder again and kept";
    EXPECT_EQ(coretest::Count(coretest::NotesOf("Shelf"), "offered Glass"), 0) << "never offered on";
}

TEST_F(LiquidsTest, EnableCollidersSwitchesTheHolderAndItsGlassesTouch)
{
    BuildHost();
    IEMugHolder* holder = AddHolder("Holder", {0, 0, 0});
    IOGlass* glass = AddGlass("Glass", {0, 0.1f, -0.2f}, holder->object());
    Start();
    holder->EnableColliders(false);
    EXPECT_FALSE(holder->MainCollider()->enabled());
    EXPECT_FALSE(glass->TouchCollider()->enabled());
    // Pressed at the glass's centre. Something else may answer the touch, so the check is only
    // that it is not the glass.
    IObject* taken = Down(0, {0, 0.1f});
    EXPECT_NE(taken, glass) << "the glass cannot be picked up: " << (taken ? taken->object()->name() : "");
    Up(0, {0, 0.1f});
    holder->EnableColliders(true);
    EXPECT_TRUE(holder->MainCollider()->enabled());
    EXPECT_TRUE(glass->TouchCollider()->enabled());
}

// ---------------------------------------------------------------- juicer

// A counter (an object) holding, in this order, a water tap, the juice machine with a pouring
// timeline of 1.5 s, and its slot beside it.
class JuicerTest : public LiquidsTest {
protected:
    // `more` adds to the scene before it loads.
    void Build(bool withSlot = true, bool withGlass = true, const std::function<void()>& more = {})
    {
        BuildHost();
        counter = Add<coretest::TestObject>("Counter", {0, 0, 1}, {12, 4});
        counter->isStatic = true;
        // The tap is added before the juicer on purpose: a search of the counter for the first
        // source of liquid finds the tap, so a pour that does not name its own source gives the
        // wrong colour.
        auto* tap = Add<IOWaterTap>(counter->object(), "Tap", {-5, 1, 0}, {1, 1});
        tap->isStatic = true;
        juicer = Add<IEJuicer>(counter->object(), "Juicer", {0, 1, 0}, {2, 2});
        director = juicer->object()->AddComponent<engine::PlayableDirector>();
        juicer->juicerWithJuice = engine::TimelineAsset::WithDuration("pour", 1.5f);
        AnimatorWith(juicer->object(), {"idle", "anim0"});
        SceneObject* juiceController = Child(juicer->object(), "Juice_controller", {0, 0, -0.1f});
        Child(juiceController, "Juice_falling", {0, 0, 0})->AddComponent<engine::SpriteRenderer>();
        if (withSlot) {
            // A sibling of the juicer and not its child, so the juicer must look below its parent
            // to find it. In the world it is at (2, 0.5), and its glass at (2, 0.6).
            slot = AddHolder("Slot", {2, 0.5f, -0.1f}, counter->object());
            if (withGlass)
                glass = AddGlass("Glass", {0, 0.1f, -0.1f}, slot->object());
        }
        loose = AddGlass("Loose", {-3, 3, -0.1f});
        if (more)
            more();
        Start();
    }
    // A fruit 0.6 x 0.6 lying away from the machine; clear juice is none.
    IOEatableAdvanced* AddFruit(const std::string& name, Color juice, bool spawnable)
    {
        auto* fruit = Add<IOEatableAdvanced>(name, {-8, 0.3f, 0}, {0.6f, 0.6f});
        fruit->juiceColor = juice;
        fruit->spawnable = spawnable;
        return fruit;
    }
    // Released over the machine, as the finger lets it go there.
    static void DropOnJuicer(IObject& o)
    {
        // Placing the object and calling OnReleased() skips the drag, so no frames pass before the
        // juicer is offered it.
        o.SetPosition({0, 1, 0.5f});
        o.OnReleased();
    }
    // Frames of 0.05 s: the pour's 1.5 s are 30 of them.
    static constexpr int POUR_FRAMES = 30;

    coretest::TestObject* counter = nullptr;
    IEJuicer* juicer = nullptr;
    engine::PlayableDirector* director = nullptr;
    IEMugHolder* slot = nullptr;
    IOGlass* glass = nullptr;
    IOGlass* loose = nullptr;
    IOEatableAdvanced* apple = nullptr;
    IOEatableAdvanced* orange = nullptr;
};

TEST_F(JuicerTest, ItFindsItsSlotBesideItselfAndATapPoursTheLastJuiceIntoIt)
{
    Build();
    EXPECT_EQ(juicer->id, ID::JUICER);
    EXPECT_TRUE(juicer->IsStatic());
    EXPECT_EQ(juicer->slot, slot) << "found below its parent";
    ASSERT_NE(juicer->juiceSpriteRenderer, nullptr);
    ASSERT_NE(juicer->animator, nullptr);

    Tap({0, 1});
    EXPECT_EQ(juicer->animator->GetCurrentStateName(), "anim0");
    EXPECT_EQ(director->state(), engine::PlayState::Playing);
    EXPECT_EQ(juicer->juiceSpriteRenderer->color, Color::Clear()) << "nothing juiced yet: it pours clear";
    // Two frames beyond the pour's 30, so the pour has ended and its liquid has been handed to the
    // slot.
    Steps(POUR_FRAMES + 2);
    EXPECT_EQ(Colour(*glass), Color::Clear());

    LogCapture log;
    juicer->liquidColor = ORANGE;
    Tap({0, 1});
    EXPECT_EQ(juicer->juiceSpriteRenderer->color, ORANGE);
    // The pour takes 30 frames; the further 40 leave time for the rise of about 0.24 s that starts
    // only afterwards.
    Steps(POUR_FRAMES + 40);
    EXPECT_EQ(Colour(*glass), ORANGE) << "the juicer's own colour, not the tap's that the counter holds first";
    EXPECT_NEAR(MaskY(*glass), FULL_Y, 0.01f);
    EXPECT_TRUE(log.Contains("liquidColor = RGBA(1.000, 0.500, 0.000, 1.000)"));
}

TEST_F(JuicerTest, WhilePouringNeitherTheJuicerNorItsSlotCanBeTouchedOrGivenAGlass)
{
    // Both rounds share one scene, built in the first. The first round removes its glass at the
    // end so that the second finds the slot empty, and the fruit made in the first is used in the
    // second.
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "a glass in the slot" : "an empty slot");
        if (full)
            Build(true, true, [this] { orange = AddFruit("Orange", ORANGE, true); });
        juicer->liquidColor = ORANGE;
        Tap({0, 1});
        world.Step();
        // Read one frame into the pour. A restart by the second tap followed by one step would
        // bring the time back to this same value, so only a pour that carried on passes the
        // greater-than check.
        float started = director->time();
        EXPECT_FALSE(juicer->MainCollider()->enabled());
        EXPECT_FALSE(juicer->TouchCollider()->enabled());
        EXPECT_FALSE(slot->MainCollider()->enabled());
        if (full) {
            EXPECT_NE(Down(0, {2, 0.6f}), glass) << "the glass in the slot is not picked up";
            Up(0, {2, 0.6f});
        } else {
            loose->SetPosition({2, 0.6f, -0.5f});
            loose->OnReleased();
            EXPECT_NE(loose->Parent(), slot) << "nothing is put into the slot";
        }
        Tap({0, 1});
        world.Step();
        EXPECT_GT(director->time(), started) << "a tap during the pour starts nothing";
    if (!full) {
        ASSERT_TRUE(orange->Juiceable());
        // Calling the handler directly goes round the disabled colliders, so the juicer itself
        // must refuse during a pour. The fruit must survive the refusal, since it would be used up
        // without being poured.
        EXPECT_FALSE(juicer->OnHandleInteractee(orange)) << "nor a fruit handed over directly";
        EXPECT_FALSE(juicer->OnTap({0, 1}, 0));
        EXPECT_FALSE(orange->isGone());
    }
        Steps(POUR_FRAMES);
        EXPECT_TRUE(juicer->MainCollider()->enabled());
        EXPECT_TRUE(juicer->TouchCollider()->enabled());
        EXPECT_TRUE(slot->MainCollider()->enabled());
        if (full) {
            EXPECT_TRUE(glass->TouchCollider()->enabled());
            // Taken out, the slot is empty for the second round.
            glass->SetPosition({-6, 3, 0});
            glass->SetParent(nullptr);
            Steps(2);
        } else {
            // The same move that failed during the pour; only the end of the pour has changed.
            loose->SetPosition({2, 0.6f, -0.5f});
            loose->OnReleased();
            EXPECT_EQ(loose->Parent(), slot) << "after the pour it is";
        }
    }
}

TEST_F(JuicerTest, AnEatableWithoutJuiceIsRefusedAndAnOrangeIsUsedUpAndPouredIntoTheSlot)
{
    Build(true, true, [this] {
        apple = AddFruit("Apple", Color::Clear(), true);
        orange = AddFruit("Orange", ORANGE, true);
    });
    ASSERT_FALSE(apple->Juiceable());
    ASSERT_TRUE(orange->Juiceable());
    EXPECT_FALSE(juicer->OnHandleInteractee(apple));
    EXPECT_FALSE(apple->isGone());
    EXPECT_NE(director->state(), engine::PlayState::Playing);

    // The orange is destroyed when juiced, so the plain pointer must not be used afterwards. The
    // Ref turns false instead, and that is what is checked.
    Ref<IOEatableAdvanced> used = orange;
    DropOnJuicer(*orange);
    world.Step();
    EXPECT_FALSE(used) << "a spawnable orange is used up";
    EXPECT_EQ(juicer->liquidColor, ORANGE) << "its colour read before it went";
    EXPECT_EQ(juicer->juiceSpriteRenderer->color, ORANGE);
    EXPECT_EQ(director->state(), engine::PlayState::Playing);
    // With the step above this makes 28 frames, 1.4 s of the 1.5 s pour; the next four reach 1.6
    // s. The colour must change between those two checks.
    Steps(POUR_FRAMES - 3);
    EXPECT_EQ(Colour(*glass), Color::Clear()) << "still pouring";
    EXPECT_NEAR(MaskY(*glass), EMPTY_Y, 1e-5f);
    Steps(4);
    EXPECT_EQ(Colour(*glass), ORANGE);
    Steps(30);
    EXPECT_NEAR(MaskY(*glass), FULL_Y, 0.01f) << "and filled";

    // Drunk clear, the glass is poured orange again by a tap on the machine.
    glass->filler->color = Color::Clear();
    Tap({0, 1});
    Steps(POUR_FRAMES + 2);
    EXPECT_EQ(Colour(*glass), ORANGE);
}

TEST_F(JuicerTest, ASceneOrangeGoesAwayAndComesBackAfterBeingJuiced)
{
    Build(true, true, [this] { orange = AddFruit("Orange", ORANGE, false); });
    // Taken before the drop moves the orange, as this is the place it must return to.
    Vector3 start = orange->Position();
    DropOnJuicer(*orange);
    world.Step();
    ASSERT_TRUE(orange->isGone());
    Steps(POUR_FRAMES + 2);
    EXPECT_EQ(Colour(*glass), ORANGE);
    // 80 frames give it 4 s more to come back, beyond the time of the pour.
    Steps(80);
    EXPECT_FALSE(orange->isGone());
    EXPECT_NEAR(orange->Position().x, start.x, 0.05f) << "back where the scene had it";
}

TEST_F(JuicerTest, APourCutShortByPuttingTheMachineAwayUnlocksItAndItsSlot)
{
    Build();
    Tap({0, 1});
    Steps(5);
    ASSERT_FALSE(slot->MainCollider()->enabled());
    // The unlocking is checked without a step, so it must happen as the machine is switched off.
    // Only 5 of 30 frames have passed, and a pour that unlocked just at its end would leave the
    // slot locked for good.
    juicer->object()->SetActive(false);
    EXPECT_TRUE(slot->MainCollider()->enabled());
    EXPECT_TRUE(glass->TouchCollider()->enabled());
    juicer->object()->SetActive(true);
    EXPECT_TRUE(juicer->MainCollider()->enabled());
    EXPECT_TRUE(juicer->TouchCollider()->enabled());
    EXPECT_TRUE(juicer->OnTap({0, 1}, 0)) << "and it pours again";
    EXPECT_FALSE(slot->MainCollider()->enabled());
}

TEST_F(JuicerTest, WithoutASlotItSaysSoOnceAndPoursNothing)
{
    // Capturing starts before the build so that a message written during the load is counted too.
    LogCapture log;
    Build(false, false, [this] { orange = AddFruit("Orange", ORANGE, true); });
    EXPECT_EQ(juicer->slot, nullptr);
    // This orange has juice, so the refusal comes from the absent slot. The count of messages
    // stays at 1 through this call and the tap below, so neither may report it again.
    EXPECT_FALSE(juicer->OnHandleInteractee(orange)) << "no fruit used up for nothing";
    EXPECT_FALSE(orange->isGone());
    EXPECT_EQ(log.Count("no mug holder to pour into"), 1);
    juicer->liquidColor = ORANGE;
    EXPECT_FALSE(juicer->OnTap({0, 1}, 0));
    EXPECT_NE(director->state(), engine::PlayState::Playing);
    EXPECT_TRUE(juicer->MainCollider()->enabled());
    EXPECT_EQ(log.Count("no mug holder to pour into"), 1);
}

} // namespace
