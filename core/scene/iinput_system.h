#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/framework/action_event.h"
#include "core/scene/interactive_system.h"
#include "engine/input/pointer.h"
#include "engine/physics/physics.h"

namespace engine {
class Camera;
}
class IObject;

enum class TouchStatus { Down = 0, Dragged = 1, Up = 2 };

// One pointer slot's record, from its down to its up.
struct PointerEvent {
    engine::PointerEventData eventData; // the engine's event as last delivered for this pointer
    engine::Ref<IObject> iObject;       // the holder; none after the up
    TouchStatus status = TouchStatus::Down;
    engine::Vector2 startScreenPos, currentScreenPos; // pixels
    engine::Vector2 startWorldPos, currentWorldPos;
    float dragDistance = 0; // sum of the squared per-event movements, pixels^2
    int startFrame = 0;
    int lastDragFrame = 0;
};

// Turns the engine's pointer events reaching the host into calls on scene objects: the first object
// under the finger that claims a pointer holds it, drags and the release go to the holder, quick
// short releases are also taps, and the camera scroller is always the last candidate.
class IInputSystem {
public:
    static constexpr int POINTER_SLOTS = 10;
    // A release is a tap below both: seconds since the down (frames times the frame time) and the
    // summed squared movement in pixels^2.
    static constexpr float TAP_TIME = 0.25f;
    static constexpr float TAP_DISTANCE = 10.f;

    explicit IInputSystem(InteractiveSystem& host);
    virtual ~IInputSystem() = default;
    IInputSystem(const IInputSystem&) = delete;
    IInputSystem& operator=(const IInputSystem&) = delete;

    // The candidates under a world point, one at a time, until `visit` answers true: every object
    // whose touch collider a point cast on "Layer_9" hits, in the cast's order, then always the
    // scroller. Absent ones are skipped.
    virtual void OverlappingListeners(engine::Vector2 worldPoint, const std::function<bool(IObject*)>& visit);

    // Each answers the object that holds the pointer afterwards, or none.
    IObject* OnPointerDown(engine::PointerEventData& e);
    IObject* OnDrag(engine::PointerEventData& e);
    IObject* OnPointerUp(engine::PointerEventData& e);

    // The slot's last event position in world units.
    engine::Vector2 GetCurrentWorldPosition(int pointerId) const;
    // During an event: lets the scroller scroll at the screen edges for the event's pointer.
    void AutoScroll();
    PointerEvent* GetPointerEvent(int pointerId);
    // The slot's event when its pointer id is this one, else none.
    const engine::PointerEventData* GetPointerEventData(int pointerId) const;
    IObject* GetPointerEventListener(int pointerId) const;
    engine::PointerEventData* GetCurrentPointerEvent() const { return currentEventData; }
    // Fingers down now.
    int noOFTouches() const;
    PointerEvent* LastPointerEvent() const { return lastPointerEvent; }
    // Every held pointer gets its up, so nothing stays lifted.
    void ReleaseAllPointers();
    // The application pauses.
    void OnApplicationPause();

    // Raised at the start of every pointer down.
    Library::ActionEvent downOrDragListener;

    // Pointer ids share slots 0..9: below 0 is slot 0, above 9 is slot 9.
    static int Slot(int pointerId);

protected:
    engine::Vector2 ToWorld(engine::Vector2 screen) const;
    // The one path of the three pointer events: the holder (for a drag or an up), then the
    // candidates under the finger, then the slot's record.
    IObject* Deliver(TouchStatus status, engine::PointerEventData& e);
    void WritePointerEvent(TouchStatus status, engine::PointerEventData& e, engine::Vector2 worldPoint, IObject* holder);
    void DeliverTap(PointerEvent& record);

    engine::Ref<InteractiveSystem> iSystem;
    // The host's touch-collider registry itself.
    const InteractiveSystem::ObjectMap& listeners;
    std::array<std::optional<PointerEvent>, POINTER_SLOTS> pointerEvents;
    PointerEvent* lastPointerEvent = nullptr;
    engine::PointerEventData* currentEventData = nullptr;
    engine::Ref<engine::Camera> camera;
    engine::Vector2 zeroVector;
    std::vector<engine::RaycastHit2D> raycastHits;

private:
    // The record of a drag or up on a slot that never saw a down: written, never stored.
    PointerEvent unstored;
};
