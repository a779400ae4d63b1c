/*
 * Flies a drone with a panel of four arrows and checks what a press, a held arrow, the stop and a
 * restore do to it. A press on the drone hands it to the IOFly controller and shows the panel; a
 * held arrow then moves it frame by frame until StopFlying hides the panel and a delayed landing
 * puts it on the ground. The flight tests set Ispressed directly, and the last test drives an
 * arrow through pointer input. A step is 0.05 s, so the expected distances are frame counts times
 * 0.35 units.
 */
#include <cmath>

#include "core/framework/scene_builder.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "gadget_support.h"
#include "objects/drone.h"

using engine::Animator;
using engine::Canvas;
using engine::JsonNode;
using engine::LogCapture;
using engine::Ref;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

using Core::IODrone;
using Core::IOFly;

namespace {

// A scene with a flight controller (its panel of four arrows and a stop) and a drone at rest in the
// lower left, with "anim0" and "anim1". Limits: x from -15 to 15, y from -8 to 8.
class DroneTest : public gadgettest::GadgetTest {
protected:
    // With withController false the scene has no IOFly and fly stays null, so such a test must not
    // touch it. The fields and child objects are filled in before Attach and Load, and the extra
    // step lets one frame pass before the test body starts.
    void BuildFlight(Vector3 dronePosition = {-14, 0, 0}, bool withController = true)
    {
        BuildHost();
        if (withController) {
            // At (18, -9) the controller lies outside the drone's limits of 15 and -8, so a press
            // on the drone does not land on it.
            fly = Add<IOFly>("Fly", {18, -9, 0}, {0.1f, 0.1f});
            fly->isStatic = true;
            SceneObject* panel = Child(fly->object(), "Joystick", {0, 0, 0});
            fly->canvas = panel->AddComponent<Canvas>();
            for (auto* button : {&fly->buttonUp, &fly->buttonDown, &fly->buttonLeft, &fly->buttonRight})
                *button = Child(panel, "Arrow", {0, 0, 0})->AddComponent<JoystickButtonEvent>();
        }
        drone = Add<IODrone>("Drone", dronePosition, {1, 0.5f});
        drone->isStatic = true;
        drone->isPointing = true;
        anim = AnimatorWith(drone->object(), {"anim0", "anim1"});
        Attach();
        Load();
        world.Step();
    }
    // Pressed as the finger does it: down and up on the drone.
    void PressDrone()
    {
        // The position is read afresh at each call, since the drone may have flown or landed
        // elsewhere since the last press.
        Vector3 p = drone->transform().position();
        Down(0, {p.x, p.y});
        Up(0, {p.x, p.y});
    }
    float CameraX() const { return host->Camera()->transform().position().x; }

