/*
 * Drives the UI without a window: rich text is parsed and measured, elements are placed by their
 * anchors, and pointer input is queued through Input and delivered by a step of the world, after
 * which the tests read rectangles, states and a shared journal. The fixture sets a 1920 by 1080
 * screen and then builds a world with a scene, an event system and a canvas. Screen coordinates
 * run up from the bottom left, so the screen's centre, where many elements sit and many taps land,
 * is (960, 540).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/register/register_engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

// Handlers and listeners append here in the order they run, and tests compare the whole list, so
// an extra, missing or misplaced call fails. SetUp empties it; tests with several stages clear it
// between them.
std::vector<std::string> journal;

// Turns the argument of a call into text for the journal; a variant holding none of the three
// types tried gives a dash.
std::string ArgText(const MessageArg& a)
{
    if (const auto* s = std::get_if<std::string>(&a))
        return *s;
    if (const auto* i = std::get_if<int>(&a))
        return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&a))
        return std::to_string(*f);
    return "-";
}

// Methods that scene files bind to events, by name.
class Receiver : public Component {
public:
    void OnCreated() override
    {
        // The lambdas read name() when they run, not when they are registered, so a copy renamed
        // later reports its new name.
        RegisterMethod("Say", [this](const MessageArg& a) { journal.push_back(name() + ".say:" + ArgText(a)); });
        RegisterMethod("Count", [this] { journal.push_back(name() + ".count"); });
    }
};

// The world's side of the pointer: owns the whole screen, below the UI.
class Scenery : public Component, public PointerDownHandler, public PointerClickHandler {
public:
    void OnPointerPressed(PointerEventData&) override { journal.push_back("scenery.pressed"); }
    void OnPointerClicked(PointerEventData&) override { journal.push_back("scenery.clicked"); }
};

class WholeScreenRaycaster : public PointerRaycaster {
public:
    int priority() const override { return 0; }
    SceneObject* Raycast(Vector2) override { return target.Get(); }
    Ref<SceneObject> target;
};

// As the flight arrows: held while pressed, let go on release or when the finger slides off.
class HoldButton : public Component, public PointerDownHandler, public PointerUpHandler, public PointerExitHandler {
public:
    bool held = false;
    // held turns true here alone, so after an exit the button stays let go until another press
    // arrives.
    void OnPointerPressed(PointerEventData&) override { held = true; }
    void OnPointerReleased(PointerEventData&) override { held = false; }
    void OnPointerExited(PointerEventData&) override { held = false; }
};

class Labeller : public Component {
public:
    void OnFrame() override { DebugGui::Label({10, 20, 150, 20}, "FPS: 60"); }
};

void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-2f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-2f) << what;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        // The screen size is static and outlives a test, so it is set before the canvas is made
        // and put back in TearDown after tests that resize it.
        Screen::SetSize(1920, 1080);
        RegisterEngineComponents();
        // Scene files name components by a type string, so Receiver must be registered before Load
        // parses a file that uses it.
        ComponentRegistry::Register<Receiver>("Receiver");
        world.SetFixedDeltaTime(0.1f);
        scene = &world.CreateScene("Test");
        events = &EventSystem::Install(world);
        canvas = world.CreateObject("Canvas")->AddComponent<Canvas>();
    }
    void TearDown() override { Screen::SetSize(1920, 1080); }

    // A UI element with its rectangle; extra components are added by the caller.
    RectTransform* Element(const std::string& name, SceneObject* parent, Vector2 aMin, Vector2 aMax, Vector2 pivot,
                           Vector2 pos, Vector2 size)
    {
        auto* o = world.CreateObject(name, parent ? parent : canvas->object());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchorMin(aMin);
        rt->SetAnchorMax(aMax);
        rt->SetPivot(pivot);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    RectTransform* Centered(const std::string& name, Vector2 pos, Vector2 size, SceneObject* parent = nullptr)
    {
        // Anchors and pivot all sit in the middle, so pos is the offset of the element's centre
        // from its parent's centre: {0, 0} under the full-screen canvas is (960, 540).
        return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }

    void Tap(Vector2 at)
    {
        // Down and up are both queued before a single step, which has to deliver the pair for a
        // click to come out.
        Input::PointerDown(0, at);
        Input::PointerUp(0, at);
        world.Step();
    }

    // Parses and attaches, as a scene load does.
    std::vector<SceneObject*> Load(const std::string& text)
    {
        SceneFileContent c = SceneFile::Parse(text, "ui.json");
        EXPECT_TRUE(c.ok());
        // The plain pointers are gathered before the move, since c.roots gives its objects up to
        // the world; they stay usable while the world keeps the objects.
        std::vector<SceneObject*> roots;
        for (auto& r : c.roots)
            roots.push_back(r.get());
        world.AttachRoots(*scene, std::move(c.roots));
        return roots;
    }

    World world;
    Scene* scene = nullptr;
    EventSystem* events = nullptr;
    Canvas* canvas = nullptr;
};

// ---------------------------------------------------------------- rich text

TEST(RichText, TagsMakeRunsAndBadInputStaysText)
{
    const Color white = Color::White();
    const Color blue{0, 0, 1, 1};
    const Color red{1, 0, 0, 1};
    const TextStyle base{50, white, false};
    auto run = [](std::string t, float size, Color c, bool bold = false) { return TextRun{std::move(t), size, c, bold, false}; };
    // A line break is a run without text whose last field is true; it still carries a size,
    // because the height of an empty line depends on it.
    auto br = [](float size, Color c = Color::White()) { return TextRun{"", size, c, false, true}; };

    struct Case {
        std::string text;
        std::vector<TextRun> runs;
    };
    // Percentages are taken of the base size: 60% of 50 is 30, and 100% brings it back to 50, also
    // for the break that follows. A closing tag ends its own style whatever the nesting, so where
    // b closes before color, y stays red but is no longer bold. An opening tag with an unreadable
    // value is kept as text, while its closing tag vanishes as a stray one.
    const Case cases[] = {
        // The four tags as the game's texts use them.
        {"<b>Plimbo</b><br>", {run("Plimbo", 50, white, true), br(50)}},
        {"<size=60%>Game Art<size=100%><br>Ann", {run("Game Art", 30, white), br(50), run("Ann", 50, white)}},
        {"<size=20>small</size>big", {run("small", 20, white), run("big", 50, white)}},
        {"Read our <color=blue> Terms</color>.", {run("Read our ", 50, white), run(" Terms", 50, blue), run(".", 50, white)}},
        {"<COLOR=#FF0000>r</color><color=\"#0000FFFF\">b", {run("r", 50, red), run("b", 50, blue)}},
        {"<b><color=red>x</b>y</color>z", {run("x", 50, red, true), run("y", 50, red), run("z", 50, white)}},
        {"one\ntwo<br/>three", {run("one", 50, white), br(50), run("two", 50, white), br(50), run("three", 50, white)}},
        // Unknown tags and unreadable values are shown; stray closings and open tags are tolerated.
        {"<i>it</i>", {run("<i>it</i>", 50, white)}},
        {"</b></size></color>plain<b>bold", {run("plain", 50, white), run("bold", 50, white, true)}},
        {"<size=abc>x</size>", {run("<size=abc>x", 50, white)}},
        {"<size=-5>x", {run("<size=-5>x", 50, white)}},
        {"<color=blurple>x</color>", {run("<color=blurple>x", 50, white)}},
        {"a < b <b>c", {run("a < b ", 50, white), run("c", 50, white, true)}},
        {"<b unclosed", {run("<b unclosed", 50, white)}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseRichText(c.text, base), c.runs) << c.text;

    // With rich text off every tag is text; line ends still break.
    EXPECT_EQ(ParseRichText("<b>x</b>\ny", base, false),
              (std::vector<TextRun>{run("<b>x</b>", 50, white), br(50), run("y", 50, white)}));
}

TEST(RichText, HeadlessMetricsCountCharactersAndTallestRunPerLine)
{
    const TextStyle base{10, Color::White(), false};
    struct Case {
        std::string text;
        float spacing;
        Vector2 size;
    };
    const Case cases[] = {
        {"", 1, {0, 0}},
        {"abcd", 1, {4 * 5.5f, 12}},
        {"<size=200%>ab</size><br>c", 1, {2 * 11.f, 24 + 12}}, // a line is as high as its largest run
        {"x<br>", 1, {5.5f, 24}},                              // a closing break opens an empty line
        {"a<br><br>b", 2, {5.5f, 3 * 24}},                     // spacing 2 doubles every line
        {"\xC3\xA9t\xC3\xA9", 1, {3 * 5.5f, 12}},              // UTF-8: three characters, five bytes
    };
    for (const auto& c : cases) {
        Vector2 m = MeasureTextRuns(ParseRichText(c.text, base), c.spacing);
        EXPECT_FLOAT_EQ(m.x, c.size.x) << c.text;
        EXPECT_FLOAT_EQ(m.y, c.size.y) << c.text;
    }
}

TEST_F(UiTest, TextBoundsFollowAlignmentInsideTheRectangle)
{
    auto* rt = Centered("label", {0, 0}, {400, 200});
    auto* text = rt->object()->AddComponent<Text>();
    text->fontSize = 20;
    text->text = "<b>Title</b><br>name"; // 5 x 11 = 55 wide, 2 lines of 24
    EXPECT_FLOAT_EQ(text->preferredWidth(), 55);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 48);

    // Bounds are measured about the pivot in the rectangle's middle: 400 by 200 spans -200 to 200
    // and -100 to 100. Upper left, the alignment when none is set, puts the centre half of 55 in
    // from the left and half of 48 down from the top.
    Bounds upperLeft = text->textBounds();
    EXPECT_FLOAT_EQ(upperLeft.center.x, -200 + 27.5f);
    EXPECT_FLOAT_EQ(upperLeft.center.y, 100 - 24);
    text->alignment = TextAnchor::LowerRight;
    EXPECT_FLOAT_EQ(text->textBounds().center.x, 200 - 27.5f);
    EXPECT_FLOAT_EQ(text->textBounds().center.y, -100 + 24);

    // Changing the text is seen at once (the runs are cached by the text and its style).
    text->text = "ab";
    text->fontSize = 10;
    // Two characters at size 10 are 2 x 5.5 = 11; stale runs would still give 55.
    EXPECT_FLOAT_EQ(text->preferredWidth(), 11);
    EXPECT_EQ(text->runs().size(), 1u);
}

// ---------------------------------------------------------------- rectangles

TEST_F(UiTest, RectanglesFromAnchorsAndPivotAtFullHd)
{
    struct Case {
        const char* name;
        Vector2 aMin, aMax, pivot, pos, size;
        Rect screen;
    };
    // Top right corner: the pivot lands at 1920 - 102 and 1080 - 92, which is (1818, 988), and is
    // the element's own top right, so the lower left is (1718, 938). Stretched: the size is added
    // to the span between the anchors, 1920 - 20 = 1900. Pivot outside: -0.25 of 400 puts the left
    // edge 100 to the right of 960.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {910, 515, 100, 50}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-102, -92}, {100, 50}, {1718, 938, 100, 50}},
        {"stretched less margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {10, 20, 1900, 1040}},
        {"bottom left", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {200, 100}, {30, 40, 200, 100}},
        {"pivot outside the rectangle", {0.5f, 0}, {0.5f, 0}, {-0.25f, 0}, {0, 10}, {400, 100}, {1060, 10, 400, 100}},
        {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {960, 0, 960, 1080}},
    };
    for (const auto& c : cases) {
        auto* rt = Element(c.name, nullptr, c.aMin, c.aMax, c.pivot, c.pos, c.size);
        ExpectRect(rt->GetScreenRect(), c.screen, c.name);
        // Overlay canvases live in screen pixels: the world rectangle is the same one.
        ExpectRect(rt->GetWorldRect(), c.screen, c.name);
    }

    // A child is placed in its parent's rectangle, and scaled about its own pivot.
    auto* parent = Element("parent", nullptr, {0, 0}, {0, 0}, {0, 0}, {30, 40}, {200, 100});
    // The parent's bottom right is (230, 40), the middle of the 20 by 20 child, so it starts at
    // (220, 30). Scaled by 2 it grows to 40 by 40 about that same point and starts at (210, 20),
    // while rect() stays unscaled.
    auto* corner = Element("corner", parent->object(), {1, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    ExpectRect(corner->GetScreenRect(), {220, 30, 20, 20}, "child at the parent's bottom right");
    corner->transform().SetLocalScale({2, 2, 1});
    ExpectRect(corner->GetScreenRect(), {210, 20, 40, 40}, "scaled child");
    ExpectRect(corner->rect(), {-10, -10, 20, 20}, "own rectangle, about the pivot");

    // A strip along the top edge set through its offsets, 50 high.
    auto* strip = Element("strip", nullptr, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {100, 100});
    // Offsets are the distances of the two corners from their anchors; setting both replaces the
    // 100 by 100 given above. The size is the maximum less the minimum: 0 - (-50) = 50 in height.
    strip->SetOffsetMin({0, -50});
    strip->SetOffsetMax({0, 0});
    ExpectRect(strip->GetScreenRect(), {0, 1030, 1920, 50}, "top strip");
    EXPECT_EQ(strip->sizeDelta(), (Vector2{0, 50}));

    // Scaling with the screen from 800 x 600, width and height matched half and half.
    canvas->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    // The width ratio is 2.4 and the height ratio 1.8; an even match is their geometric mean, the
    // root of 4.32, about 2.08. Positions and sizes are both multiplied by it.
    const float f = std::sqrt(1920.f / 800.f * 1080.f / 600.f);
    EXPECT_NEAR(canvas->scaleFactor(), f, 1e-4f);
    ExpectRect(parent->GetScreenRect(), {30 * f, 40 * f, 200 * f, 100 * f}, "scaled canvas");
    canvas->referenceResolution = {0, 600}; // a content slip: no scaling rather than a division by zero
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
}

TEST_F(UiTest, TransformAndRectangleAgree)
{
    world.Step(); // the canvas object now sits at the screen's centre
    EXPECT_EQ(canvas->transform().position(), (Vector3{960, 540, 0}));
    auto* button = Centered("button", {0, 0}, {100, 50});
    auto* corner = Element("corner", nullptr, {1, 1}, {1, 1}, {1, 1}, {-102, -92}, {100, 50});
    EXPECT_EQ(button->transform().position(), (Vector3{960, 540, 0}));

    // Game code moving the Transform moves the element; setting the position moves the Transform.
    button->transform().SetLocalPosition({100, 0, 0});
    // Anchor and pivot are centred and the parent's Transform is at the screen's centre, so local
    // and anchored position are the same numbers here; for the corner element further down they
    // differ.
    EXPECT_EQ(button->anchoredPosition(), (Vector2{100, 0}));
    ExpectRect(button->GetScreenRect(), {1010, 515, 100, 50}, "moved by its Transform");
    button->SetAnchoredPosition({-50, 10});
    EXPECT_EQ(button->transform().localPosition(), (Vector3{-50, 10, 0}));

    // A smaller window: the corner stays anchored to the corner, the Transform follows next frame.
    Screen::SetSize(1280, 720);
    // The rectangle follows the new screen size without waiting for a step: 1280 - 102 - 100 =
    // 1078 and 720 - 92 - 50 = 578.
    ExpectRect(corner->GetScreenRect(), {1078, 578, 100, 50}, "after a resize");
    world.Step();
    // The Transform measures from the canvas centre, (640, 360) now, to the pivot, giving (538,
    // 268); the anchored position measures from the corner and has not changed.
    EXPECT_EQ(corner->transform().localPosition(), (Vector3{640 - 102, 360 - 92, 0}));
    EXPECT_EQ(corner->anchoredPosition(), (Vector2{-102, -92}));
    Screen::SetSize(1920, 1080);
    world.Step();

    // A copy made at a place lands with its pivot there; re-parenting keeping the world place keeps
    // the screen place.
    SceneObject* copy = world.Instantiate(*button->object(), {1500, 300, 0}, Quaternion::Identity(), canvas->object());
    // The pivot is the middle of the 100 by 50 copy, so placed at (1500, 300) it starts at (1450,
    // 275).
    ExpectRect(copy->GetComponent<RectTransform>()->GetScreenRect(), {1450, 275, 100, 50}, "copy at a place");
    SceneObject* plain = world.Instantiate(*button->object(), canvas->object());
    ExpectRect(plain->GetComponent<RectTransform>()->GetScreenRect(), button->GetScreenRect(), "plain copy");
    auto* panel = Element("panel", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300});
    Rect before = corner->GetScreenRect();
    // The anchor now refers to the panel's corner instead of the screen's, so the anchored
    // position has to be recomputed for the rectangle to stay put.
    corner->transform().SetParent(&panel->transform(), true);
    ExpectRect(corner->GetScreenRect(), before, "re-parented, world place kept");
}

TEST_F(UiTest, CopiesOfAFileTemplateLandWherePlaced)
{
    // As a slot screen makes its buttons: copies at world places, then under a canvas keeping them.
    // The file gives the anchored position only; its Transform says nothing about it.
    ContentError error;
    auto slot = SceneFile::ParseTemplate(R"({"object": {"id": 1, "name": "CreateBtn", "components": [
        {"type": "RectTransform", "id": 2, "anchoredPosition": [300, 0], "sizeDelta": [100, 40]},
        {"type": "Image", "id": 3}]}})",
                                         "CreateBtn.json", &error);
    ASSERT_NE(slot, nullptr) << error.Text();

    SceneObject* plain = world.Instantiate(*slot, canvas->object());
    // The file gives neither anchors nor pivot, and the numbers rely on both being centred by
    // default: 960 + 300 - 50 = 1210 and 540 - 20 = 520.
    ExpectRect(plain->GetComponent<RectTransform>()->GetScreenRect(), {1210, 520, 100, 40}, "at its anchored position");

    SceneObject* placed = world.Instantiate(*slot, {400, 200, 0}, Quaternion::Identity());
    // The copy was made without a parent, so its world position (400, 200) is what counts when it
    // joins the canvas; the 300 from the file must not pull it away. The anchored position is then
    // rewritten as the distance from the centre, (-560, -340).
    placed->transform().SetParent(&canvas->transform(), true);
    placed->transform().SetLocalScale({1, 1, 1});
    ExpectRect(placed->GetComponent<RectTransform>()->GetScreenRect(), {350, 180, 100, 40}, "where it was placed");
    EXPECT_EQ(placed->GetComponent<RectTransform>()->anchoredPosition(), (Vector2{400 - 960, 200 - 540}));
}

TEST_F(UiTest, CameraCanvasMapsToTheCameraPlane)
{
    auto* camObject = world.CreateObject("Main Camera");
    camObject->transform().SetPosition({2, 1, -10});
    auto* cam = camObject->AddComponent<Camera>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    // With the camera at z -10, a distance of 10 puts the canvas plane at z 0, centred on the
    // camera's x 2 and y 1.
    canvas->planeDistance = 10;
    auto* rt = Centered("panel", {0, 0}, {108, 54}); // 108 pixels per world unit at size 5
    world.Step();

    ExpectRect(rt->GetScreenRect(), {906, 513, 108, 54}, "camera canvas on screen");
    // At 108 pixels per unit the panel is 1 by 0.5 units about (2, 1), so it starts at (1.5,
    // 0.75).
    ExpectRect(rt->GetWorldRect(), {1.5f, 0.75f, 1, 0.5f}, "camera canvas in the world");
    EXPECT_NEAR(canvas->transform().position().z, 0, 1e-4f);
    EXPECT_NEAR(rt->transform().position().x, 2, 1e-4f);

    // World canvas: its object's Transform places it, 100 canvas units per world unit.
    auto* worldCanvasObject = world.CreateObject("Window");
    auto* worldCanvas = worldCanvasObject->AddComponent<Canvas>();
    worldCanvas->renderMode = RenderMode::WorldSpace;
    auto* worldRect = worldCanvasObject->AddComponent<RectTransform>();
    // 200 by 100 at scale 0.01 is 2 by 1 units. The pivot lies a quarter of the width left of the
    // rectangle, so the left edge is 0.5 right of the object's x 2, and on screen 54 pixels right
    // of the centre.
    worldRect->SetSizeDelta({200, 100});
    worldRect->SetPivot({-0.25f, 0});
    worldCanvasObject->transform().SetPosition({2, 1, 0});
    worldCanvasObject->transform().SetLocalScale({0.01f, 0.01f, 1});
    ExpectRect(worldRect->GetWorldRect(), {2.5f, 1, 2, 1}, "world canvas");
    ExpectRect(worldRect->GetScreenRect(), {960 + 0.5f * 108, 540, 216, 108}, "world canvas on screen");
}

// ---------------------------------------------------------------- pointer

TEST_F(UiTest, UiTakesThePointerBeforeTheWorld)
{
    auto* scenery = world.CreateObject("scenery");
    scenery->AddComponent<Scenery>();
    WholeScreenRaycaster worldRays;
    worldRays.target = scenery;
    // The raycaster belongs to this test and dies before the fixture's event system, hence the
    // matching removal at the end.
    events->AddRaycaster(worldRays);

    auto* ok = Centered("ok", {0, 0}, {100, 50});
    ok->object()->AddComponent<Image>();
    auto* button = ok->object()->AddComponent<Button>();
    button->onClick.AddListener([] { journal.push_back("ok.click"); });
    auto* label = Element("label", ok->object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    label->object()->AddComponent<Text>()->text = "OK";

    Tap({960, 540}); // on the label: the button above it takes the click
    // Outside the button, whose rectangle starts at (910, 515), so the pointer falls through to
    // the scenery.
    Tap({100, 100});
    EXPECT_EQ(journal, (std::vector<std::string>{"ok.click", "scenery.pressed", "scenery.clicked"}));

    // A panel over the screen passes pointers through until it is a raycast target; then it
    // swallows them, handler or not.
    auto* panel = Element("panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* shade = panel->object()->AddComponent<Image>();
    shade->raycastTarget = false;
    journal.clear();
    Tap({960, 540});
    shade->raycastTarget = true;
    Tap({960, 540});
    Tap({100, 100});
    // Three taps and one entry: the first reached the button through the shade, the other two
    // stopped at it, so neither the button nor the scenery saw them.
    EXPECT_EQ(journal, (std::vector<std::string>{"ok.click"}));

    // Not interactable: pressed, not clicked.
    panel->object()->SetActive(false);
    button->interactable = false;
    journal.clear();
    Tap({960, 540});
    // Empty also means that the scenery got nothing: a button that cannot be clicked still covers
    // the world behind it.
    EXPECT_TRUE(journal.empty());
    events->RemoveRaycaster(worldRays);
}

TEST_F(UiTest, DownUpAndExitReachTheElement)
{
    auto* up = Centered("up", {0, 0}, {100, 100});
    auto* image = up->object()->AddComponent<Image>();
    // HoldButton and Button share one object, and both must get the same pointer events.
    auto* arrow = up->object()->AddComponent<HoldButton>();
    auto* button = up->object()->AddComponent<Button>();

    Input::PointerDown(0, {960, 540});
    world.Step();
    EXPECT_TRUE(arrow->held);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed);
    EXPECT_EQ(image->stateTint(), button->pressedColor);
    Input::PointerMove(0, {1500, 540}); // slides off: exit
    world.Step();
    EXPECT_FALSE(arrow->held);
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Normal);
    Input::PointerMove(0, {960, 540});
    world.Step();
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Pressed) << "back on, still held";
    Input::PointerUp(0, {960, 540});
    world.Step();
    EXPECT_EQ(button->currentSelectionState(), SelectionState::Normal);
    button->interactable = false;
    // interactable is a plain field, so the tint is looked at after a step in which the button can
    // follow it.
    world.Step();
    EXPECT_EQ(image->stateTint(), button->disabledColor);
}

TEST_F(UiTest, TopmostGraphicWinsAcrossSiblingsChildrenAndCanvases)
{
    auto* back = Centered("back", {0, 0}, {400, 400});
    back->object()->AddComponent<Image>();
    auto* front = Centered("front", {0, 0}, {200, 200});
    front->object()->AddComponent<Image>();
    auto* child = Centered("child", {0, 0}, {50, 50}, back->object()); // under `front`: a later sibling of its parent
    child->object()->AddComponent<Image>();
    auto hit = [](Vector2 p) {
        Graphic* g = UiRaycaster::RaycastGraphic(p);
        return g ? g->name() : std::string("none");
    };
    // A later sibling lies over the earlier one and its children alike, so front wins over child
    // though child is deeper in the tree. At x 800 front, which starts at 860, is missed and back,
    // which starts at 760, is hit.
    EXPECT_EQ(hit({960, 540}), "front");
    EXPECT_EQ(hit({800, 540}), "back");
    EXPECT_EQ(hit({10, 10}), "none");
    front->object()->SetActive(false);
    EXPECT_EQ(hit({960, 540}), "child");

    // Another canvas: a higher sorting order is on top whatever the enabling order; a camera
    // canvas is below every overlay one.
    auto* top = world.CreateObject("Top")->AddComponent<Canvas>();
    auto* topImage = Centered("popup", {0, 0}, {100, 100}, top->object());
    topImage->object()->AddComponent<Image>();
    EXPECT_EQ(hit({960, 540}), "popup") << "same order, enabled later";
    top->sortingOrder = -1;
    EXPECT_EQ(hit({960, 540}), "child");
    auto* camObject = world.CreateObject("cam");
    camObject->transform().SetPosition({0, 0, -10});
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camObject->AddComponent<Camera>();
    // The popup's canvas still has order -1, so it is the render mode and not the order that
    // decides between overlay and camera canvases.
    EXPECT_EQ(hit({960, 540}), "popup");
    top->SetEnabled(false);
    EXPECT_EQ(hit({960, 540}), "child");

    std::vector<UiDrawItem> draw;
    CollectUiDrawList(draw);
    // The list runs back to front. The inactive front and the popup on its disabled canvas are
    // left out, leaving back and its child.
    ASSERT_EQ(draw.size(), 2u);
    EXPECT_EQ(draw[0].graphic->name(), "back");
    EXPECT_EQ(draw[1].graphic->name(), "child");
    ExpectRect(draw[1].screenRect, {935, 515, 50, 50}, "draw rect");
}

TEST_F(UiTest, ButtonListenersFromTheSceneAndAtRunTime)
{
    LogCapture log;
    auto roots = Load(R"({"objects": [
      {"id": 1, "name": "Home", "components": [{"type": "Receiver", "id": 2}]},
      {"id": 3, "name": "Canvas", "components": [{"type": "Canvas", "id": 4}], "children": [
        {"id": 5, "name": "Settings", "components": [
          {"type": "RectTransform", "id": 6, "sizeDelta": [200, 80]},
          {"type": "Image", "id": 7},
          {"type": "Receiver", "id": 9},
          {"type": "Button", "id": 8, "onClick": [
            {"target": {"ref": 2}, "method": "Say", "argument": "open settings"},
            {"target": {"ref": 5}, "method": "Count"},
            {"target": {"ref": 2}},
            {"target": {"ref": 99}, "method": "Say"}]}]}]}]})");
    // One call has no method and one points at id 99, which is no object in the file; both are
    // dropped and the other two kept.
    EXPECT_EQ(log.Count("ui.json"), 2) << "the two unusable calls, one line each";
    auto* button = roots[1]->transform().Find("Settings")->object()->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->onClick.GetPersistentEventCount(), 2);

    int a = button->onClick.AddListener([] { journal.push_back("a"); });
    button->onClick.AddListener([] { journal.push_back("b"); });
    Tap({960, 540});
    // The scene's calls run before the run-time listeners, each group in the order given. Count
    // was bound to object 5, not to a component, and still found the Receiver on it.
    EXPECT_EQ(journal, (std::vector<std::string>{"Home.say:open settings", "Settings.count", "a", "b"}));

    journal.clear();
    EXPECT_TRUE(button->onClick.RemoveListener(a));
    EXPECT_FALSE(button->onClick.RemoveListener(a));
    button->onClick.Invoke();
    // This drops the run-time listeners; the scene's calls stay, so the last Invoke still gives
    // two entries.
    button->onClick.RemoveAllListeners();
    button->onClick.Invoke();
    EXPECT_EQ(journal, (std::vector<std::string>{"Home.say:open settings", "Settings.count", "b",
                                                 "Home.say:open settings", "Settings.count"}));

    // A copy keeps the scene's calls (those to its own object now reach the copy), not the run-time ones.
    button->onClick.AddListener([] { journal.push_back("original only"); });
    SceneObject* copy = world.Instantiate(*button->object(), roots[1]);
    // Renamed so that the journal shows which object the second call reached; Home lies outside
    // the copied object, so the first call keeps its target.
    copy->SetName("Copy");
    journal.clear();
    copy->GetComponent<Button>()->onClick.Invoke();
    EXPECT_EQ(journal, (std::vector<std::string>{"Home.say:open settings", "Copy.count"}));
}

TEST(UIEvent, ListenersChangingTheListWhileItRuns)
{
    LogCapture log;
    UIEvent<int> e;
    std::vector<std::string> seen;
    // Declared first because the lambda captures it by reference and reads it when invoked, by
    // which time AddListener has returned the number.
    int self = 0;
    self = e.AddListener([&](int v) {
        seen.push_back("once " + std::to_string(v));
        e.RemoveListener(self);
        e.AddListener([&](int w) { seen.push_back("late " + std::to_string(w)); });
    });
    e.AddListener([](int) { throw std::runtime_error("boom"); });
    e.AddListener([&](int v) { seen.push_back("last " + std::to_string(v)); });
    // First pass: the first listener runs, removes itself and adds the late one, which has to
    // wait; the throwing one is logged; the last one runs. Second pass: the throwing one, the last
    // one, then the late one at the end. Those three are the listeners that remain.
    e.Invoke(1);
    e.Invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"once 1", "last 1", "last 2", "late 2"}));
    EXPECT_EQ(log.Count("boom"), 2) << "a throwing listener is logged and the others still run";
    EXPECT_EQ(e.listenerCount(), 3);
}

// ---------------------------------------------------------------- toggles

TEST_F(UiTest, ToggleReportsOnlyRealChanges)
{
    auto* rt = Centered("toggle", {0, 0}, {50, 50});
    rt->object()->AddComponent<Image>();
    auto* check = Centered("check", {0, 0}, {40, 40}, rt->object())->object()->AddComponent<Image>();
    auto* receiver = world.CreateObject("Consent")->AddComponent<Receiver>();
    auto* toggle = rt->object()->AddComponent<Toggle>();
    toggle->graphic = check;
    toggle->onValueChanged.persistentCalls.push_back({receiver, "Say", {}}); // gets the value as 0/1
    toggle->onValueChanged.AddListener([](bool on) { journal.push_back(on ? "on" : "off"); });

    // The first call is a change and is reported; the repeat is none, and the quiet switch back to
    // off updates the check mark without an event.
    toggle->SetIsOn(true);
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FLOAT_EQ(check->stateAlpha(), 0);
    toggle->SetIsOn(false);
    Tap({960, 540});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FLOAT_EQ(check->stateAlpha(), 1);
    // A change writes two entries, the persistent call before the listener. The two real changes
    // are the first SetIsOn and the tap.
    EXPECT_EQ(journal, (std::vector<std::string>{"Consent.say:1", "on", "Consent.say:1", "on"}));
}

TEST_F(UiTest, ToggleGroupKeepsOneOn)
{
    auto* group = world.CreateObject("Group")->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        auto* rt = Centered("t" + std::to_string(i), {-200.f + 200.f * static_cast<float>(i), 0}, {50, 50});
        rt->object()->AddComponent<Image>();
        auto* t = rt->object()->AddComponent<Toggle>();
        t->SetGroup(group);
        // The pointer is captured by value, as the loop's variable is gone by the time the
        // listener runs.
        t->onValueChanged.AddListener([t](bool on) { journal.push_back(t->name() + (on ? ".on" : ".off")); });
        toggles.push_back(t);
    }
    world.Step(); // the group starts: none was on, so the first is
    EXPECT_EQ(journal, (std::vector<std::string>{"t0.on"}));

    journal.clear();
    Tap({960 + 200, 540});
    toggles[2]->SetIsOn(false); // the only one on: refused, silently
    Tap({960 + 200, 540});      // a click on it: the same
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_EQ(group->activeToggles(), (std::vector<Toggle*>{toggles[2]}));
    // The toggle that gives way reports off before the new one reports on.
    EXPECT_EQ(journal, (std::vector<std::string>{"t0.off", "t2.on"}));

    group->allowSwitchOff = true;
    journal.clear();
    toggles[2]->SetIsOn(false);
    EXPECT_FALSE(group->anyTogglesOn());
    // A toggle leaving the group is free again.
    toggles[1]->SetIsOn(true);
    // t1 leaves while it is on, so t0 going on below does not switch it off and no t1.off is
    // written.
    toggles[1]->SetGroup(nullptr);
    group->allowSwitchOff = false;
    toggles[0]->SetIsOn(true);
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_EQ(journal, (std::vector<std::string>{"t2.off", "t1.on", "t0.on"}));
}

// ---------------------------------------------------------------- slider and input

TEST_F(UiTest, SliderClampsRoundsAndFollowsThePointer)
{
    auto* rt = Centered("slider", {0, 0}, {400, 50}); // x 760 .. 1160 on screen
    auto* slider = rt->object()->AddComponent<Slider>();
    rt->object()->AddComponent<Image>();
    auto* fill = Element("fill", rt->object(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    slider->fillRect = fill;

    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The ends may come in either order: with 5 and 1, 0 goes to 1 and 9 to 5. With an end of 3.2,
    // whole numbers give 3 for 3.4 and not the end itself. A NaN compares false with both ends, so
    // it needs a rule of its own: the minimum.
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1}, {0, 1, false, -2, 0},  {0, 10, true, 3.4f, 3},
        {0, 10, true, 3.6f, 4},      {0, 10, true, 12, 10},  {5, 1, false, 0, 1},    {5, 1, false, 9, 5},
        {0.5f, 3.2f, true, 3.4f, 3}, {2, 4, false, nan, 2},
    };
    for (const auto& c : cases) {
        slider->minValue = c.min;
        slider->maxValue = c.max;
        slider->wholeNumbers = c.whole;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
    }

    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    // The cases above left a value of 2; it goes back to 0 before the listener is added, so the
    // journal starts from a known state.
    slider->SetValueWithoutNotify(0);
    slider->onValueChanged.AddListener([](float v) { journal.push_back(std::to_string(static_cast<int>(v))); });
    slider->SetValue(0); // no change, no event
    // (880 - 760) / 400 = 0.3, which is 3 of 10; the fill shows it by its right anchor.
    Input::PointerDown(0, {880, 540}); // 0.3 of the way
    world.Step();
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.3f);
    // (883 - 760) / 400 x 10 = 3.075, which rounds to the value already set.
    Input::PointerMove(0, {883, 540}); // still rounds to 3: no event
    Input::PointerMove(0, {2000, 540}); // past the end: the maximum
    Input::PointerUp(0, {2000, 540});
    world.Step();
    EXPECT_EQ(journal, (std::vector<std::string>{"3", "10"}));
    ExpectRect(fill->GetScreenRect(), {760, 515, 400, 50}, "a full fill covers the slider");
}

TEST_F(UiTest, InputFieldTakesKeyboardTextWithinItsLimit)
{
    auto* rt = Centered("feedback", {0, 0}, {400, 50});
    rt->object()->AddComponent<Image>();
    auto* label = Centered("label", {0, 0}, {400, 50}, rt->object())->object()->AddComponent<Text>();
    auto* hint = Centered("hint", {0, 0}, {400, 50}, rt->object())->object()->AddComponent<Text>();
    auto* field = rt->object()->AddComponent<InputField>();
    field->textComponent = label;
    field->placeholder = hint;
    field->characterLimit = 5;
    field->onValueChanged.AddListener([](std::string t) { journal.push_back("changed:" + t); });
    field->onEndEdit.AddListener([](std::string t) { journal.push_back("end:" + t); });
    world.Step();
    EXPECT_FLOAT_EQ(hint->stateAlpha(), 1);

    Tap({960, 540});
    EXPECT_TRUE(field->isFocused());
    // Text from the keyboard sets the value, reports the change and then the end of the edit, and
    // drops the focus. What is kept here is five characters in six bytes.
    field->SetTextFromKeyboard("h\xC3\xA9llo world"); // cut after five characters, not five bytes
    EXPECT_FALSE(field->isFocused());
    field->SetTextFromKeyboard("h\xC3\xA9llo"); // the same text: the edit ends, nothing changed
    EXPECT_EQ(label->text, "h\xC3\xA9llo");
    EXPECT_FLOAT_EQ(hint->stateAlpha(), 0);
    field->interactable = false;
    // A field that is not interactable takes nothing and reports nothing, not even an end.
    field->SetTextFromKeyboard("ignored");
    EXPECT_EQ(journal, (std::vector<std::string>{"changed:h\xC3\xA9llo", "end:h\xC3\xA9llo", "end:h\xC3\xA9llo"}));
}

// ---------------------------------------------------------------- layout and labels

TEST_F(UiTest, HorizontalLayoutOfThreeChildren)
{
    // Anchor and pivot at the bottom centre put the row at x 960 - 200 = 760, from y 10 to 110.
    auto* row = Element("Background", nullptr, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {400, 100});
    auto* layout = row->object()->AddComponent<HorizontalLayoutGroup>();
    layout->padding = {10, 10, 5, 5};
    layout->spacing = 10;
    layout->childAlignment = TextAnchor::MiddleCenter;
    layout->childForceExpandWidth = false;
    std::vector<RectTransform*> icons;
    for (int i = 0; i < 4; ++i)
        icons.push_back(Element("icon" + std::to_string(i), row->object(), {0.5f, 0.5f}, {0.5f, 0.5f},
                                {0.5f, 0.5f}, {0, 0}, {50, 50}));
    icons[3]->object()->SetActive(false); // left out
    layout->Layout();

    // Row from x 760: inner 380 wide, three 50s and two gaps of 10 = 170, centred: starts at 115.
    ExpectRect(icons[0]->GetScreenRect(), {760 + 115, 10 + 25, 50, 50}, "first");
    ExpectRect(icons[1]->GetScreenRect(), {760 + 175, 35, 50, 50}, "second");
    ExpectRect(icons[2]->GetScreenRect(), {760 + 235, 35, 50, 50}, "third");

    // Widths controlled and forced to expand: the inner width shared out, heights filled.
    layout->childControlWidth = true;
    layout->childControlHeight = true;
    layout->childForceExpandWidth = true;
    world.Step(); // laid out late in the frame
    // 380 less two gaps of 10 is 360, shared by three as 120. The third starts two strides of 130
    // in, at 770 + 260.
    ExpectRect(icons[0]->GetScreenRect(), {770, 15, 120, 90}, "first, expanded");
    ExpectRect(icons[2]->GetScreenRect(), {770 + 260, 15, 120, 90}, "third, expanded");
}

TEST_F(UiTest, DebugLabelsLastOneFrame)
{
    auto* labeller = world.CreateObject("SceneManager_OLD")->AddComponent<Labeller>();
    world.Step();
    ASSERT_EQ(DebugGui::Labels().size(), 1u);
    EXPECT_EQ(DebugGui::Labels()[0].text, "FPS: 60");
    EXPECT_EQ(DebugGui::Labels()[0].screen, (Rect{10, 20, 150, 20}));
    // Disabled, the component no longer asks for its label in OnFrame, so the next step leaves the
    // list empty.
    labeller->SetEnabled(false);
    world.Step();
    EXPECT_TRUE(DebugGui::Labels().empty());
}

} // namespace
