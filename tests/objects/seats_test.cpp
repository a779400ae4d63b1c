// Seats, small tables, toilets, beds, the smoke chamber and the character stand point, with
// characters built the way their templates build them (a body box standing on its origin, the four
// posture states) and a tissue standing in for the furniture module's.
#include <functional>
#include <string>
#include <vector>

#include "characters/character/character_behaviour.h"
#include "characters/character/character_state.h"
#include "characters/character/register_characters.h"
#include "core/framework/state_manager.h"
#include "core/scene/rest_points.h"
#include "engine/animation/animator.h"
#include "objects/seat_links.h"
#include "objects/seats.h"
#include "objects_support.h"

using Core::Entities::IEBed;
using Core::Entities::IECharacterSpawner;
using Core::Entities::IOChair;
using Core::Entities::IOToilet;
using engine::Animator;
using engine::AnimatorController;
using engine::JsonNode;
using engine::LogCapture;
using engine::Vector2;
using engine::Vector3;
using namespace objectstest;

namespace {

// Each trigger leads to a state of its own, so the state playing a frame later says which fired.
const char* SEAT_CONTROLLER = R"({
  "layers": [{"name": "Base", "defaultState": "Empty", "states": [{"name": "Empty"}, {"name": "Occupied"}, {"name": "Idle"}]}],
  "parameters": [{"name": "chair occupied", "type": "trigger"}, {"name": "idle", "type": "trigger"}],
  "transitions": [{"from": "any", "to": "Occupied", "trigger": "chair occupied"}, {"from": "any", "to": "Idle", "trigger": "idle"}]
})";
// No triggers or transitions here, so a state other than "Still" can only be reached by playing it
// by name. The two kinds of toilet use different names, "PlayFlush" and "flush", and this one
// controller serves both.
const char* FLUSH_CONTROLLER = R"({
  "layers": [{"name": "Base", "defaultState": "Still", "states": [{"name": "Still"}, {"name": "PlayFlush"}, {"name": "flush"}]}]
})";
// A seat 2 x 2 of the bundle "seats", its rest point half a unit up.
const char* CHAIR_TEMPLATE = R"({"object": {"id": 1, "name": "Chair", "components": [
    {"type": "BoxCollider2D", "id": 2, "size": [2, 2]},
    {"type": "IOChair", "id": 3, "prefabGuid": "chair", "restPoint": [0, 0.5, -0.1]}]}})";

// The furniture module's tissue: it throws itself away when a toilet flushes it.
class Tissue : public coretest::TestObject, public Core::Entities::ITissueLink {
public:
    // Destruction takes effect with the next step, so the object still exists while the toilet
    // finishes the call that led here.
    bool OnDump() override
    {
        engine::World::Current().Destroy(object());
        return true;
    }
};

class SeatTest : public ObjectsTest {
protected:
    // The base constructor has already set the streaming folder and created the loader. The
    // bundle's files must be written before AddBundles asks for them.
    SeatTest()
    {
        RegisterCharacterComponents();
        engine::ComponentRegistry::Register<Tissue>("Tissue");
        seatController = AnimatorController::FromJson(SEAT_CONTROLLER, "Seat.controller");
        flushController = AnimatorController::FromJson(FLUSH_CONTROLLER, "Flush.controller");
        Put("streaming/seats/Assets/Chair.prefab.json", CHAIR_TEMPLATE);
        Put("streaming/seats/seats.json", R"({"guids": {"chair": "Assets/Chair.prefab"}})");
        AssetLoader::instance->AddBundles({"seats"});
    }

    // A character whose body box (2 x 6) stands on its origin, under the host or `parent`.
    CharacterBehaviour* MakeCharacter(const std::string& name, Vector3 at, engine::SceneObject* parent = nullptr)
    {
        // The offset of half the height puts the feet at the character's position: one placed at y
        // -4 reaches from -4 to 2. Tests can therefore give a standing height directly.
        auto* c = Add<CharacterBehaviour>(parent, name, at, {2, 6});
        c->MainCollider()->SetOffset({0, 3});
        c->object()->AddComponent<Core::StateManagement::StateManager>();
        c->Category = "Characters";
        c->SetGUID("guid-" + name);
        engine::SceneObject* states = Child(c->object(), "States", {0, 0, 0});
        // Each posture is a child object named after its state, and StateOf reads that name back.
        // The sleep state has a component of its own and gets no touch box; the others get one the
        // size of the body, switched off at first.
        for (const char* s : CharacterBehaviour::STATES) {
            engine::SceneObject* so = Child(states, s, {0, 0, 0});
            if (std::string(s) == CharacterState::SLEEP) {
                so->AddComponent<CharacterStateSleep>();
                continue;
            }
            auto* touch = so->AddComponent<engine::BoxCollider2D>();
            touch->SetEnabled(false);
            touch->SetSize({2, 6});
            touch->SetOffset({0, 3});
            so->AddComponent<CharacterState>()->touchCollider = touch;
        }
        return c;
    }
    // CHAIR is in this filter, unlike the one in the receivers' tests, since seats are what these
    // toys are offered to.
    TestObject* Toy(const std::string& name, Vector3 at, engine::SceneObject* parent = nullptr)
    {
        auto* toy = Add<TestObject>(parent, name, at, {0.5f, 0.5f});
        toy->filter = {ID::GROUND, ID::CHAIR, ID::GROUNDSURFACE};
        return toy;
    }
    Animator* Animate(engine::SceneObject* o, const std::shared_ptr<AnimatorController>& controller)
    {
        auto* a = o->AddComponent<Animator>();
        a->SetController(controller);
        return a;
    }
    static std::string StateOf(const CharacterBehaviour& c)
    {
        // A character without a state gives a readable text, so a failed comparison prints it and
        // the test does not crash.
        CharacterState* s = c.CurrentState();
        return s ? s->object()->name() : "<none>";
    }

