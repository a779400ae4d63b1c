/*
 * Drives draggable objects through a small scene and checks where they end up, what the receivers
 * were asked, and which sounds, log lines and analytics events came out. Tests build a detached
 * host tree, add entities, then call Attach to make it live. Where Load follows, it runs the
 * scene-loaded routine, which already drops loose objects once. That is why journals, sound events
 * and captures are usually cleared or created after Load, just before the action under test.
 * Pointer tests go through Down, Drag and Up, while drop tests call OnReleased directly.
 */
#include "scene_support.h"

#include <algorithm>

#include "core/scene/icombo_system.h"
#include "engine/core/asset.h"
#include "engine/animation/animator.h"
#include "engine/render/particle_system.h"

using namespace engine;
using namespace coretest;

namespace {

// Reduces the captured log and the shared journal to the entries about a drop, so that whole
// sequences can be compared and an extra or misplaced question fails the test.
class ObjectTest : public SceneTest {
protected:
    // The drop resolution's log lines and the "offered" notes, in order.
    static std::vector<std::string> DropLines(const LogCapture& log)
    {
        std::vector<std::string> out;
        for (const auto& l : log.lines())
            if (l.starts_with("Trying with ") || l == "Dont Interact with parent" || l.find(" handled By ") != std::string::npos ||
                l.find(" obstructed By ") != std::string::npos)
                out.push_back(l);
        return out;
    }
    // What the receivers were asked, in order; with `obstruction`, the obstruction questions too.
    static std::vector<std::string> Offers(bool obstruction = false)
    {
        std::vector<std::string> out;
        // Note writes "Shelf:offered Cup", so matching the colon and the trailing space finds the
        // question itself and not an object whose name happens to contain the word.
        for (const auto& j : Journal())
            if (j.find(":offered ") != std::string::npos || (obstruction && j.find(":obstruct? ") != std::string::npos))
                out.push_back(j);
        return out;
    }
};

TEST_F(ObjectTest, CollidersAreMadeFromTheMainColliderOnFirstUse)
{
    BuildHost();
    auto* cup = Add<TestObject>("Cup", {0, 0, 0}, {2, 3});
    auto* mug = Add<TestObject>("Mug", {4, 0, 0});
    // The child is picked up by its name, so it has to be called exactly "TouchCollider" and carry
    // its own collider. Its layer 3 and its circle differ from what the cup gets, which shows that
    // nothing was rebuilt.
    auto* own = Child(mug->object(), "TouchCollider", {0, 0, 0});
    own->SetLayer(3);
    own->AddComponent<CircleCollider2D>()->SetRadius(2);
    Attach();
    // The cup has no such child, so these calls create one each, as boxes with the 2 x 3 size of
    // the main collider, on layers 9 and 8.
    auto* touch = dynamic_cast<BoxCollider2D*>(cup->TouchCollider());
    auto* sense = dynamic_cast<BoxCollider2D*>(cup->InteracteeCollider());
    ASSERT_TRUE(touch && sense);
    EXPECT_EQ(touch->size(), (Vector2{2, 3}));
    EXPECT_EQ(sense->size(), (Vector2{2, 3}));
    EXPECT_EQ(touch->object()->layer(), 9);
    EXPECT_EQ(sense->object()->layer(), 8);
    EXPECT_EQ(touch->object()->name(), "TouchCollider");
    EXPECT_EQ(touch->transform().parent(), &cup->transform());
    // A child that already has its collider is used as it is; the interactee copies its kind.
    EXPECT_EQ(mug->TouchCollider()->object()->layer(), 3);
    auto* mugSense = dynamic_cast<CircleCollider2D*>(mug->InteracteeCollider());
    ASSERT_NE(mugSense, nullptr);
    EXPECT_FLOAT_EQ(mugSense->radius(), 2);
}

TEST_F(ObjectTest, PickingUpLiftsUnderTheHostAndFollowsTheFinger)
{
    BuildHost();
    // A scene as wide as the view: the camera stays at 0 and a finger off centre scrolls nothing.
    hostObject->GetComponent<BoxCollider2D>()->SetSize({10, 20});
    // Spans x from -3 to 3 around the cup at x 1 and accepts it, so the drop during Load makes the
    // shelf its parent. The pick-up then has a parent to leave.
    auto* shelf = Add<TestEntity>("Shelf", {0, 0, 3}, {6, 2});
    shelf->takes = true;
    auto* cup = Add<TestObject>("Cup", {1, 0, 0});
    Attach();
    Load();
    ASSERT_EQ(cup->Parent(), shelf);
    GiveSound("pick up");
    // The result is dropped on purpose: the call drains the one-shots started so far, so the next
    // call returns only those of the pick-up.
    OneShots();
    AnalyticsCapture events;
    Journal().clear();
    // Pressed a quarter unit right of and above the cup's centre, which gives the finger offset of
    // (-0.25, -0.25) used further down.
    ASSERT_EQ(Down(0, {1.25f, 0.25f}), cup);
    EXPECT_EQ(cup->transform().parent(), &hostObject->transform());
    EXPECT_EQ(NotesOf("Shelf"), (std::vector<std::string>{"removed Cup"}));
    // The held depth is 5 units in front of the fixture's camera at z -50, while x and y have not
    // moved yet.
    EXPECT_EQ(cup->Position(), (Vector3{1, 0, -45}));
    // The hierarchy still names the shelf although the cup already hangs under the host, so the
    // path has to be built before the object is reparented.
    EXPECT_EQ(events.Named("Object_Selected"), (std::vector<AnalyticsEvent>{{"Object_Selected", {"Name", "Cup", "Hierarchy", "Host.Shelf.Cup"}}}));
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"pick up"}));

    world.Step();
    Drag(0, {3.25f, 2.25f});
    // 60 frames of 0.05 s make 3 s, ample time for the follow and the lift to settle. The height
    // comes to 2.25 - 0.25 + 1.5 = 3.5.
    for (int i = 0; i < 60; ++i)
        world.Step();
    // The finger offset (-0.25, -0.25) plus the lift of 1.5 after 0.2 s.
    EXPECT_NEAR(cup->Position().x, 3, 1e-2f);
    EXPECT_NEAR(cup->Position().y, 3.5f, 1e-2f);
    EXPECT_EQ(cup->Position().z, -45);
    EXPECT_EQ(Drag(1, {0, 0}), host->ScrollingListner()) << "another pointer does not move it";
}

