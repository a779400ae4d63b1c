#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/desktop/alert_view.h"
#include "engine/desktop/web_page_view.h"
#include "engine/desktop/desktop_audio.h"
#include "engine/desktop/desktop_front_end.h"
#include "engine/desktop/desktop_input.h"
#include "engine/desktop/desktop_painter.h"
#include "engine/desktop/desktop_text.h"
#include "engine/desktop/draw_order.h"
#include "engine/headless/runner.h"
#include "engine/input/input.h"
#include "engine/register/register_engine.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/services/main_thread.h"
#include "engine/services/native.h"
#include "engine/ui/canvas.h"
#include "engine/ui/debug_gui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

std::vector<Input::Event> Drain();
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0);

// No display and no sound card here: SDL reads these when it starts. The window renderer is SDL's
// software one: the GL drivers of a machine without a display keep allocations past SDL_Quit.
void UseHeadlessDrivers()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

constexpr Rgb CYAN{0, 255, 255}, RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255}, YELLOW{255, 255, 0},
    MAGENTA{255, 0, 255}, BLACK{0, 0, 0}, BACKGROUND{32, 64, 96};

// A PNG read back, addressed in screen pixels (origin bottom left) as the engine counts them.
class Picture {
public:
    explicit Picture(const std::string& file) : surface(IMG_Load(file.c_str()), SDL_FreeSurface)
    {
        if (surface)
            surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface != nullptr; }
    int width() const { return surface->w; }
    int height() const { return surface->h; }
    Rgb At(int x, int y) const
    {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + (surface->h - 1 - y) * surface->pitch;
        const std::uint8_t* p = row + x * 4;
        return {p[0], p[1], p[2]};
    }
    // The pixel under a world point, through the camera that painted the picture.
    Rgb AtWorld(const Camera& cam, float x, float y) const
    {
        Vector3 s = cam.WorldToScreenPoint({x, y, 0});
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface;
};

// A small screen (320 x 180, 18 pixels per world unit) with a camera looking at the origin, painted
// by the window's renderer and by the software surface that machines without a GPU get.
class DesktopDrawTest : public ::testing::TestWithParam<DesktopFrame> {
protected:
    void SetUp() override
    {
        UseHeadlessDrivers();
        Screen::SetSize(320, 180);
        auto* camObj = world.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->backgroundColor = Color(32 / 255.f, 64 / 255.f, 96 / 255.f);
        ASSERT_TRUE(frontEnd.Open(320, 180, "test", GetParam())) << "no offscreen window";
        ASSERT_EQ(frontEnd.rendererName() == "surface", GetParam() == DesktopFrame::Surface) << frontEnd.rendererName();
    }
    void TearDown() override { frontEnd.Close(); }

    SpriteRenderer* Plain(const char* name, Vector3 at, Vector2 size, Color color, int order = 0)
    {
        auto* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::CreateRectangle(size, color);
        r->sortingOrder = order;
        return r;
    }

    Picture Shot()
    {
        frontEnd.Draw(world);
        std::string file = (folder.path() / "shot.png").string();
        EXPECT_TRUE(frontEnd.SavePng(file));
        return Picture(file);
    }

    TempContent folder;
    World world;
    Scene& scene = world.CreateScene("Test");
    Camera* cam = nullptr;
    DesktopFrontEnd frontEnd;
};

TEST_P(DesktopDrawTest, PlainSpritesLandWhereTheCameraSeesThemInSortingOrderThenDepth)
{
    Plain("red", {-3, 0, 0}, {2, 2}, Color::Red());
    Plain("green", {-2, 0, 0}, {2, 2}, Color::Green(), 1);  // over red's right half
    Plain("blue", {3, 0, 0}, {2, 2}, Color::Blue());
    Plain("yellow", {3, 0, 1}, {3, 3}, Color(1, 1, 0));      // further away: behind blue
    auto* bar = Plain("bar", {0, -3, 0}, {3, 0.5f}, Color(1, 0, 1));
    bar->transform().SetRotation(Quaternion::Euler(0, 0, 90)); // now 0.5 wide, 3 high
    auto* hidden = Plain("hidden", {0, 3, 0}, {1, 1}, Color::White());
    hidden->SetEnabled(false);
    auto* tinted = Plain("tinted", {-6, 3, 0}, {1, 1}, Color::White());
    tinted->color = Color(0, 0, 1);

    Picture p = Shot();
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width(), 320);
    EXPECT_EQ(p.height(), 180);
    EXPECT_EQ(p.AtWorld(*cam, -3.7f, 0), RED);
    EXPECT_EQ(p.AtWorld(*cam, -2.3f, 0), GREEN);
    EXPECT_EQ(p.AtWorld(*cam, 3, 0), BLUE);
    EXPECT_EQ(p.AtWorld(*cam, 4.3f, 0.5f), YELLOW);
    EXPECT_EQ(p.AtWorld(*cam, 0, -1.8f), MAGENTA);
    EXPECT_EQ(p.AtWorld(*cam, 1.2f, -3), BACKGROUND);
    EXPECT_EQ(p.AtWorld(*cam, 0, 3), BACKGROUND);
    EXPECT_EQ(p.AtWorld(*cam, -6, 3), BLUE);
    EXPECT_EQ(p.AtWorld(*cam, 0, 0), BACKGROUND);

    // The camera moves, the sprites stay: red is now at the centre of the screen.
    cam->transform().SetPosition({-3.7f, 0, -10});
    EXPECT_EQ(Shot().At(160, 90), RED);
}

