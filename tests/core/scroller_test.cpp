#include <cmath>

#include "core/framework/scene_builder.h"
#include "scene_support.h"

using namespace engine;
using namespace coretest;

namespace {

// A palette component that the scene loader holds.
class FakePalette : public Component, public ICharacterPaletteToggle {
public:
    bool IsShowing() const override { return showing; }
    void TogglePalette() override
    {
        showing = !showing;
        ++toggles;
    }
    bool showing = false;
    int toggles = 0;
};

// The host of the fixture: 40 wide, a view 10 wide, so the camera x runs from -15 to 15.
class ScrollerTest : public SceneTest {
protected:
    ScrollerTest() { IOScrollingObject::_camPositions.clear(); }

    IOScrollingObject* Scroller() const { return host->ScrollingListner(); }
    // A scroller set on the host in the scene, as content does: {"scrollingListner": {"ref": ...}}.
    template <class T>
    T* PlaceScroller()
    {
        auto* s = Add<T>("Scroller", {0, 0, 100});
        FieldContext ctx;
        ctx.resolveId = [s](int) -> Object* { return s; };
        ComponentRegistry::Of(*host)->FindField("scrollingListner")->read(*host, JsonNode::Object().Set("ref", 1), ctx);
        return s;
    }
    float CameraX() const { return host->Camera()->transform().localPosition().x; }
    float CameraY() const { return host->Camera()->transform().localPosition().y; }

    // Background events in screen pixels: the finger on the glass, wherever the camera is.
    IObject* DownPx(int pointer, Vector2 px)
    {
        auto& e = events[pointer];
        e = PointerEventData{};
        e.pointerId = pointer;
        e.position = e.pressPosition = px;
        return host->OnPointerDown(e);
    }
    IObject* DragPx(int pointer, Vector2 px)
    {
        auto& e = events[pointer];
        e.delta = px - e.position;
        e.position = px;
        return host->OnDrag(e);
    }
    IObject* UpPx(int pointer, Vector2 px)
    {
        auto& e = events[pointer];
        e.delta = px - e.position;
        e.position = px;
        return host->OnPointerUp(e);
    }

