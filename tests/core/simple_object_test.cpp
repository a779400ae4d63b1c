/*
 * Builds a small host scene per test and checks how draggable and tappable objects behave in it:
 * which sounds they play, what being thrown away does to them, where they land, and how a tap
 * moves, shows and saves a state. A test calls BuildHost, adds its objects, then calls Attach and
 * Load before it sends taps or steps. Sounds are given before Load, which resolves the ids.
 * Reading OneShots also empties it, so a read covers what was played since the one before.
 */
#include "scene_support.h"

#include "core/scene/ie_ground_surface.h"
#include "core/scene/io_delete.h"
#include "core/scene/io_simple.h"
#include "core/scene/io_simple_tap.h"
#include "engine/animation/animator.h"

using namespace engine;
using namespace coretest;

namespace {

class SimpleObjectTest : public SceneTest {
protected:
    // A step advances 0.05 s, going by the respawn test, where 98 steps make 4.9 s.
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.Step();
    }
    // A tap object with `states` child objects "S0", "S1", ... starting at `start`.
    IOSimpleTap* TapWithStates(const std::string& name, Vector3 at, int states, int start)
    {
        auto* tap = Add<IOSimpleTap>(name, at);
        for (int i = 0; i < states; ++i)
            tap->States.emplace_back(Child(tap->object(), "S" + std::to_string(i), {0, 0, 0}));
        tap->currentState = start;
        return tap;
    }
    static std::vector<bool> Shown(const IOSimpleTap& tap)
    {
        std::vector<bool> out;
        for (const auto& s : tap.States)
            out.push_back(s->activeSelf());
        return out;
    }
};

TEST_F(SimpleObjectTest, SoundIdsResolveAgainstTheirDefaultsAndPlayOnPickUpAndLanding)
{
    BuildHost();
    auto* book = Add<IOSimple>("Book", {-4, 3, 0});
    auto* anvil = Add<IOSimple>("Anvil", {0, 3, 0});
    // "squeak" is given below and is kept; "no such sound" is not, so dropSound falls back to its
    // default, which isHeavySound turns into the heavy impact.
    anvil->pickSound = "squeak";
    anvil->dropSound = "no such sound";
    anvil->isHeavySound = true;
    auto* lamp = Add<IOSimpleTap>("Lamp", {4, 3, 0});
    Attach();
    for (const char* id : {"book impact", "light object drop impact", "heavy object impact sound", "squeak"})
        GiveSound(id);
    Load();
    EXPECT_EQ(book->pickSound, "book impact");
    EXPECT_EQ(book->dropSound, "light object drop impact");
    EXPECT_EQ(anvil->pickSound, "squeak");
    EXPECT_EQ(anvil->dropSound, "heavy object impact sound");
    EXPECT_EQ(lamp->pickSound, "") << "a tap object makes no sound of its own";

    OneShots();
    Down(0, {-4, 3});
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"book impact"}));
    Up(0, {-4, 3});
    anvil->PlayGroundHitSound();
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"heavy object impact sound"}));
    Down(1, {4, 3});
    lamp->PlayGroundHitSound();
    EXPECT_TRUE(OneShots().empty());
}

