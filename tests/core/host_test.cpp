/*
 * Drives the interactive host from scene load to teardown and checks mode selection,
 * initialisation, the frame walk, back handling, releases, combining, depth sorting and pointer
 * routing. A test builds the host, places objects below it and calls Attach, which readies the
 * host and sorts depths; Load then runs the objects' Init and the release pass, so what a test
 * wants to see in those passes must be set up before it. Test objects write "Name:note" lines to a
 * shared journal, often cleared just before the step being measured. Hooks such as onUpdate,
 * onBack and onReleased change the scene in the middle of a pass.
 */
#include "scene_support.h"

#include "core/scene/icombo_system.h"
#include "engine/core/asset.h"
#include "core/scene/io_simple.h"
#include "core/scene/iobject_registry.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"

using namespace engine;
using namespace coretest;

namespace {

class HostTest : public SceneTest {};

TEST_F(HostTest, SceneLoadTrimsTheIdAndPicksPlayModeBeforeAnyInit)
{
    BuildHost();
    auto* sceneChild = Child(hostObject, "Scene", {0, 0, 0});
    // Poster sits below the child that stays hidden until the load, while Shelf and Cup are
    // directly under the host; both kinds must get the mode's init.
    Add<TestEntity>(sceneChild, "Poster", {0, 0, 0});
    Add<TestEntity>("Shelf", {0, 0, 0});
    Add<TestObject>("Cup", {0, 0, 0});
    Attach();
    EXPECT_FALSE(sceneChild->activeSelf()) << "hidden until a configuration asks for it";
    EXPECT_TRUE(host->IsInitialized());

    LogCapture log;
    // In a raw string the \t reaches the parser as a JSON escape and becomes a real tab, so the id
    // has two spaces in front and a space and a tab behind.
    Load(JsonNode::Parse(R"({"sceneId": "  attic \t", "playMode": true, "export": 0})").node);
    EXPECT_TRUE(log.HasLine("Scene Loaded "));
    ASSERT_TRUE(host->sceneId);
    EXPECT_EQ(*host->sceneId, "attic");
    EXPECT_TRUE(host->IsPlayMode());
    EXPECT_TRUE(sceneChild->activeSelf());
    // Note 0 is the plain Init and note 1 the mode's own init, which can only follow directly if
    // the mode was chosen before the first Init ran.
    for (const char* name : {"Poster", "Shelf", "Cup"})
        EXPECT_EQ(NotesOf(name).at(1), "InitInPlayMode") << name << " was initialised before the mode was known";
    EXPECT_EQ(host->iSystemHander()->iSystem.Get(), host);
}

TEST_F(HostTest, ModeSelectionAndItsAbsence)
{
    BuildHost();
    Add<TestObject>("Cup", {0, 0, 0});
    Attach();
    // With both flags true, create mode wins over play mode.
    Load(JsonNode::Parse(R"({"playMode": true, "createMode": true})").node);
    EXPECT_TRUE(host->IsCreateMode());
    EXPECT_EQ(NotesOf("Cup").at(1), "InitInCreateMode");
    // A later configuration without either key keeps the handler; without "sceneId" there is none.
    Load(JsonNode::Parse(R"({"sceneId": "a"})").node);
    // The empty configuration clears the id "a" set one load earlier but leaves the mode handler
    // in place, so the two settings have different lifetimes.
    Load(JsonNode::Object());
    EXPECT_TRUE(host->IsCreateMode());
    EXPECT_FALSE(host->sceneId);
}

TEST_F(HostTest, WithoutModeNeitherModeInitRunsAndTheCameraFollowsTheScroller)
{
    BuildHost();
    Add<TestObject>("Cup", {0, 0, 0});
    Attach();
    Load();
    // The whole list is compared, so a mode init between Init and the release would fail here.
    EXPECT_EQ(NotesOf("Cup"), (std::vector<std::string>{"Init", "released"}));
    EXPECT_EQ(host->iSystemHander(), nullptr);
    world.Step();
    world.Step();
    // A first visit: the scroller's left limit, the host's left edge plus half the view (-20 + 5).
    EXPECT_EQ(host->Camera()->transform().localPosition(), (Vector3{-15, 0, -50}));
}

TEST_F(HostTest, AnInitThatThrowsIsLoggedAndTheObjectStaysUpdatedAndTouchable)
{
    BuildHost();
    auto* cup = Add<TestObject>("Cup", {2, 2, 0});
    cup->throwInInit = true;
    Attach();
    LogCapture log;
    Load();
    EXPECT_TRUE(log.HasLine("!!!!!!!!!!!!!!!!!!!! Handled Exception !!!!!!!!!!!!!!!!!!!!!!!!!!template is broken"));
    EXPECT_TRUE(host->IsRegistered(cup));
    EXPECT_FALSE(host->InitializedEntities().contains(cup->GetInstanceID()));
    // One update per frame is expected from the first frame on, even though Init threw.
    world.Step();
    world.Step();
    EXPECT_EQ(cup->updates, 2);
    EXPECT_EQ(Down(0, {2, 2}), cup);
    // Not marked initialised: registering again tries its Init again.
    cup->throwInInit = false;
    // Clearing first makes entry 0 below belong to the new registration, not to the failed load.
    // Switching the object off and on is what registers it again.
    Journal().clear();
    cup->object()->SetActive(false);
    cup->object()->SetActive(true);
    EXPECT_EQ(NotesOf("Cup").at(0), "Init");
}

TEST_F(HostTest, TheFrameWalksASnapshotOfTheObjects)
{
    BuildHost();
    auto* a = Add<TestObject>("A", {-2, 0, 0});
    auto* b = Add<TestObject>("B", {2, 0, 0});
    Attach();
    Load();
    world.Step(); // first-frame hooks
    TestObject* late = nullptr;
    // A is walked before B, so its hook changes the registry while B's turn is still to come. The
    // check on late limits the hook to one run; without it every later frame would add another
    // object.
    a->onUpdate = [&](TestObject&) {
        if (late)
            return;
        host->Trash()->Dump(b);
        late = Add<TestObject>("Late", {0, 3, 0});
        // Hands the newcomer to the host while the walk is still running.
        late->SetISystem(host);
    };
    // B was already updated in the first frame, so only the difference over the next step counts.
    int bBefore = b->updates;
    world.Step();
    EXPECT_EQ(b->updates, bBefore) << "dumped during the walk: not updated any more";
    EXPECT_EQ(late->updates, 0) << "registered during the walk: from the next frame on";
    world.Step();
    EXPECT_EQ(late->updates, 1);
    EXPECT_FALSE(b->object()->activeSelf());
    EXPECT_EQ(b->transform().parent(), &host->Trash()->transform());
}

TEST_F(HostTest, AToyOfTheDefaultFrameWorkFollowsTheFingerEveryTimeItIsHeld)
{
    // The frame walk passes over resting toys whose per-frame work is the default one; a pick-up must
    // bring the toy back into it, each time.
    BuildHost();
    // In view of the camera's first place (x -15), away from the edges that scroll it.
    auto* toy = Add<IOSimple>("Toy", {-15, 0, 0});
    Attach();
    Load();
    // If the type were not known as having the default update, the walk would visit it anyway and
    // the loop below would prove nothing.
    ASSERT_TRUE(IObjectRegistry::HasDefaultUpdate(typeid(IOSimple)));
    for (float x : {-13.5f, -16.5f, -14.5f}) {
        SCOPED_TRACE(x);
        world.RunFrames(60); // the last drop settles
        // Read after settling, because the next press has to hit the toy where it came to rest.
        Vector3 from = toy->Position();
        ASSERT_EQ(Down(0, {from.x, from.y}), toy);
        Drag(0, {x, from.y});
        // The toy needs frames to catch up with the finger, so its position is checked only after
        // these.
        world.RunFrames(60);
        EXPECT_NEAR(toy->Position().x, x, 1e-2f);
        Up(0, {x, from.y});
    }
}

TEST_F(HostTest, BackIsAskedOfEachObjectInRegistryOrderOverASnapshot)
{
    BuildHost();
    auto* a = Add<TestObject>("A", {-2, 0, 0});
    auto* b = Add<TestObject>("B", {0, 0, 0});
    auto* c = Add<TestObject>("C", {2, 0, 0});
    Attach();
    Load();
    EXPECT_FALSE(host->OnBackButton());
    // The load left two notes for each of the three objects, six in all; the three beyond them are
    // one back request per object, since all of them refused.
    EXPECT_EQ(Journal().size() - 3 * 2 /* Init, released */, 3u);
    Journal().clear();
    // A refuses and trashes B, which is still in the snapshot. B must be passed over, and C must
    // still be asked.
    a->onBack = [&](TestObject&) {
        host->Trash()->Dump(b);
        return false;
    };
    c->backAnswer = true;
    EXPECT_TRUE(host->OnBackButton());
    EXPECT_EQ(Journal(), (std::vector<std::string>{"A:back", "C:back"}));
}

TEST_F(HostTest, TheReleasePassSkipsObjectsGoneOrTakenSinceItBegan)
{
    BuildHost();
    // Depths 5, 4, 3 and 2 put Far first in the pass, so its hook runs while the other three are
    // still waiting.
    auto* far = Add<TestObject>("Far", {-3, 0, 5});
    auto* trashed = Add<TestObject>("Trashed", {-1, 0, 4});
    auto* destroyed = Add<TestObject>("Destroyed", {1, 0, 3});
    auto* taken = Add<TestObject>("Taken", {3, 0, 2});
    Attach();
    far->onReleased = [&](TestObject& self) {
        if (self.releases > 1)
            return;
        host->Trash()->Dump(trashed);
        world.Destroy(destroyed->object());
        // A press at Taken's place makes it held, and a held object must not be released by the
        // pass.
        Down(0, {3, 0});
    };
    Load();
    EXPECT_EQ(far->releases, 1);
    EXPECT_EQ(trashed->releases, 0);
    EXPECT_EQ(destroyed->releases, 0);
    EXPECT_EQ(taken->releases, 0);
    EXPECT_TRUE(taken->IsSelected());
}

// Partners that dispose of themselves when trashed: they go to one respawn place, still active.
class Respawner : public TestObject {
public:
    // Moves the object to a fixed spot instead of hiding it, so both partners can meet again there
    // while the pass is still running.
    bool OnDump() override
    {
        Note(*this, "dumped");
        SetPosition({10, 5, 0});
        return true;
    }
};

TEST_F(HostTest, PartnersPlacedOnEachOtherCombineOnceInTheReleasePass)
{
    BuildHost();
    // Bread at depth 2 is released before Butter at depth 1, and 0.2 units between them leave them
    // overlapping.
    auto* bread = Add<Respawner>("Bread", {0, 0, 2});
    bread->SetGUID("bread");
    auto* butter = Add<Respawner>("Butter", {0.2f, 0, 1});
    butter->SetGUID("butter");
    // Builds a scene object with a collider and a GUID and hands its ownership to a shared
    // template. The partner templates carry the same GUIDs as the placed objects.
    auto makeTemplate = [](const std::string& name, const std::string& guid) {
        auto o = std::make_unique<SceneObject>(name);
        o->AddComponent<BoxCollider2D>();
        o->AddComponent<TestObject>()->SetGUID(guid);
        return std::make_shared<Template>(std::move(o));
    };
    auto* combos = Child(hostObject, "ComboSystem", {0, 0, 0})->AddComponent<IComboSystem>();
    combos->combinations.push_back({makeTemplate("Bread", "bread"), makeTemplate("Butter", "butter"),
                                    makeTemplate("Sandwich", "sandwich")});
    Attach();
    Load();
    int sandwiches = 0;
    // A combined result appears as a child of the host with "(Clone)" added to the template's
    // name; each match adds 1. A second one would mean the partners combined again at the respawn
    // place.
    for (const auto& child : hostObject->children())
        sandwiches += child->name() == "Sandwich(Clone)";
    EXPECT_EQ(sandwiches, 1);
    EXPECT_EQ(bread->releases, 1) << "the farther one is released and combines";
    EXPECT_EQ(butter->releases, 0) << "trashed since the pass began: not released at the respawn place";
    EXPECT_EQ(Count(NotesOf("Butter"), "dumped"), 1);
}

TEST_F(HostTest, ReleasesRunFarthestFirst)
{
    BuildHost();
    // Added in the depth order 1, 9, 4, so neither the order of adding nor its reverse gives the
    // expected result.
    Add<TestObject>("Near", {0, 0, 1});
    Add<TestObject>("Far", {0, 0, 9});
    Add<TestObject>("Middle", {0, 0, 4});
    Attach();
    Journal().clear();
    Load();
    std::vector<std::string> released;
    for (auto& j : Journal())
        if (j.ends_with(":released"))
            released.push_back(j);
    EXPECT_EQ(released, (std::vector<std::string>{"Far:released", "Middle:released", "Near:released"}));
}

TEST_F(HostTest, TaggedObjectsTakeTheirDepthFromTheMainGround)
{
    BuildHost();
    // Ground: bottom -10, height 10, depth 50, z 0, so startZ -50; a bottom 2 above gives -40.
    auto* bush = Child(hostObject, "Bush", {4, -7.5f, 3});
    bush->SetTag("SortOnInitialize");
    // A height of 1 centred on y -7.5 puts the bottom at -8, which is 2 above the ground's -10:
    // -50 + 50 * 2 / 10 = -40.
    bush->AddComponent<BoxCollider2D>()->SetSize({1, 1});
    auto* rock = Child(bush, "Rock", {0, 0.5f, 0}); // no collider, no sprite: its own y
    rock->SetTag("SortOnInitialize");
    // Being inactive must not keep an object out of the sorting.
    rock->SetActive(false);
    Attach();
    EXPECT_NEAR(bush->transform().position().z, -40, 1e-4f);
    EXPECT_EQ(bush->transform().position().x, 4.f);
    // The rock's world y is -7.5 + 0.5 = -7, 3 above the ground's bottom, which gives -35. This is
    // a world depth, so moving the parent bush must not shift it.
    EXPECT_NEAR(rock->transform().position().z, -50 + 50 * (3.f / 10), 1e-4f);
}

TEST_F(HostTest, AMainGroundHoldingTheHostFromTheSceneIsReadyForTheSorting)
{
    BuildHost();
    FieldContext ctx;
    // Whatever id is asked for resolves to the host, so the 1 in "ref" is arbitrary.
    ctx.resolveId = [this](int) -> Object* { return host; };
    // The ground points at the host before Attach. It must still be registered, and be ready
    // before the bush's depth is worked out from it.
    ComponentRegistry::Of(*ground)->FindField("iSystem")->read(*ground, JsonNode::Object().Set("ref", 1), ctx);
    auto* bush = Child(hostObject, "Bush", {4, -7.5f, 3});
    bush->SetTag("SortOnInitialize");
    bush->AddComponent<BoxCollider2D>();
    Attach();
    EXPECT_NEAR(bush->transform().position().z, -40, 1e-4f);
    EXPECT_TRUE(host->IsRegistered(ground));
}

TEST_F(HostTest, AMissingCameraAndMainGroundAreLoggedAndDropsEndWithoutAFallback)
{
    // Capturing starts before the host is built so that both messages are caught whenever they are
    // logged.
    LogCapture log;
    BuildHost(false, false);
    auto* cup = Add<TestObject>("Cup", {1, 1, 2});
    Attach();
    EXPECT_TRUE(log.Contains("Scene 'Playroom': InteractiveSystem 'Host' has no camera"));
    EXPECT_TRUE(log.Contains("Scene 'Playroom': InteractiveSystem 'Host' has no main ground"));
    AnalyticsCapture events;
    Load();
    world.Step();
    EXPECT_EQ(cup->releases, 1);
    // With no ground to fall to, the release leaves the cup exactly where it was placed.
    EXPECT_EQ(cup->Position(), (Vector3{1, 1, 2}));
    EXPECT_TRUE(events.Named("Interaction").empty());
    // Touches are read in screen units without a camera.
    EXPECT_EQ(Down(0, {0, 0}), host->ScrollingListner());
}

TEST_F(HostTest, TheEnginesPointerEventsReachTheHostFromCollidersBelowIt)
{
    BuildHost();
    auto* cup = Add<TestObject>("Cup", {1, 1, 0});
    Attach();
    Load();
    EventSystem::Install(world);
    world.Step();
    // The press enters as screen pixels through the engine's input and reaches the cup only when
    // the world steps; the pointer id 3 must arrive unchanged.
    Input::PointerDown(3, Screen({1, 1}));
    world.Step();
    EXPECT_TRUE(cup->IsSelected());
    EXPECT_EQ(cup->DraggingPointerId(), 3);
    Input::PointerUp(3, Screen({1, 1}));
    world.Step();
    EXPECT_FALSE(cup->IsSelected());
}

} // namespace

namespace {

class TeardownTest : public coretest::SceneTest {};

TEST_F(TeardownTest, ADestroyedObjectLeavesEveryRegistryAndMakesNoCollidersOnItsWayOut)
{
    using namespace engine;
    BuildHost();
    auto* cup = Add<coretest::TestObject>("Cup", {3, 3, 0});
    Attach();
    Load();
    // Both counts are taken after the load, when the cup's own colliders exist, and are compared
    // as differences because the host's other objects count too.
    int entities = static_cast<int>(host->IEntities().size());
    int colliders = Physics2D::ColliderCount();
    world.Destroy(cup->object());
    world.Step();
    EXPECT_EQ(static_cast<int>(host->IEntities().size()), entities - 1);
    EXPECT_TRUE(host->IObjects().empty());
    EXPECT_TRUE(host->TouchColliders().empty());
    EXPECT_EQ(Physics2D::ColliderCount(), colliders - 3) << "its main, touch and interactee colliders, no new ones";
    // A press where the cup stood now falls through to the scroller, so no collider of the cup
    // still answers there.
    EXPECT_EQ(Down(0, {3, 3}), host->ScrollingListner());
}

} // namespace