    // Down at the screen centre, then one drag a frame, each 100 px (1 world unit) to the left.
    void DragLeft(int drags)
    {
        DownPx(0, {500, 500});
        for (int i = 1; i <= drags; ++i) {
            world.Step();
            DragPx(0, {500.f - 100.f * static_cast<float>(i), 500});
        }
    }
};

TEST_F(ScrollerTest, AFlickGlidesAndSlowsByFivePercentAFrameAPauseBeforeTheReleaseDoesNot)
{
    struct Case {
        int pauseFrames; // at 0.05 s between the last drag and the release
        bool glides;
    };
    for (auto c : {Case{0, true}, Case{1, true}, Case{3, false}}) {
        SCOPED_TRACE(c.pauseFrames);
        BuildHost();
        Attach();
        Load();
        world.Step();
        ASSERT_FLOAT_EQ(CameraX(), -15);
        DragLeft(3);
        for (int i = 0; i < c.pauseFrames; ++i)
            world.Step();
        EXPECT_EQ(UpPx(0, {200, 500}), Scroller());
        world.Step();
        // The camera went against the finger, a unit per drag.
        EXPECT_NEAR(CameraX(), -12 + (c.glides ? 1 : 0), 1e-4f);
        if (c.glides) {
            // A unit per 0.05 s: 20 units a second, each frame 5 % less.
            EXPECT_NEAR(Scroller()->DragVelocity(), 20 * 0.95f, 1e-3f);
            float before = CameraX();
            world.Step();
            EXPECT_NEAR(CameraX() - before, 20 * 0.95f * 0.05f, 1e-3f);
            EXPECT_NEAR(Scroller()->DragVelocity(), 20 * 0.95f * 0.95f, 1e-3f);
            for (int i = 0; i < 200; ++i)
                world.Step();
            EXPECT_NEAR(CameraX(), -11 + 20 * 0.05f * 0.95f / 0.05f, 1e-2f) << "the glide sums to v dt (1 - f) / f";
        } else {
            EXPECT_EQ(Scroller()->DragVelocity(), 0);
            world.Step();
            EXPECT_NEAR(CameraX(), -12, 1e-4f);
        }
        world.Destroy(hostObject);
        world.Step();
    }
}

TEST_F(ScrollerTest, DragsWithNoTimeSinceTheLastTouchKeepTheCameraFinite)
{
    BuildHost();
    Attach();
    Load();
    world.Step();
    // A drag in the frame of the down has no time behind it: it moves the camera, adds no speed.
    DownPx(0, {500, 500});
    DragPx(0, {400, 500});
    world.Step();
    DragPx(0, {300, 500});
    UpPx(0, {300, 500});
    EXPECT_NEAR(Scroller()->DragVelocity(), 20, 1e-3f) << "one unit in 0.05 s, the only sample";
    for (int i = 0; i < 3; ++i)
        world.Step();
    EXPECT_NEAR(Scroller()->DragVelocity(), 20 * std::pow(0.95f, 3.f), 1e-3f);
    EXPECT_TRUE(std::isfinite(CameraX()));

    // Two drags in one frame: the second adds no sample.
    DownPx(0, {500, 500});
    world.Step();
    DragPx(0, {400, 500});
    DragPx(0, {300, 500});
    UpPx(0, {300, 500});
    EXPECT_NEAR(Scroller()->DragVelocity(), 20, 1e-3f);
    world.Step();
    EXPECT_TRUE(std::isfinite(Scroller()->camPosition.x));
    EXPECT_TRUE(std::isfinite(CameraX()));

    // A release in the frame of the down, with no sample at all, does not glide.
    DownPx(0, {500, 500});
    UpPx(0, {500, 500});
    EXPECT_EQ(Scroller()->DragVelocity(), 0);
}

TEST_F(ScrollerTest, TheGlideIsTheMeanOfTheLastFiveDragSpeeds)
{
    BuildHost();
    Attach();
    Load();
    world.Step();
    // Five slow drags (10 units a second), then five at 20: only the fast ones count.
    DownPx(0, {900, 500});
    float x = 900;
    for (int i = 0; i < 10; ++i) {
        world.Step();
        x -= i < 5 ? 50.f : 100.f;
        DragPx(0, {x, 500});
    }
    UpPx(0, {x, 500});
    EXPECT_NEAR(Scroller()->DragVelocity(), 20, 1e-3f);
}

TEST_F(ScrollerTest, TheCameraStaysBetweenItsLimitsAndASecondFingerIsClaimedAndIgnored)
{
    BuildHost();
    Attach();
    Load();
    world.Step();
    DownPx(0, {500, 500});
    world.Step();
    EXPECT_EQ(DownPx(1, {100, 100}), Scroller());
    EXPECT_EQ(DragPx(1, {900, 900}), Scroller());
    DragPx(0, {900, 500}); // the camera would go 4 units left of its limit
    world.Step();
    EXPECT_FLOAT_EQ(CameraX(), -15);
    EXPECT_EQ(UpPx(1, {900, 900}), Scroller());
    EXPECT_TRUE(Scroller()->IsDragging()) << "the second finger's up ends nothing";
    UpPx(0, {900, 500});
    world.Step();
    EXPECT_FLOAT_EQ(Scroller()->TargetPosition().x, -15) << "the target comes back inside once the drag ends";
    // Five sweeps of 8 units to the right end at the right limit.
    for (int i = 0; i < 5; ++i) {
        DownPx(0, {900, 500});
        world.Step();
        DragPx(0, {100, 500});
        UpPx(0, {100, 500});
        world.Step();
    }
    for (int i = 0; i < 100; ++i)
        world.Step();
    EXPECT_FLOAT_EQ(CameraX(), 15);
}

TEST_F(ScrollerTest, ReturningToASceneRestoresItsCameraXAFirstVisitStartsAtTheLeftLimit)
{
    // The host's own scroller, and one placed in the scene by hand (which the host would otherwise
    // meet only at the hand-over, after the camera has been placed).
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed in the scene" : "made by the host");
        IOScrollingObject::_camPositions.clear();
        IOScrollingObject* own = nullptr;
        auto enter = [&](const char* config) {
            BuildHost();
            if (placed)
                own = PlaceScroller<IOScrollingObject>();
            Attach();
            Load(JsonNode::Parse(config).node);
            world.Step();
            world.Step();
        };
        auto leave = [&] {
            host->OnSceneUnload();
            world.Destroy(hostObject);
            world.Step();
        };
        enter(R"({"sceneId": "Room 1"})");
        if (placed) {
            ASSERT_EQ(Scroller(), own);
        }
        EXPECT_FLOAT_EQ(CameraX(), -15);
        DownPx(0, {900, 500});
        world.Step();
        DragPx(0, {500, 500});
        for (int i = 0; i < 3; ++i)
            world.Step();
        UpPx(0, {500, 500});
        world.Step();
        ASSERT_NEAR(CameraX(), -11, 1e-4f);
        leave();

        enter(R"({"sceneId": "Room 2"})");
        EXPECT_FLOAT_EQ(CameraX(), -15) << "another scene id is another key";
        leave();
        enter(R"({"sceneId": "Room 1"})");
        EXPECT_NEAR(CameraX(), -11, 1e-4f);
        EXPECT_NEAR(Scroller()->TargetPosition().x, -11, 1e-4f);
        EXPECT_EQ(IOScrollingObject::_camPositions.count("PlayroomRoom 1"), 1u);
        leave();
    }
}