// Sprites of one texture go to SDL together only while nothing else comes between them in draw
// order: squares one over the next, textures and plain ones interleaved, each showing over the one
// before where they overlap. The second frame draws the steady pictures from copies made at their
// size and tint; it must look the same.
TEST_P(DesktopDrawTest, BatchingKeepsTheDrawOrderWhereTexturesInterleave)
{
    auto whitePixel = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->SetPixels32({{255, 255, 255, 255}});
        t->Apply();
        return t;
    };
    auto one = whitePixel(), two = whitePixel();
    struct Step {
        std::shared_ptr<Texture2D> texture; // null: a plain square
        Color color;
        float angle;
        Rgb expected;
    };
    const Step steps[] = {{one, Color::Red(), 0, RED},          {nullptr, Color::Green(), 0, GREEN},
                          {one, Color::Blue(), 0, BLUE},        {two, Color(1, 1, 0), 0, YELLOW},
                          {one, Color(1, 0, 1), 0, MAGENTA},    {nullptr, Color(0, 1, 1), 10, CYAN},
                          {one, Color::White(), 0, WHITE}};
    const int count = static_cast<int>(std::size(steps));
    // 2 units wide, 1.5 apart: each covers the right quarter of the one before.
    auto centre = [](int i) { return -6 + 1.5f * static_cast<float>(i); };
    for (int i = 0; i < count; ++i) {
        auto* r = Plain("square", {centre(i), 0, 0}, {2, 2}, Color::White(), i);
        if (steps[i].texture)
            r->sprite = Sprite::Create(steps[i].texture, {0, 0, 1, 1}, {0.5f, 0.5f}, 0.5f);
        r->color = steps[i].color;
        r->transform().SetRotation(Quaternion::Euler(0, 0, steps[i].angle));
    }
    Picture first = Shot();
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.AtWorld(*cam, centre(0) - 0.5f, 0), RED);
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(first.AtWorld(*cam, centre(i) - 0.75f, 0), steps[i].expected) << "over square " << i - 1;

    Picture second = Shot();
    ASSERT_TRUE(second.ok());
    int differ = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            differ += !(first.At(x, y) == second.At(x, y));
    EXPECT_EQ(differ, 0);
}

TEST(DesktopWindowTest, ABigScreenOnASmallDisplayShrinksTheWindowButNotTheScreen)
{
    UseHeadlessDrivers(); // the offscreen display is 1024 x 768
    TempContent folder;
    World world;
    world.CreateScene("Test");
    Screen::SetSize(1920, 1080);
    world.CreateObject("cam")->AddComponent<Camera>()->transform().SetPosition({0, 0, -10});
    auto* r = world.CreateObject("dot")->AddComponent<SpriteRenderer>();
    r->sprite = Sprite::CreateRectangle({1, 1}, Color::Red(), {0, 0}); // bottom left corner at the origin

    DesktopFrontEnd frontEnd;
    ASSERT_TRUE(frontEnd.Open(1920, 1080, "big"));
    EXPECT_EQ(frontEnd.rendererName(), "surface"); // nobody sees an offscreen window: no GPU for it
    EXPECT_EQ(frontEnd.width(), 1920);
    EXPECT_LT(frontEnd.windowWidth(), 1024);
    EXPECT_NEAR(static_cast<float>(frontEnd.windowWidth()) / frontEnd.windowHeight(), 16.f / 9, 0.01f);

    frontEnd.Draw(world);
    frontEnd.Present();
    std::string file = (folder.path() / "big.png").string();
    ASSERT_TRUE(frontEnd.SavePng(file));
    Picture p(file);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width(), 1920);
    EXPECT_EQ(p.At(965, 545), RED);   // 108 pixels per unit: the unit square right above the centre
    EXPECT_NE(p.At(955, 545), RED);

    // A click at the middle of the shrunk window is the middle of the screen.
    Input::Reset();
    SDL_Event click = Mouse(SDL_MOUSEBUTTONDOWN, frontEnd.windowWidth() / 2, frontEnd.windowHeight() / 2);
    SDL_PushEvent(&click);
    EXPECT_TRUE(frontEnd.PumpEvents());
    auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].position.x, 960, 4);
    EXPECT_NEAR(events[0].position.y, 540, 4);
    frontEnd.Close();
    Input::Reset();
}