TEST_F(ObjectTest, DepthRunsAreAskedNearestFirstAndDeeperOnesAfter)
{
    struct Case {
        float zNear, zFar; // of the receiver close to the object and of the one farther off in x
        std::vector<std::string> order;
    };
    for (const auto& c : {Case{10.05f, 10.00f, {"Close:offered Cup", "Off:offered Cup"}},
                          Case{10.2f, 10.0f, {"Off:offered Cup", "Close:offered Cup"}}}) {
        SCOPED_TRACE(c.zNear);
        Journal().clear();
        // Built without the main ground, so the two entities are the receivers that matter here.
        BuildHost(true, false);
        Add<TestEntity>("Close", {0.2f, 0, c.zNear}, {4, 4});
        Add<TestEntity>("Off", {1.5f, 0, c.zFar}, {4, 4});
        auto* cup = Add<TestObject>("Cup", {0, 0, 0});
        // The order is read from the drop that Load performs, so the journal is cleared before the
        // scene is built and not after Load.
        Attach();
        Load();
        EXPECT_EQ(Offers(), c.order);
        cup->object()->SetActive(false);
        // Both cases share one world, so the host has to be gone at once, before the next pass
        // builds another with the same names.
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(ObjectTest, TheHoverTargetIsOfferedFirstWithoutAFilterTest)
{
    BuildHost();
    auto* shelf = Add<TestEntity>("Shelf", {5, 5, 5}, {4, 4});
    auto* wall = Add<TestEntity>("Wall", {5, 5, 6}, {4, 4});
    wall->kind = ID::WALL; // not in the filter: never asked OnHover
    auto* cup = Add<TestObject>("Cup", {5, 5, 0});
    Attach();
    Load();
    Down(0, {5, 5});
    cup->hoverAnswer = true;
    Journal().clear();
    Drag(0, {5.1f, 5});
    // The hover question is settled by the frame update, so a step is needed between the drag and
    // the checks.
    world.Step();
    EXPECT_EQ(cup->HoverInteractor(), shelf);
    EXPECT_EQ(NotesOf("Cup").front(), "hover? Shelf");
    EXPECT_EQ(Count(NotesOf("Cup"), "hover? Wall"), 0);

    // The filter no longer names the shelf by the time of the release: as the hover target it is
    // offered the object all the same.
    cup->onReleaseFilter.Reset();
    // Accepting only from here on keeps the shelf from adopting the cup during Load.
    shelf->takes = true;
    Journal().clear();
    LogCapture log;
    Up(0, {5.1f, 5});
    EXPECT_EQ(Offers(), (std::vector<std::string>{"Shelf:offered Cup"}));
    EXPECT_TRUE(log.HasLine("Cup handled By Shelf"));
    EXPECT_EQ(DropLines(log), (std::vector<std::string>{"Cup handled By Shelf"})) << "no candidate walk after the hover target took it";
    EXPECT_EQ(cup->HoverInteractor(), nullptr);
}

// Candidates are walked by depth, shelf at z 1 before door at z 2. Each is offered the object if
// the filter names its kind, and one that does not take it is asked whether it obstructs. The
// first to take or obstruct ends the walk.
TEST_F(ObjectTest, DropOrderCasesWithLogLinesAndEvents)
{
    BuildHost();
    // Away from the ground and the trash (at the host's origin), which are candidates too.
    auto* shelf = Add<TestEntity>("Shelf", {5, 5, 1}, {4, 4}); // refuses
    auto* door = Add<TestEntity>("Door", {5, 5, 2}, {4, 4});   // not in the filter, obstructs
    door->kind = ID::WALL;
    door->obstructs = true;
    auto* cup = Add<TestObject>("Cup", {5, 5, 0});
    Attach();
    Load();
    GiveSound("release");
    OneShots();
    LogCapture log;
    AnalyticsCapture events;
    Journal().clear();
    cup->OnReleased();
    EXPECT_EQ(Offers(true), (std::vector<std::string>{"Shelf:offered Cup", "Shelf:obstruct? Cup", "Door:obstruct? Cup"}))
        << "a kind outside the filter is never offered, but may obstruct; the main ground is not asked";
    EXPECT_EQ(DropLines(log),
              (std::vector<std::string>{"Trying with Shelf", "Trying with Door", "Cup obstructed By Door"}));
    EXPECT_EQ(events.Events(), (std::vector<AnalyticsEvent>{{"Obstruction", {"Interactee", "Cup", "Obstructor", "Door"}}}));
    // An obstructed drop leaves the cup in place and plays nothing, even though a "release" clip
    // is available.
    EXPECT_EQ(cup->Position(), (Vector3{5, 5, 0}));
    EXPECT_TRUE(OneShots().empty());

    // Taken: event, line, "release".
    shelf->takes = true;
    // The door still obstructs, but the shelf in front of it now takes the cup, so the walk ends
    // before the door is tried.
    log.Clear();
    events.Clear();
    cup->OnReleased();
    EXPECT_EQ(DropLines(log), (std::vector<std::string>{"Trying with Shelf", "Cup handled By Shelf"}));
    EXPECT_EQ(events.Events(), (std::vector<AnalyticsEvent>{{"Interaction", {"Interactee", "Cup", "Interactor", "Shelf"}}}));
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"release"}));
    EXPECT_EQ(cup->Parent(), shelf);
}

