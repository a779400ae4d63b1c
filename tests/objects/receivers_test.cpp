// Shelf boards, table tops, grounds for all, picture rails and slanted walls.
#include "objects_support.h"

#include <optional>

using Core::Entities::IETableTop;
using engine::JsonNode;
using engine::LogCapture;
using engine::Vector2;
using engine::Vector3;
using namespace objectstest;

namespace {

class ReceiverTest : public ObjectsTest {
protected:
    // The filter lists the kinds of receiver a released toy looks for. The shelf test needs
    // GROUNDSURFACE in it, because that test lets OnReleased find the board, while the other tests
    // call the receiver directly. `kind` is what table tops judge by, so a toy can pose as a
    // character or a chair without being one.
    TestObject* Toy(const std::string& name, Vector3 at, Vector2 size = {0.5f, 0.5f}, int kind = ID::SIMPLE)
    {
        auto* o = Add<TestObject>(name, at, size);
        o->kind = kind;
        o->filter = {ID::GROUND, ID::WALL, ID::GROUNDSURFACE};
        return o;
    }
    static std::vector<std::string> Keys(const JsonNode& node) { return node.Keys(); }
};

// A board 4 wide whose collider rises 1 above its own y (3), so its bottom is the board.
TEST_F(ReceiverTest, AShelfBoardKeepsObjectsWithinItsRangeEachOneStepNearer)
{
    BuildHost();
    auto* shelf = Add<IEShelf>("Board", {0, 3, 0}, {4, 1});
    // The offset lifts the collider to y 3..4, so its bottom lies on the board's own y. Without it
    // the collider would span 2.5..3.5 and the heights used below would no longer sit just above
    // and just below the limit.
    shelf->MainCollider()->SetOffset({0, 0.5f});
    shelf->placementRange = 0.5f;
    shelf->localY = 0.4f;
    shelf->localZ = -1;
    struct Case {
        const char* name;
        float x;
        float settledX;
    };
    // The range is a share of the half width: 0.5 * 2 = 1 unit to each side of the centre. So 1.6
    // is pulled back to 1, -1.8 to -1, and 0.3 stays.
    const Case cases[] = {
        {"past the right end of the range", 1.6f, 1.0f},
        {"past the left end", -1.8f, -1.0f},
        {"within it", 0.3f, 0.3f},
    };
    // All toys wait at (12, 6), clear of the board, so that none is on it before its own turn.
    std::vector<TestObject*> toys;
    for (const Case& c : cases)
        toys.push_back(Toy(c.name, {12, 6, 0}));
    auto* under = Toy("Under", {12, 6, 0});
    Attach();
    Enter();
    EXPECT_EQ(shelf->id, ID::GROUNDSURFACE);
    EXPECT_TRUE(shelf->onReleaseFilter.IsEmpty());

    under->SetPosition({0, 3.2f, 0}); // its bottom 0.05 below the board
    EXPECT_FALSE(shelf->OnHandleInteractee(under));
    EXPECT_EQ(under->Parent(), nullptr);

    // Released at y 3.3, a toy has its bottom at 3.05, just above the board. The order of release
    // sets the depth: the first toy rests at z -1.01, the second at -1.02, the third at -1.03. The
    // refused toy before them used up no step.
    for (size_t i = 0; i < toys.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        toys[i]->SetPosition({cases[i].x, 3.3f, 0});
        toys[i]->OnReleased();
        ASSERT_EQ(toys[i]->Parent(), shelf);
        Settle(10);
        ExpectNear(toys[i]->LocalPosition(), {cases[i].settledX, 0.4f, -1 - 0.01f * static_cast<float>(i + 1)});
    }

    // The node passed in already holds "kept", and the result must not: the board answers with a
    // new node and does not add to the one it was given.
    JsonNode saved = shelf->ToJSON(JsonNode::Object().Set("kept", true));
    EXPECT_EQ(Keys(saved), (std::vector<std::string>{"name", "children"})) << "a node of its own";
    EXPECT_EQ(saved["name"].AsString(), "Board");
    EXPECT_EQ(saved["children"].Count(), 3) << "off the host, objects without a template guid are written too";

    // The cup is 0.8 high, so at y 3.4 its bottom is exactly on the board at 3, the lowest height
    // still worth saving. Loading adds to what is there: the three toys stay and the cup becomes
    // the fourth child, at index 3.
    JsonNode item = JsonNode::Object().Set("guid", "cup").Set("pos", JsonNode::FromVector(Vector3{0, 3.4f, 0}));
    shelf->FromJSON(JsonNode::Object().Set("children", JsonNode::Array().Add(item)));
    ASSERT_EQ(shelf->transform().childCount(), 4);
    EXPECT_EQ(shelf->transform().GetChild(3)->object()->name(), "Cup");
    EXPECT_EQ(shelf->transform().GetChild(3)->object()->GetComponent<IObject>()->Parent(), shelf);
}

// A table top 4 x 1 centred at (5, 3) with depth 1 at z 2: bottom 2.5, startZ 1.
TEST_F(ReceiverTest, ATableTopKeepsWhatStandsOnItButNoSeatOrCharacter)
{
    BuildHost();
    auto* top = Add<IETableTop>("Top", {5, 3, 2}, {1, 1});
    top->width = 4;
    top->height = 1;
    top->depth = 1;
    // Both are offered at a height where the plate is later accepted, so their kind alone explains
    // the refusal.
    auto* kid = Toy("Kid", {12, 6, 0}, {0.5f, 0.5f}, ID::CHARACTER);
    auto* chair = Toy("Chair", {12, 6, 0}, {0.5f, 0.5f}, ID::CHAIR);
    auto* plate = Toy("Plate", {12, 6, 0});
    // A saved child is rebuilt from the template its guid names. This borrowed guid lets the plate
    // come back, though as a cup.
    plate->SetGUID("cup");
    Attach();
    Enter();
    for (TestObject* refused : {kid, chair}) {
        refused->SetPosition({5, 3, 0});
        EXPECT_FALSE(top->OnHandleInteractee(refused)) << refused->object()->name();
        EXPECT_EQ(refused->Parent(), nullptr);
    }
    plate->SetPosition({4, 2.6f, 0}); // bottom 2.35: below the top's bottom
    EXPECT_FALSE(top->OnHandleInteractee(plate));
    // Depth follows height. The bottom at 2.75 is a quarter of the way up from 2.5 to 3.5, so the
    // plate rests a quarter of the depth behind startZ: 1 + 0.25 * 1 = 1.25.
    plate->SetPosition({4, 3, 0}); // bottom 2.75
    ASSERT_TRUE(top->OnHandleInteractee(plate));
    EXPECT_EQ(plate->Parent(), top);
    ExpectNear(plate->Position(), {4, 3, 1.25f});

    LogCapture log;
    JsonNode saved = top->ToJSON(JsonNode::Object().Set("kept", true));
    EXPECT_TRUE(log.HasLine("Top ToJSON()"));
    EXPECT_EQ(Keys(saved), (std::vector<std::string>{"name", "children"}));
    ASSERT_EQ(saved["children"].Count(), 1);
    EXPECT_EQ(saved["children"][0]["name"].AsString(), "Plate");

    // Destroyed at once and not at the end of a frame, so the one child counted after loading can
    // only be the rebuilt one.
    world.DestroyImmediate(plate->object());
    top->FromJSON(saved);
    ASSERT_EQ(top->transform().childCount(), 1);
    auto* rebuilt = top->transform().GetChild(0)->object()->GetComponent<IObject>();
    EXPECT_EQ(rebuilt->PrefabGuid(), "cup");
    EXPECT_EQ(rebuilt->Parent(), top);
}

TEST_F(ReceiverTest, AGroundForAllAdoptsWhatItTakesAndSetsItsDepth)
{
    BuildHost();
    auto* mat = Add<IEGroundForAll>("Mat", {-5, 3, 2}, {1, 1});
    mat->width = 4;
    mat->height = 1;
    mat->depth = 1;
    auto* ball = Toy("Ball", {12, 6, 0});
    Attach();
    Enter();
    // The ball's bottom is at 2.35, under the mat's lower edge at 2.5, so it is refused.
    ball->SetPosition({-5.5f, 2.6f, 0});
    EXPECT_FALSE(mat->OnHandleInteractee(ball));
    // The bottom is now at 3, halfway up the mat, which gives z = 1 + 0.5 * 1 = 1.5. The -45 it
    // came with has no part in the result.
    ball->SetPosition({-5.5f, 3.25f, -45});
    ASSERT_TRUE(mat->OnHandleInteractee(ball));
    EXPECT_EQ(ball->Parent(), mat);
    ExpectNear(ball->Position(), {-5.5f, 3.25f, 1.5f});
}

// A rail 4 x 2 centred at (0, 3), z 10, depth 1: its top is at 4, what it holds rests at z 9.
TEST_F(ReceiverTest, APictureRailHoldsOnlyWallMountableObjectsOnItsTop)
{
    BuildHost();
    auto* rail = Add<IEWallOnly>("Rail", {0, 3, 10}, {1, 1});
    rail->width = 4;
    rail->height = 2;
    rail->depth = 1;
    auto* cup = Toy("Cup", {12, 6, 0});
    auto* picture = Toy("Picture", {12, 6, 0}, {1, 0.6f});
    picture->isWallMount = true;
    Attach();
    Enter();
    EXPECT_EQ(rail->id, ID::WALL);
    // This height would do for the picture, so the cup is refused for not being wall mountable.
    cup->SetPosition({0, 3.5f, 0});
    EXPECT_FALSE(rail->OnHandleInteractee(cup));

    // The log line is expected from a call that is refused, so it says that the rail was asked,
    // not that it took anything.
    LogCapture log;
    picture->SetPosition({0, 4.6f, 0}); // bottom 4.3: above the top
    EXPECT_FALSE(rail->OnHandleInteractee(picture));
    EXPECT_TRUE(log.HasLine("IEWallOnly ka OnHandleInteractee"));
    // The bottom is at 3.2, below the top at 4, so the picture is lifted until it stands there: 4
    // plus half its height of 0.6 puts the centre at 4.3. It keeps its x.
    picture->SetPosition({0.5f, 3.5f, 0});
    ASSERT_TRUE(rail->OnHandleInteractee(picture));
    Settle(10);
    EXPECT_NEAR(picture->Bottom(), 4, 1e-4f);
    ExpectNear(picture->Position(), {0.5f, 4.3f, 9});
    EXPECT_EQ(picture->Parent(), nullptr) << "not parented";
}

// A slanted wall at z 5, depth 1: what it drops lands at z 4. Ends given by world points.
TEST_F(ReceiverTest, ASlantedWallDropsObjectsOntoItsEdgeWhateverWayItsEndsAreGiven)
{
    struct Case {
        const char* name;
        Vector2 p1, p2;
        Vector2 at;
        std::optional<float> bottom; // none: it stays where it is
    };
    // The slope from (0, 2) to (4, 0) is 2 - x / 2 high. At x 1 that is 1.5, less yDown 0.5 gives
    // 1. At x 5 the edge counts as 0, its lower end, and 0 - 0.5 is raised to the limit 0.2.
    // Swapping the ends must give the same heights.
    const Case cases[] = {
        {"on the slope: edge 0.5, less 0.5, raised to the limit", {0, 2}, {4, 0}, {3, 1.5f}, 0.2f},
        {"below the edge", {0, 2}, {4, 0}, {3, -0.5f}, std::nullopt},
        {"high on the slope", {0, 2}, {4, 0}, {1, 3}, 1.0f},
        {"past the lower end: the edge is clamped to its height", {0, 2}, {4, 0}, {5, 1}, 0.2f},
        {"ends given the other way round", {4, 0}, {0, 2}, {1, 3}, 1.0f},
        {"a vertical edge is as high as its upper end", {2, 0}, {2, 2}, {3, 2.5f}, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        auto* ramp = Add<SideWall>("Ramp", {2, 1, 5}, {1, 1});
        ramp->width = 4;
        ramp->height = 2;
        ramp->depth = 1;
        ramp->yDown = 0.5f;
        ramp->limit = 0.2f;
        ramp->p1 = &Child(hostObject, "Upper", {c.p1.x, c.p1.y, 0})->transform();
        ramp->p2 = &Child(hostObject, "Lower", {c.p2.x, c.p2.y, 0})->transform();
        auto* ball = Toy("Ball", {12, 6, 0});
        Attach();
        Enter();
        ball->SetPosition({c.at.x, c.at.y, -45});
        // The wall answers true even for the ball below its edge, which it leaves alone. Callers
        // cannot tell from the result whether anything was dropped.
        EXPECT_TRUE(ramp->OnHandleInteractee(ball));
        Settle(10);
        if (c.bottom) {
            EXPECT_NEAR(ball->Bottom(), *c.bottom, 1e-4f);
            EXPECT_NEAR(ball->Position().x, c.at.x, 1e-4f);
            EXPECT_NEAR(ball->Position().z, 4, 1e-4f);
        } else {
            ExpectNear(ball->Position(), {c.at.x, c.at.y, -45});
        }
        EXPECT_EQ(ball->Parent(), nullptr);
        // Each case builds its own host, so the old one must be gone before the next round, or its
        // ramp would still stand in the same place.
        world.DestroyImmediate(hostObject);
    }
}

} // namespace
