/*
 * Checks that queued objects are handed from one host to another inside a single world. BuildBoth
 * loads the fixture's host with a sender and three parcels, then adds the second host and points
 * the sender at it. SendParcel only queues; Switch then moves what is queued, registers it with
 * the target host and reports one analytics event. The tests cover a full move, a parcel that died
 * in the queue, a missing target and calls by method name.
 */
#include <string>
#include <vector>

#include "core/framework/stub.h"
#include "core/scene/io_simple.h"
#include "gadget_support.h"
#include "objects/scene_switch.h"

using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

using Core::Entities::IOSceneSwitch;

namespace {

// Two hosts in one scene: the fixture's, and "Garden" 100 units to the right with its own ground,
// whose spawn point is at (100, 2).
class SceneSwitchTest : public gadgettest::GadgetTest {
protected:
    // The order matters: the first host is attached and loaded with its sender and parcels before
    // the garden exists, so the sender's target and spawn point can only be set afterwards. The
    // closing step runs one frame with both hosts complete.
    void BuildBoth()
    {
        BuildHost();
        sender = Add<IOSceneSwitch>("Gate", {-18, 8, 0});
        // The x comes from the count so far, which puts the parcels at -10, -8 and -6.
        for (const char* name : {"Cup", "Ball", "Duck"})
            parcels.push_back(Add<IOSimple>(name, {-10 + static_cast<float>(parcels.size()) * 2, 0.5f, 0}));
        Attach();
        Load();

        LogCapture quiet; // the second host is set up before its ground is given to it
        gardenObject = world.CreateObject("Garden");
        gardenObject->transform().SetPosition({100, 0, 0});
        gardenObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        Child(gardenObject, "Camera", {0, 0, -50})->AddComponent<engine::Camera>()->orthographicSize = 5;
        garden = gardenObject->AddComponent<InteractiveSystem>();
        auto* lawn = Add<IEMainGround>(gardenObject, "Lawn", {0, -5, 0}, {40, 10});
        lawn->width = 40;
        lawn->height = 10;
        lawn->SetISystem(garden);
        garden->mainGround = lawn;
        spawn = Child(gardenObject, "Spawn", {0, 2, 0});
        sender->targetScene = garden;
        sender->spawnPoint = &spawn->transform();
        world.Step();
    }

    IOSceneSwitch* sender = nullptr;
    std::vector<IOSimple*> parcels;
    SceneObject* gardenObject = nullptr;
    InteractiveSystem* garden = nullptr;
    SceneObject* spawn = nullptr;
};

TEST_F(SceneSwitchTest, ThreeQueuedParcelsMoveIntoTheTargetHostAroundItsSpawnPoint)
{
    BuildBoth();
    EXPECT_TRUE(sender->IsStatic());
    for (IOSimple* p : parcels)
        sender->SendParcel(p);
    ASSERT_EQ(sender->parcels.size(), 3u);

    AnalyticsCapture events;
    sender->Switch();
    EXPECT_EQ(events.Named("Switch Scene"), (std::vector<AnalyticsEvent>{{"Switch Scene", {"Scene", "Garden"}}}));
    EXPECT_TRUE(sender->parcels.empty());
    for (IOSimple* p : parcels) {
        SCOPED_TRACE(p->object()->name());
        EXPECT_EQ(p->transform().parent(), &gardenObject->transform());
        EXPECT_EQ(p->GetISystem(), garden);
        EXPECT_TRUE(garden->IsRegistered(p));
        EXPECT_FALSE(host->IsRegistered(p));
        Vector3 at = p->transform().position();
        float dx = at.x - 100;
        // Parcels land at the spawn point's x or one or two whole units to its left, and within 2
        // units of its height, so the test accepts a set of places and not one fixed point. The
        // exact comparison works because these whole numbers have no rounding error as floats.
        EXPECT_TRUE(dx == -2 || dx == -1 || dx == 0) << dx;
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.y, 4);
        EXPECT_NEAR(at.z, garden->mainGround->GetZOrder(p->Bottom()), 1e-4f) << "released onto the target's ground";
    }
}

TEST_F(SceneSwitchTest, AParcelDestroyedSinceItWasQueuedIsSkipped)
{
    BuildBoth();
    for (IOSimple* p : parcels)
        sender->SendParcel(p);
    // The object is gone after the step, while its queue entry remains. From here on parcels[1]
    // points at nothing and must not be read.
    world.Destroy(parcels[1]->object());
    world.Step();
    sender->Switch();
    EXPECT_TRUE(sender->parcels.empty());
    EXPECT_EQ(parcels[0]->GetISystem(), garden);
    EXPECT_EQ(parcels[2]->GetISystem(), garden);
}

TEST_F(SceneSwitchTest, WithoutATargetHostNothingMovesAndTheQueueStays)
{
    BuildBoth();
    // With no target, Switch must leave everything as it was: no event, the parcel still with its
    // host, and the queue kept for a later try.
    sender->targetScene = nullptr;
    sender->SendParcel(parcels[0]);
    LogCapture log;
    AnalyticsCapture events;
    sender->Switch();
    EXPECT_TRUE(log.Contains("no target host"));
    EXPECT_TRUE(events.Named("Switch Scene").empty());
    EXPECT_EQ(sender->parcels.size(), 1u);
    EXPECT_EQ(parcels[0]->GetISystem(), host);
}

// Controls and animations reach both operations by name; a parcel is named by its object's name.
TEST_F(SceneSwitchTest, BothOperationsAreReachedByName)
{
    BuildBoth();
    // "Duck" is the third parcel made, hence parcels[2] below. The unknown name is logged and
    // queues nothing, so the later Switch moves the duck alone.
    EXPECT_TRUE(sender->CallMethod("SendParcel", std::string("Duck")));
    LogCapture log;
    sender->CallMethod("SendParcel", std::string("Nobody"));
    EXPECT_TRUE(log.Contains("SendParcel names no object below its host: Nobody"));
    ASSERT_EQ(sender->parcels.size(), 1u);
    EXPECT_TRUE(sender->CallMethod("Switch"));
    EXPECT_EQ(parcels[2]->GetISystem(), garden);
    EXPECT_EQ(parcels[0]->GetISystem(), host);
}

} // namespace