    std::shared_ptr<AnimatorController> seatController;
    std::shared_ptr<AnimatorController> flushController;
};

TEST_F(SeatTest, ASeatForCharactersTakesOneAtATimeAtItsRestPointLessTheCharacters)
{
    BuildHost();
    auto* seat = Add<IOChair>("Armchair", {0, 0, 0}, {2, 2});
    seat->characterOnly = true;
    // A character's own rest point is subtracted from the seat's. First brings (0.5, 1), so it
    // ends at (0 - 0.5, 2 - 1, -1) = (-0.5, 1, -1). Second brings none and ends at the seat's
    // point itself.
    seat->restPoint = {0, 2, -1};
    Animator* animator = Animate(seat->object(), seatController);
    auto* cup = Toy("Cup", {5, 0, 0});
    auto* first = MakeCharacter("First", {-6, -4, 0});
    first->object()->AddComponent<Core::RestPoint>()->restPoint = {0.5f, 1};
    auto* second = MakeCharacter("Second", {6, -4, 0});
    Attach();
    Enter();
    EXPECT_EQ(seat->id, ID::CHAIR);
    EXPECT_EQ(seat->onReleaseFilter.Interactors(), (std::vector<int>{ID::GROUND, ID::WALL, ID::BOUNDARIES}));
    EXPECT_EQ(seat->animator.Get(), animator);

    std::vector<std::string> seen;
    // A trigger changes the state only when the animator runs, so each action is followed by one
    // recorded frame. Two actions in the same frame would leave just one name in the list.
    auto frame = [&] {
        world.Step();
        seen.push_back(animator->GetCurrentStateName());
    };
    EXPECT_FALSE(seat->OnHandleInteractee(cup)) << "characters only";
    LogCapture log;
    // Asking the character leads on to the seat's own OnHandleInteractee, as the log line shows.
    // After that both sides agree: the parent, the occupant and the posture.
    ASSERT_TRUE(first->OnHandleInteractor(seat));
    EXPECT_TRUE(log.HasLine("OnHandleInteractee of IOChair :: Armchair"));
    EXPECT_EQ(first->Parent(), seat);
    EXPECT_EQ(seat->Occupant(), first);
    EXPECT_EQ(StateOf(*first), "Sit");
    frame();
    EXPECT_FALSE(seat->OnHandleInteractee(second)) << "taken";
    Settle();
    ExpectNear(first->LocalPosition(), {-0.5f, 1, -1});

    // The scale is changed while seated to show that picking the character up sets it back to 1,
    // besides freeing the seat.
    first->SetLocalScale({2, 2, 1});
    first->OnSelected();
    EXPECT_EQ(seat->Occupant(), nullptr);
    ExpectNear(first->LocalScale(), {1, 1, 1});
    frame();
    ASSERT_TRUE(second->OnHandleInteractor(seat));
    frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"Occupied", "Idle", "Occupied"})) << "idle when one leaves, then occupied";
    Settle();
    ExpectNear(second->LocalPosition(), {0, 2, -1}); // no RestPoint: the seat's own point
}

TEST_F(SeatTest, ASeatNeverTakesWhatItStandsOnAndStopsWhatPassesInFrontOfIt)
{
    BuildHost();
    auto* pony = Toy("Pony", {0, 0, 0});
    pony->MainCollider()->SetSize({4, 2});
    // The saddle is a child of the pony. Seating the pony on it would make the pony a child of its
    // own child, a loop in the hierarchy.
    auto* saddle = Add<IOChair>(pony->object(), "Saddle", {0, 1, -0.1f}, {1, 1});
    auto* low = Toy("Low", {8, -1, 0});
    auto* high = Toy("High", {8, 3, 0});
    auto* seat = Add<IOChair>("Stool", {8, 0, 2}, {2, 2});
    Attach();
    Enter();
    EXPECT_FALSE(saddle->OnHandleInteractee(pony));
    EXPECT_EQ(saddle->Occupant(), nullptr);

    // Both toys are placed again after the first frame, so the comparison starts from exact
    // heights whatever that frame did to them.
    low->SetPosition({8, -1, 0}); // bottom -1.25: below the seat's -1
    EXPECT_FALSE(seat->OnObstructInteractee(low));
    high->SetPosition({8, 3, 0});
    // Read from the scene and not taken as the 2 given above, because the expectation is relative:
    // what is stopped ends one unit in front of wherever the seat really is.
    const float seatZ = seat->transform().position().z;
    // The toy's bottom at 2.75 is above the seat's at -1, so it is caught and brought down until
    // both bottoms are level.
    ASSERT_TRUE(seat->OnObstructInteractee(high));
    Settle();
    EXPECT_NEAR(high->Bottom(), seat->Bottom(), 1e-3f);
    EXPECT_NEAR(high->Position().z, seatZ - 1, 1e-3f);
}

