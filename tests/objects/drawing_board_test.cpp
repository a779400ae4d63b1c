// The chalk board: strokes painted into the board's texture, marker buttons, the duster.
#include "board_support.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "objects/drawing_board.h"

using Core::Entities::colors;
using Core::Entities::Drawable;
using Core::Entities::DrawingSettings;
using engine::Color;
using engine::Color32;
using engine::LogCapture;
using engine::Texture2D;
using engine::Vector2;
using engine::Vector3;

namespace {

const Color BLANK{0.18f, 0.3f, 0.22f, 1};
const Color32 BLANK32 = Color32::From(BLANK);
const Color32 RED32{255, 0, 0, 255};

// A 512 x 256 pixel board, 100 pixels a unit, centred at (0, 2) under a "Chalkboard" group, with a
// red and a blue marker and a duster on its ledge (y 0.4, below the board's bottom at 0.72).
class DrawingBoardTest : public boardtest::ObjectsTest {
protected:
    static constexpr int W = 512, H = 256;

    void Build()
    {
        BuildHost();
        group = Child(hostObject, "Chalkboard", {0, 2, 0});
        board = Add<Drawable>(group, "Board", {0, 0, 0}, {5.12f, 2.56f});
        board->isStatic = true;
        board->Reset_Colour = BLANK;
        texture = std::make_shared<Texture2D>(W, H);
        board->object()->AddComponent<engine::SpriteRenderer>()->sprite =
            engine::Sprite::Create(texture, {0, 0, static_cast<float>(W), static_cast<float>(H)}, {0.5f, 0.5f}, 100);
        red = Marker("Red", colors::RED, -1.5f);
        blue = Marker("Blue", colors::BLUE, -0.5f);
        board->drawingSetting = {engine::Ref<DrawingSettings>(red), engine::Ref<DrawingSettings>(blue)};
        duster = Add<Duster>(group, "Duster", {1.5f, -1.6f, -0.1f}, {0.8f, 0.4f});
        Attach();
        for (const char* id : {"chalk writing sound_1Sec", "duster sound01sec", "number click sound"})
            GiveSound(id);
        Load();
        Steps(1);
    }
    DrawingSettings* Marker(const std::string& name, colors colour, float x)
    {
        auto* m = Add<DrawingSettings>(group, name, {x, -1.6f, -0.1f}, {0.4f, 0.4f});
        m->isStatic = true;
        m->marker_color = colour;
        return m;
    }

    Color32 At(int x, int y) const { return texture->GetPixel32(x, y); }
    int Painted(Color32 colour) const
    {
        int n = 0;
        for (Color32 p : texture->GetPixels32())
            n += p == colour;
        return n;
    }
    // The box around every pixel of that colour: x0, y0, x1, y1 inclusive.
    std::vector<int> Extent(Color32 colour) const
    {
        std::vector<int> box{W, H, -1, -1};
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (At(x, y) == colour)
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        return box;
    }

    engine::SceneObject* group = nullptr;
    Drawable* board = nullptr;
    std::shared_ptr<Texture2D> texture;
    DrawingSettings* red = nullptr;
    DrawingSettings* blue = nullptr;
    Duster* duster = nullptr;
};

TEST_F(DrawingBoardTest, APressAtTheCentrePaintsASevenPixelSquareInThePenColour)
{
    Build();
    EXPECT_EQ(Painted(BLANK32), W * H) << "cleared to the blank colour when initialised";
    EXPECT_EQ(board->Pen_Width, 3);
    EXPECT_EQ(board->drawingSound, "chalk writing sound_1Sec");
    OneShots();
    LogCapture log;
    EXPECT_EQ(Press(0, {0, 2}), board) << "a static board keeps the pointer";
    EXPECT_EQ(Painted(RED32), 49);
    EXPECT_EQ(Extent(RED32), (std::vector<int>{253, 125, 259, 131}));
    EXPECT_TRUE(log.HasLine("painting##############"));
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"chalk writing sound_1Sec"}));

    // A step onto the pixel painted last stamps it once more, nothing else; the sound playing is
    // not started again.
    Move(0, {0.001f, 2});
    EXPECT_EQ(Painted(RED32), 49);
    EXPECT_TRUE(OneShots().empty());
    EXPECT_EQ(board->previous_drag_position, Vector2(256, 128));
    Release(0, {0, 2});
    EXPECT_EQ(board->previous_drag_position, Vector2(0, 0));
    EXPECT_FALSE(board->IsSelected());
}