TEST_P(DesktopDrawTest, TexturePixelsMasksLinesMeshesAndParticles)
{
    // 2 x 2 pixels, bottom row first: red, green / blue, white. One unit a pixel.
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->filterMode = FilterMode::Point;
    tex->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    tex->Apply();
    Plain("painted", {-6, 0, 0}, {1, 1}, Color::White())->sprite = Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f}, 1);

    auto* maskObj = world.CreateObject("mask");
    maskObj->transform().SetPosition({-2, 0, 0});
    maskObj->AddComponent<SpriteMask>()->sprite = Sprite::CreateRectangle({2, 2}, Color::White());
    Plain("inside", {-2, 0, 0}, {4, 1}, Color::Red())->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    Plain("outside", {-2, 0.75f, 0}, {4, 0.5f}, Color::Green(), 1)->maskInteraction =
        SpriteMaskInteraction::VisibleOutsideMask;

    auto* line = world.CreateObject("line")->AddComponent<LineRenderer>();
    line->SetPositions({{1, -3, 0}, {5, -3, 0}});
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = line->endColor = Color(1, 0, 1);

    auto* meshObj = world.CreateObject("mesh");
    meshObj->transform().SetPosition({3, 2, 0});
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
    mesh->SetUVs({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    mesh->SetTriangles({0, 2, 1, 1, 2, 3});
    meshObj->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto material = std::make_shared<Material>();
    material->mainTexture = tex;
    meshObj->AddComponent<MeshRenderer>()->sharedMaterial = material;

    auto* sparks = world.CreateObject("sparks");
    sparks->transform().SetPosition({6, -3, 0});
    auto* ps = sparks->AddComponent<ParticleSystem>();
    ps->startColor = Color(0, 1, 1);
    ps->Emit(1); // born at the system's position, one unit wide

    struct Case {
        float x, y;
        Rgb expected;
    };
    const Case cases[] = {
        {-6.5f, -0.5f, RED}, {-5.5f, -0.5f, GREEN}, {-6.5f, 0.5f, BLUE}, {-5.5f, 0.5f, WHITE},
        {-2, 0, RED},        {-3.5f, 0, BACKGROUND},                            // clipped to the mask
        {-2, 0.75f, BACKGROUND}, {-3.5f, 0.75f, GREEN}, {-0.5f, 0.75f, GREEN}, // hidden by it
        {3, -3, MAGENTA},    {3, -2.6f, BACKGROUND},
        {2.5f, 1.5f, RED},   {3.5f, 1.5f, GREEN},   {2.5f, 2.5f, BLUE},  {3.5f, 2.5f, WHITE},
        {6, -3, CYAN},       {6.7f, -3, BACKGROUND},
    };
    auto p = Shot();
    ASSERT_TRUE(p.ok());
    for (const Case& c : cases)
        EXPECT_EQ(p.AtWorld(*cam, c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;

    // A painted pixel shows once applied, and not before.
    tex->SetPixel32(0, 0, {255, 255, 0, 255});
    EXPECT_EQ(Shot().AtWorld(*cam, -6.5f, -0.5f), RED);
    tex->Apply();
    auto q = Shot();
    EXPECT_EQ(q.AtWorld(*cam, -6.5f, -0.5f), YELLOW);
    EXPECT_EQ(q.AtWorld(*cam, 2.5f, 1.5f), YELLOW);
}

TEST_P(DesktopDrawTest, AScrolledRepeatingTextureWrapsAcrossTheSeamsOfItsTriangles)
{
    // Four stripes a repeat (red, green, blue, white), drawn over 8 x 2 units with u from 0.25 to
    // 1.25: a quarter repeat scrolled, so each triangle spans the seam at u 1. The stripes are 64
    // texels wide: SDL's software triangles sample up to a texel short of a triangle's far edge.
    auto stripes = std::make_shared<Texture2D>(256, 1);
    stripes->filterMode = FilterMode::Point;
    const Color32 stripe[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<Color32> texels;
    for (int i = 0; i < 256; ++i)
        texels.push_back(stripe[i / 64]);
    stripes->SetPixels32(texels);
    stripes->Apply();
    auto* meshObj = world.CreateObject("belt");
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-4, -1, 0}, {4, -1, 0}, {-4, 1, 0}, {4, 1, 0}});
    mesh->SetUVs({{0.25f, 0}, {1.25f, 0}, {0.25f, 1}, {1.25f, 1}});
    mesh->SetTriangles({0, 2, 1, 1, 2, 3});
    meshObj->AddComponent<MeshFilter>()->sharedMesh = mesh;
    auto material = std::make_shared<Material>();
    material->mainTexture = stripes;
    meshObj->AddComponent<MeshRenderer>()->sharedMaterial = material;

    // Each stripe is 2 units wide; u at x is 0.25 + (x + 4) / 8.
    struct Case {
        float x;
        Rgb expected;
    };
    const Case cases[] = {{-3.5f, GREEN}, {-1.5f, BLUE}, {0.5f, WHITE}, {2.5f, RED}, {3.5f, RED}};
    auto p = Shot();
    ASSERT_TRUE(p.ok());
    for (float y : {-0.6f, 0.6f}) // both triangles
        for (const Case& c : cases)
            EXPECT_EQ(p.AtWorld(*cam, c.x, y), c.expected) << "at " << c.x << ", " << y;

    // Scrolled by whole repeats through the material, and far along: the same picture.
    material->mainTextureOffset = {-3, 2};
    auto q = Shot();
    for (const Case& c : cases)
        EXPECT_EQ(q.AtWorld(*cam, c.x, 0.6f), c.expected) << "offset, at " << c.x;
}

// Counts the pixels of a screen area close to a colour (text edges are blended).
int CountNear(const Picture& p, int x0, int y0, int x1, int y1, Rgb c, int tolerance = 60)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb q = p.At(x, y);
            if (std::abs(q.r - c.r) <= tolerance && std::abs(q.g - c.g) <= tolerance && std::abs(q.b - c.b) <= tolerance)
                ++n;
        }
    return n;
}

// The rightmost column of an area holding a pixel close to the colour; -1 for none.
int RightmostNear(const Picture& p, int x0, int y0, int x1, int y1, Rgb c)
{
    for (int x = x1 - 1; x >= x0; --x)
        if (CountNear(p, x, y0, x + 1, y1, c) > 0)
            return x;
    return -1;
}