// The same Dump ends in three ways: the ball waits below the scene and returns, the cracker is
// destroyed because respawnable is false, and the BODY_WEAR id sends the hat, inactive, into the
// trash list.
TEST_F(SimpleObjectTest, ThrownAwayItRespawnsIsDestroyedOrIsParked)
{
    BuildHost();
    auto* ball = Add<IOSimple>("Ball", {2, 3, 0});
    auto* cracker = Add<IOSimple>("Cracker", {4, 3, 0});
    cracker->respawnable = false;
    auto* hat = Add<IOSimple>("Hat", {6, 3, 0});
    Attach();
    Load();
    hat->id = ID::BODY_WEAR; // a wearable built on the plain object
    const Vector3 start = ball->StartPosition;
    // Moved off its start so that the return shows: x is -6 while it waits. Dump takes 100 from y,
    // 1 to -99, and leaves x and z alone.
    ball->SetPosition({-6, 1, 4});

    host->Trash()->Dump(ball);
    host->Trash()->Dump(cracker);
    host->Trash()->Dump(hat);
    EXPECT_EQ(ball->Position(), (Vector3{-6, -99, 4})) << "100 units down, out of sight";
    EXPECT_TRUE(ball->object()->activeSelf());
    ASSERT_EQ(host->Trash()->list.size(), 1u);
    EXPECT_EQ(host->Trash()->list[0].Get(), hat);
    EXPECT_FALSE(hat->object()->activeSelf());

    Ref<IOSimple> gone = cracker;
    world.Step();
    EXPECT_FALSE(gone);

    // With the single step above this makes 98 steps, just short of the respawn; the four further
    // down make 102, or 5.1 s, and carry it past.
    Steps(97); // 4.9 s
    EXPECT_EQ(ball->Position().y, -99);
    // Left now, the scene would keep it where it comes back, not out of sight for good.
    ball->SetGUID("room-ball");
    engine::JsonNode saved = ball->ToJSON();
    ASSERT_TRUE(saved.HasKey("pos"));
    EXPECT_EQ(saved["pos"][1].AsFloat(), start.y) << saved.ToString();
    Steps(4);
    EXPECT_EQ(ball->Position().x, start.x);
    EXPECT_EQ(ball->Position().y, start.y);
    EXPECT_NEAR(ball->Position().z, ground->GetZOrder(ball->Bottom()), 1e-4f) << "released where the scene had it";
}

TEST_F(SimpleObjectTest, TheDeleteTargetDestroysWhatIsReleasedOnIt)
{
    BuildHost();
    auto* bin = Add<IODelete>("Bin", {5, 5, 2}, {2, 2});
    auto* cup = Add<IOSimple>("Cup", {-5, 5, 0});
    Attach();
    Load();
    EXPECT_TRUE(bin->IsStatic());
    EXPECT_EQ(bin->id, ID::DELETE);
    Ref<IOSimple> alive = cup;
    LogCapture log;
    // No pointer takes part: the cup is placed over the bin, and the direct release call is enough
    // for the bin to handle it.
    cup->SetPosition({5, 5, -45});
    cup->OnReleased();
    EXPECT_TRUE(log.HasLine("Cup handled By Bin"));
    world.Step();
    EXPECT_FALSE(alive);
    EXPECT_EQ(Down(0, {5, 5}), bin) << "static: it keeps the pointer";
    Steps(5);
    EXPECT_EQ(bin->Position(), (Vector3{5, 5, 2}));
}

// Box and cup start at the same height, one on each side of the table's middle. The cup becomes
// the table's child; the drag object passes the surface by and takes its z from the ground.
TEST_F(SimpleObjectTest, ADragObjectLandsOnlyOnGroundsWallsAndBoundaries)
{
    BuildHost();
    auto* table = Add<IEGroundSurface>("Table", {0, 2, 3}, {6, 1});
    auto* box = Add<IOSimpleDrag>("Box", {-1, 2.4f, 0}); // both overlap the table
    auto* cup = Add<IOSimple>("Cup", {1, 2.4f, 0});
    Attach();
    Load();
    EXPECT_EQ(box->Parent(), nullptr) << "not adopted by the table";
    EXPECT_NEAR(box->Position().z, ground->GetZOrder(box->Bottom()), 1e-4f);
    EXPECT_EQ(cup->Parent(), table);
    EXPECT_TRUE(cup->onReleaseFilter.IsMatch(ID::DINOCHAIR)) << "the conveyor belt's value is shared";
}

