#pragma once

#include <vector>

#include "engine/input/pointer.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace engine {

class Canvas;
class Graphic;
class World;

// One thing for the front-end to draw. The list is in draw order: the first item is at the bottom.
//   - Image: its sprite over image->DrawRect(screenRect), showing the part image->drawUv() of the
//     sprite's rect, tinted by `color`; a sprite without an image is a rectangle of its colour()
//     times `color`, and no sprite at all a rectangle of `color`.
//   - RawImage: its texture's uvRect over `screenRect`, tinted by `color`.
//   - Text: text->runs() inside `screenRect` by text->alignment, each run's colour times `tint`,
//     font sizes times `pixelsPerUnit`.
// A graphic of another kind (a game's own) is listed too; draw what it means or skip it.
struct UiDrawItem {
    const Graphic* graphic = nullptr;
    const Canvas* canvas = nullptr;   // the root canvas
    Rect screenRect;                  // pixels, origin bottom left (the bounding box on a turned world canvas)
    Color color;                      // the graphic's colour with its state tint and alpha
    Color tint;                       // the state tint and alpha alone
    float pixelsPerUnit = 1;          // screen pixels per canvas unit of this element
};

// Every active graphic of every active canvas, bottom first. The buffer is the caller's (cleared
// first), so a front-end calling it every frame allocates nothing once it has grown.
void CollectUiDrawList(std::vector<UiDrawItem>& out);

// The pointer's way into the UI: the topmost raycast-target graphic under a screen point, across the
// active root canvases from the top one down (see Canvas for the order), later siblings and
// children before what they cover. Registered with the event system at priority 100, ahead of the
// world's colliders (0), so a UI element takes a pointer before the scene behind it. The handlers
// are then found from the graphic's object up, as the event system does for every hit.
class UiRaycaster : public PointerRaycaster {
public:
    static constexpr int PRIORITY = 100;

    int priority() const override { return PRIORITY; }
    SceneObject* Raycast(Vector2 screenPosition) override;

    static Graphic* RaycastGraphic(Vector2 screenPosition);
};

// The UI's share of the frame loop, one per world: at the start of every frame it clears the debug
// labels, keeps root canvases and elements' Transforms in agreement with their rectangles, and makes
// sure the UI raycaster is registered with the current event system (whichever was installed first).
// Canvases and debug labels install it themselves; calling it again is cheap.
class UiSystem {
public:
    static void Install(World& world);
    // The raycaster of the current world's UI system, or null before it was installed.
    static UiRaycaster* Raycaster();
};

} // namespace engine