TEST_F(DrawingBoardTest, AFastDragLeavesNoGapAndLeavingTheBoardStartsANewStroke)
{
    Build();
    // One drag event from one side to the other: 400 pixels in a frame.
    Press(0, {-2, 2});
    Move(0, {2, 2});
    for (int x = 53; x <= 459; ++x)
        ASSERT_EQ(At(x, 128), RED32) << "gap at x " << x;
    EXPECT_EQ(At(52, 128), BLANK32);
    EXPECT_EQ(Extent(RED32), (std::vector<int>{53, 125, 459, 131}));
    Release(0, {2, 2});

    // Out over the top edge and back in lower: no line joins the two points.
    Press(0, {-2, 1});
    Move(0, {-2, 3.5f});
    EXPECT_EQ(board->previous_drag_position, Vector2(0, 0));
    Move(0, {2, 1});
    EXPECT_EQ(At(56, 28), RED32);
    EXPECT_EQ(At(456, 28), RED32);
    for (int x = 60; x <= 452; x += 8)
        ASSERT_EQ(At(x, 28), BLANK32) << "joined at x " << x;
    for (int y = 32; y <= 124; y += 4)
        ASSERT_EQ(At(56, y), BLANK32) << "joined at y " << y;
}

TEST_F(DrawingBoardTest, StrokesAtTheEdgesSkipThePixelsOffTheCanvas)
{
    Build();
    struct Case {
        const char* name;
        Vector2 at;
        int painted;
    };
    // Left edge: pixel column 1, so columns -2 and -1 are skipped rather than wrapped onto the row
    // below; top and bottom: the rows beyond the canvas are skipped.
    const Case cases[] = {
        {"left edge", {-2.55f, 2}, 5 * 7},
        {"top edge", {0, 3.278f}, 7 * 3},
        {"bottom edge", {1, 0.73f}, 7 * 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->ResetCanvas();
        Press(0, c.at);
        Release(0, c.at);
        EXPECT_EQ(Painted(RED32), c.painted);
    }
    board->ResetCanvas();
    Press(0, {-2.55f, 2});
    EXPECT_EQ(At(510, 127), BLANK32) << "nothing wraps round to the other side";
    EXPECT_EQ(At(511, 127), BLANK32);
}

TEST_F(DrawingBoardTest, TappingTheBlueMarkerMakesThePenBlueAndRaisesThatMarkerAlone)
{
    Build();
    Steps(25); // a glide begun before the first frame takes 20
    EXPECT_NEAR(red->LocalPosition().y, -1.6f + 0.5f, 1e-4) << "the board's colour stands out";
    EXPECT_NEAR(blue->LocalPosition().y, -1.6f, 1e-4);
    EXPECT_EQ(red->id, ID::DRAW_COLOR);
    EXPECT_EQ(blue->drawables.Get(), board) << "found below the marker's parent";

    board->Pen_Width = 35;
    OneShots();
    LogCapture log;
    Press(1, {-0.5f, 0.4f});
    Release(1, {-0.5f, 0.4f});
    EXPECT_EQ(board->Pen_Colour, Color(0, 0, 1, 1));
    EXPECT_EQ(board->Pen_Width, 3);
    EXPECT_EQ(board->penColor, colors::BLUE);
    EXPECT_TRUE(log.HasLine("BLUE is Selected"));
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"number click sound"}));
    Steps(10);
    EXPECT_NEAR(blue->LocalPosition().y, -1.6f + 0.5f, 1e-4);
    EXPECT_NEAR(red->LocalPosition().y, -1.6f, 1e-4);
    EXPECT_NEAR(red->LocalPosition().x, -1.5f, 1e-4);

    // The pen now paints blue.
    Press(0, {0, 2});
    EXPECT_EQ(Painted(Color32{0, 0, 255, 255}), 49);
    Release(0, {0, 2});

    // A control bound to the marker by name sets the pen's alpha.
    ASSERT_TRUE(blue->CallMethod("SetTransparency", 0.5f));
    EXPECT_FLOAT_EQ(board->Pen_Colour.a, 0.5f);
    EXPECT_FLOAT_EQ(blue->Transparency, 0.5f);
}

