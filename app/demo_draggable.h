#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/input/pointer.h"
#include "engine/math/vector.h"

// Follows the finger that pressed it, keeping the point where it was grabbed under the finger.
class DemoDraggable : public engine::Component,
                      public engine::PointerDownHandler,
                      public engine::PointerDragHandler,
                      public engine::PointerUpHandler {
public:
    // Screen pixels to a world point: the main camera's conversion, set by whoever owns the camera.
    using ScreenToWorld = std::function<engine::Vector3(engine::Vector2 screenPoint)>;
    static void SetScreenToWorld(ScreenToWorld convert);

    bool snapBack = false; // back to where the drag began when the finger lifts

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("snapBack", &DemoDraggable::snapBack);
    }

    void OnPointerPressed(engine::PointerEventData& e) override;
    void OnPointerDragged(engine::PointerEventData& e) override;
    void OnPointerReleased(engine::PointerEventData& e) override;
    void OnDisabled() override;

    bool isDragging() const { return pointerId >= 0; }

private:
    static bool ToWorld(engine::Vector2 screen, engine::Vector3& world);

    int pointerId = -1; // the finger that holds it, -1 when free
    engine::Vector2 grabOffset;
    engine::Vector3 dragStart;
};