// The wrap never gives a negative state, which C++ % alone would. With 4 states, 6 gives 2, -1
// gives 3 and -6 gives -6 + 8 = 2.
TEST_F(SimpleObjectTest, TapStatesWrapIntoTheirRange)
{
    struct Case {
        const char* name;
        int states;      // child objects; 0 uses totalStates alone
        // Sets the range when there are no child objects; otherwise their number does, as in the
        // first case, where 4 over 3 children becomes 1.
        int totalStates;
        int start;
        const char* saved; // "state" node text, or nullptr for none
        int expected;
    };
    const Case cases[] = {
        {"3 states from 4", 3, 0, 4, nullptr, 1},
        {"saved \"5\" with 4", 0, 4, 0, R"({"state": "5"})", 1},
        {"saved 6 with 4 states", 4, 0, 0, R"({"state": 6})", 2},
        {"saved \"-1\" with 4", 4, 0, 0, R"({"state": "-1"})", 3},
        {"saved -6 with 4", 0, 4, 0, R"({"state": -6})", 2},
        {"no state saved", 3, 0, 2, R"({"name": "Lamp"})", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        auto* lamp = TapWithStates("Lamp", {0, 3, 0}, c.states, c.start);
        lamp->totalStates = c.totalStates;
        Attach();
        Load();
        // Applied on top of the loaded object. A node without "state" must leave the value alone,
        // 2 in the last case, and both text and plain numbers are accepted.
        if (c.saved)
            lamp->FromJSON(JsonNode::Parse(c.saved).node);
        EXPECT_EQ(lamp->CurrentState(), c.expected);
        if (c.states > 0) {
            std::vector<bool> expected(static_cast<size_t>(c.states), false);
            expected[static_cast<size_t>(c.expected)] = true;
            EXPECT_EQ(Shown(*lamp), expected);
        }
        // Removed at once, not in a later step, because the next round builds a new host in the
        // same world without stepping it.
        world.DestroyImmediate(hostObject);
    }

    // A damaged file's state at the top of the int range steps on without overflowing.
    BuildHost();
    auto* bell = Add<IOSimpleTap>("Bell", {0, 3, 0});
    Attach();
    Load();
    // One more than 2147483647 does not fit a 32-bit int, and signed overflow is undefined. The
    // tap must still be taken and end at 0.
    bell->FromJSON(JsonNode::Parse(R"({"state": 2147483647})").node);
    EXPECT_TRUE(bell->OnTap({0, 3}, 0));
    EXPECT_EQ(bell->CurrentState(), 0);
}

// A tap plays the sound of the state it enters, not of the one it leaves: the first tap from 0
// plays click1, and click0 is heard on the wrap from 2.
TEST_F(SimpleObjectTest, ATapStepsTheStateWithItsSoundAndSavesIt)
{
    BuildHost();
    auto* lamp = TapWithStates("Lamp", {0, 3, 0}, 3, 0);
    lamp->taptapSounds = {{"click0"}, {"click1"}}; // none for state 2
    auto* buzz = Child(lamp->object(), "Buzz", {0, 0, 0})->AddComponent<AudioSource>();
    lamp->audio3D = buzz;
    // Sits 0.4 to the right of the lamp, so a tap at x 0.4 falls on it and one at x 0 misses it.
    auto* shade = Add<IOSimple>(lamp->object(), "Shade", {0.4f, 0, -0.1f}, {0.2f, 0.2f});
    lamp->children.emplace_back(shade);
    Attach();
    GiveSound("click0");
    GiveSound("click1");
    Load();
    OneShots();
    LogCapture log;

    EXPECT_FALSE(lamp->OnTap({0.4f, 3}, 0)) << "over one of its children";
    EXPECT_EQ(lamp->CurrentState(), 0);
    EXPECT_TRUE(buzz->enabled());

    EXPECT_TRUE(lamp->OnTap({0, 3}, 0));
    EXPECT_EQ(lamp->CurrentState(), 1);
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"click1"}));
    EXPECT_FALSE(buzz->enabled());
    EXPECT_TRUE(lamp->OnTap({0, 3}, 0));
    EXPECT_TRUE(OneShots().empty());
    EXPECT_TRUE(log.Contains("no sound for state 2"));
    EXPECT_TRUE(buzz->enabled());
    EXPECT_TRUE(lamp->OnTap({0, 3}, 0));
    EXPECT_EQ(lamp->CurrentState(), 0);
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"click0"}));

    // Saved as text, always in a node of its own; without a guid under the host, only these two.
    lamp->OnTap({0, 3}, 0);
    JsonNode given = JsonNode::Object();
    JsonNode n = lamp->ToJSON(given);
    EXPECT_EQ(n.ToString(), R"({"name":"Lamp","state":"1"})");
    EXPECT_FALSE(n.SameAs(given));
    lamp->SetGUID("lamp-guid");
    n = lamp->ToJSON();
    EXPECT_EQ(n["guid"].AsString(), "lamp-guid");
    EXPECT_EQ(n["state"].Kind(), JsonKind::String);
}

