#pragma once

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"

namespace engine {

// One record per pointer, kept for as long as the pointer is down: its position follows the finger
// every frame, even in frames where it did not move (the game reads it from timers).
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // screen pixels, origin bottom left
    Vector2 delta;          // movement since the previous event of this pointer
    Vector2 pressPosition;  // where it went down
    bool dragging = false;
    bool eligibleForClick = true;
    Ref<SceneObject> pointerPress;   // the object that received the down
    Ref<SceneObject> pointerEnter;   // the object under the pointer (UI)
    Ref<SceneObject> pressTarget;    // what the down hit (collider or UI element)
    float pressTime = 0;             // real time of the down
};

// Handlers found on the hit object or its ancestors. Named apart from the game's own pointer
// operations so that a class can be both without hiding either.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerPressed(PointerEventData& e) = 0;
};
class PointerDragHandler {
public:
    virtual ~PointerDragHandler() = default;
    virtual void OnPointerDragged(PointerEventData& e) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerReleased(PointerEventData& e) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClicked(PointerEventData& e) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEntered(PointerEventData& e) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExited(PointerEventData& e) = 0;
};

// Finds what lies under a screen point. The UI registers one that goes before the world's colliders.
class PointerRaycaster {
public:
    virtual ~PointerRaycaster() = default;
    // Higher goes first.
    virtual int priority() const = 0;
    // The topmost object under the point, or null.
    virtual SceneObject* Raycast(Vector2 screenPosition) = 0;
};

} // namespace engine
