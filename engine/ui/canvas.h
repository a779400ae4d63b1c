#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/vector.h"

namespace engine {

class Camera;

enum class RenderMode {
    ScreenSpaceOverlay = 0, // over everything, in screen pixels
    ScreenSpaceCamera = 1,  // on `worldCamera`'s view at `planeDistance`; without a camera, as overlay
    WorldSpace = 2,         // a rectangle in the world, placed by the canvas object's Transform
};

enum class CanvasScaleMode {
    ConstantPixelSize = 0,   // one canvas unit is `scaleFactor` screen pixels
    ScaleWithScreenSize = 1, // scaled from `referenceResolution`, width and height blended by `matchWidthOrHeight`
};

// The root of a UI tree: every Graphic below it draws on it, in hierarchy order (parents before
// children, earlier siblings first: later ones are on top).
//
// For the front-end: canvases draw after the world, ScreenSpaceCamera and WorldSpace ones first (in
// their camera's pass), overlay ones last; among canvases of one kind in increasing `sortingOrder`,
// ties by the order they were enabled (the later on top). CollectUiDrawList (ui_system.h) gives the
// whole list in that order with each element's screen rectangle.
//
// A canvas below another canvas is laid out as an element of the outer one and draws in its
// hierarchy order; its own mode and order are not used. A disabled canvas hides its whole tree.
//
// In the screen-space modes the canvas sizes its rectangle to the screen divided by the scale
// factor, and keeps its object's Transform where that rectangle is in the world (the centre of
// the screen in pixels for overlay, the camera's plane for camera mode), once when enabled and at
// the start of every frame.
class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;     // ScreenSpaceCamera: the camera drawing it; WorldSpace: the event camera
    float planeDistance = 100;   // ScreenSpaceCamera: world units in front of the camera
    int sortingOrder = 0;
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    float constantScaleFactor = 1;           // "scaleFactor" in files
    Vector2 referenceResolution{800, 600};   // pixels
    float matchWidthOrHeight = 0.5f;         // 0 follows the width, 1 the height

    // Screen pixels per canvas unit (the screen-space modes). A non-positive factor or reference
    // size (a content slip) gives 1.
    float scaleFactor() const;
    // The canvas rectangle's size in canvas units: the screen over the scale factor in the screen
    // modes, the RectTransform's size (100 x 100 without one) on a world canvas.
    Vector2 canvasSize() const;
    // Overlay, or camera mode without a usable camera: drawn over everything in screen pixels.
    bool isOverlay() const;
    // No canvas above it.
    bool isRootCanvas() const;
    // The camera used to map world points to the screen: `worldCamera` if set and enabled, else the
    // main camera (world canvases); null for overlay.
    Camera* eventCamera() const;

    // Canvas space (origin at the canvas object's pivot, canvas units) to screen pixels and world.
    Vector2 CanvasToScreenPoint(Vector2 canvasPoint) const;
    Vector3 CanvasToWorldPoint(Vector2 canvasPoint) const;
    // The inverse of CanvasToScreenPoint; false when it cannot be mapped.
    bool ScreenToCanvasPoint(Vector2 screen, Vector2& canvasPoint) const;

    // Every enabled root canvas on an active object, in draw order (bottom first). The buffer is
    // the caller's so that the per-frame callers allocate nothing.
    static void GetRootCanvases(std::vector<Canvas*>& out);

    void OnEnabled() override;
    void OnDisabled() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("renderMode", &Canvas::renderMode)
            .Field("worldCamera", &Canvas::worldCamera)
            .Field("planeDistance", &Canvas::planeDistance)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("uiScaleMode", &Canvas::uiScaleMode)
            .Field("scaleFactor", &Canvas::constantScaleFactor)
            .Field("referenceResolution", &Canvas::referenceResolution)
            .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    }

    // ---- engine internals
    // Sizes the canvas's RectTransform and places its Transform for the screen-space modes.
    void DriveRootTransform();
    int enableSerial() const { return serial; }

private:
    int serial = 0;
};

} // namespace engine
