#pragma once

#include <vector>

#include "engine/math/vector.h"

namespace engine {

enum class KeyCode { None = 0, Escape = 27 };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    Vector2 position;        // screen pixels, origin bottom left
    Vector2 deltaPosition;   // movement over this frame
    TouchPhase phase = TouchPhase::Canceled;
    int tapCount = 1;
};

// Raw input as the game reads it, and the entry points the front-ends feed.
//
// Pointer ids: the desktop front-end reports the mouse (left button) as pointer -1 and touches as
// 0..n; the runner's scripts may use any id. Every fed event is queued and takes effect in the
// Input phase of the next frame, in the order fed, once an event system is installed
// (EventSystem::Install): a pointer pressed and released between two frames still gives a full
// down / up in that frame.
class Input {
public:
    static constexpr int MOUSE_POINTER_ID = -1;

    // ---- fed by the front-end and the runner (screen pixels, origin bottom left)
    static void PointerDown(int pointerId, Vector2 screen);
    static void PointerMove(int pointerId, Vector2 screen);
    static void PointerUp(int pointerId, Vector2 screen);
    static void BackKeyDown();
    static void SetApplicationPaused(bool paused);

    // ---- read by the game
    // The back key is Escape; it is down only in the frame it was applied.
    static bool GetKeyDown(KeyCode key);
    // Touches (pointer ids 0 and up) down this frame, including those that ended in it.
    static int touchCount();
    // A default Touch (phase Canceled) for an index outside 0..touchCount()-1.
    static Touch GetTouch(int index);
    // The mouse, and the first touch standing in for it (as phone code expects); z is 0.
    static Vector3 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool mousePresent();

    // ---- engine internals (the event system)
    enum class EventKind { Down, Move, Up, Back, Pause };
    struct Event {
        EventKind kind = EventKind::Move;
        int pointerId = 0;
        Vector2 position;
        bool paused = false;
    };
    // Starts a frame's input: clears the "this frame" states and moves the queue into `out`.
    static void BeginFrame(std::vector<Event>& out);
    // Applies one raw event to the readable state; the event system calls it just before dispatching.
    static void Apply(const Event& e);
    // The last position fed for a pointer, or false when it was never seen.
    static bool LastPosition(int pointerId, Vector2& out);
    // Forgets everything: queue, keys, touches, mouse. Installing an event system does it.
    static void Reset();
    // More events than this between two frames means nobody drains the queue; the rest are dropped.
    static constexpr int MAX_QUEUED = 4096;
};

} // namespace engine
