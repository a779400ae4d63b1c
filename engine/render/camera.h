#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace engine {

// An orthographic camera looking down +z from its transform's position (rotation about z turns
// the view; scale is ignored). The front-end draws every enabled camera in increasing `depth`.
//
// Units: screen points are pixels with the origin at the bottom left of the screen
// (Screen::width() x Screen::height()); viewport points run 0..1 over the same area; z of a screen
// or viewport point is the distance along the view axis from the camera.
class Camera : public Component {
public:
    float orthographicSize = 5;   // half the view height, world units
    bool orthographic = true;     // there is no perspective projection; kept so content can say so
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;

    // Width over height of the screen, read each call so a resized window is followed at once.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // The first enabled camera on an active object tagged "MainCamera", else the first enabled
    // camera, else null. "First" is the order in which cameras were enabled.
    static Camera* main();
    // Every enabled camera on an active object, in increasing depth (stable in enabling order).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    void OnEnabled() override;
    void OnDisabled() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("orthographicSize", &Camera::orthographicSize)
            .Field("orthographic", &Camera::orthographic)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("depth", &Camera::depth);
    }
};

} // namespace engine
