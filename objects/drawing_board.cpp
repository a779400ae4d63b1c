/*
 * Paints finger strokes into a board's sprite texture, switches the pen from marker buttons and
 * erases with a draggable duster. A press or drag reaches Drawing, which tests the collider and
 * calls the brush; the brush copies the texture into cur_colors, stamps along the segment from the
 * previous pixel and writes the buffer back. Markers and duster touch no pixels: they change the
 * board's shared pen colour and width, and the duster then calls Drawing itself. A pen colour
 * equal to Reset_Colour is what turns a step into erasing. The board's Init has to come before any
 * step, since it finds the texture.
 */
#include "objects/drawing_board.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/framework/lerp_function.h"
#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"

using engine::Bounds;
using engine::Camera;
using engine::Collider2D;
using engine::Color;
using engine::Color32;
using engine::Input;
using engine::Log;
using engine::MessageArg;
using engine::SpriteRenderer;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace Core::Entities {

namespace {

// Markers and the duster glide home at this many times the frame time per step (a third of a second
// at any frame rate).
constexpr float GLIDE_STEPS_PER_SECOND = 3;
// Before the first frame the frame time is 0, and a glide of steps of 0 would never arrive: such a
// glide takes the frame time of 60 frames a second.
constexpr float FIRST_FRAME_TIME = 1.f / 60;

Library::LerpFunction Glide()
{
    // The frame time is read once, when the glide is made: at 60 frames a second the amount is 3 /
    // 60 = 0.05.
    float dt = Time::deltaTime() > 0 ? Time::deltaTime() : FIRST_FRAME_TIME;
    return Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, GLIDE_STEPS_PER_SECOND * dt);
}

// To the nearest whole pixel. Far-off points are held to a range an int keeps: the stamps skip
// whatever lies off the canvas anyway.
int NearestPixel(float v)
{
    constexpr float LIMIT = 1e8f;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The limit of 1e8 also leaves
    // room to add a brush width without overflowing an int.
    return static_cast<int>(std::lround(std::clamp(v, -LIMIT, LIMIT)));
}

// Null both without a host and when the host has no audio, so callers test the one result.
Core::Systems::SoundManager* AudioOf(const InteractiveSystem* host) { return host ? host->Audio() : nullptr; }

// The first board below the parent of `self`'s object (its own subtree when it has no parent).
Drawable* BoardBeside(const engine::Component& self)
{
    engine::SceneObject* up = self.object()->parent();
    // Inactive objects are searched too, so a marker or duster finds its board even while that
    // board is hidden.
    return (up ? up : self.object())->GetComponentInChildren<Drawable>(engine::Inactive::Include);
}

} // namespace

Color ColourOf(colors colour)
{
    switch (colour) {
    case colors::RED:
        return {1, 0, 0, 1};
    case colors::BLUE:
        return {0, 0, 1, 1};
    case colors::GREEN:
        return {0, 1, 0, 1};
    case colors::WHITE:
        return {1, 1, 1, 1};
    }
    // An enum class can hold a number outside its four names, for example one read from a scene;
    // that ends up red here, and NameOf falls back the same way so the two agree.
    return {1, 0, 0, 1};
}

const char* NameOf(colors colour)
{
    switch (colour) {
    case colors::RED:
        return "RED";
    case colors::BLUE:
        return "BLUE";
    case colors::GREEN:
        return "GREEN";
    case colors::WHITE:
        return "WHITE";
    }
    return "RED";
}

// ---------------------------------------------------------------- board

void Drawable::Init()
{
    SetPenBrush();
    // A collider given by the scene wins over the object's own.
    if (!mainCollid)
        mainCollid = MainCollider();
    SpriteRenderer* renderer = GetComponent<SpriteRenderer>();
    drawable_sprite = renderer ? renderer->sprite : nullptr;
    drawable_texture = drawable_sprite ? drawable_sprite->texture() : nullptr;
    if (!drawable_texture) {
        Log::Warning("'" + object()->name() + "': the board has no texture to paint on");
    } else if (!drawable_texture->isReadable()) {
        // Every step would be refused with a line of its own.
        Log::Warning("'" + object()->name() + "': the board's texture is not readable; nothing will be painted");
        drawable_texture = nullptr;
    }
    if (drawable_sprite) {
        engine::Rect r = drawable_sprite->rect();
        // One blank pixel for each pixel of the sprite's rectangle. The colour is copied now, so a
        // later change of Reset_Colour does not alter what ResetCanvas puts back.
        clean_colours_array.assign(static_cast<size_t>(r.width) * static_cast<size_t>(r.height), Reset_Colour);
    }
    if (Reset_Canvas_On_Play)
        ResetCanvas();
    if (Core::Systems::SoundManager* audio = AudioOf(iSystem.Get())) {
        drawingSound = audio->GetAudioKey(drawingSound, defaultDrawingSound);
        dusterSound = audio->GetAudioKey(dusterSound, defaultDusterSound);
    }
}