// Entry 1 asks for a loop at volume 0.5, which is played through audioS. That source is already
// there after Load, before the first tap.
TEST_F(SimpleObjectTest, ALoopingStateSoundPlaysOnASourceOfTheObjectsOwn)
{
    BuildHost();
    auto* radio = TapWithStates("Radio", {0, 3, 0}, 2, 0);
    radio->taptapSounds = {{"off"}, {"song", true, 0.5f}};
    Attach();
    GiveSound("song");
    Load();
    ASSERT_TRUE(radio->audioS);
    EXPECT_EQ(radio->audioS->object(), radio->object());
    radio->OnTap({0, 3}, 0);
    ASSERT_TRUE(radio->audioS->clip());
    EXPECT_EQ(radio->audioS->clip()->name(), "song");
    EXPECT_TRUE(radio->audioS->loop());
    EXPECT_FLOAT_EQ(radio->audioS->volume(), 0.5f);
    EXPECT_TRUE(radio->audioS->isPlaying());
    radio->OnTap({0, 3}, 0);
    EXPECT_FALSE(radio->audioS->isPlaying()) << "\"off\" resolved to no clip: the source is only stopped";
}

TEST_F(SimpleObjectTest, AStaticTapObjectPassesThePointerOnButTakesTheTap)
{
    BuildHost();
    auto* tv = TapWithStates("TV", {0, 3, 0}, 2, 0);
    tv->isStatic = true;
    Attach();
    Load();
    // Down returns the object that took the pointer, here the scroll listener; the release at the
    // same spot still reaches the TV as a tap.
    EXPECT_EQ(Down(0, {0, 3}), host->ScrollingListner());
    world.Step();
    Up(0, {0, 3});
    EXPECT_EQ(tv->CurrentState(), 1);
}

TEST_F(SimpleObjectTest, WithoutStateObjectsTheAnimatorShowsTheState)
{
    BuildHost();
    auto* door = Add<IOSimpleTap>("Door", {0, 3, 0});
    door->totalStates = 3;
    // Indexed by the state being entered. Where the entry is empty or absent, the animator plays
    // "anim" plus the state number, so state 2 plays anim2.
    door->tapTriggers = {"", "open"}; // none for state 2
    auto* animator = door->object()->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromJson(R"({
      "layers": [{"name": "Base", "defaultState": "anim0", "states": [
        {"name": "anim0", "length": 1}, {"name": "anim1", "length": 1}, {"name": "anim2", "length": 1}]}],
      "parameters": [{"name": "open", "type": "trigger"}],
      "transitions": [{"layer": 0, "from": "any", "to": "anim1", "trigger": "open"}]})",
                                                         "door"));
    Attach();
    Load();
    door->OnTap({0, 3}, 0);
    world.Step();
    EXPECT_TRUE(animator->IsInState("anim1")) << "by its trigger";
    door->OnTap({0, 3}, 0);
    world.Step();
    EXPECT_TRUE(animator->IsInState("anim2")) << "no trigger: played by name";
    door->OnTap({0, 3}, 0);
    world.Step();
    EXPECT_TRUE(animator->IsInState("anim0")) << "an empty trigger: played by name";
}

} // namespace
