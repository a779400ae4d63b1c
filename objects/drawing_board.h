#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/scene/io_simple.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {
class Collider2D;
class Sprite;
class Texture2D;
} // namespace engine

namespace Core::Entities {

// The marker colours, in the order the scene files number them.
enum class colors { RED = 0, BLUE = 1, GREEN = 2, WHITE = 3 };

class DrawingSettings;

// A board the player draws on with a finger: each step paints into the pixels of the board's own
// sprite texture. The board is a static object, so it keeps the pointer it is pressed with and the
// drags of that finger reach it.
//
// Traps:
// - Its Init replaces the plain object's: kind and filter stay as the template gives them, and no
//   pick-up or landing sound is resolved.
// - A stroke joins each step to the last painted pixel; pixel (0, 0) doubles as "no previous
//   point", so a stroke through the very corner restarts there.
// - One k (pixels per local unit) serves both axes, taken from the width: a sprite stretched
//   unevenly paints off its finger vertically.
// - Every step copies the whole texture out and back (GetPixels32, SetPixels32): a step costs two
//   copies of the picture, nothing more. `cur_colors` is kept between steps, so a step allocates
//   nothing once it has grown.
// - The sprite's texture must be readable and the sprite must cover it whole (pixel indices run
//   over the sprite's rectangle); a board without one logs once in Init and paints nothing.
class Drawable : public IOSimple {
public:
    // What a drawing step calls with the world point.
    using Brush_Function = std::function<void(engine::Vector2 worldPoint)>;

    static inline const std::string DefaultDrawingSound = "chalk writing sound_1Sec";
    static inline const std::string DefaultDusterSound = "duster sound01sec";
    static constexpr int DEFAULT_PEN_WIDTH = 3;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("Pen_Colour", &Drawable::Pen_Colour);
        f.Field("penColor", &Drawable::penColor);
        f.Field("Pen_Width", &Drawable::Pen_Width);
        f.Field("drawingSound", &Drawable::drawingSound);
        f.Field("defaultDrawingSound", &Drawable::defaultDrawingSound);
        f.Field("dusterSound", &Drawable::dusterSound);
        f.Field("mainCollid", &Drawable::mainCollid);
        f.Field("defaultDusterSound", &Drawable::defaultDusterSound);
        f.Field("drawingSetting", &Drawable::drawingSetting);
        f.Field("Reset_Canvas_On_Play", &Drawable::Reset_Canvas_On_Play);
        f.Field("Reset_Colour", &Drawable::Reset_Colour);
        f.Field("previous_drag_position", &Drawable::previous_drag_position);
    }

    // The brush, the canvas and its blank picture (cleared onto the canvas unless told not to), and
    // both sound ids resolved against their defaults.
    void Init() override;
    // With no pointer held yet, a step where the platform's pointer is (through the scene camera);
    // then the plain object's press, which records the pointer of this static board.
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    // Ends the stroke.
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;

    // One drawing step at a world point; the duster calls it too. Strictly inside the main
    // collider's bounds it paints and makes its sound (only while the player is idle); elsewhere it
    // stops the sound and ends the stroke's continuity.
    void Drawing(engine::Vector2 pos);
    // The nearest pixel of the canvas under a world point.
    engine::Vector2 WorldToPixelCoordinates(engine::Vector2 worldPosition) const;
    void PenBrush(engine::Vector2 worldPoint);
    // Stamps every pixel of the segment, one per pixel of its length; a segment of no length stamps
    // its one point once.
    void ColourBetween(engine::Vector2 startPoint, engine::Vector2 endPoint, int width, engine::Color colour);
    // The brush square (2w + 1 a side), or for the blank colour the eraser strip: 13 columns from
    // x - 7 to x + 5 and the rows from y - (w + 15) to y + (w + 10).
    void MarkPixelsToColour(engine::Vector2 centerPixel, int penThickness, engine::Color colourOfPen);
    void MarkPixelToChange(int x, int y, engine::Color32 colour);
    void ApplyMarkedPixelChanges();
    void SetPenBrush();
    void ResetCanvas();
    void PlayDrawingSound();
    void PlayDusterSound();

    // Whether the canvas can be painted: a readable texture behind the sprite.
    bool HasCanvas() const { return drawable_texture != nullptr; }
    const std::shared_ptr<engine::Texture2D>& CanvasTexture() const { return drawable_texture; }

    engine::Color Pen_Colour{1, 0, 0, 1};
    colors penColor = colors::RED;
    int Pen_Width = DEFAULT_PEN_WIDTH; // half-size of the brush, pixels
    std::string drawingSound;
    std::string defaultDrawingSound = DefaultDrawingSound;
    std::string dusterSound;
    engine::Ref<engine::Collider2D> mainCollid;
    std::string defaultDusterSound = DefaultDusterSound;
    std::vector<engine::Ref<DrawingSettings>> drawingSetting;
    Brush_Function current_brush;
    bool Reset_Canvas_On_Play = true;
    engine::Color Reset_Colour{1, 1, 1, 1};
    std::shared_ptr<engine::Sprite> drawable_sprite;
    std::shared_ptr<engine::Texture2D> drawable_texture;
    engine::Vector2 previous_drag_position; // pixels; (0, 0): no previous point
    std::vector<engine::Color> clean_colours_array;
    std::vector<engine::Color32> cur_colors;

private:
    int CanvasWidth() const;
};

// A marker button of a board: a tap makes its colour the board's pen. The selected marker stands
// 0.5 above its place. Its Init replaces the plain object's (its kind is DRAW_COLOR).
class DrawingSettings : public IOSimple {
public:
    static inline const std::string DefaultTapSound = "number click sound";
    static constexpr float SELECTED_RISE = 0.5f; // world units above its place

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("drawables", &DrawingSettings::drawables);
        f.Field("marker_color", &DrawingSettings::marker_color);
        f.Field("tapSound", &DrawingSettings::tapSound);
        f.Field("defaultTapSound", &DrawingSettings::defaultTapSound);
        f.Field("Transparency", &DrawingSettings::Transparency);
    }

    // Registers SetTransparency by name, so that a control can be bound to it.
    void OnCreated() override;
    void Init() override;
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;

    bool SetMarkerColour(colors colour);
    // Back to its place, or to the raised place when its colour is the board's.
    void Deselect();
    // The pen's alpha.
    void SetTransparency(float amount);

    engine::Ref<Drawable> drawables;
    colors marker_color = colors::RED;
    std::string tapSound;
    std::string defaultTapSound = DefaultTapSound;
    engine::Vector3 startPos; // local, where Init found it
    float Transparency = 1;

private:
    void MoveToPlace(bool raised);
};

// The colour a marker paints, opaque.
engine::Color ColourOf(colors colour);
const char* NameOf(colors colour);

} // namespace Core::Entities

// The board's duster: static until pressed; held, it lifts with the finger and the board paints with
// its blank colour through a wide eraser 1.7 above the finger; let go, it flies back to its place
// under the board's parent and the pen is given back.
class Duster : public IOSimple {
public:
    static constexpr int ERASER_WIDTH = 35;
    // The eraser works this far above the finger, where the lifted duster is seen.
    static constexpr float REACH = 1.7f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("drawables", &Duster::drawables);
        f.Field("originalColor", &Duster::originalColor);
    }

    void Init() override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerUp(engine::Vector2 worldPoint, int pointerId) override;

    engine::Ref<Core::Entities::Drawable> drawables;
    engine::Color originalColor{1, 0, 0, 1};
    engine::Vector3 startPos; // local, where Init found it
};