TEST_F(SeatTest, ASmallTableTakesThePlateAfterTheFirstWasTakenAway)
{
    BuildHost();
    auto* table = Add<IOSmallTable>("Side Table", {0, 0, 0}, {2, 1});
    table->restPoint = {0, 0.6f, -0.1f};
    auto* first = Toy("Plate", {5, 0, 0});
    auto* next = Toy("Saucer", {6, 0, 0});
    Attach();
    Enter();
    EXPECT_TRUE(table->onReleaseFilter.IsMatch(ID::GROUNDSURFACE));
    EXPECT_TRUE(table->onReleaseFilter.IsMatch(ID::GROUND));
    ASSERT_TRUE(table->OnHandleInteractee(first));
    EXPECT_FALSE(table->OnHandleInteractee(next));
    // Picking up the plate is what frees the table. The saucer was refused just before and is
    // accepted right after, with no frame in between.
    first->OnSelected();
    ASSERT_TRUE(table->OnHandleInteractee(next));
    EXPECT_EQ(table->Occupant(), next);

    // The collider is switched off by hand to show that OnSelected turns it on again. Without a
    // collider the table could not be found or dropped.
    table->MainCollider()->SetEnabled(false);
    table->OnSelected();
    EXPECT_TRUE(table->MainCollider()->enabled()) << "picked up, it can be put down again";
}

TEST_F(SeatTest, ALeftFacingBedMirrorsTheSleepOffsetAndKeepsTheSheetInFront)
{
    BuildHost();
    struct Case {
        const char* name;
        bool rightOriented;
        Vector3 expected;
        const char* orientation;
    };
    // The sleeper's offset (0.4, 0.2) is taken from the bed's (1, 1). To the right that gives x 1
    // - 0.4 = 0.6; to the left the x offset changes sign and gives 1 + 0.4 = 1.4. The height is 1
    // - 0.2 = 0.8 either way.
    const Case cases[] = {
        {"head to the left", false, {1.4f, 0.8f, -0.5f}, "sleep-left"},
        {"head to the right", true, {0.6f, 0.8f, -0.5f}, "sleep-right"},
    };
    std::vector<IEBed*> beds;
    std::vector<CharacterBehaviour*> sleepers;
    for (int i = 0; i < 2; ++i) {
        auto* bed = Add<IEBed>(std::string("Bed ") + cases[i].name, {20.f * static_cast<float>(i) - 10, 0, 0}, {6, 3});
        bed->rightOriented = cases[i].rightOriented;
        bed->sleepPoint = {1, 1, -0.5f};
        // The test does not assign the sheet to the bed: the bed must find this child itself,
        // which the check on bedSheet below relies on.
        Child(bed->object(), "BedSheet", {0, 0.4f, -0.1f});
        beds.push_back(bed);
        auto* sleeper = MakeCharacter(std::string("Sleeper ") + cases[i].name, {-4, -4, 0});
        sleeper->object()->AddComponent<Core::SleepPoint>()->sleepPoint = {0.4f, 0.2f};
        sleepers.push_back(sleeper);
    }
    auto* other = MakeCharacter("Other", {4, -4, 0});
    auto* cup = Toy("Cup", {5, 0, 0});
    Attach();
    Enter();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        IEBed* bed = beds[i];
        EXPECT_EQ(bed->id, ID::BED);
        EXPECT_TRUE(bed->onReleaseFilter.IsEmpty());
        ASSERT_NE(bed->bedSheet.Get(), nullptr);
        EXPECT_FALSE(bed->OnHandleInteractee(cup)) << "characters only";
        ASSERT_TRUE(sleepers[i]->OnHandleInteractor(bed));
        EXPECT_EQ(bed->currentCharacter.Get(), sleepers[i]);
        EXPECT_EQ(sleepers[i]->currentBed(), bed);
        EXPECT_EQ(StateOf(*sleepers[i]), "Sleep");
        // The state must record which way the sleeper lies, as that follows from the bed and not
        // from the character.
        EXPECT_EQ(sleepers[i]->CurrentState()->ToJSON()["orientation"].AsString(), cases[i].orientation);
        EXPECT_FALSE(bed->OnHandleInteractee(other)) << "one at a time";
        Settle();
        ExpectNear(sleepers[i]->LocalPosition(), cases[i].expected);
        // The sheet moves to just in front of the sleeper, 0.02 nearer than the sleep point's
        // -0.5, and keeps its height. At its own -0.1 it would be hidden behind the body.
        EXPECT_NEAR(bed->bedSheet->localPosition().z, -0.52f, 1e-5f);
        EXPECT_NEAR(bed->bedSheet->localPosition().y, 0.4f, 1e-5f);

        sleepers[i]->OnSelected();
        EXPECT_EQ(bed->currentCharacter.Get(), nullptr);
        ASSERT_TRUE(bed->OnHandleInteractee(other)) << "free again";
        // The same character tries both beds, so it has to leave this one before the next round.
        other->OnSelected();
    }
}

