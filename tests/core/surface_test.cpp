#include "scene_support.h"

#include "core/scene/ie_boundaries.h"
#include "core/scene/ie_ground.h"
#include "core/scene/ie_ground_surface.h"
#include "core/scene/ie_wall.h"

using namespace engine;
using namespace coretest;

namespace {

// The host of SceneTest: a 40 x 20 scene (x from -20 to 20), the view's bottom at y -5, a main
// ground 40 x 10 from y -10 to 0 at z 0 with depth 50 (startZ -50).
class SurfaceTest : public SceneTest {
protected:
    void Settle(int frames = 40)
    {
        for (int i = 0; i < frames; ++i)
            world.Step();
    }
};

TEST_F(SurfaceTest, AGroundTurnsTheHeightOfABottomIntoDepth)
{
    BuildHost();
    auto* strip = Add<IEGround>("Strip", {10, 5, 0}, {3, 3});
    strip->width = 10;
    strip->height = 10;
    strip->depth = 50;
    // A depth of 0 takes the collider's height as the scene gave it, before the resize.
    auto* flat = Add<IEGround>("Flat", {-10, 5, 0}, {10, 4});
    flat->width = 10;
    flat->height = 10;
    flat->depth = 0;
    auto* cup = Add<TestObject>("Cup", {10, 2.5f, 7}); // bottom 2 above the strip's bottom
    Attach();
    Load();
    EXPECT_FLOAT_EQ(strip->startZ, -50);
    EXPECT_FLOAT_EQ(strip->Height(), 10) << "resized to width x height";
    EXPECT_FLOAT_EQ(flat->depth, 4);
    EXPECT_FLOAT_EQ(flat->startZ, -4);

    cup->SetPosition({10, 2.5f, 7});
    EXPECT_TRUE(strip->OnHandleInteractee(cup));
    EXPECT_EQ(cup->Position(), (Vector3{10, 2.5f, -40}));
    EXPECT_EQ(cup->transform().parent(), &hostObject->transform()) << "a ground adopts nothing";

    cup->SetPosition({10, -0.2f, 7}); // bottom below the strip's
    EXPECT_FALSE(strip->OnHandleInteractee(cup));
    EXPECT_EQ(cup->Position().z, 7);
}

TEST_F(SurfaceTest, TheMainGroundKeepsReleasedObjectsInsideTheSceneAndTheView)
{
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 settled; // z from the bottom at the release
    };
    const Case cases[] = {
        {"inside", {0, -2, 3}, {0, -2, -12.5f}},
        {"past the right edge", {19.8f, -2, 3}, {19.5f, -2, -12.5f}},
        {"below the view", {0, -7, 3}, {0, -4.5f, -37.5f}},
        {"both: the lifted y stays", {-19.8f, -7, 3}, {-19.5f, -4.5f, -37.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        auto* cup = Add<TestObject>("Cup", c.at);
        cup->filter = {};
        Attach();
        Load();
        Settle();
        EXPECT_NEAR(cup->Position().x, c.settled.x, 1e-4f);
        EXPECT_NEAR(cup->Position().y, c.settled.y, 1e-4f);
        EXPECT_NEAR(cup->Position().z, c.settled.z, 1e-4f);
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(SurfaceTest, ASurfaceAdoptsWhatIsPutOnItAndRestacksItsChildren)
{
    BuildHost();
    auto* table = Add<IEGroundSurface>("Table", {5, 2, 3}, {4, 1}); // top 2.5, bottom 1.5
    table->localZ = -1;
    auto* cup = Add<TestObject>("Cup", {5.5f, 5, 0});
    auto* plate = Add<TestObject>("Plate", {4, 2.2f, 0}); // bottom 1.7: below the top, pushed up
    auto* mat = Add<TestObject>("Mat", {6, 1.2f, 0});     // bottom 0.7: below the table
    for (auto* o : {cup, plate, mat})
        o->filter = {};
    Attach();
    Load();
    cup->SetPosition({5.5f, 5, 0});
    plate->SetPosition({4, 2.2f, 0});
    GiveSound("groundHit");
    OneShots();

    // Put on from above: a bounce with the landing sound, bottom on the top.
    EXPECT_TRUE(table->OnHandleInteractee(cup));
    EXPECT_EQ(cup->Parent(), table);
    Settle();
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"groundHit"}));
    EXPECT_NEAR(cup->LocalPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(cup->LocalPosition().y, 1, 1e-5f);
    EXPECT_FLOAT_EQ(cup->Position().z, 2);

    // Pushed up from below the top: a linear slide without sound, 5 x the frame time per step.
    EXPECT_TRUE(table->OnHandleInteractee(plate));
    EXPECT_FLOAT_EQ(cup->Position().z, 2.0001f) << "the older child moves back";
    EXPECT_FLOAT_EQ(plate->Position().z, 2) << "the newest keeps its depth";
    for (int i = 0; i < 4; ++i)
        world.Step();
    EXPECT_NEAR(plate->Position().y, 3, 1e-5f);
    EXPECT_TRUE(OneShots().empty());

    EXPECT_FALSE(table->OnHandleInteractee(mat));
    EXPECT_EQ(mat->Parent(), nullptr);
}

TEST_F(SurfaceTest, ACounterGivesEveryObjectItsXAndANearlyEqualDepth)
{
    BuildHost();
    auto* counter = Add<IECounterStandingSurface>("Counter", {0, 2, 3}, {6, 1});
    counter->localZ = -1;
    std::vector<TestObject*> cups;
    for (int i = 0; i < 6; ++i) {
        cups.push_back(Add<TestObject>("Cup" + std::to_string(i), {-2.f + static_cast<float>(i) * 0.5f, 5, 0}));
        cups.back()->filter = {};
    }
    Attach();
    Load();
    float firstZ = 0;
    for (auto* cup : cups) {
        cup->SetPosition({cup->Position().x, 5, 0});
        ASSERT_TRUE(counter->OnHandleInteractee(cup));
        if (cup == cups.front())
            firstZ = cup->LocalPosition().z;
        Settle();
        EXPECT_FLOAT_EQ(cup->LocalPosition().x, 0.3026193f);
        EXPECT_GE(cup->LocalPosition().z, -1.01f);
        EXPECT_LE(cup->LocalPosition().z, -0.9f);
    }
    EXPECT_EQ(cups.front()->LocalPosition().z, firstZ) << "no re-stacking on a counter";
}

TEST_F(SurfaceTest, AWallSendsAnObjectToTheSurfaceBelowOrToItsFoot)
{
    struct Case {
        const char* name;
        std::vector<int> filter;
        bool wallMount;
        const char* landsOn; // parent entity's name, or "" for none
        Vector3 at;
    };
    // The cup is released at (3, 7); the shelf's top is at 3.25; the wall's foot at y 0, z 10 - 50.
    const Case cases[] = {
        {"surface of its filter below", {ID::WALL, ID::GROUNDSURFACE}, false, "Shelf", {3, 3.75f, 4}},
        {"no surface: grounds do not count", {ID::WALL, ID::GROUND}, false, "", {3, 0.5f, -40}},
        {"wall-mounted", {ID::WALL}, true, "", {3, 7, -45}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        auto* wall = Add<IEWall>("Wall", {0, 5, 10});
        wall->width = 40;
        wall->height = 10;
        auto* shelf = Add<IEGroundSurface>("Shelf", {3, 3, 5}, {4, 0.5f});
        shelf->localZ = -1;
        auto* cup = Add<TestObject>("Cup", {3, 7, 0});
        cup->filter = c.filter;
        cup->isWallMount = c.wallMount;
        Attach();
        Load();
        cup->SetPosition({3, 7, -45});
        LogCapture log;
        cup->OnReleased();
        Settle();
        EXPECT_EQ(cup->Parent() ? cup->Parent()->object()->name() : "", c.landsOn);
        EXPECT_NEAR(cup->Position().x, c.at.x, 1e-4f);
        EXPECT_NEAR(cup->Position().y, c.at.y, 1e-4f);
        EXPECT_NEAR(cup->Position().z, c.at.z, 1e-4f);
        EXPECT_EQ(log.HasLine("Cup handled by Shelf"), c.landsOn == std::string("Shelf"));
        EXPECT_TRUE(log.HasLine("Cup handled By Wall"));
        world.DestroyImmediate(hostObject);
    }

    // Below the wall's bottom it is refused and goes on to the main ground.
    BuildHost();
    auto* wall = Add<IEWall>("Wall", {0, 5, 10});
    wall->width = 40;
    wall->height = 10;
    auto* low = Add<TestObject>("Low", {3, -0.2f, 0});
    low->filter = {ID::WALL};
    Attach();
    Load();
    EXPECT_FALSE(wall->OnHandleInteractee(low));
}

TEST_F(SurfaceTest, ABoundaryPushesOutPastItsNearerEdgeAndReleasesAgain)
{
    struct Case {
        const char* name;
        IEBoundaries::Direction direction;
        Vector2 size;
        Vector2 at;
        Vector2 pushedTo;
    };
    // The boundary sits at (0, 5); the cup is 1 x 1; the gap is 0.1.
    const Case cases[] = {
        {"right half", IEBoundaries::Direction::HORIZONTAL, {2, 4}, {0.3f, 5}, {1.6f, 5}},
        {"left half", IEBoundaries::Direction::HORIZONTAL, {2, 4}, {-0.3f, 5}, {-1.6f, 5}},
        {"lower half", IEBoundaries::Direction::VERTICAL, {4, 2}, {0, 4.8f}, {0, 3.4f}},
        {"upper half", IEBoundaries::Direction::VERTICAL, {4, 2}, {0, 5.2f}, {0, 6.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        auto* fence = Add<IEBoundaries>("Fence", {0, 5, 5}, c.size);
        fence->direction = c.direction;
        auto* cup = Add<TestObject>("Cup", {c.at.x, c.at.y, 0});
        cup->filter = {ID::BOUNDARIES};
        Attach();
        Load();
        cup->SetPosition({c.at.x, c.at.y, 0});
        cup->releases = 0;
        cup->OnReleased();
        EXPECT_NEAR(cup->Position().x, c.pushedTo.x, 1e-5f);
        EXPECT_NEAR(cup->Position().y, c.pushedTo.y, 1e-5f);
        EXPECT_EQ(cup->releases, 2) << "released once more from where it was pushed";
        EXPECT_NEAR(cup->Position().z, ground->GetZOrder(cup->Bottom()), 1e-4f) << "the second release found the ground";
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(SurfaceTest, TwoBoundariesPushingIntoEachOtherStopAfterABoundedNesting)
{
    BuildHost();
    Add<IEBoundaries>("A", {0, 5, 5}, {2, 4});     // x -1 .. 1
    Add<IEBoundaries>("B", {2.2f, 5, 5}, {2, 4});  // x 1.2 .. 3.2: a push out of A lands in B
    auto* cup = Add<TestObject>("Cup", {0.3f, 5, 0});
    cup->filter = {ID::BOUNDARIES};
    Attach();
    Load(); // the first release already meets the two
    LogCapture log;
    cup->SetPosition({0.3f, 5, 0});
    cup->releases = 0;
    cup->OnReleased();
    EXPECT_EQ(cup->releases, IEBoundaries::MAX_NESTED_PUSHES + 1);
    EXPECT_EQ(log.Count("is pushed back and forth between boundaries"), 1);
}

TEST_F(SurfaceTest, ASurfaceSavesTheObjectsLyingDirectlyOnIt)
{
    BuildHost();
    auto* table = Add<IEGroundSurface>("Table", {5, 2, 3}, {4, 1});
    auto* cup = Add<TestObject>(table->object(), "Cup", {0, 1, -1});
    cup->SetGUID("cup-guid");
    Add<TestObject>(cup->object(), "Spoon", {0, 0.2f, 0})->SetGUID("spoon-guid"); // the cup's, not the table's
    Add<TestObject>(table->object(), "Crumb", {1, 1, -1});                          // no guid: saved all the same
    auto* hidden = Add<TestObject>(table->object(), "Hidden", {1, 1, -1});
    hidden->SetGUID("hidden");
    Attach();
    hidden->object()->SetActive(false);
    JsonNode n = table->ToJSON();
    EXPECT_EQ(n["name"].AsString(), "Table");
    ASSERT_EQ(n["children"].Count(), 2);
    EXPECT_EQ(n["children"][0]["guid"].AsString(), "cup-guid");
    EXPECT_EQ(n["children"][1]["name"].AsString(), "Crumb");
    EXPECT_EQ(n["children"][1]["guid"].AsString(), "");

    JsonNode empty = Add<IEGroundSurface>("Bare", {-5, 2, 3})->ToJSON(JsonNode::Parse(R"({"keep": 1})").node);
    EXPECT_EQ(empty.ToString(), R"({"keep":1,"name":"Bare","children":[]})");

    // A child that cannot be made is logged and skipped; no node reads nothing.
    LogCapture log;
    table->FromJSON(JsonNode::Parse(R"({"children": [{"guid": "gone"}]})").node);
    table->FromJSON({});
    EXPECT_TRUE(log.HasLine("gone Not Found"));
}

} // namespace