TEST_F(ObjectTest, ACandidateDestroyedByAnEarlierOneIsNotTouched)
{
    BuildHost();
    auto* shelf = Add<TestEntity>("Shelf", {5, 5, 1}, {4, 4});
    auto* crate = Add<TestEntity>("Crate", {5, 5, 2}, {4, 4});
    auto* cup = Add<TestObject>("Cup", {5, 5, 0});
    Attach();
    Load();
    // Set after Load, because the drop in Load also offers the cup to the shelf and would destroy
    // the crate too early. In the release below the crate vanishes while it is still waiting its
    // turn.
    shelf->onOffered = [&] { world.DestroyImmediate(crate->object()); };
    Journal().clear();
    cup->OnReleased();
    EXPECT_EQ(Offers(), (std::vector<std::string>{"Shelf:offered Cup"}));
    EXPECT_EQ(host->IEntities().size(), 5u) << "host's ground, scroller, trash, the shelf and the cup";
}

// Depth follows height on the ground: the ground spans y -10 to 0 with depth 50, so a bottom edge
// at -8.5 is 1.5 / 10 of the way up and z becomes -50 + 7.5 = -42.5. The z of 7 it started with is
// replaced.
TEST_F(ObjectTest, ReleasedOverNothingThatTakesItGoesToTheMainGround)
{
    BuildHost();
    auto* cup = Add<TestObject>("Cup", {0, -8, 7}); // bottom -8.5: 1.5 above the ground's bottom
    Attach();
    // Created before Load, since the drop under test is the one Load performs.
    AnalyticsCapture events;
    Load();
    EXPECT_NEAR(cup->Position().z, -50 + 50 * (1.5f / 10), 1e-4f);
    EXPECT_TRUE(events.Events().empty()) << "the main ground is no receiver of record";
}