TEST_F(SeatTest, ABedIsKnownByItsWrappersGuidAndASleeperFindsItAgainByIt)
{
    BuildHost();
    auto* bunk = Add<IOWrapper>("Bunk", {0, 0, 0}, {6, 3});
    bunk->SetGUID("bunk");
    // The wrapper answers to its own guid too. In front of its wrapper (farther than the depth within
    // which overlaps count as one) the bed is the sleeper's first match.
    auto* wrapped = Add<IEBed>(bunk->object(), "Bed", {0, 0, -0.1f}, {6, 3});
    wrapped->sleepPoint = {0, 1, -0.5f};
    auto* ownGuid = Add<IEBed>("Cot", {20, 0, 0}, {6, 3});
    ownGuid->SetGUID("cot");
    auto* loose = Add<IEBed>("Mattress", {-20, 0, 0}, {6, 3});
    auto* sleeper = MakeCharacter("Sleeper", {40, -4, 0});
    Attach();
    Enter();
    // The bed answers with the guid of the wrapper above it. A guid of its own is not used for
    // this, and without a wrapper the answer is empty.
    EXPECT_EQ(wrapped->GetPrefabGuidForStaticObject(), "bunk");
    EXPECT_EQ(ownGuid->GetPrefabGuidForStaticObject(), "") << "a bed of its own template is never found again";
    EXPECT_EQ(loose->GetPrefabGuidForStaticObject(), "");

    ASSERT_TRUE(sleeper->OnHandleInteractor(wrapped));
    // Taken while asleep, this node holds the bed's guid and is used twice below, once for each
    // order of bed and wrapper.
    JsonNode state = sleeper->CurrentState()->ToJSON();
    EXPECT_EQ(state["bed"].AsString(), "bunk");
    Settle();
    sleeper->OnSelected();
    ASSERT_EQ(StateOf(*sleeper), "Stand");
    // From y -1 the body reaches up to 5 and so overlaps the bed, which spans -1.5 to 1.5. The
    // saved state holds only a guid, so the sleeper has to stand over the bed for the search to
    // find it.
    sleeper->SetPosition({0, -1, 0});
    world.Step();
    sleeper->CurrentState()->FromJSON(state);
    EXPECT_EQ(sleeper->Parent(), wrapped);
    EXPECT_EQ(StateOf(*sleeper), "Sleep");

    // Behind its wrapper the bed is the second match: the wrapper refuses, and the sleeper asks on.
    Settle();
    sleeper->OnSelected();
    ASSERT_EQ(StateOf(*sleeper), "Stand");
    // Smaller z is nearer, so the move from -0.1 to 1 puts the bed behind its wrapper at 0. Both
    // answer to "bunk" and the wrapper now comes first. Stopping at the first match would leave
    // the sleeper standing.
    wrapped->transform().SetLocalPosition({0, 0, 1});
    sleeper->SetPosition({0, -1, 0});
    world.Step();
    sleeper->CurrentState()->FromJSON(state);
    EXPECT_EQ(sleeper->Parent(), wrapped);
    EXPECT_EQ(StateOf(*sleeper), "Sleep");
}

TEST_F(SeatTest, AToiletFlushesATissueAwayAndWhateverLeavesIt)
{
    BuildHost();
    auto* toilet = Add<IOToilet>("Toilet", {0, 0, 0}, {2, 2});
    // The toilet is for characters, yet the tissue is let through below: it is recognised by its
    // link interface before that rule can refuse it.
    toilet->characterOnly = true;
    toilet->restPoint = {0, 1, -0.1f};
    toilet->SetIsStatic(true);
    Animator* flush = Animate(Child(toilet->object(), "Cistern", {0, 1, 0}), flushController);
    toilet->animator1 = flush;
    auto* tissue = Add<Tissue>("Tissue", {4, 0, 0}, {0.3f, 0.3f});
    auto* cup = Toy("Cup", {5, 0, 0});
    auto* sitter = MakeCharacter("Sitter", {-5, -4, 0});
    Attach();
    GiveSound("toilet flush");
    Enter();
    // The result is dropped on purpose: sounds played while the scene loaded must not appear in
    // the list compared after the first flush.
    OneShots();
    EXPECT_EQ(toilet->id, ID::CHAIR);
    EXPECT_EQ(toilet->sound2, "toilet flush");
    EXPECT_EQ(toilet->OnPointerDown({0, 0}, 0), nullptr) << "a static toilet lets the pointer pass";

    EXPECT_FALSE(toilet->OnHandleInteractee(cup)) << "characters only";
    // A Ref turns false when its object is destroyed. The plain pointer could not be asked after
    // the step.
    engine::Ref<Tissue> flushed = tissue;
    ASSERT_TRUE(toilet->OnHandleInteractee(tissue));
    EXPECT_EQ(flush->GetCurrentStateName(), "PlayFlush");
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"toilet flush"}));
    EXPECT_EQ(toilet->Occupant(), nullptr) << "nothing recorded";
    world.Step();
    EXPECT_FALSE(flushed) << "the tissue threw itself away";

    // Put back by hand, since nothing in the controller leads out of "PlayFlush". Otherwise the
    // check after the sitter leaves would pass on the first flush alone.
    flush->Play("Still");
    ASSERT_TRUE(sitter->OnHandleInteractor(toilet));
    EXPECT_EQ(toilet->Occupant(), sitter);
    EXPECT_FALSE(toilet->OnHandleInteractee(MakeCharacter("Next", {9, -4, 0}))) << "taken";
    // The sitter is still on it, so this also shows that a seated character is not written with
    // the toilet.
    EXPECT_EQ(toilet->ToJSON().Exists(), false) << "a guid-less toilet under the host saves nothing";
    sitter->OnSelected();
    EXPECT_EQ(toilet->Occupant(), nullptr);
    EXPECT_EQ(flush->GetCurrentStateName(), "PlayFlush");
    // Picking up a character may play sounds of its own, so the flush is looked for among them and
    // not compared with the whole list.
    std::vector<std::string> heard = OneShots();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "toilet flush"), heard.end());
}