TEST_P(DesktopDrawTest, CanvasImagesRawImagesTextAndDebugLabelsOverTheWorld)
{
    Plain("under", {0, 0, 0}, {4, 4}, Color::Red()); // 72 pixels wide round the centre, under the panel
    auto* canvas = world.CreateObject("Canvas")->AddComponent<Canvas>(); // overlay: canvas units are pixels
    auto element = [&](const char* name, Vector2 pos, Vector2 size) {
        auto* o = world.CreateObject(name, canvas->object());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos); // from the screen's centre
        return o;
    };
    element("panel", {0, 0}, {40, 40})->AddComponent<Image>()->color = Color::Blue();

    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->filterMode = FilterMode::Point;
    tex->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    tex->Apply();
    element("raw", {-100, 0}, {40, 40})->AddComponent<RawImage>()->texture = tex;

    auto* dial = element("dial", {100, 40}, {40, 40})->AddComponent<Image>();
    dial->color = Color::Green();
    dial->type = ImageType::Filled;
    dial->fillMethod = FillMethod::Radial360;
    dial->fillOrigin = 2; // from the top, clockwise: a quarter is the top right quarter
    dial->SetFillAmount(0.25f);

    auto* plain = element("plain", {100, -25}, {120, 20})->AddComponent<Text>();
    plain->text = "MMMM";
    plain->fontSize = 16;
    auto* bold = element("bold", {100, -50}, {120, 20})->AddComponent<Text>();
    bold->text = "<b>MMMM</b>";
    bold->fontSize = 16;

    DebugGui::Label(Rect(5, 5, 100, 30), "XX", 24, Color(1, 1, 0));

    auto p = Shot();
    ASSERT_TRUE(p.ok());
    struct Case {
        int x, y;
        Rgb expected;
    };
    const Case cases[] = {
        {160, 90, BLUE},  {190, 90, RED},                                           // the UI covers the world
        {50, 80, RED},    {70, 80, GREEN},  {50, 100, BLUE}, {70, 100, WHITE},      // texture rows from the bottom
        {270, 140, GREEN}, {250, 140, BACKGROUND}, {270, 120, BACKGROUND},          // a quarter of the dial
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.At(c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;

    // Text lies inside its rectangle (lines from its top left); bold letters are wider.
    EXPECT_GT(CountNear(p, 200, 55, 320, 75, WHITE), 20);
    EXPECT_EQ(CountNear(p, 200, 75, 320, 80, WHITE), 0);
    int plainRight = RightmostNear(p, 200, 55, 320, 75, WHITE);
    int boldRight = RightmostNear(p, 200, 30, 320, 50, WHITE);
    EXPECT_GT(plainRight, 200);
    EXPECT_GT(boldRight, plainRight);
    EXPECT_GT(CountNear(p, 5, 5, 105, 35, YELLOW), 20);
    DebugGui::Clear();
}

TEST_P(DesktopDrawTest, AnOpenNativeAlertIsDrawnOverTheSceneAndAnsweredByAClickOnItsButton)
{
    Plain("under", {0, 0, 0}, {20, 20}, Color::Red());
    auto bridge = std::make_shared<DesktopNativeBridge>();
    bridge->SetHoldAlerts(true);
    NativeBridge::Set(bridge);
    struct Answers : NativeAlertListener {
        std::mutex mutex;
        std::vector<std::string> texts;
        void onButtonTapped(std::string text) override
        {
            std::lock_guard lock(mutex);
            texts.push_back(text);
        }
    };
    auto answers = std::make_shared<Answers>();
    NativeBridge::Get().Call("Plugin", "showDialog", {"Plimbo", "Do you want to exit?", "Yes", "No"}, answers);
    const auto alert = bridge->OpenAlerts().at(0);
    const AlertView::Layout l = AlertView::LayOut(alert, 320, 180);
    ASSERT_EQ(l.buttons.size(), 2u);
    EXPECT_LT(l.buttons[0].x + l.buttons[0].w, l.buttons[1].x) << "the buttons side by side, in order";
    EXPECT_LT(l.panel.y + l.panel.h, 180.f);

    // The panel over the middle, the scene dimmed around it. Target rows count from the top.
    Picture p = Shot();
    ASSERT_TRUE(p.ok());
    auto at = [&](float x, float y) { return p.At(static_cast<int>(x), 179 - static_cast<int>(y)); };
    const SDL_FRect& b = l.buttons[1];
    EXPECT_EQ(at(l.panel.x + 2, l.panel.y + l.panel.h / 2), (Rgb{250, 250, 247}));
    EXPECT_EQ(at(b.x + 1, b.y + 1), (Rgb{36, 128, 214})) << "a button's face";
    Rgb dimmed = at(5, 5);
    EXPECT_LT(dimmed.r, 255);
    EXPECT_GT(dimmed.r, dimmed.g) << "the red scene shows through, darker";

    // A click on "No" answers it; the game sees no pointer while the alert is up.
    const int cx = static_cast<int>(b.x + b.w / 2), cy = static_cast<int>(b.y + b.h / 2);
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, cx, cy), up = Mouse(SDL_MOUSEBUTTONUP, cx, cy);
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    EXPECT_TRUE(frontEnd.PumpEvents());
    ASSERT_TRUE(bridge->WaitIdle(std::chrono::seconds(5)));
    {
        std::lock_guard lock(answers->mutex);
        EXPECT_EQ(answers->texts, std::vector<std::string>{"No"});
    }
    EXPECT_TRUE(bridge->OpenAlerts().empty());
    EXPECT_TRUE(Drain().empty()) << "the click and the back key were the alert's";
    // Closed, the next click is the game's again.
    SDL_PushEvent(&down);
    EXPECT_TRUE(frontEnd.PumpEvents());
    EXPECT_EQ(Drain().size(), 1u);
    NativeBridge::Set(nullptr);
    MainThreadQueue::Clear();
}

