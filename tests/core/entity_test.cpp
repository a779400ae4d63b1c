/*
 * Checks how entities live under a host: the kinds a filter accepts, registration, changes of
 * parent, destruction, placement by collider edges and overlap tests. Test entities write their
 * callbacks into a shared journal, and NotesOf picks out those of one name. Tests that look at
 * callbacks clear the journal after the setup, so that only the step under test is compared.
 * Attach brings the built objects to life and Load gives them their host, and one test leaves Load
 * out on purpose.
 */
#include "scene_support.h"

using namespace engine;
using namespace coretest;

namespace {

TEST(IFilterTest, SharedKindValuesAdmitBothNames)
{
    struct Pair {
        int listed, other;
    };
    for (auto p : {Pair{ID::BAG, ID::SPEARSHELF}, Pair{ID::COUNTER_SURFACE, ID::BABY_WEAR},
                   Pair{ID::HEAD_WEAR_SPECIAL, ID::TEAPOT}, Pair{ID::AirplaneShelf, ID::LOGWOOD},
                   Pair{ID::CONVEYOR_BELT, ID::DINOCHAIR}}) {
        // A fresh filter per pair, so a match can come only from the one kind listed in it.
        IFilter f;
        f.AddInteractors({p.listed});
        EXPECT_TRUE(f.IsMatch(p.other)) << p.listed;
    }
    IFilter f;
    EXPECT_TRUE(f.IsEmpty());
    // GROUND is added twice but kept once, and removing CHAIR, which was not added, does nothing.
    // Of the three values added, one GROUND is left.
    f.AddInteractors({ID::GROUND, ID::WALL, ID::GROUND});
    f.RemoveInteractors({ID::WALL, ID::CHAIR});
    EXPECT_EQ(f.Interactors(), (std::vector<int>{ID::GROUND}));
    EXPECT_FALSE(f.IsMatch(ID::EMPTY));
    f.Reset();
    EXPECT_TRUE(f.IsEmpty());
}

class EntityTest : public SceneTest {};

TEST_F(EntityTest, RegistrationFollowsTheHostAndInitialisesOnce)
{
    BuildHost();
    auto* shelf = Add<TestEntity>("Shelf", {0, 0, 0});
    Attach();
    Load();
    // Init comes before OnRegistered, so an entity may rely on its own setup when it is
    // registered.
    EXPECT_EQ(NotesOf("Shelf"), (std::vector<std::string>{"Init", "OnRegistered"}));
    EXPECT_EQ(host->GetIEntityByInstanceId(shelf->GetInstanceID()), shelf);
    // The entity's id is that of its main collider, so the host can find the entity from a
    // collider's id alone.
    EXPECT_EQ(shelf->GetInstanceID(), shelf->MainCollider()->GetInstanceID());
    EXPECT_EQ(shelf->object()->layer(), 8);

    Journal().clear();
    shelf->SetISystem(host); // the current host: nothing at all
    // Switching the object off unregisters the entity and switching it on registers it again,
    // while the work done in Init is kept.
    shelf->object()->SetActive(false);
    shelf->object()->SetActive(true);
    EXPECT_EQ(NotesOf("Shelf"), (std::vector<std::string>{"OnUnRegistered", "OnRegistered"})) << "no second Init";
    EXPECT_TRUE(host->IsRegistered(shelf));
}

TEST_F(EntityTest, SetParentWithoutParentFindsTheHostFirst)
{
    BuildHost();
    auto* tray = Add<TestEntity>("Tray", {0, 0, 0});
    auto* cup = Add<TestObject>(tray->object(), "Cup", {1, 1, 0});
    Attach();
    cup->SetParent(tray);
    ASSERT_EQ(cup->GetISystem(), nullptr) << "never loaded: nobody gave it a host";
    Journal().clear();
    // Read before the parent changes, because the move to another transform must leave the cup
    // where it stands in the world.
    Vector3 before = cup->Position();
    cup->SetParent(nullptr);
    EXPECT_EQ(cup->GetISystem(), host);
    // Having no parent means sitting directly under the host object, so the host must be found
    // before the transform can move.
    EXPECT_EQ(cup->transform().parent(), &hostObject->transform());
    EXPECT_EQ(cup->Parent(), nullptr);
    EXPECT_EQ(cup->Position(), before);
    // The old parent is told exactly once that the cup has left.
    EXPECT_EQ(NotesOf("Tray"), (std::vector<std::string>{"removed Cup"}));
}

TEST_F(EntityTest, ADestroyedChildLeavesItsParentUnlessTheParentGoesToo)
{
    struct Case {
        const char* name;
        bool trayGoes;      // the tray is destroyed with the cup in it
        bool trayQueued;    // the cup goes while the tray waits for the end of the frame
        bool notified;
    };
    const Case cases[] = {
        {"the cup alone", false, false, true},
        {"the tray with the cup", true, false, false},
        {"the cup while the tray is queued", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildHost();
        auto* tray = Add<TestEntity>("Tray", {0, 0, 0});
        auto* cup = Add<TestObject>("Cup", {1, 1, 0});
        Attach();
        cup->SetParent(tray);
        // Drops the notes from putting the cup in, so that only the removal can be seen.
        Journal().clear();
        if (c.trayQueued) {
            // Destroy only queues the tray, while DestroyImmediate takes the cup at once. The cup
            // therefore goes while its parent still exists, and a parent on its way out must not
            // be called.
            world.Destroy(tray->object());
            world.DestroyImmediate(cup->object());
        } else {
            world.Destroy(c.trayGoes ? tray->object() : cup->object());
            world.Step();
        }
        EXPECT_EQ(NotesOf("Tray"), c.notified ? std::vector<std::string>{"removed Cup"} : std::vector<std::string>{});
        // Removed at once, because the next case builds another host in the same world.
        world.DestroyImmediate(hostObject);
    }
}

TEST_F(EntityTest, PlacementHelpersMoveOneAxisByTheColliderOffset)
{
    BuildHost();
    auto* e = Add<TestEntity>("Box", {1, 2, 3}, {2, 4});
    e->MainCollider()->SetOffset({0.2f, 0.1f});
    Attach();
    // The box is 2 wide with its collider shifted by 0.2, so its right edge reaches 5 at x = 5 - 1
    // - 0.2 = 3.8. The helper returns the position without moving the entity, which is why y and z
    // are still the original ones.
    EXPECT_NEAR(e->PositionAfterSettingRight(5).x, 3.8f, 1e-5f);
    EXPECT_EQ(e->PositionAfterSettingRight(5).y, 2.f);
    EXPECT_EQ(e->PositionAfterSettingRight(5).z, 3.f);
    // For the left edge the half width is added: 0 + 1 - 0.2 = 0.8.
    EXPECT_EQ(e->PositionAfterSettingLeft(0), (Vector3{0.8f, 2, 3}));
    Vector3 top = e->PositionAfterSettingTop(10);
    // Half the height of 4 is 2 and the offset is 0.1, so the top gives 10 - 2 - 0.1 = 7.9 and the
    // bottom 0 + 2 - 0.1 = 1.9.
    EXPECT_NEAR(top.y, 7.9f, 1e-5f);
    EXPECT_EQ((Vector2{top.x, top.z}), (Vector2{1, 3}));
    Vector3 bottom = e->PositionAfterSettingBottom(0);
    EXPECT_NEAR(bottom.y, 1.9f, 1e-5f);
    EXPECT_EQ((Vector2{bottom.x, bottom.z}), (Vector2{1, 3}));
}

TEST_F(EntityTest, AabbOverlapIsStrict)
{
    BuildHost();
    auto* a = Add<TestEntity>("A", {0, 0, 0}, {2, 2});
    auto* touching = Add<TestEntity>("B", {2, 0, 0}, {2, 2});
    auto* corner = Add<TestEntity>("C", {2, 2, 5}, {2, 2});
    auto* over = Add<TestEntity>("D", {1.9f, 1.9f, 5}, {2, 2});
    Attach();
    // A spans -1 to 1 and B spans 1 to 3 in x, so they share an edge only, which does not count. C
    // shares just the corner (1, 1).
    EXPECT_FALSE(a->IsOverlapAABB(*touching));
    EXPECT_FALSE(a->IsOverlapAABB(*corner));
    EXPECT_TRUE(a->IsOverlapAABB(*over)) << "depth does not matter";
    // The point test includes the border, unlike the box test: the corner itself is inside, and
    // 1.01 is outside.
    EXPECT_TRUE(a->IsOverlapPoint({1, 1}));
    EXPECT_FALSE(a->IsOverlapPoint({1.01f, 0}));
}

TEST_F(EntityTest, LateExecRunsTheActionAfterOneWait)
{
    BuildHost();
    auto* e = Add<TestEntity>("E", {0, 0, 0});
    Attach();
    int ran = 0;
    // 0.1 s are two frames of 0.05 s, so the action is still waiting after the first step and runs
    // in the second.
    e->LateExec([&] { ++ran; }, Seconds{0.1f});
    world.Step();
    EXPECT_EQ(ran, 0);
    world.Step();
    EXPECT_EQ(ran, 1);
    LogCapture log;
    EXPECT_TRUE(e->IsReadyToUnload());
    EXPECT_TRUE(log.HasLine("Unloading IEntity \n"));
}

} // namespace