TEST_F(SeatTest, TheOtherToiletTakesAnythingAtOneRestPointAndFlushesForEachThatLeaves)
{
    BuildHost();
    auto* toilet = Add<DrevantToilet>("Loo", {0, 0, 0}, {2, 2});
    toilet->restPoint = {0, 1, -0.1f};
    toilet->_animator = Animate(Child(toilet->object(), "Tank", {0, 1, 0}), flushController);
    auto* cup = Toy("Cup", {5, 0, 0});
    auto* duck = Toy("Duck", {6, 0, 0});
    duck->object()->AddComponent<Core::RestPoint>()->restPoint = {0.2f, 0.1f};
    Attach();
    Enter();
    ASSERT_TRUE(toilet->OnHandleInteractee(cup));
    // The cup is still there when the duck is accepted. As the toilet keeps no record of who sits
    // on it, Occupant() cannot be used to tell whether this kind is in use.
    ASSERT_TRUE(toilet->OnHandleInteractee(duck)) << "no occupancy test";
    EXPECT_EQ(toilet->Occupant(), nullptr) << "no record";
    Settle();
    ExpectNear(cup->LocalPosition(), {0, 1, -0.1f});
    // The duck's rest point (0.2, 0.1) is subtracted as on a chair: (0 - 0.2, 1 - 0.1). The cup
    // has none and sits at the plain point.
    ExpectNear(duck->LocalPosition(), {-0.2f, 0.9f, -0.1f});
    // The duck stays behind, so the flush comes with the one that leaves and does not wait until
    // the toilet is empty.
    cup->OnSelected();
    EXPECT_EQ(toilet->_animator->GetCurrentStateName(), "flush");
}

TEST_F(SeatTest, ASeatSavesANonCharacterOccupantAsChildAndSeatsItAgain)
{
    BuildHost();
    auto* chair = Add<IOChair>("Chair", {0, 0, 0}, {2, 2});
    chair->SetGUID("chair");
    chair->restPoint = {0, 0.5f, -0.1f};
    auto* throne = Add<IOChair>("Throne", {10, 0, 0}, {2, 2});
    throne->SetGUID("chair");
    auto* bare = Add<IOChair>("Bare", {-10, 0, 0}, {2, 2});
    auto* king = MakeCharacter("King", {30, -4, 0});
    auto* reader = Add<IOChair>("Reader", {0, 6, 0}, {2, 2});
    Attach();
    Enter();
    // Made from its template so that it carries the guid "cup". The chair needs that guid to write
    // a child which can be made again.
    IObject* cup = Make("cup", {4, 0, 0});
    ASSERT_NE(cup, nullptr);
    ASSERT_TRUE(chair->OnHandleInteractee(cup));
    ASSERT_TRUE(king->OnHandleInteractor(throne));
    Settle();

    LogCapture log;
    JsonNode saved = chair->ToJSON();
    EXPECT_TRUE(log.HasLine("Chair ToJSON()"));
    // A seat with a guid writes its own place and, under "child", the object on it. The throne has
    // the same guid, but a character sits there, so the last key is missing.
    EXPECT_EQ(saved.Keys(), (std::vector<std::string>{"name", "guid", "path", "pos", "rot", "child"}));
    EXPECT_EQ(saved["guid"].AsString(), "chair");
    EXPECT_EQ(saved["child"]["guid"].AsString(), "cup");
    EXPECT_EQ(throne->ToJSON().Keys(), (std::vector<std::string>{"name", "guid", "path", "pos", "rot"}))
        << "the character saves its seat itself";
    EXPECT_FALSE(bare->ToJSON().Exists()) << "guid-less and empty under the host: nothing";
    // A seat without a guid cannot be re-created from its node, so it leaves out name and place
    // and writes just the child. With nothing on it there is no node at all.
    ASSERT_TRUE(bare->OnHandleInteractee(Make("cup", {-6, 0, 0})));
    EXPECT_EQ(bare->ToJSON().Keys(), (std::vector<std::string>{"child"}));

    // The reader has no guid and stands elsewhere, yet takes the chair's node: loading looks at
    // the child and does not check whose node it is.
    reader->FromJSON(saved);
    IObject* again = reader->Occupant();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PrefabGuid(), "cup");
    EXPECT_EQ(again->Parent(), reader);
    // No template has this guid, so nothing can be made. The cup already seated must stay, which
    // means the seat is not emptied before the new child exists.
    reader->FromJSON(JsonNode::Object().Set("child", JsonNode::Object().Set("guid", "gone")));
    EXPECT_EQ(reader->Occupant(), again) << "a template gone is skipped";
}