TEST_P(DesktopDrawTest, AShownWebViewIsAPanelWithItsAddressWhoseBackLinkClosesIt)
{
    Plain("under", {0, 0, 0}, {20, 20}, Color::Red());
    auto bridge = std::make_shared<DesktopNativeBridge>();
    bridge->SetAnswerDelay(0);
    NativeBridge::Set(bridge);
    // The page's listener as the cross-promotion thumb's: it loads its own page and closes the web
    // view on a "back" address.
    struct Page : NativeWebViewListener {
        std::mutex mutex;
        std::vector<std::string> asked;
        std::optional<std::string> redirectURL(std::string url) override
        {
            {
                std::lock_guard lock(mutex);
                asked.push_back(url);
            }
            if (url.find("back") == std::string::npos)
                return url;
            NativeBridge::Get().Call("WebView", "closeWebView", {});
            return std::nullopt;
        }
        void closeBrowserView(int) override {}
    };
    auto page = std::make_shared<Page>();
    const std::string url = "https://files.example.invalid/promo/page.html?id=3";
    EXPECT_EQ(WebPageView::BackLink(url), "https://files.example.invalid/back");
    NativeBridge::Get().Call("WebView", "loadWebView", {url}, 0, page);
    ASSERT_TRUE(bridge->WaitIdle(std::chrono::seconds(5)));
    {
        Picture hidden = Shot();
        ASSERT_TRUE(hidden.ok());
        EXPECT_EQ(hidden.At(160, 90), (Rgb{255, 0, 0})) << "a prepared page is not shown";
    }
    NativeBridge::Get().Call("WebView", "displayWebView", {});
    ASSERT_TRUE(bridge->WebViewShown());

    // The page over the game: its bar with the back link, the address, a white body.
    const WebPageView::Layout l = WebPageView::LayOut(320, 180);
    Picture p = Shot();
    ASSERT_TRUE(p.ok());
    auto at = [&](float x, float y) { return p.At(static_cast<int>(x), 179 - static_cast<int>(y)); };
    EXPECT_EQ(at(l.back.x + 1, l.back.y + 1), (Rgb{36, 128, 214})) << "the back link";
    EXPECT_EQ(at(l.body.x + 2, l.body.y + l.body.h - 3), (Rgb{255, 255, 255})) << "the page covers the scene";
    EXPECT_GT(CountNear(p, static_cast<int>(l.address.x), 179 - static_cast<int>(l.address.y + l.address.h),
                        static_cast<int>(l.address.x + l.address.w), 179 - static_cast<int>(l.address.y), {51, 56, 66},
                        60),
              0)
        << "the address is written in its field";

    // A click on the game's side of the page is the page's; on the back link it closes the view.
    const int bx = static_cast<int>(l.back.x + l.back.w / 2), by = static_cast<int>(l.back.y + l.back.h / 2);
    SDL_Event elsewhereDown = Mouse(SDL_MOUSEBUTTONDOWN, 160, 120), elsewhereUp = Mouse(SDL_MOUSEBUTTONUP, 160, 120);
    SDL_PushEvent(&elsewhereDown);
    SDL_PushEvent(&elsewhereUp);
    EXPECT_TRUE(frontEnd.PumpEvents());
    EXPECT_TRUE(Drain().empty()) << "the game sees no pointer while the page is up";
    EXPECT_TRUE(bridge->WebViewShown());
    SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, bx, by), up = Mouse(SDL_MOUSEBUTTONUP, bx, by);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    EXPECT_TRUE(frontEnd.PumpEvents());
    ASSERT_TRUE(bridge->WaitIdle(std::chrono::seconds(5)));
    EXPECT_FALSE(bridge->WebViewShown());
    {
        std::lock_guard lock(page->mutex);
        EXPECT_EQ(page->asked, (std::vector<std::string>{url, "https://files.example.invalid/back"}));
    }
    EXPECT_TRUE(Drain().empty());

    // Shown again, the back key follows the same link.
    NativeBridge::Get().Call("WebView", "loadWebView", {url}, 0, page);
    NativeBridge::Get().Call("WebView", "displayWebView", {});
    ASSERT_TRUE(bridge->WaitIdle(std::chrono::seconds(5)));
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&escape);
    EXPECT_TRUE(frontEnd.PumpEvents());
    ASSERT_TRUE(bridge->WaitIdle(std::chrono::seconds(5)));
    EXPECT_FALSE(bridge->WebViewShown());
    EXPECT_TRUE(Drain().empty()) << "the back key was the page's";
    NativeBridge::Set(nullptr);
    MainThreadQueue::Clear();
}

// A 20 x 20 picture in four colours, shown 2 x 2 units (10 pixels per unit).
class DesktopImageTest : public DesktopDrawTest {
protected:
    void SetUp() override
    {
        DesktopDrawTest::SetUp();
        image = (folder.path() / "quads.png").string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        auto fill = [&](int x, int y, Uint8 r, Uint8 g, Uint8 b) {
            SDL_Rect q{x, y, 10, 10};
            SDL_FillRect(s, &q, SDL_MapRGBA(s->format, r, g, b, 255));
        };
        fill(0, 0, 255, 0, 0);      // top left red
        fill(10, 0, 0, 255, 0);     // top right green
        fill(0, 10, 0, 0, 255);     // bottom left blue
        fill(10, 10, 255, 255, 255); // bottom right white
        ASSERT_EQ(IMG_SavePNG(s, image.c_str()), 0);
        SDL_FreeSurface(s);
    }

    SpriteRenderer* Show(const char* name, Vector3 at, Rect rect = {0, 0, 20, 20})
    {
        auto* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::Create(nullptr, rect, {0.5f, 0.5f}, 10);
        r->sprite->SetImagePath(image);
        return r;
    }

    std::string image;
};

