#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/pointer.h"
#include "engine/input/world_raycaster.h"

namespace engine {

class World;

// Turns the raw events queued on Input into pointer handler calls, in the world's Input phase.
//
// A press goes to the object the raycasters find under the point (the highest priority raycaster
// that finds anything wins) and from there up the hierarchy: the nearest object with a
// PointerDownHandler receives OnPointerPressed. The drag and release receivers are fixed at the
// press (nearest PointerDragHandler / PointerUpHandler from the press target up) and keep the
// pointer wherever it goes; each move event that changes the position is one drag, carrying its
// own delta (there is no drag threshold: callers that tell taps from drags sum the deltas). A click
// follows the release when the click handler under the release point is the object that took the
// press. Enter / exit follow the objects under a pressed pointer.
// Every component implementing the interface on the receiving object is called, if active and
// enabled; a receiver destroyed mid-gesture is skipped without a word.
//
// Per pointer id there is one PointerEventData, kept for the event system's life: a handler may hold
// on to it and read `position` following the finger. The next press of the same id reuses it.
class EventSystem {
public:
    // The one call that enables input on a world: installs the Input-phase hook (once per world;
    // later calls answer the same system), registers the world raycaster and clears Input. The
    // system lives as long as the world.
    static EventSystem& Install(World& world);
    // The installed system, or null.
    static EventSystem* Current();

    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Raycasters are not owned; one must be removed before it dies (a component in OnDisabled).
    void AddRaycaster(PointerRaycaster& raycaster);
    void RemoveRaycaster(PointerRaycaster& raycaster);
    WorldRaycaster& worldRaycaster() { return world2D; }

    // What the pointer would hit at a screen point.
    SceneObject* Raycast(Vector2 screenPosition) const;

    // The record of a pointer id; null before its first press.
    PointerEventData* GetPointerEventData(int pointerId);
    bool IsPointerDown(int pointerId) const;
    int pressedPointerCount() const;

private:
    struct Pointer {
        PointerEventData data;
        bool down = false;
        Ref<SceneObject> dragReceiver;
        Ref<SceneObject> upReceiver;
        std::vector<Ref<SceneObject>> hovered; // the object under the pointer, then its ancestors
    };

    explicit EventSystem(World& world);
    void Process();
    Pointer& PointerFor(int id);
    void Press(Pointer& p, Vector2 position);
    void Move(Pointer& p, Vector2 position);
    void Release(Pointer& p, Vector2 position);
    void UpdateHover(Pointer& p, SceneObject* hit);
    template <class H, class Fn> void Deliver(SceneObject* target, const char* hook, Fn&& call);

    static EventSystem* instance;

    World& world;
    int hookId = 0;
    WorldRaycaster world2D;
    std::vector<PointerRaycaster*> raycasters;   // highest priority first, stable
    std::deque<Pointer> pointers;                // deque: records never move once made
    std::vector<Input::Event> events;            // this frame's events; buffer reused
    std::vector<Ref<Component>> receivers;       // scratch of Deliver
};

} // namespace engine
