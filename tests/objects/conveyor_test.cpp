// The till: the conveyor belt and its scrolling surface, the bottle dispenser and the ticket machine.
#include "board_support.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/scene/io_simple.h"
#include "engine/animation/animator.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/ui/text.h"
#include "objects/conveyor.h"

using coretest::TestObject;
using engine::Animator;
using engine::AnimatorController;
using engine::LogCapture;
using engine::Vector2;
using engine::Vector3;

namespace {

std::shared_ptr<AnimatorController> TwoStates()
{
    return AnimatorController::FromJson(R"({"layers": [{"states": [{"name": "anim0"}, {"name": "anim1"}]}],
        "parameters": [{"name": "on", "type": "bool"}, {"name": "off", "type": "trigger"}]})",
                                        "belt");
}

// A running belt 6 wide and 1 high at the origin (left -3, right 3, bottom -0.5, top 0.5) with its
// contents, a surface between four corners, its own animator, a light and a switch animator.
class ConveyorTest : public boardtest::ObjectsTest {
protected:
    void BuildBelt()
    {
        BuildHost();
        belt = Add<IOConveyorBelt>("Belt", {0, 0, 0}, {6, 1});
        belt->isStatic = true; // fixed in the scene: not released onto the floor when the scene loads
        belt->contents = &Child(belt->object(), "Contents", {0, 0, 0})->transform();
        auto* surface = Child(belt->object(), "Surface", {0, 0, 0.01f});
        surface->AddComponent<engine::MeshFilter>();
        moving = surface->AddComponent<IEMovingConveyorBelt>();
        moving->topLeft = &Child(surface, "TL", {-3, 0.5f, 0})->transform();
        moving->bottomLeft = &Child(surface, "BL", {-3, -0.5f, 0})->transform();
        moving->bottomRight = &Child(surface, "BR", {3, -0.5f, 0})->transform();
        moving->topRight = &Child(surface, "TR", {3, 0.5f, 0})->transform();
        belt->object()->AddComponent<Animator>()->SetController(TwoStates());
        auto* light = Child(belt->object(), "Light", {3, 1, 0})->AddComponent<Animator>();
        light->SetController(TwoStates());
        belt->lightAnim = light;
        auto* lever = Child(belt->object(), "Switch", {-3, 1, 0})->AddComponent<Animator>();
        lever->SetController(TwoStates());
        belt->anim = lever;
    }
    // A box that lands on the belt, grounds and walls, and notes where it is each time it is released.
    TestObject* Box(const std::string& name, Vector3 at, Vector2 size = {1, 1})
    {
        auto* box = Add<TestObject>(name, at, size);
        box->filter = {ID::CONVEYOR_BELT, ID::GROUND, ID::WALL};
        box->onReleased = [this](TestObject& o) { released[o.object()->name()].push_back(o.Position()); };
        return box;
    }
    void Start()
    {
        Attach();
        Load(); // releases every object once: what lies over the belt is put on it
        Steps(1);
    }
    std::string BeltState() const { return belt->beltAnim->GetCurrentStateName(); }
    // Frames until the predicate holds, at most `limit`; -1 when it never does.
    template <class F>
    int StepsUntil(F done, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return i;
            world.Step();
        }
        return -1;
    }

    IOConveyorBelt* belt = nullptr;
    IEMovingConveyorBelt* moving = nullptr;
    std::map<std::string, std::vector<Vector3>> released;
};