TEST_P(DesktopImageTest, ImagesKeepTheirUpAndFollowFlipsTurnsTintsAndSubRects)
{
    Show("plain", {-6, 0, 0});
    Show("flipped", {-3, 0, 0})->flipX = true;
    Show("turned", {0, 0, 0})->transform().SetRotation(Quaternion::Euler(0, 0, 90));
    Show("mirrored", {3, 0, 0})->transform().SetLocalScale({1, -1, 1});
    Show("tinted", {6, 0, 0})->color = Color(1, 0, 0);
    Show("corner", {0, 3, 0}, {0, 0, 10, 10}); // rect rows count from the bottom: the blue quarter

    struct Case {
        float x, y;
        Rgb expected;
    };
    const Case cases[] = {
        {-6.5f, 0.5f, RED},   {-5.5f, 0.5f, GREEN},  {-6.5f, -0.5f, BLUE},  {-5.5f, -0.5f, WHITE},
        {-3.5f, 0.5f, GREEN}, {-2.5f, 0.5f, RED},    {-3.5f, -0.5f, WHITE}, {-2.5f, -0.5f, BLUE},
        // A quarter turn anticlockwise: the top row (red, green) becomes the left column.
        {-0.5f, -0.5f, RED},  {-0.5f, 0.5f, GREEN},  {0.5f, -0.5f, BLUE},   {0.5f, 0.5f, WHITE},
        {2.5f, 0.5f, BLUE},   {3.5f, 0.5f, WHITE},   {2.5f, -0.5f, RED},    {3.5f, -0.5f, GREEN},
        {5.5f, 0.5f, RED},    {6.5f, 0.5f, BLACK},   {6.5f, -0.5f, RED},
        {0, 3, BLUE},         {0.4f, 3, BLUE},       {0.7f, 3, BACKGROUND},
    };
    auto p = Shot();
    ASSERT_TRUE(p.ok());
    for (const Case& c : cases)
        EXPECT_EQ(p.AtWorld(*cam, c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;
}

TEST_P(DesktopImageTest, AMissingImageIsReportedOnceAndDrawsNothing)
{
    LogCapture log;
    auto* r = Show("lost", {0, 0, 0});
    r->sprite->SetImagePath((folder.path() / "nowhere.png").string());
    EXPECT_EQ(Shot().AtWorld(*cam, 0, 0), BACKGROUND);
    Shot();
    EXPECT_EQ(log.Count("nowhere.png"), 1);
}

TEST_P(DesktopImageTest, APictureOffTheScreenIsNotEvenLoaded)
{
    LogCapture log;
    auto* r = Show("far away", {40, 0, 0});
    r->sprite->SetImagePath((folder.path() / "nowhere.png").string());
    Shot();
    EXPECT_EQ(log.Count("nowhere.png"), 0);
    r->transform().SetPosition({8.5f, 0, 0}); // half on the screen's right edge
    Shot();
    EXPECT_EQ(log.Count("nowhere.png"), 1);
}

const auto FRAMES = ::testing::Values(DesktopFrame::Window, DesktopFrame::Surface);
std::string FrameName(const ::testing::TestParamInfo<DesktopFrame>& info)
{
    return info.param == DesktopFrame::Window ? "Window" : "Surface";
}
INSTANTIATE_TEST_SUITE_P(Frames, DesktopDrawTest, FRAMES, FrameName);
INSTANTIATE_TEST_SUITE_P(Frames, DesktopImageTest, FRAMES, FrameName);

// A surface painted by SDL's software renderer straight, with no window: what machines without a
// GPU get, here with the painter's own caches in reach.
class SoftwareTarget {
public:
    SoftwareTarget(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr)
    {
    }
    ~SoftwareTarget()
    {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }
    // Colours only: the frame's alpha never shows.
    std::vector<std::uint32_t> Pixels() const
    {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                      y * surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                out.push_back(row[x] & 0xffffffu);
        }
        return out;
    }

    SDL_Surface* surface;
    SDL_Renderer* renderer;
};

TEST(DesktopPainterTest, PicturesShownAlikeTwoFramesRunningAreDrawnFromCopiesThatLookTheSame)
{
    Screen::SetSize(320, 180);
    World world;
    world.CreateScene("Test");
    auto* camObj = world.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->transform().SetPosition({0, 0, -10});
    camObj->AddComponent<Camera>();
    // 2 x 2 pixels, bottom row first: red, green / blue, white; shown 2 x 2 units.
    auto tex = std::make_shared<Texture2D>(2, 2);
    tex->filterMode = FilterMode::Point;
    tex->SetPixels32({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
    tex->Apply();
    auto show = [&](Vector3 at) {
        auto* r = world.CreateObject("picture")->AddComponent<SpriteRenderer>();
        r->transform().SetPosition(at);
        r->sprite = Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f}, 1);
        return r;
    };
    show({-6, 0, 0});
    show({-3, 0, 0})->flipX = true;
    show({0, 0, 0})->color = Color(1, 0.5f, 0.5f, 0.5f);
    show({3, 0, 0})->transform().SetLocalScale({1, -1, 1});
    show({3, 3, 0}); // the same look as the first: one copy for both
    show({6, 0, 0})->transform().SetRotation(Quaternion::Euler(0, 0, 30)); // turned: drawn directly
    auto* growing = show({0, 3, 0});

    SoftwareTarget target(320, 180);
    ASSERT_NE(target.renderer, nullptr);
    DesktopPainter painter(target.renderer, 320, 180);
    painter.Paint(world);
    std::vector<std::uint32_t> first = target.Pixels();
    EXPECT_EQ(painter.textures().bakedCount(), 0);
    growing->transform().SetLocalScale({1.5f, 1.5f, 1});
    painter.Paint(world);
    EXPECT_EQ(painter.textures().bakedCount(), 4); // plain, flipped, tinted, mirrored
    growing->transform().SetLocalScale({1, 1, 1});
    painter.Paint(world);
    // The copy is blended by SDL's fast loop, which rounds translucent pixels a step apart from the
    // direct draw's; anything misplaced or mistinted is far more than that.
    std::vector<std::uint32_t> copied = target.Pixels();
    int differ = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((first[i] >> shift) & 0xff) - static_cast<int>((copied[i] >> shift) & 0xff)) > 2) {
                ++differ;
                break;
            }
    EXPECT_EQ(differ, 0);

    // A picture that changes size every frame is never copied: that would be a texture a frame.
    for (int frame = 0; frame < 10; ++frame) {
        growing->transform().SetLocalScale({1.1f + 0.1f * static_cast<float>(frame), 1, 1});
        painter.Paint(world);
    }
    EXPECT_EQ(painter.textures().bakedCount(), 4);
}