    IOFly* fly = nullptr;
    IODrone* drone = nullptr;
    Animator* anim = nullptr;
};

TEST_F(DroneTest, PressingTakesTheControllerShowsThePanelAndLiftsTheDrone)
{
    BuildFlight();
    EXPECT_EQ(drone->fly.Get(), fly);
    EXPECT_EQ(drone->canvas.Get(), fly->canvas.Get());
    EXPECT_FALSE(fly->IsPanelShown()) << "hidden when the drone is set up";
    EXPECT_EQ(fly->leftLimit, -15);
    EXPECT_EQ(fly->rightLimit, 15);
    EXPECT_EQ(fly->bottomLimit, -8);
    EXPECT_EQ(fly->topLimit, 8);

    // Down and Up are sent apart here, unlike in PressDrone, so that the change of z can be
    // checked while the finger is still down.
    Vector3 p = drone->transform().position();
    EXPECT_EQ(Down(0, {p.x, p.y}), drone) << "a static drone keeps the pointer";
    EXPECT_EQ(drone->transform().position(), (Vector3{p.x, p.y, IODrone::FLYING_Z})) << "not lifted, only brought forward";
    Up(0, {p.x, p.y});
    EXPECT_EQ(fly->droneFly.Get(), drone);
    EXPECT_EQ(fly->droneTransform.Get(), &drone->transform());
    EXPECT_TRUE(fly->IsPanelShown());
    // State and animation go together: state 1 plays "anim1", and the stop later plays "anim0"
    // without touching the state.
    EXPECT_EQ(drone->state, 1);
    EXPECT_EQ(anim->GetCurrentStateName(), "anim1");
}

TEST_F(DroneTest, RightHeldFliesSevenUnitsASecondToFiveFromTheEdgeWithTheCamera)
{
    BuildFlight();
    EXPECT_EQ(CameraX(), -15) << "a first visit starts at the left limit";
    PressDrone();
    fly->buttonRight->Ispressed = true;
    Steps(20); // 1 s
    // 20 frames of 0.05 s at 7 units a second make 7 units: the drone goes from -14 to -7 and the
    // camera from -15 to -8.
    EXPECT_NEAR(drone->transform().position().x, -7, 1e-3f);
    EXPECT_NEAR(CameraX(), -8, 1e-3f) << "the camera follows by the same step";
    EXPECT_EQ(drone->transform().localScale().x, -1) << "a pointing drone turns to face right";
    EXPECT_TRUE(drone->isRightPointing);

    // 80 more frames would add 28 units, taking the drone to 21 and the camera to 20; both are cut
    // off at 15.
    Steps(80);
    EXPECT_FLOAT_EQ(drone->transform().position().x, 15) << "5 units from the host's right edge";
    EXPECT_FLOAT_EQ(CameraX(), 15) << "the camera stops at its own limit";
    EXPECT_EQ(drone->transform().localScale().x, -1) << "turned once, not every frame";
    EXPECT_EQ(drone->transform().position().y, 0);

    fly->buttonRight->Ispressed = false;
    fly->buttonLeft->Ispressed = true;
    // A single frame turns the drone and moves it 7 * 0.05 = 0.35 back from the limit, so the
    // limit does not hold it fast.
    world.Step();
    EXPECT_EQ(drone->transform().localScale().x, 1) << "and back to face left";
    EXPECT_NEAR(drone->transform().position().x, 15 - 0.35f, 1e-4f);
}

// From y 0, 20 frames reach 7 and the next 20 would reach 14, so the top limit of 8 holds. Going
// down, 60 frames cover 21 units, which from 8 would end at -13, so the bottom limit of -8 holds.
TEST_F(DroneTest, UpAndDownStopTwoInsideTheTopAndBottom)
{
    BuildFlight();
    PressDrone();
    fly->buttonUp->Ispressed = true;
    Steps(20);
    EXPECT_NEAR(drone->transform().position().y, 7, 1e-3f);
    Steps(20);
    EXPECT_FLOAT_EQ(drone->transform().position().y, 8);
    fly->buttonUp->Ispressed = false;
    fly->buttonDown->Ispressed = true;
    Steps(60);
    EXPECT_FLOAT_EQ(drone->transform().position().y, -8);
    EXPECT_FLOAT_EQ(drone->transform().position().x, -14) << "no sideways drift";
}

TEST_F(DroneTest, AMovingDroneTiltsTowardTheWayItFliesAndLandsUpright)
{
    BuildFlight();
    drone->isMoving = true;
    PressDrone();
    // A pointer to member lets one loop reach the four arrow fields; it is applied to fly inside
    // the loop.
    struct Case {
        Ref<JoystickButtonEvent> IOFly::*button;
        float degrees;
    };
    // Down comes last on purpose for the check after the loop: the drone is at 180 degrees when
    // StopFlying is called, so an upright drone there shows that the landing reset the tilt.
    for (const Case& c : {Case{&IOFly::buttonRight, 270}, Case{&IOFly::buttonLeft, 90}, Case{&IOFly::buttonUp, 0},
                          Case{&IOFly::buttonDown, 180}}) {
        SCOPED_TRACE(c.degrees);
        (fly->*c.button)->Ispressed = true;
        world.Step();
        (fly->*c.button)->Ispressed = false;
        // The remainder folds the difference into -180 to 180, so an angle read as -90 matches 270
        // and 359.999 matches 0.
        EXPECT_NEAR(std::remainder(drone->transform().eulerAngles().z - c.degrees, 360.f), 0, 1e-2f);
    }
    fly->StopFlying();
    EXPECT_NEAR(std::remainder(drone->transform().eulerAngles().z, 360.f), 0, 1e-2f) << "upright as it lands";
}

TEST_F(DroneTest, TheStopLandsItAFifthOfASecondLaterPlayingAnim0)
{
    BuildFlight();
    PressDrone();
    // 40 frames up take the drone to the top limit, so it is well above its start when it is told
    // to land.
    fly->buttonUp->Ispressed = true;
    Steps(40);
    fly->buttonUp->Ispressed = false;
    LogCapture log;
    EXPECT_TRUE(fly->CallMethod("StopFlying")) << "the stop control reaches it by name";
    EXPECT_FALSE(fly->IsPanelShown());
    EXPECT_EQ(anim->GetCurrentStateName(), "anim0");
    EXPECT_FALSE(drone->IsStatic());
    // The landing waits 0.2 s, which is 4 frames: after 3 frames (0.15 s) the drone is still at
    // the flying depth, and after 5 (0.25 s) the wait is over. Checking on both sides of the
    // fourth frame leaves room for rounding.
    Steps(3);
    EXPECT_FALSE(log.HasLine("Insidedededdddddd onstoippp"));
    EXPECT_EQ(drone->transform().position().z, IODrone::FLYING_Z);
    Steps(2);
    EXPECT_TRUE(log.HasLine("Insidedededdddddd onstoippp"));
    // The depth on landing is derived from the drone's bottom edge by the ground, not put back to
    // the z it had before the flight.
    EXPECT_NEAR(drone->transform().position().z, ground->GetZOrder(drone->Bottom()), 1e-4f) << "released onto the ground";
    world.Step();
    EXPECT_TRUE(drone->IsStatic()) << "static again a frame later";
    EXPECT_EQ(drone->state, 1) << "landing keeps the state it was flown with";

    // The panel is down: the arrows do nothing, even held, until the drone is pressed again.
    Vector3 landed = drone->transform().position();
    // The arrow stays held through the second press below, so a single frame is then enough to see
    // the drone move.
    fly->buttonRight->Ispressed = true;
    Steps(5);
    EXPECT_EQ(drone->transform().position(), landed);
    PressDrone();
    EXPECT_TRUE(fly->IsPanelShown()) << "a drone flown before takes the controller again once its panel is down";
    Steps(1);
    EXPECT_GT(drone->transform().position().x, landed.x);
}

TEST_F(DroneTest, SavedAfterAFlightItWritesStateOneAsANumber)
{
    BuildFlight();
    EXPECT_EQ(drone->ToJSON()["state"].AsInt(), 0);
    PressDrone();
    // The type is checked apart from the value because a restore also takes the state as a string,
    // as the test without a loader does.
    JsonNode node = drone->ToJSON();
    ASSERT_TRUE(node["state"].IsNumber());
    EXPECT_EQ(node["state"].AsInt(), 1);
    drone->SetGUID("room-drone");
    JsonNode full = drone->ToJSON(JsonNode::Object());
    EXPECT_EQ(full["guid"].AsString(), "room-drone") << "the base keys come first";
    EXPECT_EQ(full["state"].AsInt(), 1);
}

// Restored while the loader still loads: it plays "anim1" at once and sets itself up again (its panel
// hidden, the controller found) only once the load is over.
TEST_F(DroneTest, RestoredItPlaysItsAnimationAndInitialisesAgainOnceTheLoadIsOver)
{
    engine::LogCapture quiet; // the loader's own lines: no bundles, no palette template here
    BuildFlight();
    engine::Scene& lobby = world.CreateScene("Lobby");
    world.SetActiveScene(&lobby);
    // The scene source accepts whatever scene it is asked for and adds nothing, so "Hall" can load
    // without content of its own.
    world.SetSceneSource([](engine::World&, engine::Scene&) { return true; });
    SceneObject* loaderObject = world.CreateObject("Loader");
    auto* loader = loaderObject->AddComponent<Core::Systems::SceneBuilder>();
    loader->LoadScene("Hall", JsonNode::Object());
    ASSERT_TRUE(loader->IsSceneLoading());

    fly->canvas->object()->SetActive(true); // shown, as a flight left it
    // The animation and the state change inside this call, while the panel stays shown for as long
    // as the loader is busy.
    drone->FromJSON(Json(R"({"state": 1})"));
    EXPECT_EQ(anim->GetCurrentStateName(), "anim1");
    EXPECT_EQ(drone->state, 1);
    Steps(3);
    EXPECT_TRUE(loader->IsSceneLoading());
    EXPECT_TRUE(fly->IsPanelShown()) << "Init waits for the load";
    // The loop is bounded at 100 frames so that a load that never ends fails the assertion below
    // instead of hanging the test.
    for (int i = 0; i < 100 && loader->IsSceneLoading(); ++i)
        world.Step();
    ASSERT_FALSE(loader->IsSceneLoading());
    world.Step();
    EXPECT_FALSE(fly->IsPanelShown()) << "Init ran again";
    world.Destroy(loaderObject);
}

// A scene opened straight through the engine has no loader: nothing is loading, Init runs at once.
TEST_F(DroneTest, RestoredWithoutALoaderItInitialisesAtOnce)
{
    BuildFlight();
    ASSERT_EQ(Core::Systems::SceneBuilder::Instance(), nullptr);
    fly->canvas->object()->SetActive(true);
    // The state comes as the string "0" here and as a number in the test above; both forms are
    // read.
    drone->FromJSON(Json(R"({"state": "0"})"));
    EXPECT_EQ(anim->GetCurrentStateName(), "anim0");
    EXPECT_FALSE(fly->IsPanelShown());
}

// The arrows before any drone was pressed, and under a finger whose panel went away.
TEST_F(DroneTest, WithNoDroneUnderControlOrThePanelHiddenTheArrowsDoNothing)
{
    BuildFlight();
    fly->buttonRight->Ispressed = true;
    Steps(5);
    EXPECT_EQ(drone->transform().position().x, -14) << "nothing was pressed yet";
    EXPECT_EQ(CameraX(), -15);

    // The arrow is still marked as held, so the drone moves in the first frame after the press.
    PressDrone();
    Steps(1);
    float x = drone->transform().position().x;
    EXPECT_GT(x, -14);
    fly->canvas->object()->SetActive(false); // the panel goes while the finger still holds an arrow
    Steps(5);
    EXPECT_EQ(drone->transform().position().x, x);
    EXPECT_FALSE(fly->buttonRight->Ispressed) << "a hidden arrow forgets its press: its release never comes";
    fly->canvas->object()->SetActive(true);
    Steps(5);
    EXPECT_EQ(drone->transform().position().x, x) << "shown again, it does not fly by itself";
}

TEST_F(DroneTest, PressedInASceneWithoutAControllerItLogsOnceAndKeepsThePointer)
{
    BuildFlight({0, 3, 0}, false);
    LogCapture log;
    // Three presses with different pointer ids each return the drone, yet the missing controller
    // is logged once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Down(i, {0, 3}), drone);
        Up(i, {0, 3});
    }
    EXPECT_EQ(log.Count("no flight controller"), 1);
    EXPECT_EQ(drone->state, 0);
}