IObject* Drawable::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    // Tested before the plain object's press, which records the pointer: afterwards the board
    // would already count as held and the first dab would be lost.
    if (!IsSelected()) {
        Vector2 at = worldPoint;
        if (Camera* cam = iSystem ? iSystem->Camera() : nullptr) {
            Vector3 w = cam->ScreenToWorldPoint(Input::mousePosition());
            at = {w.x, w.y};
        }
        Drawing(at);
    }
    return IOSimple::OnPointerDown(worldPoint, pointerId);
}

IObject* Drawable::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    // Drags of a second finger do not paint; they would pull the stroke's line back and forth
    // between the two fingers.
    if (pointerId == DraggingPointerId())
        Drawing(worldPoint);
    return IOSimple::OnPointerDrag(worldPoint, pointerId);
}

IObject* Drawable::OnPointerUp(Vector2 worldPoint, int pointerId)
{
    // Without this the next stroke would be joined by a line to the end of this one.
    previous_drag_position = Vector2::Zero();
    return IOSimple::OnPointerUp(worldPoint, pointerId);
}

void Drawable::Drawing(Vector2 pos)
{
    Core::Systems::SoundManager* audio = AudioOf(iSystem.Get());
    bool inside = false;
    // A board with no collider counts every point as outside and so paints nothing.
    if (Collider2D* c = mainCollid.Get()) {
        Bounds b = c->bounds();
        inside = pos.x > b.min().x && pos.x < b.max().x && pos.y > b.min().y && pos.y < b.max().y;
    }
    if (!inside) {
        if (audio)
            audio->Stop();
        // A finger that leaves the board and returns elsewhere starts with a fresh stamp, not a
        // line across the gap.
        previous_drag_position = Vector2::Zero();
        return;
    }
    Log::Info("painting##############");
    if (current_brush)
        current_brush(pos);
    // Steps come faster than a sound ends; starting one only when the player is idle keeps them
    // from piling up.
    if (audio && !audio->IsPlaying()) {
        if (Pen_Colour == Reset_Colour)
            PlayDusterSound();
        else
            PlayDrawingSound();
    }
}

Vector2 Drawable::WorldToPixelCoordinates(Vector2 worldPosition) const
{
    if (!drawable_sprite)
        return Vector2::Zero();
    const Transform& t = transform();
    // The board's own depth is used for the point, so the conversion stays in the board's plane.
    Vector3 local = t.InverseTransformPoint({worldPosition.x, worldPosition.y, t.position().z});
    engine::Rect rect = drawable_sprite->rect();
    float boundsWidth = drawable_sprite->bounds().size().x;
    // Pixels per local unit, from the width alone, times the board's own x scale once more.
    float k = boundsWidth > 0 ? rect.width / boundsWidth * t.localScale().x : 0;
    // Local (0, 0) lands on the middle of the rectangle. With a rectangle 200 wide, bounds 2 wide
    // and scale 1, k is 100, and local x 0.5 gives 100 + 50 = pixel 150.
    return {static_cast<float>(NearestPixel(rect.width / 2 + local.x * k)),
            static_cast<float>(NearestPixel(rect.height / 2 + local.y * k))};
}

void Drawable::PenBrush(Vector2 worldPoint)
{
    if (!drawable_texture)
        return;
    Vector2 pixel = WorldToPixelCoordinates(worldPoint);
    // The stamps write only to cur_colors, so it has to hold the current picture first: stale
    // contents would be written back over the canvas, and its size is also what bounds the stamps.
    drawable_texture->GetPixels32(cur_colors);
    if (previous_drag_position == Vector2::Zero())
        MarkPixelsToColour(pixel, Pen_Width, Pen_Colour);
    else
        ColourBetween(previous_drag_position, pixel, Pen_Width, Pen_Colour);
    ApplyMarkedPixelChanges();
    previous_drag_position = pixel;
}