TEST(DesktopTextTest, TextThatChangesEveryFrameMakesNoTextureOnceThePoolHoldsSome)
{
    ASSERT_EQ(TTF_Init(), 0);
    {
        SoftwareTarget target(320, 180);
        ASSERT_NE(target.renderer, nullptr);
        DesktopText text(target.renderer);
        TextRun still{"Score", 20};
        TextRun counter{"", 20};
        int made = 0;
        for (int frame = 0; frame < 200; ++frame) {
            counter.text = std::to_string(frame * 37);
            text.Draw({still, counter}, {0, 0, 320, 40}, {0, 0}, 1, 1, Color::White());
            text.EndFrame();
            if (frame == 20)
                made = text.texturesMade();
        }
        EXPECT_GT(made, 0) << "no font";
        EXPECT_LE(made, 4);
        EXPECT_EQ(text.texturesMade(), made);
    }
    TTF_Quit();
}

TEST(DesktopDrawOrderTest, LayersThenOrderThenDepthWithSortingGroupsKeptTogether)
{
    SortingLayer::SetLayers({"Back", "Default", "Front"});
    World world;
    world.CreateScene("Test");
    auto add = [&](const char* name, int order, float z = 0, SceneObject* parent = nullptr) {
        auto* o = world.CreateObject(name, parent);
        o->transform().SetLocalPosition({0, 0, z});
        auto* r = o->AddComponent<SpriteRenderer>();
        r->sprite = Sprite::CreateRectangle({1, 1}, Color::White());
        r->sortingOrder = order;
        return r;
    };
    add("a", 5);
    auto* group = world.CreateObject("group");
    auto* g = group->AddComponent<SortingGroup>();
    g->sortingOrder = 1;
    add("b", 10, 0, group); // inside the group its own order counts only against its siblings
    add("c", 0, 0, group);
    add("d", 2);
    add("f", 2, 5); // same order as d, further away: first
    add("e", -100)->sortingLayerName = "Front";
    add("back", 100)->sortingLayerName = "Back";
    add("off", 0)->SetEnabled(false);
    add("inactive", 0)->object()->SetActive(false);
    add("empty", 0)->sprite = nullptr;
    auto* loose = world.CreateObject("loose");
    auto* offGroup = loose->AddComponent<SortingGroup>(); // a disabled group groups nothing
    offGroup->sortingOrder = 50;
    offGroup->SetEnabled(false);
    add("g", 3, 0, loose);

    DrawOrder order;
    order.Collect(world);
    std::vector<std::string> names;
    for (const auto& e : order.entries())
        names.push_back(e.component->object()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "c", "b", "f", "d", "g", "a", "e"}));

    // The group's own depth places it among renderers of its order.
    add("h", 1, -1);
    group->transform().SetPosition({0, 0, -2});
    order.Collect(world);
    names.clear();
    for (const auto& e : order.entries())
        names.push_back(e.component->object()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"back", "h", "c", "b", "f", "d", "g", "a", "e"}));
    SortingLayer::SetLayers({"Default"});
}

std::vector<Input::Event> Drain()
{
    std::vector<Input::Event> events;
    Input::BeginFrame(events);
    return events;
}

SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
    }
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event Window(Uint8 event)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event Key(SDL_Keycode key, bool repeat = false)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

struct Expected {
    Input::EventKind kind;
    int id;
    Vector2 at;
};

void ExpectEvents(const std::vector<Input::Event>& got, const std::vector<Expected>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << "event " << i;
        EXPECT_EQ(got[i].pointerId, want[i].id) << "event " << i;
        EXPECT_NEAR(got[i].position.x, want[i].at.x, 1e-3f) << "event " << i;
        EXPECT_NEAR(got[i].position.y, want[i].at.y, 1e-3f) << "event " << i;
    }
}