TEST_F(ObjectTest, ItsOwnChildIsNotOfferedIt)
{
    BuildHost();
    auto* tray = Add<TestObject>("Tray", {0, 0, 0}, {3, 1});
    auto* surface = Add<TestEntity>(tray->object(), "Surface", {0, 0.5f, 0}, {3, 1});
    // The surface would accept, so only the parent check can stop the drop. Without it the tray
    // would become a child of its own child.
    surface->takes = true;
    Attach();
    Load();
    LogCapture log;
    Journal().clear();
    tray->OnReleased();
    EXPECT_TRUE(log.HasLine("Dont Interact with parent"));
    EXPECT_TRUE(Offers().empty());
    EXPECT_EQ(tray->Parent(), nullptr);
}

// Dropping one ingredient on the other replaces both with the product of the matching row. The
// plate refuses and the butter's filter is empty, so no ordinary receiver can end the drop first.
TEST_F(ObjectTest, ACombinationEndsTheDropWithoutSoundOrGround)
{
    BuildHost();
    auto* plate = Add<TestEntity>("PlateHolder", {0, 0, 5}, {4, 4});
    plate->takes = false;
    auto* bread = Add<TestObject>(plate->object(), "Bread", {0.5f, 0.25f, -1});
    bread->SetGUID("bread");
    bread->kind = ID::FOOD;
    auto* butter = Add<TestObject>("Butter", {3, 3, 0});
    butter->SetGUID("butter");
    // Has to be emptied before Load, because Init copies this list into the release filter.
    butter->filter = {};
    // Templates of the row: entities carrying the guids, and the product.
    auto makeTemplate = [](const std::string& name, const std::string& guid) {
        auto o = std::make_unique<SceneObject>(name);
        o->AddComponent<BoxCollider2D>();
        o->AddComponent<TestObject>()->SetGUID(guid);
        return std::make_shared<Template>(std::move(o));
    };
    auto* combos = Child(hostObject, "ComboSystem", {0, 0, 0})->AddComponent<IComboSystem>();
    // A row holds the two ingredients and then the product. The ingredients in the scene match
    // their templates by guid, not by being the same objects.
    combos->combinations.push_back({makeTemplate("Bread", "bread"), makeTemplate("Butter", "butter"),
                                    makeTemplate("ButteredBread", "buttered")});
    Attach();
    Load();
    bread->SetParent(plate);
    // Moved only now: at (3, 3) it lay clear of the bread, so Load could not combine them early.
    // Here it overlaps the bread, offset by 0.1.
    butter->SetPosition(bread->Position() + Vector3{0.1f, 0, 1});
    // Copied before the release, because the bread is parked in the trash by the time the
    // product's place is compared.
    Vector3 breadPlace = bread->transform().localPosition();
    GiveSound("release");
    OneShots();
    AnalyticsCapture events;
    Journal().clear();
    butter->OnReleased();
    EXPECT_TRUE(OneShots().empty());
    EXPECT_TRUE(events.Named("Interaction").empty());
    EXPECT_FALSE(butter->object()->activeSelf());
    EXPECT_FALSE(bread->object()->activeSelf());
    // The ingredients are parked and not destroyed, which is also why their pointers can still be
    // read above.
    EXPECT_EQ(host->Trash()->list.size(), 2u);
    // The product sits in the plate holder where the bread was, and belongs to the host.
    Transform* product = plate->transform().Find("ButteredBread(Clone)");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->localPosition(), breadPlace);
    auto* made = product->object()->GetComponent<TestObject>();
    EXPECT_EQ(made->GetISystem(), host);
    EXPECT_EQ(made->Parent(), plate);
}

TEST_F(ObjectTest, AStaticObjectKeepsItsPointerAndNeverMoves)
{
    BuildHost();
    auto* board = Add<TestObject>("Board", {0, 0, 3}, {4, 4});
    board->isStatic = true;
    Attach();
    Load();
    Journal().clear();
    EXPECT_EQ(Down(2, {1, 1}), board);
    world.Step();
    EXPECT_EQ(Drag(2, {3, 3}), board);
    EXPECT_EQ(Down(4, {1, 1}), host->ScrollingListner()) << "held: a second pointer cannot take it";
    for (int i = 0; i < 10; ++i)
        world.Step();
    EXPECT_EQ(Up(2, {3, 3}), board);
    EXPECT_EQ(board->Position(), (Vector3{0, 0, 3}));
    EXPECT_FALSE(board->IsSelected());
    EXPECT_TRUE(board->transform().parent() == &hostObject->transform());
    // The second "down" comes from pointer 4: TestObject notes the press before IObject turns it
    // away, and the scroller gets it instead.
    EXPECT_EQ(NotesOf("Board"), (std::vector<std::string>{"down", "down"})) << "no release: it never moved";
}