TEST_F(ConveyorTest, ABoxRidesToTheRightEndAndDropsOffBeyondIt)
{
    BuildBelt();
    auto* box = Box("Box", {-1, 0.9f, 0});
    LogCapture log;
    Start();
    EXPECT_EQ(belt->id, ID::CONVEYOR_BELT);
    EXPECT_FLOAT_EQ(belt->minBottom, -0.5f);
    EXPECT_FLOAT_EQ(belt->level, 0.5f) << "the template's offset plus the belt's top";
    ASSERT_EQ(belt->list.size(), 1u);
    EXPECT_EQ(box->Parent(), belt);
    EXPECT_EQ(box->transform().parent(), belt->contents.Get());
    EXPECT_TRUE(log.Contains("Parent=0...Child=-1"));
    EXPECT_EQ(BeltState(), "anim1");
    EXPECT_EQ(belt->lightAnim->GetCurrentStateName(), "anim1");
    EXPECT_TRUE(belt->anim->GetBool("on")) << "put on left of the middle";

    // Settled on the belt's level, then carried right 0.05 a frame.
    Steps(12);
    EXPECT_NEAR(box->Bottom(), 0.5f, 1e-4);
    float x = box->Position().x;
    Steps(4);
    EXPECT_NEAR(box->Position().x - x, 4 * IOConveyorBelt::STEP_PER_FRAME, 1e-4);

    // Its left edge passes the right end by more than 0.2, then it falls in 20 frames onto the
    // belt's bottom + 0.3, just behind the belt, and is released there.
    ASSERT_GE(StepsUntil([&] { return belt->list.empty(); }), 0);
    EXPECT_GT(box->Left(), 3.2f);
    EXPECT_LT(box->Left(), 3.2f + 2 * IOConveyorBelt::STEP_PER_FRAME);
    EXPECT_NE(box->Parent(), belt);
    EXPECT_EQ(BeltState(), "anim0");
    EXPECT_FALSE(belt->anim->GetBool("on"));
    ASSERT_GE(StepsUntil([&] { return released["Box"].size() == 2; }, 40), 0);
    const Vector3 landed = released["Box"][1];
    EXPECT_NEAR(landed.y - 0.5f, -0.5f + 0.3f, 1e-4) << "bottom";
    EXPECT_NEAR(landed.z, 0.1f, 1e-4);
    EXPECT_TRUE(box->TouchCollider()->enabled());
}

TEST_F(ConveyorTest, TheBeltStopsOnlyWhenItsLastRiderLeaves)
{
    BuildBelt();
    // The farther box is released first, so the one that leaves first is the last listed.
    auto* first = Box("First", {1, 0.9f, 0});
    auto* second = Box("Second", {-2, 0.9f, 0.1f});
    Start();
    ASSERT_EQ(belt->list.size(), 2u);
    ASSERT_EQ(belt->list.back().Get(), first);
    ASSERT_GE(StepsUntil([&] { return first->Parent() != belt; }), 0);
    EXPECT_EQ(belt->list.size(), 1u);
    EXPECT_EQ(BeltState(), "anim1") << "the second still rides";
    EXPECT_EQ(second->Parent(), belt);
    ASSERT_GE(StepsUntil([&] { return second->Parent() != belt; }), 0);
    EXPECT_EQ(BeltState(), "anim0");
    EXPECT_TRUE(belt->list.empty());
}

TEST_F(ConveyorTest, RidersLeavingInOneStepAllDropOff)
{
    // Two boxes side by side in depth, a third behind them: the first two pass the end in the same
    // step, and taking one out of the list must not skip the other.
    BuildBelt();
    auto* a = Box("A", {2, 0.9f, 0});
    auto* b = Box("B", {2, 0.8f, 0.2f});
    auto* c = Box("C", {-2, 0.9f, 0});
    Start();
    ASSERT_EQ(belt->list.size(), 3u);
    ASSERT_GE(StepsUntil([&] { return a->Parent() != belt || b->Parent() != belt; }), 0);
    EXPECT_NE(a->Parent(), belt);
    EXPECT_NE(b->Parent(), belt);
    EXPECT_EQ(c->Parent(), belt);
    EXPECT_EQ(belt->list.size(), 1u);
    EXPECT_EQ(BeltState(), "anim1");
}