TEST(DesktopInputTest, MouseAndTouchesBecomePointersOnTheLogicalScreenFromTheBottomLeft)
{
    using K = Input::EventKind;
    Input::Reset();
    DesktopInput in;
    in.SetSizes({160, 90}, {320, 180}); // the window shows the screen at half size
    const int M = Input::MOUSE_POINTER_ID;

    in.Handle(Mouse(SDL_MOUSEMOTION, 5, 5));                      // not held: no pointer
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    in.Handle(Mouse(SDL_MOUSEMOTION, 11, 20));
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID)); // SDL's copy of a touch
    in.Handle(Mouse(SDL_MOUSEBUTTONUP, 12, 89));
    ExpectEvents(Drain(), {{K::Down, M, {20, 138}}, {K::Move, M, {22, 138}}, {K::Up, M, {24, 0}}});

    in.Handle(Finger(SDL_FINGERDOWN, 100, 0.25f, 0.75f));
    in.Handle(Finger(SDL_FINGERDOWN, 200, 0.5f, 0.5f));
    in.Handle(Finger(SDL_FINGERMOTION, 100, 0.5f, 1));
    in.Handle(Finger(SDL_FINGERUP, 100, 0.5f, 1));
    in.Handle(Finger(SDL_FINGERDOWN, 300, 1, 0)); // takes the id the first finger left free
    in.Handle(Finger(SDL_FINGERMOTION, 999, 0, 0)); // never went down
    ExpectEvents(Drain(), {{K::Down, 0, {80, 45}},
                           {K::Down, 1, {160, 90}},
                           {K::Move, 0, {160, 0}},
                           {K::Up, 0, {160, 0}},
                           {K::Down, 0, {320, 180}}});
}

TEST(DesktopInputTest, BackKeyPauseAndClose)
{
    using K = Input::EventKind;
    Input::Reset();
    DesktopInput in;
    in.SetSizes({320, 180}, {320, 180});

    in.Handle(Key(SDLK_ESCAPE));
    in.Handle(Key(SDLK_ESCAPE, true)); // held: one press only
    in.Handle(Key(SDLK_SPACE));
    ExpectEvents(Drain(), {{K::Back, 0, {0, 0}}});

    // Losing focus pauses, once, and lets go of what the mouse held.
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 179));
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    auto events = Drain();
    ExpectEvents(events, {{K::Down, -1, {10, 0}}, {K::Up, -1, {10, 0}}, {K::Pause, 0, {0, 0}}});
    EXPECT_TRUE(events.back().paused);
    EXPECT_TRUE(in.applicationPaused());
    in.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, K::Pause);
    EXPECT_FALSE(events[0].paused);

    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    in.Handle(bg);
    EXPECT_TRUE(in.applicationPaused());

    EXPECT_FALSE(in.Handle(Window(SDL_WINDOWEVENT_CLOSE)));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(in.Handle(quit));
    EXPECT_TRUE(in.Handle(Key(SDLK_a)));
    Input::Reset();
}

// One second of silence, 8 kHz mono 16-bit.
std::string WriteWav(const std::filesystem::path& file)
{
    const std::uint32_t rate = 8000, bytes = rate * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    std::string silence(bytes, '\0');
    out.write(silence.data(), bytes);
    return file.string();
}

TEST(DesktopAudioTest, SourcesPlayOnChannelsAtSourceTimesListenerVolume)
{
    UseHeadlessDrivers();
    TempContent folder;
    DesktopAudio audio;
    ASSERT_TRUE(audio.Open()) << "no dummy audio device";
    AudioSource::DrainEvents();

    World world;
    world.CreateScene("Test");
    auto clip = AudioClip::FromFile(WriteWav(folder.path() / "tone.wav"));
    ASSERT_TRUE(clip);
    auto* obj = world.CreateObject("speaker");
    auto* source = obj->AddComponent<AudioSource>();
    auto* quiet = obj->AddComponent<AudioSource>();
    const int id = source->GetInstanceID();

    source->SetClip(clip);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(clip, 0.5f);
    quiet->SetClip(AudioClip::WithLength("only a length", 1));
    quiet->Play();
    audio.Update();
    EXPECT_EQ(audio.PlayingChannels(id), 2);
    EXPECT_EQ(audio.PlayingChannels(quiet->GetInstanceID()), 0);
    EXPECT_NEAR(audio.ChannelVolume(id), 1, 1.f / 128);

    source->SetVolume(0.5f);
    AudioListener::SetVolume(0.5f);
    audio.Update();
    EXPECT_NEAR(audio.ChannelVolume(id), 0.25f, 1.f / 128);
    source->SetMute(true);
    audio.Update();
    EXPECT_NEAR(audio.ChannelVolume(id), 0, 1.f / 128);
    AudioListener::SetVolume(1);

    source->Play(); // a restart replaces the clip's channel, the one-shot plays on
    audio.Update();
    EXPECT_EQ(audio.PlayingChannels(id), 2);

    source->Stop();
    audio.Update();
    EXPECT_EQ(audio.PlayingChannels(id), 0);
    audio.Close();
}

// A scene with one camera, run through the whole window front-end as the executable runs it.
TEST(RunDesktopTest, RunsTheGivenFramesAndWritesTheScreenshotAtTheScreenSize)
{
    UseHeadlessDrivers();
    RegisterEngineComponents();
    TempContent content;
    content.Write("build.json", R"({"scenes": ["Main"]})");
    content.Write("Scenes/Main.json", R"({"objects": [
      {"id": 1, "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
       "components": [{"type": "Camera", "id": 2, "backgroundColor": "#204060"}]}]})");
    std::string shot = (content.path() / "out" / "shot.png").string();
    std::filesystem::create_directories(content.path() / "out");
    RunnerError error;
    auto options = ParseRunnerOptions({"--content", content.str(), "--data", (content.path() / "data").string(),
                                       "--frames", "3", "--screen", "96x64", "--screenshot", shot},
                                      &error);
    ASSERT_TRUE(options) << error.Line();
    Runner runner(std::move(*options));
    EXPECT_EQ(RunDesktop(runner), 0);
    EXPECT_EQ(runner.framesRun(), 3);
    Picture p(shot);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.width(), 96);
    EXPECT_EQ(p.height(), 64);
    EXPECT_EQ(p.At(50, 30), BACKGROUND);
    EXPECT_FALSE(std::filesystem::exists(shot + ".tmp"));
}

} // namespace