// Inside furniture the wrapper hands the seat its node by index; the seat reads only "child".
TEST_F(SeatTest, AWrappedSeatsCupComesBackThroughTheWrapper)
{
    BuildHost();
    // Both benches have the same parts in the same order. The wrapper matches saved nodes to parts
    // by index, so node 0 of the first reaches the seat of the second.
    auto makeBench = [&](const std::string& name, float x) {
        auto* bench = Add<IOWrapper>(name, {x, 0, 0}, {3, 1});
        bench->SetGUID("bench");
        auto* seat = Add<IOChair>(bench->object(), "Seat", {0, 0, -0.1f}, {3, 1});
        // The seat belongs to the bench and is not an item of its own. It has no guid, so its node
        // holds just the "child" key read below.
        seat->SetIsStatic(true);
        return std::make_pair(bench, seat);
    };
    auto [bench, seat] = makeBench("Bench", 0);
    auto [copy, copySeat] = makeBench("Other Bench", 10);
    Attach();
    Enter();
    ASSERT_TRUE(seat->OnHandleInteractee(Make("cup", {4, 3, 0})));
    JsonNode saved = bench->ToJSON();
    ASSERT_EQ(saved["children"].Count(), 1);
    EXPECT_EQ(saved["children"][0]["child"]["guid"].AsString(), "cup");

    copy->FromJSON(saved);
    ASSERT_NE(copySeat->Occupant(), nullptr);
    EXPECT_EQ(copySeat->Occupant()->PrefabGuid(), "cup");
    EXPECT_EQ(copySeat->Occupant()->Parent(), copySeat);
}

TEST_F(SeatTest, AFreeSeatAndTheCupOnItComeBackFromTheArrangement)
{
    BuildHost();
    Attach();
    Enter();
    // Made from its template in the bundle "seats", since an arrangement can bring back only what
    // has a guid. The cast turns the general object into the seat the test needs.
    auto* chair = dynamic_cast<IOChair*>(Make("chair", {3, -2, -1}));
    ASSERT_NE(chair, nullptr);
    ASSERT_TRUE(chair->OnHandleInteractee(Make("cup", {6, 0, 0})));
    Settle();
    JsonNode items = host->ExportJSON()["items"];
    JsonNode item;
    // The items are searched by guid, so the test does not depend on their order or on what else
    // the host exports. One chair exists, so there is one match.
    for (const JsonNode& i : items.Children())
        if (i["guid"].AsString() == "chair")
            item = i;
    ASSERT_TRUE(item.Exists()) << items.ToString();
    EXPECT_EQ(item["child"]["guid"].AsString(), "cup");

    // The cup is a child of the chair and goes with it. After the step nothing of the old pair is
    // left to be mistaken for the rebuilt one.
    world.Destroy(chair->object());
    world.Step();
    IObject* rebuilt = host->GenerateIObject(item);
    ASSERT_NE(rebuilt, nullptr);
    // Making the object and restoring its content are two steps. GenerateIObject gives an empty
    // chair, and the cup appears on it only with this call.
    rebuilt->FromJSON(item);
    auto* seat = dynamic_cast<IOChair*>(rebuilt);
    ASSERT_NE(seat, nullptr);
    ASSERT_NE(seat->Occupant(), nullptr);
    EXPECT_EQ(seat->Occupant()->PrefabGuid(), "cup");
}

