// The character's postures as receivers take it, what it stops at its feet, its palette entry and
// the scene state by which it is seated or laid in bed again.
#include "character_support.h"

using chartest::CharacterTest;
using chartest::Receiver;
using engine::JsonNode;
using engine::Vector3;

namespace {

// Builds a small scene from the support fixture, lets the load settle, drives a character through
// a receiver, a hand or saved JSON, and reads back its state, animator, parent and JSON. The order
// is the same in each test: BuildHost, then the objects, then Attach and Load, because characters
// are built before Attach. Tests with a table destroy the host at the end of a pass, so the next
// case starts from an empty scene. Postures are compared by the name of the state object,
// animations by the name of the animator state.
JsonNode Parse(const char* text) { return JsonNode::Parse(text).node; }

TEST_F(CharacterTest, EachReceiverKindLeadsToItsPosture)
{
    struct Case {
        const char* what;
        int kind;
        bool rightOriented;
        const char* state;
        const char* animation; // what the trigger led to; none: the standing one stays
        // True when the interaction logs the line "anim = Idle". This is separate from the
        // posture: a slide ends in Sit like a chair, but without that line.
        bool idlePlayed;
        bool remembersBed;
    };
    const Case cases[] = {
        {"chair", ID::CHAIR, true, "Sit", "Sitting", true, false},
        {"back seat", ID::FOUR_LEGGED_BACKSEAT, true, "Sit", "Sitting", true, false},
        {"slide", ID::SLIDE, true, "Sit", "Sitting", false, false},
        {"bed, head to the right", ID::BED, true, "Sleep", "SleepRight", false, true},
        {"bed, head to the left", ID::BED, false, "Sleep", "SleepLeft", false, true},
        {"trampoline", ID::TRAMPOLINE, true, "Trampoline", nullptr, false, false},
        {"ground", ID::GROUND, true, "Stand", nullptr, false, false},
        {"counter", ID::COUNTER_SURFACE, true, "Stand", nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildHost();
        auto* adult = MakeCharacter("Adult", {0, -4, 0});
        Receiver* receiver = MakeReceiver("Receiver", c.kind, {8, -4, 0});
        receiver->rightOriented = c.rightOriented;
        Attach();
        Load();
        // The baseline is read after these frames because a trigger shows in the playing state a
        // frame after it fires.
        Steps(2);
        ASSERT_EQ(StateOf(*adult), "Stand");
        const std::string standing = AnimatorOf(*adult).GetCurrentStateName();
        // Either standing animation may be playing, so the name found is kept. A case without an
        // animation of its own must still show exactly this one afterwards, not just some standing
        // animation.
        ASSERT_TRUE(standing == "Idle" || standing == "idle_2") << standing;

        // Capturing starts after the load, so an idle line written while the character first stood
        // up cannot decide the idlePlayed check.
        engine::LogCapture log;
        adult->SimulateInteractionWith(receiver);
        // One frame lets the animator follow the trigger; without it the name read below would
        // still be the standing one.
        Steps(1);
        EXPECT_EQ(adult->Parent(), receiver);
        EXPECT_EQ(StateOf(*adult), c.state);
        EXPECT_EQ(AnimatorOf(*adult).GetCurrentStateName(), c.animation ? c.animation : standing);
        EXPECT_EQ(log.HasLine("anim = Idle"), c.idlePlayed);
        // The cases without a bed expect null here, so a bed remembered for a seat or a trampoline
        // would fail as well.
        EXPECT_EQ(adult->currentBed(), c.remembersBed ? receiver : nullptr);
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CharacterTest, WhatNothingTakesFallsJustBeforeItsFeetUnlessItIsLowerOrTheCharacterIsInTheStrip)
{
    struct Case {
        const char* what;
        bool inPalette;
        float toyY;
        bool stopped;
    };
    const Case cases[] = {
        {"higher than its feet", false, -2, true},
        {"lower than its feet", false, -4.1f, false},
        {"character in the strip", true, -2, false},
    };
    for (const Case& c : cases) {
        // The body box of 2 x 6 stands on its origin, so an adult at y -4 has its feet at -4. A
        // ball at -2 starts above them and one at -4.1 just below.
        SCOPED_TRACE(c.what);
        BuildHost();
        auto* adult = MakeCharacter("Adult", {0, -4, 5});
        adult->inPalette = c.inPalette;
        // At x 0.3 the ball lies within the body's width of -1 to 1 but clear of the hands, which
        // are 0.8 wide around 1.2 to either side. Nearer to a hand it would be taken, since its
        // filter accepts hands.
        auto* toy = Toy("Ball", {0.3f, c.toyY, 0});
        toy->filter = {ID::CHARACTER_HAND}; // no receiver here takes it: the character is asked to stop it
        Attach();
        world.Step(); // the moves of the load's release take their pace from the frame time
        Load();
        // Forty frames give the fall time to end; the checks are about the resting place, not the
        // way down.
        Steps(40);
        const float feet = adult->Bottom();
        if (c.stopped) {
            // With the feet at -4 the underside of the ball rests at -4.1. Its depth must come
            // from that same height, so the two checks belong together.
            EXPECT_NEAR(toy->Bottom(), feet - 0.1f, 1e-4f);
            EXPECT_FLOAT_EQ(toy->Position().z, ground->GetZOrder(feet - 0.1f));
        } else {
            // The main ground keeps it where it was let go and gives it its depth.
            EXPECT_NEAR(toy->Position().y, c.toyY, 1e-4f);
            EXPECT_FLOAT_EQ(toy->Position().z, ground->GetZOrder(toy->Bottom()));
        }
        // In all three cases the ball stays a child of the host: being stopped at the feet does
        // not make it the character's.
        EXPECT_EQ(toy->transform().parent(), &hostObject->transform());
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CharacterTest, TheEntryKeepsItsKeyOrderAndNamesOnlyTheHandsThatHoldSomething)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {8, -4, 0});
    Attach();
    Load();
    Steps(2);
    // The right hand is filled by a direct call and the left stays empty, so the entry has one
    // hand to name and one to leave out.
    ASSERT_TRUE(HandOf(*adult, false)->OnHandleInteractee(rattle));

    JsonNode entry = adult->ToJSON();
    // Comparing ordered vectors makes a changed key order fail, as well as an extra or an absent
    // key.
    EXPECT_EQ(entry.Keys(), (std::vector<std::string>{"name", "path", "guid", "pos", "rot", "parts"}));
    EXPECT_EQ(entry["name"].AsString(), "Characters/Adult");
    EXPECT_EQ(entry["guid"].AsString(), "guid-Adult");
    EXPECT_EQ(entry["pos"].AsVector3(), adult->transform().position());
    // The whole text is compared, so an entry for the empty left hand or for the mouth would fail
    // here.
    EXPECT_EQ(entry["parts"].ToString(), R"({"R_Hand":{"child":"guid-Rattle"}})");

    // A node given is the one filled.
    JsonNode given = JsonNode::Object();
    EXPECT_TRUE(adult->ToJSON(given).SameAs(given));
    EXPECT_EQ(given["name"].AsString(), "Characters/Adult");
}

TEST_F(CharacterTest, EachPostureWritesItsOwnSceneState)
{
    struct Case {
        const char* what;
        // The act gets all four receivers so that the cases share one signature; each uses what it
        // needs.
        std::function<void(CharacterBehaviour&, Receiver& seat, Receiver& bedR, Receiver& bedL, Receiver& trampoline)> act;
        const char* state;
    };
    const Case cases[] = {
        {"standing", [](auto&, auto&, auto&, auto&, auto&) {}, R"({"name":"Stand"})"},
        {"dancing", [](CharacterBehaviour& c, auto&, auto&, auto&, auto&) { c.CurrentState()->SetAnimation("Dance"); },
         R"({"name":"Stand","animation":"Dance"})"},
        {"seated", [](CharacterBehaviour& c, Receiver& seat, auto&, auto&, auto&) { c.SimulateInteractionWith(&seat); },
         R"({"name":"Sit","chair":"static-Seat"})"},
        {"sitting with no seat above it", [](CharacterBehaviour& c, auto&, auto&, auto&, auto&) { c.SetState("Sit"); },
         R"({"name":"Sit","chair":""})"},
        {"asleep, head to the right", [](CharacterBehaviour& c, auto&, Receiver& bed, auto&, auto&) { c.SimulateInteractionWith(&bed); },
         R"({"name":"Sleep","bed":"static-BedRight","orientation":"sleep-right"})"},
        {"asleep, head to the left", [](CharacterBehaviour& c, auto&, auto&, Receiver& bed, auto&) { c.SimulateInteractionWith(&bed); },
         R"({"name":"Sleep","bed":"static-BedLeft","orientation":"sleep-left"})"},
        {"asleep, the bed gone",
         [this](CharacterBehaviour& c, auto&, Receiver& bed, auto&, auto&) {
             // The character goes back under the host first, because destroying the bed would
             // destroy it along with the bed's other children. With the bed gone the guid is
             // written empty and the orientation is sleep-left, although the character lay down
             // with its head to the right.
             c.SimulateInteractionWith(&bed);
             c.transform().SetParent(&hostObject->transform());
             world.DestroyImmediate(bed.object());
         },
         R"({"name":"Sleep","bed":"","orientation":"sleep-left"})"},
        {"on the trampoline", [](CharacterBehaviour& c, auto&, auto&, auto&, Receiver& t) { c.SimulateInteractionWith(&t); },
         R"({"name":"Trampoline"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildHost();
        auto* adult = MakeCharacter("Adult", {0, -4, 0});
        Receiver* seat = MakeReceiver("Seat", ID::CHAIR, {8, -4, 0});
        Receiver* bedRight = MakeReceiver("BedRight", ID::BED, {12, -4, 0});
        Receiver* bedLeft = MakeReceiver("BedLeft", ID::BED, {16, -4, 0});
        // The two beds are set up alike but for their place, name and this flag, so the differing
        // orientation text comes from the flag.
        bedLeft->rightOriented = false;
        Receiver* trampoline = MakeReceiver("Trampoline", ID::TRAMPOLINE, {-8, -4, 0});
        Attach();
        Load();
        Steps(2);
        c.act(*adult, *seat, *bedRight, *bedLeft, *trampoline);
        // Read with no frame in between: the change of posture itself must already have settled
        // what is written.
        JsonNode data = adult->GetSceneStateData(nullptr);
        EXPECT_EQ(data.Keys(), (std::vector<std::string>{"pos", "CharacterState"}));
        EXPECT_EQ(data["CharacterState"].ToString(), c.state);
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CharacterTest, ASavedSeatOrBedOverlappingItTakesItAgainAndAnyOtherGuidLeavesItStanding)
{
    struct Case {
        const char* what;
        const char* state;
        const char* posture;
        const char* parent; // the receiver it ends under, or none
    };
    // All but the bed case put the character over the seat. The wrong guid, the empty guid and the
    // standing state therefore show that overlapping a seat is not enough: the saved state has to
    // name it.
    const Case cases[] = {
        {"its seat", R"({"name":"Sit","chair":"static-Seat"})", "Sit", "Seat"},
        {"a seat that is not there", R"({"name":"Sit","chair":"static-Elsewhere"})", "Stand", nullptr},
        {"no seat saved", R"({"name":"Sit","chair":""})", "Stand", nullptr},
        {"its bed", R"({"name":"Sleep","bed":"static-Bed","orientation":"sleep-right"})", "Sleep", "Bed"},
        {"standing", R"({"name":"Stand"})", "Stand", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildHost();
        auto* adult = MakeCharacter("Adult", {-10, -4, 0});
        // The seat covers x 4.5 to 7.5 and the bed 8.5 to 11.5. A body 2 wide placed at 6 or at 10
        // thus overlaps one of them and never both, and at its starting place of -10 it overlaps
        // neither.
        Receiver* seat = MakeReceiver("Seat", ID::CHAIR, {6, -3, 0});
        Receiver* bed = MakeReceiver("Bed", ID::BED, {10, -3, 0});
        Attach();
        GiveSound(CharacterBehaviour::PickSound);
        Load();
        Steps(2);
        // The result is dropped on purpose: this clears the sounds of the load, so the later call
        // returns those of the placement alone.
        OneShots();
        JsonNode node = JsonNode::Object();
        node.Set("pos", JsonNode::FromVector(std::string(c.what) == "its bed" ? Vector3{10, -4, 0} : Vector3{6, -4, 0}));
        node.Set("CharacterState", Parse(c.state));
        adult->PlaceInsideScene(node);
        Steps(1);
        EXPECT_EQ(StateOf(*adult), c.posture);
        IEntity* expected = !c.parent ? nullptr : std::string(c.parent) == "Seat" ? static_cast<IEntity*>(seat) : bed;
        EXPECT_EQ(adult->Parent(), expected);
        EXPECT_EQ(adult->currentBed(), std::string(c.posture) == "Sleep" ? bed : nullptr);
        // Being taken again plays the pick sound exactly once; falling back to standing must be
        // silent.
        EXPECT_EQ(OneShots(), c.parent ? std::vector<std::string>{CharacterBehaviour::PickSound} : std::vector<std::string>{});
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(CharacterTest, ASpecialAnimationHidesWhatTheHandsHoldUntilIdleOrASeatBringsItBack)
{
    BuildHost();
    auto* adult = MakeCharacter("Adult", {0, -4, 0});
    auto* rattle = Toy("Rattle", {8, -4, 0});
    Receiver* chair = MakeReceiver("Chair", ID::CHAIR, {-8, -4, 0});
    Attach();
    Load();
    Steps(2);
    CharacterHand* hand = HandOf(*adult, true);
    ASSERT_TRUE(hand->OnHandleInteractee(rattle));
    // Being shown or hidden is kept in five places: the hand's child, its hidden child, the
    // object's active flag, the hand's collider and the host's registration. The two lambdas check
    // all five, so a change that updates just some of them fails either way.
    auto shown = [&] {
        return hand->Child() == rattle && !hand->HiddenChild() && rattle->object()->activeSelf() && hand->MainCollider()->enabled() &&
               host->IsRegistered(rattle);
    };
    auto hidden = [&] {
        return !hand->Child() && hand->HiddenChild() == rattle && !rattle->object()->activeSelf() && !hand->MainCollider()->enabled() &&
               !host->IsRegistered(rattle);
    };

    JsonNode node = JsonNode::Object();
    // This is the place where it already stands, so the saved animation is what changes.
    node.Set("pos", JsonNode::FromVector(Vector3{0, -4, 0}));
    node.Set("CharacterState", Parse(R"({"name":"Stand","animation":"Dance"})"));
    adult->PlaceInsideScene(node);
    EXPECT_TRUE(hidden());
    EXPECT_EQ(AnimatorOf(*adult).GetCurrentStateName(), "Dance");
    EXPECT_EQ(adult->ToJSON()["parts"].ToString(), R"({"L_Hand":{"child":"guid-Rattle"}})") << "still the character's";

    adult->CurrentState()->SetAnimation("Idle");
    EXPECT_TRUE(shown());
    adult->CurrentState()->SetAnimation("idle_2");
    EXPECT_TRUE(shown()) << "no special animation";

    // Hidden once more, so that it is the chair and not an earlier idle that brings the toy back.
    adult->CurrentState()->SetAnimation("Dance");
    ASSERT_TRUE(hidden());
    adult->SimulateInteractionWith(chair);
    EXPECT_TRUE(shown());
    // The state looked at is the one the character has just left. Sitting down must clear its flag
    // and its animation name too, not only show the toy again.
    auto* stand = dynamic_cast<CharacterState*>(adult->stateManager->GetState(0));
    ASSERT_NE(stand, nullptr);
    EXPECT_FALSE(stand->IsDoingSpecialAnimation);
    EXPECT_EQ(stand->specialAnimationName, "");
}

} // namespace