// The arrows are UI elements: pressed, they hold; let go or slid off, they do not.
TEST_F(DroneTest, AnArrowIsHeldWhileTheFingerThatPressedItStaysOnIt)
{
    engine::Screen::SetSize(1000, 1000);
    engine::EventSystem::Install(world);
    auto* canvas = world.CreateObject("Panel")->AddComponent<Canvas>();
    SceneObject* arrow = world.CreateObject("Right", canvas->object());
    auto* rect = arrow->AddComponent<engine::RectTransform>();
    // On a screen of 1000 x 1000 an arrow of 100 x 100 centred at (500, 500) reaches from 450 to
    // 550, so the later move to x 900 is well off it.
    rect->SetSizeDelta({100, 100});
    arrow->AddComponent<engine::Image>();
    auto* button = arrow->AddComponent<JoystickButtonEvent>();

    // Pointer input takes effect when the world steps, so a step follows each event before
    // Ispressed is read.
    engine::Input::PointerDown(0, {500, 500});
    world.Step();
    EXPECT_TRUE(button->Ispressed);
    engine::Input::PointerUp(0, {500, 500});
    world.Step();
    EXPECT_FALSE(button->Ispressed);

    engine::Input::PointerDown(0, {500, 500});
    world.Step();
    engine::Input::PointerMove(0, {900, 500});
    world.Step();
    EXPECT_FALSE(button->Ispressed) << "slid off";
    // The finger is lifted even though nothing is checked afterwards, so pointer 0 does not stay
    // down in the shared input state.
    engine::Input::PointerUp(0, {900, 500});
    world.Step();
}

} // namespace