TEST_F(SeatTest, ASmokeChamberHoldsOneCharacterAndHidesItsSmokeWhenAnythingLeaves)
{
    BuildHost();
    // The two chambers stand 20 apart, so each can be filled in its own order: one takes a
    // character first, the other a mug first.
    auto makeChamber = [&](const std::string& name, float x) {
        auto* chamber = Add<SmokeChamber>(name, {x, 0, 0}, {4, 2});
        chamber->localZ = -0.1f;
        chamber->smoke = Child(chamber->object(), "Puff", {0, 1, -0.2f});
        return chamber;
    };
    SmokeChamber* busy = makeChamber("Sauna", 0);
    SmokeChamber* cupFirst = makeChamber("Steam Box", 20);
    auto* bather = MakeCharacter("Bather", {0, -4, 0});
    auto* second = MakeCharacter("Second", {4, -4, 0});
    auto* cup = Toy("Cup", {6, 0, 0});
    auto* mug = Toy("Mug", {7, 0, 0});
    Attach();
    Enter();
    EXPECT_EQ(busy->id, ID::COUNTER_SURFACE);
    EXPECT_FALSE(busy->smoke->activeSelf()) << "hidden from the start";

    // The feet at -0.5 are above the chamber's lower edge at -1. The second character and the cup
    // are also put high enough, so their refusals come from the character inside and not from
    // their height.
    bather->SetPosition({0, -0.5f, 0});
    ASSERT_TRUE(busy->OnHandleInteractee(bather));
    EXPECT_TRUE(busy->smoke->activeSelf());
    second->SetPosition({0, -0.5f, 0});
    cup->SetPosition({0, 0, 0});
    EXPECT_FALSE(busy->OnHandleInteractee(second)) << "one character";
    EXPECT_FALSE(busy->OnHandleInteractee(cup)) << "nothing beside a character";
    Settle();
    // Compared with xPos as read from the chamber, since the test does not set it: whatever it
    // holds is where a character must stand.
    EXPECT_NEAR(bather->LocalPosition().x, busy->xPos, 1e-4f);

    mug->SetPosition({20, 0, 0});
    ASSERT_TRUE(cupFirst->OnHandleInteractee(mug));
    second->SetPosition({20, -0.5f, 0});
    ASSERT_TRUE(cupFirst->OnHandleInteractee(second)) << "a cup inside does not keep a character out";
    Settle();
    // The second character is still inside when the smoke goes, as the parent check shows. The
    // smoke follows the last event and is not a sign that the chamber is empty.
    mug->OnSelected();
    EXPECT_FALSE(cupFirst->smoke->activeSelf()) << "hidden as soon as anything leaves";
    EXPECT_EQ(second->Parent(), cupFirst);

    cup->SetPosition({0, -1.5f, 0}); // bottom -1.75: below the chamber's -1
    // The character has to leave before the cup is offered. While it was inside, the cup would be
    // refused for that reason and the height would go untested.
    bather->OnSelected();
    EXPECT_FALSE(busy->OnHandleInteractee(cup));

    EXPECT_EQ(cupFirst->ToJSON()["children"].Count(), 0) << "the character inside is the palette's";
    // The bather's leaving has hidden the smoke, so seeing it again proves that loading switched
    // it on. The cup made here only supplies the node; the chamber builds another from it.
    busy->FromJSON(JsonNode::Object().Set("children", JsonNode::Array().Add(Make("cup", {0, 0, 0})->ToJSON())));
    EXPECT_TRUE(busy->smoke->activeSelf()) << "steam over what the file put back";
}

TEST_F(SeatTest, SetCharacterSendsTheOldOneToTheSpawnPointAndPutsTheNewOneAtOnce)
{
    BuildHost();
    auto* mat = Add<IECharacterSpawner>("Mat", {10, -3, 0}, {3, 1});
    mat->characterStandPoint = {0, 0.5f, -0.2f};
    // Points are relative to the mat, so the first gives (10 - 4, -3 + 0) = (6, -3). Both
    // characters sent away below are expected there. The second entry is far off, so using it
    // would show at once.
    mat->randomSpawnPoint = {{-4, 0, 0}, {9, 9, 9}};
    auto* first = MakeCharacter("First", {0, -4, 0});
    auto* second = MakeCharacter("Second", {-5, -4, 0});
    Attach();
    Enter();
    EXPECT_EQ(mat->id, ID::CHARACTER_SPAWNER);
    // Enlarged first to show that being placed on the mat sets the scale back to 1.
    first->SetLocalScale({2, 2, 1});
    mat->SetCharacter(first);
    EXPECT_EQ(mat->Current(), first);
    EXPECT_EQ(first->Parent(), mat);
    ExpectNear(first->LocalPosition(), {0, 0.5f, -0.2f});
    ExpectNear(first->LocalScale(), {1, 1, 1});

    // Replacing works in two halves: the old character loses the mat as its receiver but stays in
    // the scene under the host, and the new one stands on the point without a walk, so no frame is
    // run before the check.
    mat->SetCharacter(second);
    EXPECT_EQ(mat->Current(), second);
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_EQ(first->transform().parent(), &host->transform());
    ExpectNear(first->Position(), {6, -3, 0});
    ExpectNear(second->LocalPosition(), {0, 0.5f, -0.2f});

    // Setting the character that is already there must not enter it in the host's list again. The
    // replaced one must not be lost from it or entered twice either.
    mat->SetCharacter(second);
    const auto& placed = host->gameplay.paletteObjects;
    EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [&](auto& o) { return o.Get() == second; }), 1);
    EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [&](auto& o) { return o.Get() == first; }), 1);

    // Null is a valid argument: the current character is sent to the spawn point and nobody takes
    // its place.
    mat->SetCharacter(nullptr);
    EXPECT_EQ(mat->Current(), nullptr);
    ExpectNear(second->Position(), {6, -3, 0});
}