TEST_F(ScrollerTest, AHeldObjectAtTheRightEdgeScrollsTheCameraAndStaysUnderTheFinger)
{
    BuildHost();
    auto* cup = Add<TestObject>("Cup", {-15, 2, 0});
    cup->filter = {};
    Attach();
    Load();
    world.Step();
    ASSERT_EQ(DownPx(0, {500, 700}), cup);
    world.Step();
    DragPx(0, {950, 700}); // viewport x 0.95: 0.45 right of the centre
    EXPECT_NEAR(Scroller()->TargetPosition().x, -14.85f, 1e-4f) << "the drag itself scrolls once";
    float last = CameraX();
    for (int i = 0; i < 20; ++i) {
        world.Step();
        EXPECT_NEAR(CameraX() - last, i == 0 ? 0.3f : 0.15f, 1e-4f) << "frame " << i;
        last = CameraX();
    }
    // The finger rests 4.5 units right of the camera; the cup keeps up with it.
    EXPECT_NEAR(cup->Position().x, CameraX() + 4.5f, 0.5f);
    UpPx(0, {950, 700});
    world.Step();
    last = CameraX();
    world.Step();
    EXPECT_FLOAT_EQ(CameraX(), last) << "released: the edge scrolling ends";
}

TEST_F(ScrollerTest, CameraTracks)
{
    struct Case {
        bool lockY;
        int framesBeforeRelease;
        float finalY;
    };
    // A quick vertical flick takes the next track up; a slow one settles on the nearest; locked, y never moves.
    for (auto c : {Case{false, 0, 10}, Case{false, 10, 0}, Case{true, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.lockY) + " " + std::to_string(c.framesBeforeRelease));
        BuildHost();
        host->multilevelCameraTracks = {10, 0};
        Attach();
        Scroller()->lockY = c.lockY;
        Load();
        world.Step();
        DownPx(0, {500, 500});
        world.Step();
        DragPx(0, {500, 200}); // 3 units down the screen: the camera goes 3 up
        world.Step();
        EXPECT_FLOAT_EQ(CameraY(), c.lockY ? 0 : 3);
        for (int i = 0; i < c.framesBeforeRelease; ++i)
            world.Step();
        UpPx(0, {500, 200});
        for (int i = 0; i < 60; ++i)
            world.Step();
        EXPECT_NEAR(CameraY(), c.finalY, 1e-2f);
        world.Destroy(hostObject);
        world.Step();
    }

    BuildHost();
    host->multilevelCameraTracks = {0, 10};
    Attach();
    Scroller()->lockY = false;
    Load();
    Scroller()->SetMultilevelIndex(5, true);
    EXPECT_EQ(Scroller()->MultiTrackIndex(), 1);
    EXPECT_FLOAT_EQ(Scroller()->camPosition.y, 10);
    Scroller()->SetMultiTrackIndex(-2);
    EXPECT_EQ(Scroller()->MultiTrackIndex(), 0);
    EXPECT_FLOAT_EQ(Scroller()->camPosition.y, 10) << "without snap only the target moves";

    // A held object at the top edge for a second takes the camera a track up.
    auto* cup = world.CreateObject("Cup", hostObject);
    cup->AddComponent<BoxCollider2D>();
    auto* held = cup->AddComponent<TestObject>();
    held->filter = {};
    held->SetISystem(host);
    for (int i = 0; i < 60; ++i)
        world.Step();
    ASSERT_NEAR(CameraY(), 0, 1e-2f);
    held->SetPosition({-15, 0, 0});
    ASSERT_EQ(DownPx(1, {500, 500}), held);
    world.Step();
    DragPx(1, {500, 950});
    for (int i = 0; i < 15; ++i)
        world.Step();
    EXPECT_EQ(Scroller()->MultiTrackIndex(), 0);
    for (int i = 0; i < 10; ++i)
        world.Step();
    EXPECT_EQ(Scroller()->MultiTrackIndex(), 1);
    EXPECT_GT(CameraY(), 0);
}