TEST_F(ConveyorTest, RidersCannotBeGrabbedAndCharactersStandOnTheBottomLine)
{
    BuildBelt();
    auto* box = Box("Box", {0, 0.9f, 0});
    auto* kid = Box("Kid", {-2, 1, 0}, {0.6f, 1.4f});
    kid->kind = ID::CHARACTER;
    Start();
    Steps(12);
    EXPECT_FALSE(box->TouchCollider()->enabled());
    IObject* got = Press(0, {box->Position().x, box->Position().y});
    EXPECT_NE(got, box);
    EXPECT_FALSE(box->IsSelected());
    Release(0, {box->Position().x, box->Position().y});

    Steps(40);
    EXPECT_NEAR(kid->Bottom(), -0.5f, 1e-4) << "on the belt's bottom line";
    EXPECT_NE(kid->Parent(), belt);
    EXPECT_EQ(belt->list.size(), 1u) << "it does not ride";
    EXPECT_NEAR(kid->Position().x, -2, 1e-4);
    // Below the bottom line it is refused.
    kid->SetPosition({-2, -2, 0});
    EXPECT_FALSE(belt->OnHandleInteractee(kid));
}

TEST_F(ConveyorTest, TheSurfaceIsAQuadWhoseTextureFollowsTheContents)
{
    BuildBelt();
    Start();
    ASSERT_TRUE(moving->mesh);
    EXPECT_EQ(moving->mesh->vertices(),
              (std::vector<Vector3>{{-3, 0.5f, 0}, {-3, -0.5f, 0}, {3, -0.5f, 0}, {3, 0.5f, 0}}));
    EXPECT_EQ(moving->mesh->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(moving->origUVs, (std::vector<Vector2>{{0, 1}, {0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(moving->mesh, moving->meshFilter->sharedMesh) << "the filter shows it";

    // Running: each frame the u's move by 0.05 / (-6).
    const std::vector<Vector2> before = moving->mesh->uv();
    int version = moving->mesh->version();
    Steps(6);
    const std::vector<Vector2>& after = moving->mesh->uv();
    ASSERT_EQ(after.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x - before[i].x, 6 * 0.05f / -6, 1e-5);
        EXPECT_EQ(after[i].y, before[i].y);
    }
    EXPECT_GT(moving->mesh->version(), version);

    // A surface of no width stays as it is.
    moving->topRight->SetLocalPosition({-3, 0.5f, 0});
    const std::vector<Vector2> still = moving->mesh->uv();
    moving->Move(1);
    EXPECT_EQ(moving->mesh->uv(), still);
}

// ---------------------------------------------------------------- dispensers

class DispenserTest : public boardtest::ObjectsTest {
protected:
    // A template: a 0.4 x 0.8 plain object whose category tells it apart.
    std::shared_ptr<engine::Template> Made(const std::string& category)
    {
        auto root = std::make_unique<engine::SceneObject>("Made " + category);
        root->AddComponent<engine::BoxCollider2D>()->SetSize({0.4f, 0.8f});
        root->AddComponent<IOSimple>()->Category = category;
        return std::make_shared<engine::Template>(std::move(root));
    }
    // Taps through the touch dispatcher where the finger is.
    void Tap(Vector2 at)
    {
        Press(0, at);
        Release(0, at);
    }
    std::vector<IOSimple*> Below(IObject& from, const std::string& name)
    {
        std::vector<IOSimple*> out;
        for (IOSimple* o : from.GetComponentsInChildren<IOSimple>())
            if (o->object()->name() == name && o != &from)
                out.push_back(o);
        return out;
    }
};

TEST_F(DispenserTest, BottlesComeInTurnOneAtATimeAndNotWhileOneIsOnItsWay)
{
    BuildHost();
    auto* dispenser = Add<BottleGenerator>("Dispenser", {0, 0, 0}, {1, 1});
    dispenser->isStatic = true;
    dispenser->delay = 0.5f; // ten frames
    dispenser->bottles = {Made("1"), Made("2"), Made("3")};
    Attach();
    Load();
    Steps(1);
    EXPECT_EQ(dispenser->id, ID::SIMPLE);

    std::vector<std::string> made;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        LogCapture log;
        Tap({0, 0});
        EXPECT_FALSE(dispenser->TouchCollider()->enabled()) << "untappable during the delay";
        Tap({0, 0}); // not heard
        Steps(9);
        EXPECT_TRUE(Below(*dispenser, "bottle").empty());
        Steps(2);
        EXPECT_TRUE(dispenser->TouchCollider()->enabled());
        EXPECT_EQ(log.Count("Generator  Call"), 1);
        auto bottles = Below(*dispenser, "bottle");
        ASSERT_EQ(bottles.size(), 1u);
        IOSimple* bottle = bottles[0];
        EXPECT_NEAR(bottle->Position().x, -0.3f, 1e-4);
        EXPECT_NEAR(bottle->Position().y, 1.3f, 1e-4);
        EXPECT_EQ(bottle->GetISystem(), host);
        EXPECT_EQ(bottle->id, ID::SIMPLE) << "initialised by the host";
        made.push_back(bottle->Category);

        // While it waits there, taps only step the dispenser's state.
        int state = dispenser->CurrentState();
        Tap({0, 0});
        Steps(12);
        EXPECT_EQ(Below(*dispenser, "bottle").size(), 1u);
        EXPECT_NE(dispenser->CurrentState(), state);

        // Taken away, the next may come.
        Press(1, {-0.3f, 1.3f});
        EXPECT_TRUE(bottle->IsSelected());
        Move(1, {4, 3});
        Release(1, {4, 3});
        Steps(2);
        EXPECT_TRUE(Below(*dispenser, "bottle").empty());
    }
    EXPECT_EQ(made, (std::vector<std::string>{"1", "2", "3", "1"}));
}

TEST_F(DispenserTest, ADispenserWithoutBottlesMakesNothingAndSaysSoOnce)
{
    BuildHost();
    auto* dispenser = Add<BottleGenerator>("Empty", {0, 0, 0}, {1, 1});
    dispenser->isStatic = true;
    Attach();
    Load();
    Steps(1);
    LogCapture log;
    Tap({0, 0});
    Steps(5);
    EXPECT_EQ(log.Count("a bottle dispenser without bottles makes nothing"), 1);
    EXPECT_FALSE(log.Contains("Generator  Call"));
    EXPECT_TRUE(dispenser->TouchCollider()->enabled());
    EXPECT_TRUE(Below(*dispenser, "bottle").empty());
}

TEST_F(DispenserTest, EachTapOnTheTicketMachineMakesOneMoreTicket)
{
    BuildHost();
    auto* machine = Add<TicketMachine>("Machine", {2, 1, 0}, {1, 1});
    machine->isStatic = true;
    machine->delay = 0.25f;
    machine->ticket = Made("ticket");
    Attach();
    Load();
    Steps(1);
    EXPECT_EQ(machine->name, "ticket");
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        Tap({2, 1});
        EXPECT_FALSE(machine->TouchCollider()->enabled());
        Steps(7);
        EXPECT_TRUE(machine->TouchCollider()->enabled());
        auto tickets = Below(*machine, "ticket");
        ASSERT_EQ(tickets.size(), static_cast<size_t>(n));
        IOSimple* t = tickets.back();
        EXPECT_NEAR(t->Position().x, 2 - 1.01f, 1e-4);
        EXPECT_NEAR(t->Position().y, 1 - 1.88f, 1e-4);
        EXPECT_NEAR(t->Position().z, -0.1f, 1e-4);
        EXPECT_EQ(t->object()->parent(), machine->object());
        EXPECT_EQ(t->GetISystem(), host);
    }
}

} // namespace

// ---------------------------------------------------------------- scanner and scales

namespace {

class ShelfMachineTest : public boardtest::ObjectsTest {
protected:
    // Scales 2 wide and 0.4 high at (0, 0), their label on a child, starting at 0.
    IEWeighMachine* Scales()
    {
        auto* scales = Add<IEWeighMachine>("Scales", {0, 0, 0}, {2, 0.4f});
        scales->localY = 0.7f;
        label = Child(scales->object(), "Label", {0, -0.5f, -0.1f})->AddComponent<engine::Text>();
        scales->weighingText = label;
        return scales;
    }
    TestObject* Box(const std::string& name, Vector3 at, Vector2 size)
    {
        auto* box = Add<TestObject>(name, at, size);
        box->filter = {ID::GROUNDSURFACE, ID::GROUND};
        return box;
    }

    engine::Text* label = nullptr;
};

TEST_F(ShelfMachineTest, TheScalesShowWhatStandsOnThemAndCountEachBoxOnce)
{
    BuildHost();
    auto* scales = Scales();
    auto* box = Box("Box", {3, 0.5f, 0}, {1.26f, 0.6f});
    auto* crate = Box("Crate", {-3, 0.5f, 0}, {0.5f, 0.5f});
    Attach();
    Load();
    Steps(1);
    EXPECT_EQ(scales->id, ID::GROUNDSURFACE);
    EXPECT_EQ(label->text, "0.00");

    EXPECT_TRUE(scales->OnHandleInteractee(box));
    EXPECT_EQ(label->text, "25.00") << "1.26 wide";
    EXPECT_EQ(box->Parent(), scales);
    Steps(30);
    EXPECT_NEAR(box->LocalPosition().y, 0.7f, 1e-4);

    // Below the scales' bottom: refused.
    crate->SetPosition({-3, -2, 0});
    EXPECT_FALSE(scales->OnHandleInteractee(crate));
    EXPECT_EQ(label->text, "25.00");

    // Put again on the scales it stands on (a release while the load settles): still once.
    EXPECT_TRUE(scales->OnHandleInteractee(box));
    EXPECT_EQ(label->text, "25.00");
    box->SetParent(scales); // and parented to them once more, as the shelf's reader does
    EXPECT_EQ(scales->w, 0) << "it left and came back without being weighed";
    scales->FromJSON(engine::JsonNode::Object()); // the reader's end weighs what it restored
    EXPECT_EQ(label->text, "25.00");

    // Picked up off the scales: back to 0.
    Press(0, {box->Position().x, box->Position().y});
    ASSERT_TRUE(box->IsSelected());
    EXPECT_EQ(label->text, "0.00");
    EXPECT_EQ(scales->w, 0);

    // Grown while it stood there, it still takes off what it put on.
    Release(0, {8, 3});
    crate->SetPosition({0, 0.5f, 0});
    EXPECT_TRUE(scales->OnHandleInteractee(crate));
    EXPECT_EQ(label->text, "10.00");
    crate->MainCollider()->SetSize({3, 0.5f});
    crate->SetParent(nullptr);
    EXPECT_EQ(label->text, "0.00");
}

TEST_F(ShelfMachineTest, TheScannerTakesABoxEvenBelowItsBottomAndPlays)
{
    BuildHost();
    auto* scanner = Add<IEScanner>("Scanner", {0, 0, 0}, {1.5f, 0.3f});
    scanner->localY = 0.4f;
    auto* beam = Child(scanner->object(), "Beam", {0, 0.3f, -0.1f});
    auto* animator = beam->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromJson(
        R"({"layers": [{"states": [{"name": "idle"}, {"name": "anim0", "length": 0.5}]}]})", "scan"));
    scanner->scanningAnim = beam;
    auto* box = Box("Box", {0, -3, 0}, {0.6f, 0.6f});
    Attach();
    Load();
    Steps(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "idle");
    ASSERT_LT(box->Bottom(), scanner->Bottom());
    EXPECT_TRUE(scanner->OnHandleInteractee(box));
    EXPECT_EQ(box->Parent(), scanner);
    EXPECT_EQ(animator->GetCurrentStateName(), "anim0");
    EXPECT_FLOAT_EQ(scanner->dz, 0.01f);
    EXPECT_FLOAT_EQ(scanner->placementRange, 1);
}

} // namespace