TEST_F(SeatTest, ACharacterReleasedOnTheStandPointWalksInAtFiveUnitsAFrame)
{
    BuildHost();
    auto* mat = Add<IECharacterSpawner>("Mat", {0, -3, 0}, {3, 1});
    mat->characterStandPoint = {0, 0.5f, 0};
    auto* walker = MakeCharacter("Walker", {12, -2.5f, 0});
    auto* other = MakeCharacter("Other", {-8, -4, 0});
    auto* toy = Toy("Toy", {4, 0, 0});
    Attach();
    Enter();
    // The walker may still be falling to the ground. It has to be at rest before its distance is
    // measured, or the steps below would not add up.
    Settle();
    EXPECT_FALSE(mat->OnHandleInteractee(toy));
    // The walker is not yet a child of the mat, so its position is converted into the mat's space
    // by hand. Later distances use its local position, which is in that same space.
    std::vector<float> distances{Vector3::Distance(mat->transform().InverseTransformPoint(walker->Position()), mat->characterStandPoint)};
    // More than two strides of 5 are needed, so the test sees full strides as well as the last,
    // shorter one.
    ASSERT_GT(distances[0], 10);
    ASSERT_TRUE(mat->OnHandleInteractee(walker));
    EXPECT_EQ(walker->Parent(), mat) << "parented at once";
    EXPECT_FALSE(mat->OnHandleInteractee(other));
    // The distance is noted before each step, so the first entry already shows a stride made
    // inside the call that accepted the walker. From a distance of 12 the values would be 7, 2, 0
    // and 0: the last stride stops at the point and does not pass it.
    for (int i = 0; i < 4; ++i) {
        distances.push_back(Vector3::Distance(walker->LocalPosition(), mat->characterStandPoint));
        world.Step();
    }
    for (size_t i = 1; i < distances.size(); ++i)
        EXPECT_NEAR(distances[i], std::max(0.f, distances[0] - 5 * static_cast<float>(i)), 1e-3f) << "step " << i;
    ASSERT_FLOAT_EQ(distances.back(), 0);

    walker->OnSelected();
    EXPECT_EQ(mat->Current(), nullptr);
    ASSERT_TRUE(mat->OnHandleInteractee(other));
    // The other character starts at least 8 away and its first stride covers 5, so the walk is
    // unfinished here. If picking it up did not stop the walk, the next step would move it.
    Vector3 before = other->Position();
    other->OnSelected();
    world.Step();
    EXPECT_NEAR(other->Position().x, before.x, 1e-4f) << "the walk stopped with the pick-up";
}

// Each receiver holds a character that is then destroyed: the receiver takes the next.
TEST_F(SeatTest, ADestroyedOccupantFreesSeatBedAndStandPoint)
{
    BuildHost();
    auto* seat = Add<IOChair>("Seat", {-10, 0, 0}, {2, 2});
    auto* bed = Add<IEBed>("Bed", {0, 0, 0}, {6, 3});
    auto* mat = Add<IECharacterSpawner>("Mat", {10, -3, 0}, {3, 1});
    struct Case {
        const char* name;
        std::function<bool(IObject*)> offer;
        CharacterBehaviour* gone;
        CharacterBehaviour* next;
    };
    // The receivers share no call the test could store directly, so each offer is wrapped in a
    // function. The characters are filled in below, once the list exists.
    std::vector<Case> cases = {
        {"seat", [&](IObject* o) { return seat->OnHandleInteractee(o); }, nullptr, nullptr},
        {"bed", [&](IObject* o) { return bed->OnHandleInteractee(o); }, nullptr, nullptr},
        {"stand point", [&](IObject* o) { return mat->OnHandleInteractee(o); }, nullptr, nullptr},
    };
    for (auto& c : cases) {
        c.gone = MakeCharacter(std::string("Gone at the ") + c.name, {0, -4, 0});
        c.next = MakeCharacter(std::string("Next at the ") + c.name, {0, -4, 0});
    }
    Attach();
    Enter();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.offer(c.gone));
        // Refused while the first is alive, so the later acceptance is due to its destruction.
        // From then on `gone` points at nothing and is not read again.
        EXPECT_FALSE(c.offer(c.next));
        world.Destroy(c.gone->object());
        world.Step();
        EXPECT_TRUE(c.offer(c.next));
    }
}

// What a template must supply and lacks is logged once and skipped.
TEST_F(SeatTest, AMissingAnimatorOrSpawnPointIsLoggedOnceAndSkipped)
{
    BuildHost();
    auto* toilet = Add<IOToilet>("Toilet", {-10, 0, 0}, {2, 2});
    auto* loo = Add<DrevantToilet>("Loo", {0, 0, 0}, {2, 2});
    auto* mat = Add<IECharacterSpawner>("Mat", {10, -3, 0}, {3, 1});
    auto* cup = Toy("Cup", {4, 0, 0});
    auto* first = MakeCharacter("First", {0, -4, 0});
    auto* second = MakeCharacter("Second", {5, -4, 0});
    Attach();
    Enter();
    LogCapture log;
    // Two rounds, because the point is that the second stays silent. A missing animator does not
    // stop either toilet from accepting the cup; only the flush is left out.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(toilet->OnHandleInteractee(cup));
        cup->OnSelected();
        ASSERT_TRUE(loo->OnHandleInteractee(cup));
        cup->OnSelected();
    }
    EXPECT_EQ(log.Count("a toilet without a flush animator"), 1);
    EXPECT_EQ(log.Count("a toilet without its animator"), 1);

    mat->SetCharacter(first);
    Vector3 where = first->Position();
    // Without a spawn point the old character is let go but not moved. It comes off the mat and
    // keeps its place in the world, so for now both stand on the same spot.
    mat->SetCharacter(second);
    EXPECT_EQ(first->Parent(), nullptr);
    ExpectNear(first->Position(), where); // left where it was
    // This sends the second character away, another case with no spawn point to use. The count of
    // 1 after it shows that the message is not repeated, and the mat still takes the new
    // character.
    mat->SetCharacter(first);
    EXPECT_EQ(log.Count("a stand point without a spawn point"), 1);
    EXPECT_EQ(mat->Current(), first);
}

} // namespace