TEST_F(ScrollerTest, ParallaxObjectsBelowTheHostMoveInProportionToTheirDepth)
{
    BuildHost();
    Child(hostObject, "Hills", {0, 3, 50})->SetTag("Parallax");
    Child(hostObject, "Fence", {0, 3, 0})->SetTag("Parallax");
    Child(hostObject, "Sky", {0, 3, 100})->SetTag("Parallax");
    // A scene on its way out (an additive load keeps it until the new one is up).
    Scene& leaving = world.CreateScene("Leaving");
    SceneObject* oldHills = world.CreateObjectIn(leaving, "Old hills");
    oldHills->SetTag("Parallax");
    oldHills->transform().SetPosition({2, 3, 50});
    Attach();
    Load();
    world.Step();
    world.Step();
    auto x = [&](const char* name) { return world.Find(std::string("Host/") + name)->transform().position().x; };
    ASSERT_FLOAT_EQ(CameraX(), -15);
    float hills = x("Hills");
    EXPECT_FLOAT_EQ(hills, -7.5f);
    DownPx(0, {900, 500});
    world.Step();
    DragPx(0, {100, 500});
    for (int i = 0; i < 3; ++i)
        world.Step();
    UpPx(0, {100, 500});
    for (int i = 0; i < 2; ++i)
        world.Step();
    ASSERT_NEAR(CameraX(), -7, 1e-4f);
    EXPECT_NEAR(x("Hills") - hills, 4, 1e-4f) << "z 50: half of the camera's 8";
    EXPECT_FLOAT_EQ(x("Fence"), 0) << "z 0 stays in the scene";
    EXPECT_NEAR(x("Sky"), -7, 1e-4f) << "z 100 goes with the camera";
    EXPECT_EQ(world.Find(std::string("Host/Hills"))->transform().position().z, 50);
    EXPECT_EQ(oldHills->transform().position(), (Vector3{2, 3, 50})) << "another scene's objects are not touched";
}

TEST_F(ScrollerTest, ABackgroundTapClosesAnOpenPaletteAndIsAlwaysConsumed)
{
    struct Case {
        bool loader;  // a scene loader exists
        bool palette; // it holds a palette
        bool open;
    };
    BuildHost();
    Attach();
    Load();
    world.Step();
    LogCapture quiet; // a loader without its asset loader says so
    auto* loaderObject = world.CreateObject("Loader");
    loaderObject->SetActive(false);
    auto* loader = loaderObject->AddComponent<Core::Systems::SceneBuilder>();
    auto* palette = world.CreateObject("Palette", loaderObject)->AddComponent<FakePalette>();
    for (auto c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}, Case{true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.loader) + " " + std::to_string(c.palette) + " " + std::to_string(c.open));
        if (c.loader && !loaderObject->activeSelf())
            loaderObject->SetActive(true);
        ASSERT_EQ(Core::Systems::SceneBuilder::Instance() != nullptr, c.loader);
        loader->characterPalette = c.palette ? palette : nullptr;
        palette->showing = c.open;
        palette->toggles = 0;
        AnalyticsCapture events;
        DownPx(0, {500, 500});
        UpPx(0, {500, 500});
        EXPECT_EQ(palette->toggles, c.palette && c.open ? 1 : 0);
        EXPECT_EQ(palette->showing, c.open && !c.palette);
        EXPECT_EQ(events.Named("Tapped ").size(), 1u) << "consumed in every case";
    }
}

TEST_F(ScrollerTest, TheStillVariantKeepsTheCameraAndTakesNoTouch)
{
    // Off the scroller's left limit and off 0, where an unset position would put it.
    BuildHost();
    hostObject->transform().Find("Camera")->SetLocalPosition({3, 0, -50});
    PlaceScroller<IONoScrollingObject>();
    Attach();
    // The loader keeps its panel up for frames before the host's scene-loaded routine runs.
    for (int i = 0; i < 3; ++i)
        world.Step();
    EXPECT_EQ(host->Camera()->transform().localPosition(), (Vector3{3, 0, -50})) << "before the hand-over";
    IOScrollingObject::_camPositions["PlayroomStill"] = -7; // a remembered x it must not take either
    Load(JsonNode::Parse(R"({"sceneId": "Still"})").node);
    world.Step();
    AnalyticsCapture events;
    EXPECT_EQ(DownPx(0, {500, 500}), nullptr);
    world.Step();
    EXPECT_EQ(DragPx(0, {100, 500}), nullptr);
    EXPECT_EQ(UpPx(0, {100, 500}), nullptr);
    DownPx(0, {500, 500});
    UpPx(0, {500, 500});
    EXPECT_TRUE(events.Named("Tapped ").empty());
    for (int i = 0; i < 5; ++i)
        world.Step();
    EXPECT_EQ(host->Camera()->transform().localPosition(), (Vector3{3, 0, -50}));
}

} // namespace
