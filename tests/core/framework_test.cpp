/*
 * Checks the helpers under the scene code: text logging and analytics capture, lerp profiles,
 * vector, time, hierarchy and collider extensions, the state machine, and random picks. Tests that
 * need objects share a fixture that registers the components and opens an empty scene. The state
 * machine tests give an object a delegate that names its states, add a "States" child holding one
 * object per state, and then call Ready. The states append their callbacks to one global list,
 * which is compared in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/framework/extensions.h"
#include "core/framework/lerp_function.h"
#include "core/framework/state_manager.h"
#include "core/framework/stub.h"
#include "core/framework/utilities.h"
#include "core/scene/iobject.h"
#include "core/scene/register_core.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/register/register_engine.h"

using namespace engine;
using namespace Library::Extensions;
using Core::StateManagement::IState;
using Core::StateManagement::StateManager;
using Core::StateManagement::StateManagerDelegate;

namespace {

TEST(StubTest, ASingleTextIsLoggedAsItStandsAndOnlyArgumentsFormat)
{
    LogCapture log;
    // Text without arguments is not treated as a format, so JSON with braces, or the lone brace
    // further down, passes through unchanged.
    Stub::Log(R"({"items":[{"guid":"{0}"}]})");
    Stub::Log("{0} handled {1} at {2}", "Cup", std::string("Shelf"), 3);
    // A placeholder without an argument stays as text, here {1}, and doubled braces become single
    // ones once formatting takes place.
    Stub::Log("{0} and {1} and {{literal}}", "one");
    Stub::LogError("{broken");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{R"({"items":[{"guid":"{0}"}]})", "Cup handled Shelf at 3",
                                                     "one and {1} and {literal}", "{broken"}));
}

TEST(StubTest, AnalyticsEventsAreSeenOnlyByALiveCapture)
{
    Stub::LogEvent("Lost", {"Name", "x"}); // nobody listens: nothing recorded anywhere
    // Events are recorded only while a capture exists. The one logged before it is lost, so the
    // count below is 1 and not 2.
    AnalyticsCapture capture;
    Stub::LogEvent("Tapped ", {"Name", "Cup", "Hierarchy", "Room.Cup"});
    ASSERT_EQ(capture.Events().size(), 1u);
    // The trailing space in the name is kept: names are compared exactly as given.
    EXPECT_EQ(capture.Events()[0], (AnalyticsEvent{"Tapped ", {"Name", "Cup", "Hierarchy", "Room.Cup"}}));
}

TEST(LerpFunctionTest, FactoriesMakeFreshRecords)
{
    auto a = Library::LerpFunction::GetGroundHitFunction();
    auto b = Library::LerpFunction::GetGroundHitFunction();
    // Each call returns its own record by value, so a change to `a` must not show in `b`.
    a.OnFinish = [](IObject*) {};
    EXPECT_FALSE(b.OnFinish) << "a caller's callback must not reach another caller's profile";
    EXPECT_EQ(b.function, &Easing::EaseOutBounce);
    EXPECT_FLOAT_EQ(b.step, 0.03f);
    EXPECT_FALSE(b.wait);
    EXPECT_TRUE(b.playGroundHitSound);
    auto plain = Library::LerpFunction::GetLerpFunction(Easing::EaseOutQuad, 0.1f, 0.5f);
    EXPECT_FALSE(plain.playGroundHitSound);
    EXPECT_EQ(plain.wait, 0.5f);
}

TEST(ExtensionsTest, VectorsAndCurves)
{
    Vector3 s{0, 0, 0}, e{10, -4, 2};
    // The position is clamped to 0..1: -0.5 gives the start itself and 2 gives the end, with no
    // overshoot.
    EXPECT_EQ(Vector3Extension::Lerp(s, e, -0.5f, Easing::Linear), s);
    EXPECT_EQ(Vector3Extension::Lerp(s, e, 2.f, Easing::Linear), e);
    // The arguments are the point, the pivot and an angle in degrees. A positive angle turns
    // counterclockwise, so (1, 0) goes to (0, 1).
    Vector2 r = Vector2Extension::Rotate({1, 0}, {0, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.y, 1, 1e-6f);
    // The rotation works in the plane and returns z as 0. The 7 passed in is not carried over.
    EXPECT_EQ(Vector3Extension::Rotate2D({2, 1, 7}, {1, 1}, 180).z, 0.f);
    // Every curve runs from start to end.
    for (auto curve : {Easing::Linear, Easing::EaseOutBounce, Easing::EaseOutCubic, Easing::EaseInCirc, Easing::EaseOutCirc,
                       Easing::EaseInQuad, Easing::EaseOutQuad}) {
        EXPECT_NEAR(curve(2, 5, 0), 2, 1e-5f);
        EXPECT_NEAR(curve(2, 5, 1), 5, 1e-5f);
    }
}

TEST(ExtensionsTest, TimesFromTextFallBackToTheDefault)
{
    auto fallback = DateTimeExtension::FromUnixTime(42);
    EXPECT_EQ(DateTimeExtension::ToUnixTime(DateTimeExtension::FromUnixTime("1700000000", fallback)), 1700000000);
    // The whole text has to be an integer that fits: empty text, trailing letters, a fraction and
    // a value beyond 64 bits each give the fallback.
    for (const char* bad : {"", "12ab", "1.5", "99999999999999999999"})
        EXPECT_EQ(DateTimeExtension::FromUnixTime(bad, fallback), fallback) << bad;
}

// Registers the components before a test adds any, and gives each test a world of its own with one
// scene.
class HierarchyTest : public ::testing::Test {
protected:
    HierarchyTest()
    {
        engine::RegisterEngineComponents();
        RegisterCoreComponents();
        world.CreateScene("Test");
    }
    World world;
};

TEST_F(HierarchyTest, FetchComponentInChildMakesTheChildOnceAndReusesIt)
{
    auto* parent = world.CreateObject("Room");
    // The parent stands away from the origin, so a local position of zero shows that the new child
    // sits on its parent and not at the world's origin.
    parent->transform().SetPosition({3, 4, 5});
    BoxCollider2D* first = nullptr;
    // The result tells whether something had to be made, and the component comes back through the
    // last argument. The second call finds the child and returns false with the same component.
    EXPECT_TRUE(TransformExtension::FetchComponentInChild(parent->transform(), "Sensor", first));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().localPosition(), Vector3::Zero());
    BoxCollider2D* second = nullptr;
    EXPECT_FALSE(TransformExtension::FetchComponentInChild(parent->transform(), "Sensor", second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(parent->transform().childCount(), 1);
}

TEST_F(HierarchyTest, DeepSearchesAndAnalyticsNames)
{
    auto* room = world.CreateObject("Room");
    auto* shelf = world.CreateObject("Shelf", room);
    auto* cupA = world.CreateObject("Cup", shelf);
    auto* box = world.CreateObject("Box", room);
    auto* cupB = world.CreateObject("Cup", box);
    // The box is switched off to show that the searches also reach inactive objects.
    box->SetActive(false);
    // With two cups in the tree, the single search returns the first in child order, the one on
    // the shelf.
    EXPECT_EQ(TransformExtension::FindDeepChild(room->transform(), "Cup"), &cupA->transform());
    EXPECT_EQ(TransformExtension::FindAllDeepChildren(room->transform(), "Cup"),
              (std::vector<Transform*>{&cupA->transform(), &cupB->transform()}));
    // The path names one child per level, starting below the given transform. It leads to the
    // second cup, which a search by name alone would not return.
    EXPECT_EQ(TransformExtension::FindByHierarchy(room->transform(), {"Box", "Cup"}), &cupB->transform());
    EXPECT_EQ(TransformExtension::FindByHierarchy(room->transform(), {"Box", "Lid"}), nullptr);
    // The name is the path from the root down, joined with dots, with the root itself included.
    EXPECT_EQ(ComponentExtension::GetAnalyticsName(cupA->transform()), "Room.Shelf.Cup");
    EXPECT_EQ(ComponentExtension::GetAnalyticsName(room->transform()), "Room");
}

TEST_F(HierarchyTest, CopyFromCopiesTheShapeOnlyBetweenLikeKinds)
{
    auto* a = world.CreateObject("a");
    auto* src = a->AddComponent<BoxCollider2D>();
    src->SetSize({2, 3});
    src->SetOffset({0.5f, 0.25f});
    src->SetIsTrigger(true);
    auto* box = world.CreateObject("b")->AddComponent<BoxCollider2D>();
    // The target comes first and the source second. Size and offset are copied, but the trigger
    // flag stays with the target.
    Collider2DExtension::CopyFrom(*box, *src);
    EXPECT_EQ(box->size(), (Vector2{2, 3}));
    EXPECT_EQ(box->offset(), (Vector2{0.5f, 0.25f}));
    EXPECT_FALSE(box->isTrigger());
    auto* circle = world.CreateObject("c")->AddComponent<CircleCollider2D>();
    // A box has no radius to give, so the circle keeps its own 0.5 and takes only the offset.
    Collider2DExtension::CopyFrom(*circle, *src);
    EXPECT_FLOAT_EQ(circle->radius(), 0.5f);
    EXPECT_EQ(circle->offset(), (Vector2{0.5f, 0.25f}));
}

// ---------------------------------------------------------------- state machine

std::vector<std::string> calls;

// Records each callback as the state's name, the call and the other state, for example
// "Sit.exit(Stand)". A missing neighbour is written as "none".
class NamedState : public IState {
public:
    static std::string NameOf(IState* s) { return s ? s->object()->name() : "none"; }
    void OnInit(IObject*, bool) override { calls.push_back(object()->name() + ".init"); }
    void OnEnter(IState* previous, bool) override { calls.push_back(object()->name() + ".enter(" + NameOf(previous) + ")"); }
    void OnExit(IState* next, bool) override { calls.push_back(object()->name() + ".exit(" + NameOf(next) + ")"); }
};

// Hands the machine its state names. They must be set before Ready, when the machine reads them.
class Owner : public Component, public StateManagerDelegate {
public:
    std::vector<std::string> names;
    std::vector<std::string> GetStates() override { return names; }
    IState* AddStateComponent(SceneObject& o) override { return o.AddComponent<NamedState>(); }
};

class StateManagerTest : public HierarchyTest {
protected:
    // Builds a character whose machine is ready on return. The names say which states are expected
    // and the children say which exist, so the two can differ. The machine is added last, when its
    // delegate and the state objects are in place.
    StateManager* Make(std::vector<std::string> names, std::vector<std::string> children)
    {
        // The list is global and keeps what earlier tests wrote.
        calls.clear();
        auto* o = world.CreateObject("Character");
        auto* owner = o->AddComponent<Owner>();
        owner->names = std::move(names);
        auto* states = world.CreateObject("States", o);
        for (auto& c : children)
            owner->AddStateComponent(*world.CreateObject(c, states));
        auto* m = o->AddComponent<StateManager>();
        EXPECT_TRUE(m->Ready());
        return m;
    }
};

TEST_F(StateManagerTest, ChangesCallExitThenEnterAndRepeatsAreIgnored)
{
    auto* m = Make({"Stand", "Sit"}, {"Sit", "Stand"});
    EXPECT_EQ(calls, (std::vector<std::string>{"Stand.init", "Sit.init"})) << "in name order, not child order";
    calls.clear();
    m->SetState("Sit");
    m->SetState("Sit");
    m->SetState("Stand");
    // An unknown name is not ignored: the current state is left with no successor, and the machine
    // ends up in none, at index -1.
    m->SetState("Jump");
    // The second "Sit" adds nothing. On a change the old state exits, told who follows, before the
    // new one enters, told who came before.
    EXPECT_EQ(calls, (std::vector<std::string>{"Sit.enter(none)", "Sit.exit(Stand)", "Stand.enter(Sit)", "Stand.exit(none)"}));
    EXPECT_EQ(m->CurrentState(), nullptr);
    EXPECT_EQ(m->CurrentStateIndex(), -1);
}

TEST_F(StateManagerTest, AMissingStateChildLeavesAnEmptyEntry)
{
    auto* m = Make({"Stand", "Sleep"}, {"Stand"});
    EXPECT_EQ(m->StateCount(), 2);
    // The missing child keeps its place as a null entry, so the indices still follow the list of
    // names. Callers of GetState have to expect null.
    EXPECT_EQ(m->GetState(1), nullptr);
    m->SetState("Stand");
    calls.clear();
    m->SetState("Sleep");
    // Changing to the empty entry still exits the old state, but there is nothing to enter.
    EXPECT_EQ(calls, (std::vector<std::string>{"Stand.exit(none)"}));
}

TEST_F(StateManagerTest, ToggleStatesCyclesThroughTheGivenIndices)
{
    auto* m = Make({"A", "B", "C"}, {"A", "B", "C"});
    struct Case {
        int current;
        int expected;
    };
    // In the list {2, 0, 1}, 0 is followed by 1, and 1 is last, so it wraps to 2. Index 5 names no
    // state, so the cycle starts at its first entry, 2.
    for (auto c : {Case{0, 1}, Case{1, 2}, Case{5, 2}}) {
        m->SetState(c.current);
        EXPECT_EQ(m->ToggleStates({2, 0, 1}), c.expected) << "from " << c.current;
        EXPECT_EQ(m->CurrentStateIndex(), c.expected);
    }
}

TEST_F(StateManagerTest, UidIsTheNameAndInstanceIdUnlessSet)
{
    auto* m = Make({}, {});
    // The number is the id of the object, not of the component. A uid that has been set takes its
    // place.
    EXPECT_EQ(m->UID(), "Character" + std::to_string(m->object()->GetInstanceID()));
    m->uid = "kept";
    EXPECT_EQ(m->UID(), "kept");
}

TEST_F(StateManagerTest, WithoutADelegateItLogsOnceAndHasNoStates)
{
    LogCapture log;
    auto* o = world.CreateObject("Lonely");
    auto* states = world.CreateObject("States", o);
    world.CreateObject("Stand", states)->AddComponent<NamedState>();
    auto* m = o->AddComponent<StateManager>();
    // Ready succeeds without a delegate too, and the second call shows that the message is not
    // repeated.
    EXPECT_TRUE(m->Ready());
    EXPECT_TRUE(m->Ready());
    EXPECT_EQ(log.Count("has no StateManagerDelegate"), 1);
    // The "Stand" child exists but is not picked up: the names come from the delegate alone, so
    // the machine stays empty.
    EXPECT_TRUE(m->StateNames().empty());
    EXPECT_EQ(m->StateCount(), 0);
    m->SetState("Stand");
    EXPECT_EQ(m->CurrentState(), nullptr);
}

// The machine's owner reaches its states at OnInit as an object when it is one (a character), and as
// none otherwise: IObject sits above the machine, so that test is handed down by core's registration.
class SeenOwner : public IState {
public:
    void OnInit(IObject* o, bool) override
    {
        owner = o;
        initialised = true;
    }
    IObject* owner = nullptr;
    // Tells an OnInit that was given no owner from one that was not called, since `owner` is null
    // in both cases.
    bool initialised = false;
};

class CharacterOwner : public IObject, public StateManagerDelegate {
public:
    void Init() override {}
    std::vector<std::string> GetStates() override { return {"Stand"}; }
    IState* AddStateComponent(SceneObject& o) override { return o.AddComponent<SeenOwner>(); }
};

class PlainOwner : public Component, public StateManagerDelegate {
public:
    std::vector<std::string> GetStates() override { return {"Stand"}; }
    IState* AddStateComponent(SceneObject& o) override { return o.AddComponent<SeenOwner>(); }
};

class StateOwnerTest : public HierarchyTest {
protected:
    // The kind of owner is deduced from the pointer passed in, which also receives the new
    // component. The machine comes last and is made ready at once, so OnInit has run when the
    // state is returned.
    template <class OwnerKind>
    SeenOwner* InitWith(OwnerKind*& owner)
    {
        auto* o = world.CreateObject("Character");
        owner = o->AddComponent<OwnerKind>();
        auto* state = world.CreateObject("Stand", world.CreateObject("States", o))->AddComponent<SeenOwner>();
        EXPECT_TRUE(o->AddComponent<StateManager>()->Ready());
        return state;
    }
};

TEST_F(StateOwnerTest, StatesGetTheOwnerAsAnObjectOnlyWhenItIsOne)
{
    CharacterOwner* character = nullptr;
    SeenOwner* state = InitWith(character);
    EXPECT_TRUE(state->initialised);
    EXPECT_EQ(state->owner, character);

    PlainOwner* plain = nullptr;
    state = InitWith(plain);
    EXPECT_TRUE(state->initialised);
    // The owner is a valid component here, but not an IObject, so the state gets null and has to
    // cope with it.
    EXPECT_EQ(state->owner, nullptr);
}

TEST(UtilitiesTest, GetRandomPicksAnElement)
{
    std::vector<int> v{4, 8, 15};
    // The pick is random, so it is repeated to give a wrong index a chance to show.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(std::find(v.begin(), v.end(), Utilities::GetRandom(v)), v.end());
    // An empty list gives the default value of the element type, which for int is 0.
    EXPECT_EQ(Utilities::GetRandom(std::vector<int>{}), 0);
}

} // namespace