void Drawable::ColourBetween(Vector2 startPoint, Vector2 endPoint, int width, Color colour)
{
    float d = Vector2::Distance(startPoint, endPoint);
    // A step onto the pixel painted last: one stamp, not a division by a length of zero.
    if (!(d > 0)) {
        MarkPixelsToColour(endPoint, width, colour);
        return;
    }
    // t = 0, 1/d, 2/d ... up to 1, counted rather than summed: a sum of float steps drifts past 1
    // and would drop the stamp at the end.
    const int steps = static_cast<int>(std::floor(d));
    for (int i = 0; i <= steps; ++i)
        MarkPixelsToColour(Vector2::Lerp(startPoint, endPoint, static_cast<float>(i) / d), width, colour);
}

void Drawable::MarkPixelsToColour(Vector2 centerPixel, int penThickness, Color colourOfPen)
{
    const int cx = NearestPixel(centerPixel.x), cy = NearestPixel(centerPixel.y);
    // Widths come from scenes; held to what a canvas can hold so the bounds below cannot overflow.
    const int w = std::clamp(penThickness, 0, engine::Texture2D::MAX_SIZE);
    int x0 = cx - w, x1 = cx + w, y0 = cy - w, y1 = cy + w;
    // The strip is taller than it is wide: at the duster's width of 35 it runs from cy - 50 to cy
    // + 45, 96 rows by 13 columns. Any pen equal to the blank colour takes this branch, so with
    // the default white blank a WHITE marker of width 3 stamps 32 rows.
    if (colourOfPen == Reset_Colour) {
        x0 = cx - 7;
        x1 = cx + 5;
        y0 = cy - (w + 15);
        y1 = cy + (w + 10);
    }
    const int columns = CanvasWidth();
    // Columns must be cut here because the index test in MarkPixelToChange cannot see them: on a
    // canvas 100 wide, x = -1 in row 5 is index 499, the last pixel of row 4. Rows need no cut, as
    // a row off the canvas gives an index out of range.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, columns - 1);
    const Color32 paint = Color32::From(colourOfPen);
    // Row by row: the pixels of a row lie side by side.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            MarkPixelToChange(x, y, paint);
}

void Drawable::MarkPixelToChange(int x, int y, Color32 colour)
{
    // Computed in 64 bits, since a far-off row times the width would overflow an int.
    const long long index = static_cast<long long>(x) + static_cast<long long>(y) * CanvasWidth();
    if (index < 0 || index >= static_cast<long long>(cur_colors.size()))
        return;
    // The pixel is replaced, not blended: a pen with a lower alpha writes that alpha into the
    // canvas.
    cur_colors[static_cast<size_t>(index)] = colour;
}

void Drawable::ApplyMarkedPixelChanges()
{
    if (!drawable_texture)
        return;
    drawable_texture->SetPixels32(cur_colors);
    drawable_texture->Apply();
}

void Drawable::SetPenBrush()
{
    // The brush holds a plain pointer to this board, so a copy of it must not be called once the
    // board is gone.
    current_brush = [this](Vector2 worldPoint) { PenBrush(worldPoint); };
}

void Drawable::ResetCanvas()
{
    if (!drawable_texture)
        return;
    drawable_texture->SetPixels(clean_colours_array);
    drawable_texture->Apply();
}

void Drawable::PlayDrawingSound()
{
    if (auto* audio = AudioOf(iSystem.Get()); audio && !drawingSound.empty())
        audio->PlayOneShot(drawingSound, 1);
}

void Drawable::PlayDusterSound()
{
    if (auto* audio = AudioOf(iSystem.Get()); audio && !dusterSound.empty())
        audio->PlayOneShot(dusterSound, 1);
}

// Width 0 without a sprite leaves a stamp no columns to visit.
int Drawable::CanvasWidth() const { return drawable_sprite ? static_cast<int>(drawable_sprite->rect().width) : 0; }

// ---------------------------------------------------------------- markers

void DrawingSettings::OnCreated()
{
    IOSimple::OnCreated();
    // The value may arrive as a float or an int; an argument of another type is ignored.
    RegisterMethod("SetTransparency", [this](const MessageArg& arg) {
        if (const float* f = std::get_if<float>(&arg))
            SetTransparency(*f);
        else if (const int* i = std::get_if<int>(&arg))
            SetTransparency(static_cast<float>(*i));
    });
}