TEST_F(ObjectTest, ToJsonWritesTheBaseKeysExceptForUnsavedSceneObjects)
{
    BuildHost();
    auto* loose = Add<TestObject>("Loose", {0, 0, 0});
    auto* box = Add<TestEntity>("Box", {3, 0, 0});
    auto* inside = Add<TestObject>(box->object(), "Inside", {1, 2, -3});
    auto* saved = Add<TestObject>("Saved", {1, 2, -3});
    saved->SetGUID("g-1");
    Attach();
    EXPECT_FALSE(loose->ToJSON().Exists());
    // Without a guid too, but it sits below another entity and not directly under the host, so it
    // is written, with an empty guid.
    EXPECT_EQ(inside->ToJSON()["guid"].AsString(), "");
    // Keys already in the node passed in are kept and stay first; the base keys are appended after
    // them.
    JsonNode n = saved->ToJSON(JsonNode::Parse(R"({"state": 2})").node);
    EXPECT_EQ(n.ToString(), R"({"state":2,"name":"Saved","guid":"g-1","path":"","pos":[1,2,-3],"rot":[0,0,0,1]})");
}

TEST_F(ObjectTest, CreateModeQuietsTheEntitiesBelowTheObject)
{
    BuildHost();
    auto* cart = Add<TestObject>("Cart", {0, 0, 0}, {3, 1});
    auto* seat = Add<TestEntity>(cart->object(), "Seat", {0, 1, 0});
    auto* smoke = Child(cart->object(), "Smoke", {0, 2, 0});
    smoke->AddComponent<ParticleSystem>();
    auto* wheels = cart->object()->AddComponent<Animator>(); // no controller: a state of length 0
    Attach();
    Load(JsonNode::Parse(R"({"createMode": true})").node);
    EXPECT_TRUE(cart->enabled());
    EXPECT_FALSE(seat->enabled());
    EXPECT_FALSE(host->IsRegistered(seat));
    EXPECT_FALSE(smoke->activeSelf());
    EXPECT_TRUE(cart->object()->activeSelf());
    EXPECT_TRUE(wheels->enabled()) << "only once its current state has played";
    // The animator is switched off later than the rest, so it needs frames to run even though its
    // state has length 0.
    world.Step();
    world.Step();
    EXPECT_FALSE(wheels->enabled());
}

} // namespace

namespace {

class MotionTest : public coretest::SceneTest {};

TEST_F(MotionTest, AMoveWithTheGroundHitProfilePlaysTheSoundOnceAndFinishes)
{
    using namespace engine;
    BuildHost();
    auto* cup = Add<coretest::TestObject>("Cup", {0, 5, 0});
    Attach();
    Load();
    GiveSound("groundHit");
    OneShots();
    // The profile is used for both moves, so the counter in its callback would reach 2 if the
    // second move called it as well.
    auto profile = Library::LerpFunction::GetGroundHitFunction();
    int finished = 0;
    profile.OnFinish = [&](IObject* o) {
        EXPECT_EQ(o, cup);
        ++finished;
    };
    cup->MoveTo({4, 1, 2}, profile);
    EXPECT_EQ(cup->Position().z, 2) << "the depth at once";
    // 40 frames of 0.05 s give the move 2 s, enough to finish and to show that neither the sound
    // nor the callback repeats.
    for (int i = 0; i < 40; ++i)
        world.Step();
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"groundHit"}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(cup->Position(), (Vector3{4, 1, 2}));

    // An inactive object is placed at once and its callback is not called.
    cup->object()->SetActive(false);
    cup->MoveTo({-1, -1, -1}, profile);
    EXPECT_EQ(cup->Position(), (Vector3{-1, -1, -1}));
    EXPECT_EQ(finished, 1);
}

TEST_F(MotionTest, TheTrashParksWhatDoesNotDisposeOfItself)
{
    using namespace engine;
    BuildHost();
    auto* kept = Add<coretest::TestObject>("Kept", {0, 5, 0});
    auto* gone = Add<coretest::TestObject>("Gone", {2, 5, 0});
    // Answering true tells the trash that the object deals with itself. It does nothing here, so
    // staying active and off the list shows that the trash left it alone.
    gone->dumpAnswer = true;
    Attach();
    Load();
    host->Trash()->Dump(kept);
    host->Trash()->Dump(gone);
    EXPECT_FALSE(kept->object()->activeSelf());
    EXPECT_FALSE(host->IsRegistered(kept));
    EXPECT_TRUE(gone->object()->activeSelf());
    EXPECT_EQ(host->Trash()->list.size(), 1u);
    EXPECT_EQ(host->Trash()->list[0].Get(), kept);
}

} // namespace
