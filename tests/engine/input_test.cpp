/*
 * Feeds pointer, key and pause input into a real World and checks what handlers, components and
 * the Input getters see, then checks the screen conversions and camera lookup. Input calls queue
 * events and world.Step() applies them; the event system asks the raycasters what lies under a
 * pointer and calls handlers on that object or an ancestor. Recording components write those calls
 * as strings to one shared journal, so a test queues, steps and then compares the order. The
 * camera tests run without frames and compare results directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

using namespace engine;

namespace {

// Shared by the handlers of a test, so that the order of calls across different objects can be
// compared as one list. SetUp clears it, and tests with a second gesture clear it in between.
std::vector<std::string> journal;

// The casts cut toward zero, so whole-pixel deltas print exactly while (0.9,-0.9) would print as
// (0,0). Keep the positions in these tests whole.
std::string Fmt(Vector2 v) { return "(" + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)) + ")"; }

// Writes every pointer call it gets to the journal: "label.what" plus the delta for drags and ups.
class Recorder : public Component,
                 public PointerDownHandler,
                 public PointerDragHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler {
public:
    std::string label = "r";
    // Points at the event system's own record, not at a copy. That lets a test check that a later
    // press reuses the same record.
    PointerEventData* lastData = nullptr;
    void OnPointerPressed(PointerEventData& e) override
    {
        lastData = &e;
        journal.push_back(label + ".pressed");
    }
    // The delta is turned into text during the call, because the record behind e is reused and
    // later events overwrite it.
    void OnPointerDragged(PointerEventData& e) override { journal.push_back(label + ".dragged" + Fmt(e.delta)); }
    void OnPointerReleased(PointerEventData& e) override { journal.push_back(label + ".released" + Fmt(e.delta)); }
    void OnPointerClicked(PointerEventData&) override { journal.push_back(label + ".clicked"); }
    void OnPointerEntered(PointerEventData&) override { journal.push_back(label + ".entered"); }
    void OnPointerExited(PointerEventData&) override { journal.push_back(label + ".exited"); }
};

// Only the press/release pair, so enter/exit noise stays out of the tests that do not need it.
class PressOnly : public Component, public PointerDownHandler, public PointerDragHandler, public PointerUpHandler,
                  public PointerClickHandler {
public:
    std::string label = "p";
    void OnPointerPressed(PointerEventData&) override { journal.push_back(label + ".pressed"); }
    void OnPointerDragged(PointerEventData& e) override { journal.push_back(label + ".dragged" + Fmt(e.delta)); }
    void OnPointerReleased(PointerEventData& e) override { journal.push_back(label + ".released" + Fmt(e.delta)); }
    void OnPointerClicked(PointerEventData&) override { journal.push_back(label + ".clicked"); }
};

// Finds objects by fixed screen rectangles, first match wins.
class RectRaycaster : public PointerRaycaster {
public:
    explicit RectRaycaster(int p = 0) : rank(p) {}
    // Decides the order between raycasters: a higher number is asked first, whatever the order in
    // which they were added.
    int priority() const override { return rank; }
    // Areas are tried in the order they were added, so an earlier one covers a later one that
    // overlaps it. An area whose object is gone is passed over and the search goes on to what lies
    // beneath. Null means that nothing was hit, and the next raycaster is asked.
    SceneObject* Raycast(Vector2 s) override
    {
        for (auto& [rect, obj] : areas)
            if (rect.Contains(s) && obj)
                return obj.Get();
        return nullptr;
    }
    void Add(Rect r, SceneObject* o) { areas.emplace_back(r, o); }
    int rank;
    // Held as Ref because areas outlive their objects in some tests: a Ref to a destroyed object
    // tests false, where a plain pointer would dangle.
    std::vector<std::pair<Rect, Ref<SceneObject>>> areas;
};

// Reads input from inside the frame, as game code does.
class FrameReader : public Component {
public:
    // Gets one entry per frame, so the index is the number of steps since the component was made.
    std::vector<bool> backDown;
    // While this is null no positions are sampled, so the list starts with the first frame after a
    // test sets it.
    PointerEventData* watched = nullptr;
    std::vector<Vector2> watchedPositions;
    std::vector<bool> paused;
    void OnFrame() override
    {
        backDown.push_back(Input::GetKeyDown(KeyCode::Escape));
        if (watched)
            watchedPositions.push_back(watched->position);
    }
    void OnApplicationPause(bool p) override { paused.push_back(p); }
};

// Gives a test its own World with one scene, an event system and a raycaster of priority 0. The
// raycaster starts without areas, so a pointer hits nothing until the test adds some.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        world.SetFixedDeltaTime(0.1f);
        world.CreateScene("Test");
        events = &EventSystem::Install(world);
        events->AddRaycaster(rays);
    }
    // The event system refers to rays itself, which is why areas added after SetUp are seen.
    // Members are destroyed in reverse order, so rays goes before world and has to be unregistered
    // first.
    void TearDown() override { events->RemoveRaycaster(rays); }

    // Puts a T on a new object and uses the same text as object name and journal label. T needs a
    // public label member. Pass object() of the result as the parent to build a hierarchy.
    template <class T>
    T* Make(const std::string& label, SceneObject* parent = nullptr)
    {
        auto* t = world.CreateObject(label, parent)->AddComponent<T>();
        t->label = label;
        return t;
    }

    World world;
    EventSystem* events = nullptr;
    RectRaycaster rays{0};
};

TEST_F(InputTest, InstallIsOncePerWorld)
{
    EXPECT_EQ(&EventSystem::Install(world), events);
    EXPECT_EQ(EventSystem::Current(), events);
}

TEST_F(InputTest, PressGoesToTheNearestActiveHandlerUpTheHierarchy)
{
    // The hit object, leaf, has no handler of its own, so the search climbs: middle is disabled,
    // and host takes the press.
    auto* host = Make<PressOnly>("host");
    auto* middle = Make<PressOnly>("middle", host->object());
    middle->SetEnabled(false); // a disabled handler is passed over
    auto* leaf = world.CreateObject("collider", middle->object());
    auto* bystander = Make<PressOnly>("bystander", leaf); // below the hit: never asked
    (void)bystander;
    rays.Add({0, 0, 100, 100}, leaf);

    Input::PointerDown(0, {10, 10});
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"host.pressed"}));
    PointerEventData* d = events->GetPointerEventData(0);
    ASSERT_NE(d, nullptr);
    // pointerPress is the object whose handler took the press and pressTarget the one the
    // raycaster returned. Here they lie two levels apart.
    EXPECT_EQ(d->pointerPress.Get(), host->object());
    EXPECT_EQ(d->pressTarget.Get(), leaf);
    EXPECT_TRUE(events->IsPointerDown(0));

    // Nothing under the point: no handler is called and nothing breaks.
    Input::PointerUp(0, {10, 10});
    // Pointer 1 is outside the one area, so whatever the journal holds after the step comes from
    // pointer 0.
    Input::PointerDown(1, {500, 500});
    Input::PointerUp(1, {500, 500});
    // Drops host.pressed from the first step. The calls queued above have not been applied yet, so
    // none of their entries are lost.
    journal.clear();
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"host.released(0,0)", "host.clicked"}));
}

TEST_F(InputTest, DragAndReleaseStayWithTheReceiverOfThePress)
{
    auto* a = Make<PressOnly>("a");
    auto* b = Make<PressOnly>("b");
    rays.Add({0, 0, 100, 100}, a->object());
    rays.Add({200, 0, 100, 100}, b->object());

    Input::PointerDown(-1, {50, 50});
    world.Step();
    // A drag delta is measured from the pointer's previous position: 50 to 60 gives (10,0), and
    // (60,50) to (250,40) gives (190,-10). The pointer is over b by then, yet a still gets the
    // drag.
    Input::PointerMove(-1, {60, 50});
    Input::PointerMove(-1, {60, 50});  // no movement: no drag
    Input::PointerMove(-1, {250, 40}); // now over b
    world.Step();
    world.Step(); // a frame without movement sends no drag
    // The release carries the last stretch itself: (253,44) minus (250,40) is (3,4). No separate
    // drag is sent for it.
    Input::PointerUp(-1, {253, 44});
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.pressed", "a.dragged(10,0)", "a.dragged(190,-10)",
                                                 "a.released(3,4)"}))
        << "no click: the release was not over the object that took the press";

    // Leaving and coming back still clicks; a press and release between two frames is a whole gesture.
    journal.clear();
    // Events queued for one step are handled in order and not merged, so the two moves give two
    // drags although they cancel out.
    Input::PointerDown(-1, {50, 50});
    Input::PointerMove(-1, {250, 50});
    Input::PointerMove(-1, {50, 50});
    Input::PointerUp(-1, {50, 50});
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.pressed", "a.dragged(200,0)", "a.dragged(-200,0)",
                                                 "a.released(0,0)", "a.clicked"}));
}

TEST_F(InputTest, HigherPriorityRaycasterTakesThePointerFirst)
{
    auto* scenery = Make<PressOnly>("scenery");
    auto* button = Make<PressOnly>("button");
    rays.Add({0, 0, 1920, 1080}, scenery->object());
    RectRaycaster ui(10);
    ui.Add({100, 100, 50, 50}, button->object());
    events->AddRaycaster(ui); // added after the world one, still asked first

    // The point (120,120) lies in both areas, and priority 10 beats 0, so button gets it. At
    // (500,500) ui returns null and the question passes on to rays, which finds scenery.
    Input::PointerDown(0, {120, 120});
    Input::PointerUp(0, {120, 120});
    Input::PointerDown(0, {500, 500});
    Input::PointerUp(0, {500, 500});
    world.Step();
    // ui is a local, so it must be unregistered before it goes out of scope; TearDown takes out
    // rays alone.
    events->RemoveRaycaster(ui);
    EXPECT_EQ(journal, (std::vector<std::string>{"button.pressed", "button.released(0,0)", "button.clicked",
                                                 "scenery.pressed", "scenery.released(0,0)", "scenery.clicked"}));
}

TEST_F(InputTest, EnterAndExitFollowThePressedPointerSparingCommonAncestors)
{
    auto* panel = Make<Recorder>("panel");
    auto* left = Make<Recorder>("left", panel->object());
    auto* right = Make<Recorder>("right", panel->object());
    rays.Add({0, 0, 100, 100}, left->object());
    rays.Add({100, 0, 100, 100}, right->object());

    Input::PointerMove(0, {50, 50}); // not pressed: no hover
    world.Step();
    EXPECT_TRUE(journal.empty());

    // Enter calls come before the press and run from the hit object upward: left, then panel.
    Input::PointerDown(0, {50, 50});
    world.Step();
    // panel is an ancestor of both left and right, so it is neither left nor entered again. The
    // exit and enter calls come before the drag, which still goes to left.
    Input::PointerMove(0, {150, 50});
    world.Step();
    // The release goes to left, which took the press, and there is no click because the pointer is
    // over right. It also ends the hover, so right and then panel get their exits.
    Input::PointerUp(0, {150, 50});
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"left.entered", "panel.entered", "left.pressed",
                                                 "left.exited", "right.entered", "left.dragged(100,0)",
                                                 "left.released(0,0)", "right.exited", "panel.exited"}));
}

TEST_F(InputTest, ReceiverDestroyedMidGestureIsDroppedQuietly)
{
    auto* host = Make<PressOnly>("host");
    auto* chip = world.CreateObject("chip", host->object());
    auto* other = Make<PressOnly>("other");
    // Both areas contain (10,10). chip is added first and is hit while it lives; other waits
    // beneath it.
    rays.Add({0, 0, 100, 100}, chip);
    rays.Add({0, 0, 1920, 1080}, other->object());

    // The hit object goes, its handler on the ancestor stays: the host still hears the gesture out.
    Input::PointerDown(0, {10, 10});
    world.Step();
    world.Destroy(chip);
    world.Step();
    Input::PointerMove(0, {20, 10});
    Input::PointerUp(0, {20, 10});
    world.Step();
    // There is no click: with chip gone, the release point finds other, which is not the receiver
    // of the press.
    EXPECT_EQ(journal, (std::vector<std::string>{"host.pressed", "host.dragged(10,0)", "host.released(0,0)"}));

    // The receiver itself goes: the rest of the gesture reaches nobody, and the next one works.
    auto* chip2 = world.CreateObject("chip2", host->object());
    // Goes in front because the first match wins; at the end, the full-screen area of other would
    // cover it.
    rays.areas.insert(rays.areas.begin(), {Rect{0, 0, 100, 100}, Ref<SceneObject>(chip2)});
    journal.clear();
    Input::PointerDown(0, {10, 10});
    world.Step();
    // Takes the child chip2 along, before the queued events are applied. The move and release then
    // find no receiver, and the new press falls through the dead area to other.
    world.DestroyImmediate(host->object());
    Input::PointerMove(0, {30, 10});
    Input::PointerUp(0, {30, 10});
    Input::PointerDown(0, {10, 10});
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"host.pressed", "other.pressed"}));
}

TEST_F(InputTest, PersistentRecordFollowsTheFingerEveryFrame)
{
    auto* host = Make<Recorder>("host");
    auto* reader = world.CreateObject("reader")->AddComponent<FrameReader>();
    rays.Add({0, 0, 1920, 1080}, host->object());

    Input::PointerDown(3, {10, 10});
    world.Step();
    PointerEventData* held = host->lastData;
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held, events->GetPointerEventData(3));
    EXPECT_EQ(held->pointerId, 3);
    reader->watched = held;

    held->position = {999, 999}; // a handler scribbling on it is corrected at the next input phase
    world.Step();
    Input::PointerMove(3, {40, 50});
    world.Step();
    world.Step();
    // Three steps after watched was set give three samples: the scribbled position is back at
    // (10,10), the move shows in its own frame, and the idle frame repeats it.
    EXPECT_EQ(reader->watchedPositions, (std::vector<Vector2>{{10, 10}, {40, 50}, {40, 50}}));
    // position follows the finger, while pressPosition stays where the gesture began.
    EXPECT_EQ(held->pressPosition, Vector2(10, 10));

    // Released and pressed again: the same record, started afresh.
    Input::PointerUp(3, {40, 50});
    world.Step();
    EXPECT_FALSE(events->IsPointerDown(3));
    // The release clears the receiver but leaves the record itself in place, so held can still be
    // read here.
    EXPECT_FALSE(held->pointerPress);
    Input::PointerDown(3, {70, 80});
    world.Step();
    EXPECT_EQ(host->lastData, held);
    EXPECT_EQ(held->pressPosition, Vector2(70, 80));
    // A press starts from zero. Measured from the earlier release at (40,50), the delta would be
    // (30,30).
    EXPECT_EQ(held->delta, Vector2(0, 0));
    EXPECT_FALSE(held->dragging);
}

TEST_F(InputTest, BackKeyIsDownOnlyInTheFrameItWasApplied)
{
    auto* reader = world.CreateObject("reader")->AddComponent<FrameReader>();
    world.Step();
    Input::BackKeyDown();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape)) << "queued, not applied before the frame";
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // No key-up is sent: the down state lapses by itself with the next step.
    world.Step();
    // The middle entry shows that the key is applied before OnFrame runs in that same step.
    EXPECT_EQ(reader->backDown, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::None));
}

TEST_F(InputTest, ApplicationPauseReachesComponentsInTheInputPhase)
{
    auto* reader = world.CreateObject("reader")->AddComponent<FrameReader>();
    Input::SetApplicationPaused(true);
    // The call is queued like other input, so component code does not run from inside
    // SetApplicationPaused.
    EXPECT_TRUE(reader->paused.empty());
    world.Step();
    Input::SetApplicationPaused(false);
    world.Step();
    EXPECT_EQ(reader->paused, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, TouchesAndTheMouseAsTheGameReadsThem)
{
    Input::PointerDown(0, {10, 10});
    Input::PointerDown(1, {20, 20});
    world.Step();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // The first touch stands in for the mouse.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 10, 0));

    Input::PointerMove(1, {25, 20});
    Input::PointerMove(1, {30, 22});
    world.Step();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    // Touch 1 goes from (20,20) over (25,20) to (30,22), so (5,0) and (5,2) add up to (10,2).
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(10, 2)) << "summed over the frame";
    // The down flag lasts for one frame, while GetMouseButton stays true as long as the first
    // touch is held.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));

    Input::PointerUp(0, {10, 10});
    world.Step();
    EXPECT_EQ(Input::touchCount(), 2) << "a touch that ended this frame is still counted";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    world.Step();
    EXPECT_EQ(Input::touchCount(), 1);
    // GetTouch takes an index, not a finger id: once the ended touch is dropped, finger 1 moves
    // from index 1 to 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    // An index past the count gives a placeholder touch in phase Canceled.
    EXPECT_EQ(Input::GetTouch(5).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "the second touch does not take the mouse over";

    // The mouse is pointer -1: it moves without a button and is never a touch.
    Input::PointerMove(Input::MOUSE_POINTER_ID, {300, 400});
    Input::PointerDown(Input::MOUSE_POINTER_ID, {300, 400});
    world.Step();
    // The one touch counted is finger 1, which is still down; the pressed mouse adds nothing.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 400, 0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

TEST_F(InputTest, SecondPressWithoutReleaseEndsTheFirstGesture)
{
    auto* a = Make<PressOnly>("a");
    auto* b = Make<PressOnly>("b");
    rays.Add({0, 0, 100, 100}, a->object());
    rays.Add({200, 0, 100, 100}, b->object());
    Input::PointerDown(0, {10, 10});
    // Pointer 0 is still down, so its first gesture is ended where it stood, at (10,10). That
    // point is still over a, hence a zero delta and a click before b is pressed.
    Input::PointerDown(0, {210, 10});
    Input::PointerUp(7, {0, 0}); // never pressed: ignored
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a.pressed", "a.released(0,0)", "a.clicked", "b.pressed"}));
}

// ---------------------------------------------------------------- camera

class CameraTest : public ::testing::Test {
protected:
    // The screen size belongs to the process and not to the World, so it is set before a test and
    // put back after it; one test below changes it.
    void SetUp() override { Screen::SetSize(1920, 1080); }
    void TearDown() override { Screen::SetSize(1920, 1080); }
    Camera* MakeCamera(const std::string& name, Vector3 position)
    {
        auto* o = world.CreateObject(name);
        o->transform().SetPosition(position);
        return o->AddComponent<Camera>();
    }
    World world;
    // Has to stay below world: members are initialised in the order of declaration, and this one
    // calls world.
    Scene& scene = world.CreateScene("Test");
};

// The tolerance is absolute and serves world units and pixels alike, since the conversions leave
// small float errors. A failure is reported at these lines, so look at the values to find the
// case.
void ExpectNear(Vector3 a, Vector3 b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(CameraTest, ScreenWorldAndViewportRoundTripAtFullHd)
{
    Camera* cam = MakeCamera("cam", {3, -2, -10});
    // The expected numbers below rest on this default, so the test stops here if it differs.
    ASSERT_FLOAT_EQ(cam->orthographicSize, 5);
    EXPECT_FLOAT_EQ(cam->aspect(), 16.f / 9.f);
    // orthographicSize is half the visible height: size 5 shows 10 units over 1080 pixels, and
    // half the width is 5 * 16 / 9, about 8.89 units.
    const float halfWidth = 5 * 16.f / 9.f;

    struct Case {
        Vector3 screen;
        Vector3 world;
    };
    const Case cases[] = {
        {{960, 540, 0}, {3, -2, -10}},                      // centre
        {{0, 0, 10}, {3 - halfWidth, -7, 0}},               // bottom left; z = camera z + screen z
        {{1920, 1080, 0}, {3 + halfWidth, 3, -10}},         // top right
        {{1440, 810, 0}, {3 + halfWidth / 2, 0.5f, -10}},   // 108 pixels per world unit
    };
    // Runs a point through the conversions in both directions. For (1440,810) the offset from the
    // centre is (480,270) pixels; divided by 108 that is (4.44,2.5) units, which added to (3,-2)
    // gives (7.44,0.5).
    for (const auto& c : cases) {
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
        Vector3 vp = cam->ScreenToViewportPoint(c.screen);
        // Viewport x and y run from 0 to 1 across the screen, while z passes through unchanged.
        ExpectNear(vp, {c.screen.x / 1920, c.screen.y / 1080, c.screen.z});
        ExpectNear(cam->ViewportToWorldPoint(vp), c.world);
        ExpectNear(cam->WorldToViewportPoint(c.world), vp);
    }

    // A smaller size zooms in; a new window size is seen at once.
    cam->orthographicSize = 2.5f;
    // The top edge lies one size above the camera: -2 + 2.5 is 0.5.
    ExpectNear(cam->ScreenToWorldPoint({960, 1080, 0}), {3, 0.5f, -10});
    Screen::SetSize(1000, 1000);
    // A square window has aspect 1, so the right edge is 2.5 units from the centre: 3 + 2.5 is
    // 5.5.
    ExpectNear(cam->ScreenToWorldPoint({1000, 500, 0}), {5.5f, -2, -10});

    // Turned a quarter about z: screen right is world up.
    cam->transform().SetRotation(Quaternion::Euler(0, 0, 90));
    // The offset (2.5,0) of the right edge turns into (0,2.5), which added to (3,-2) gives
    // (3,0.5).
    ExpectNear(cam->ScreenToWorldPoint({1000, 500, 0}), {3, 0.5f, -10});
    ExpectNear(cam->WorldToScreenPoint({3, 0.5f, -10}), {1000, 500, 0});
}

TEST_F(CameraTest, MainPrefersTheTaggedCameraAndForgetsDisabledOnes)
{
    Camera* first = MakeCamera("first", {});
    Camera* tagged = MakeCamera("tagged", {});
    EXPECT_EQ(Camera::main(), first) << "no tag yet: the first enabled one";
    tagged->object()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);

    // Two ways of leaving the list are covered: an inactive object here and a disabled component
    // below.
    tagged->object()->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());

    tagged->object()->SetActive(true);
    first->SetEnabled(true);
    // Lifts first above the depth of tagged, so that the expected order is the reverse of
    // creation. The tag still decides main, not the depth.
    first->depth = 5;
    EXPECT_EQ(Camera::main(), tagged);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{tagged, first})) << "in increasing depth";

    // A destroyed camera has to leave the list at once, or main would return a dangling pointer.
    world.DestroyImmediate(tagged->object());
    EXPECT_EQ(Camera::main(), first);
}

} // namespace