TEST_F(DrawingBoardTest, TheDusterErasesAStripAboveTheFingerAndGoesHomeWithThePenRestored)
{
    Build();
    texture->SetPixels32(std::vector<Color32>(static_cast<size_t>(W) * H, RED32));
    texture->Apply();
    const Vector3 home = duster->LocalPosition();
    EXPECT_TRUE(duster->IsStatic());
    OneShots();

    // The finger on the duster at (1.5, 0.4): the eraser works at (1.5, 2.1), pixel (406, 138).
    EXPECT_EQ(Press(0, {1.5f, 0.4f}), duster);
    EXPECT_FALSE(duster->IsStatic());
    EXPECT_EQ(board->Pen_Width, 35);
    EXPECT_EQ(board->Pen_Colour, BLANK);
    EXPECT_EQ(Painted(BLANK32), 13 * 96);
    EXPECT_EQ(Extent(BLANK32), (std::vector<int>{399, 88, 411, 183}));
    EXPECT_EQ(OneShots(), (std::vector<std::string>{"duster sound01sec"}));
    Steps(3);
    EXPECT_NE(duster->object()->parent(), group) << "lifted out of the board's group while held";

    // Rubbing to the left widens the strip.
    Move(0, {1.4f, 0.4f});
    EXPECT_EQ(Extent(BLANK32), (std::vector<int>{389, 88, 411, 183}));

    Release(0, {1.4f, 0.4f});
    EXPECT_TRUE(duster->IsStatic());
    EXPECT_EQ(duster->object()->parent(), group);
    EXPECT_EQ(board->Pen_Colour, Color(1, 0, 0, 1));
    EXPECT_EQ(board->Pen_Width, 3);
    EXPECT_EQ(board->previous_drag_position, Vector2(0, 0));
    Steps(10);
    EXPECT_NEAR(duster->LocalPosition().x, home.x, 1e-4);
    EXPECT_NEAR(duster->LocalPosition().y, home.y, 1e-4);
    EXPECT_FLOAT_EQ(duster->LocalPosition().z, home.z);
}

TEST_F(DrawingBoardTest, ABoardWithoutAReadableTextureLogsOnceAndPaintsNothing)
{
    BuildHost();
    auto* plain = Add<Drawable>("Plain", {0, 2, 0}, {5, 2});
    plain->isStatic = true;
    plain->object()->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::CreateRectangle({5, 2}, Color::White());
    auto locked = std::make_shared<Texture2D>(8, 8);
    locked->Apply(true, true);
    auto* sealed = Add<Drawable>("Sealed", {0, -2, 0}, {5, 2});
    sealed->isStatic = true;
    sealed->object()->AddComponent<engine::SpriteRenderer>()->sprite = engine::Sprite::Create(locked, {0, 0, 8, 8});
    Attach();
    LogCapture log;
    Load();
    EXPECT_TRUE(log.Contains("'Plain': the board has no texture to paint on"));
    EXPECT_TRUE(log.Contains("'Sealed': the board's texture is not readable"));
    log.Clear();
    Press(0, {0, 2});
    Move(0, {1, 2});
    Press(1, {0, -2});
    Move(1, {1, -2});
    EXPECT_FALSE(plain->HasCanvas());
    for (const auto& line : log.lines())
        EXPECT_EQ(line.find("not readable"), std::string::npos) << line;
}

} // namespace