void DrawingSettings::Init()
{
    id = ID::DRAW_COLOR;
    // Taken before any move, because both the lowered and the raised place are measured from it.
    startPos = LocalPosition();
    if (!drawables)
        drawables = BoardBeside(*this);
    if (drawables && marker_color == drawables->penColor)
        MoveToPlace(true);
    if (Core::Systems::SoundManager* audio = AudioOf(iSystem.Get()))
        tapSound = audio->GetAudioKey(tapSound, defaultTapSound);
}

bool DrawingSettings::OnTap(Vector2, int)
{
    SetMarkerColour(marker_color);
    return true;
}

bool DrawingSettings::SetMarkerColour(colors colour)
{
    if (Drawable* board = drawables.Get()) {
        board->Pen_Colour = ColourOf(colour);
        board->Pen_Width = Drawable::DEFAULT_PEN_WIDTH;
        // Set before the loop below: each marker's Deselect compares its own colour with penColor,
        // so the same pass lowers the old marker and raises the new one. A marker not listed in
        // drawingSetting stays where it is.
        board->penColor = marker_color;
        for (auto& marker : board->drawingSetting)
            if (DrawingSettings* m = marker.Get())
                m->Deselect();
        Log::Info(std::string(NameOf(colour)) + " is Selected");
        board->SetPenBrush();
    } else {
        Log::Warning("'" + object()->name() + "': a marker without a board");
    }
    if (Core::Systems::SoundManager* audio = AudioOf(iSystem.Get()); audio && !tapSound.empty())
        audio->PlayOneShot(tapSound, 1);
    return true;
}

void DrawingSettings::Deselect()
{
    Drawable* board = drawables.Get();
    MoveToPlace(board && board->penColor == marker_color);
}

void DrawingSettings::SetTransparency(float amount)
{
    Transparency = amount;
    if (Drawable* board = drawables.Get())
        board->Pen_Colour.a = amount;
}

void DrawingSettings::MoveToPlace(bool raised)
{
    // Measured from startPos and not from where the marker stands, so selecting the same marker
    // twice does not raise it twice.
    Vector3 target = startPos;
    if (raised)
        target.y += SELECTED_RISE;
    MoveTo(target, Glide(), true);
}

} // namespace Core::Entities

// ---------------------------------------------------------------- duster

using Core::Entities::Drawable;

void Duster::Init()
{
    isStatic = true;
    startPos = LocalPosition();
    if (!drawables)
        drawables = Core::Entities::BoardBeside(*this);
}

IObject* Duster::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    // Only the first press saves the pen. A second finger would otherwise store the blank colour
    // as originalColor, and the release would give back an eraser.
    if (!IsSelected()) {
        // Made movable before the plain object's press below, which is to pick it up.
        isStatic = false;
        if (Drawable* board = drawables.Get()) {
            originalColor = board->Pen_Colour;
            board->Pen_Width = ERASER_WIDTH;
            board->Pen_Colour = board->Reset_Colour;
            // The first dab comes after the pen is switched, so it already uses the eraser strip
            // and the duster's sound.
            board->Drawing(worldPoint + Vector2{0, REACH});
        }
    }
    return IOSimple::OnPointerDown(worldPoint, pointerId);
}

IObject* Duster::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    if (pointerId == DraggingPointerId())
        if (Drawable* board = drawables.Get())
            board->Drawing(worldPoint + Vector2{0, REACH});
    return IOSimple::OnPointerDrag(worldPoint, pointerId);
}

IObject* Duster::OnPointerUp(Vector2 worldPoint, int pointerId)
{
    // Another finger's release must not end the erasing or give the pen back early.
    if (pointerId != DraggingPointerId())
        return IOSimple::OnPointerUp(worldPoint, pointerId);
    if (Drawable* board = drawables.Get()) {
        // Done before the glide, since startPos is a local position and depends on which parent it
        // is read under.
        transform().SetParent(board->transform().parent(), true);
        board->Pen_Colour = originalColor;
        board->Pen_Width = Drawable::DEFAULT_PEN_WIDTH;
        // Keeps the next marker stroke from being joined to the last erased point.
        board->previous_drag_position = Vector2::Zero();
    }
    MoveTo(startPos, Core::Entities::Glide(), true);
    // Static again before the plain object's release: it is put back, not dropped onto anything.
    isStatic = true;
    return IOSimple::OnPointerUp(worldPoint, pointerId);
}
