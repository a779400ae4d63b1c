/*
 * Collects raw pointer and key events in a queue and turns them into per-frame readings. The
 * feeding calls only append; BeginFrame hands the batch to its caller and clears the one-frame
 * flags, then Apply folds in one event at a time, updating the tracks and mouse readings that the
 * getters answer from. BeginFrame must come before the batch's Apply calls, or it would wipe the
 * flags they set. All of it shares one static State without a lock.
 */
#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {

namespace {

constexpr int NO_POINTER = -999;

// What is known of one pointer id. Kept after the pointer goes up so that a later down of the
// same id reuses the slot (no allocation in the steady state).
struct Track {
    int id = 0;
    Vector2 position;
    Vector2 frameDelta;
    int downStamp = 0;   // orders touches by when they went down
    bool down = false;
    bool began = false;  // went down this frame
    bool ended = false;  // went up this frame
    bool moved = false;
};

struct State {
    std::vector<Input::Event> queue;
    bool overflowLogged = false;
    std::vector<Track> tracks;
    int nextStamp = 1;
    bool escapeDown = false;
    Vector2 mousePos;
    bool mouseSeen = false;
    bool mouseHeld = false;
    bool mouseWentDown = false;
    bool mouseWentUp = false;
    int primaryTouch = NO_POINTER;  // the touch that stands in for the mouse
};

State& S()
{
    static State s;
    return s;
}

// Finds the slot for an id or adds one. The reference points into the vector, so it holds only
// until another new id is added or Reset clears the tracks.
Track& TrackOf(int id)
{
    auto& tracks = S().tracks;
    for (auto& t : tracks)
        if (t.id == id)
            return t;
    Track fresh;
    fresh.id = id;
    tracks.push_back(fresh);
    return tracks.back();
}

void Enqueue(const Input::Event& e)
{
    auto& s = S();
    if (static_cast<int>(s.queue.size()) >= Input::MAX_QUEUED) {
        if (!s.overflowLogged)
            Log::Warning("Input events are not being consumed (no event system installed?); further events dropped");
        s.overflowLogged = true;
        return;
    }
    s.queue.push_back(e);
}

// Is this pointer the one the mouse readings follow?
bool DrivesMouse(int id)
{
    auto& s = S();
    if (id == Input::MOUSE_POINTER_ID)
        return true;
    // The id >= 0 test keeps the -999 in primaryTouch, which means no touch, from matching an id.
    return id >= 0 && s.primaryTouch == id;
}

// Slots sit in the order ids were first seen, so the stamp gives the real order: with 0 and 1 down
// (stamps 1 and 2), lifting 0 and pressing it again gives it stamp 3 and the order 1, 0. The
// pointers go stale when the tracks grow.
std::vector<const Track*> TouchesInOrder()
{
    std::vector<const Track*> out;
    for (const auto& t : S().tracks)
        if (t.id >= 0 && (t.down || t.ended))
            out.push_back(&t);
    std::sort(out.begin(), out.end(), [](const Track* a, const Track* b) { return a->downStamp < b->downStamp; });
    return out;
}

} // namespace

void Input::PointerDown(int pointerId, Vector2 screen) { Enqueue({EventKind::Down, pointerId, screen, false}); }
void Input::PointerMove(int pointerId, Vector2 screen) { Enqueue({EventKind::Move, pointerId, screen, false}); }
void Input::PointerUp(int pointerId, Vector2 screen) { Enqueue({EventKind::Up, pointerId, screen, false}); }
void Input::BackKeyDown() { Enqueue({EventKind::Back, 0, {}, false}); }
void Input::SetApplicationPaused(bool paused) { Enqueue({EventKind::Pause, 0, {}, paused}); }

void Input::BeginFrame(std::vector<Event>& out)
{
    auto& s = S();
    s.escapeDown = false;
    s.mouseWentDown = false;
    s.mouseWentUp = false;
    // The down flag is left alone, because a press can last many frames; only what belongs to a
    // single frame is cleared.
    for (auto& t : s.tracks) {
        t.began = false;
        t.ended = false;
        t.moved = false;
        t.frameDelta = {};
    }
    out.clear();
    out.swap(s.queue); // the queue keeps the caller's old buffer: no allocation per frame
    s.overflowLogged = false;
}

void Input::Apply(const Event& e)
{
    auto& s = S();
    switch (e.kind) {
    case EventKind::Down: {
        Track& t = TrackOf(e.pointerId);
        t.position = e.position;
        t.down = true;
        t.began = true;
        t.ended = false;
        t.downStamp = s.nextStamp++;
        // A later finger does not take over: with 0 and 1 down, lifting 0 leaves no primary touch
        // until the next Down, even though 1 is still held.
        if (e.pointerId >= 0 && s.primaryTouch == NO_POINTER)
            s.primaryTouch = e.pointerId;
        if (DrivesMouse(e.pointerId)) {
            s.mousePos = e.position;
            s.mouseSeen = s.mouseSeen || e.pointerId == MOUSE_POINTER_ID;
            s.mouseHeld = true;
            s.mouseWentDown = true;
        }
        break;
    }
    case EventKind::Move: {
        Track& t = TrackOf(e.pointerId);
        Vector2 d = e.position - t.position;
        // A pointer that is up changes position but gathers no delta. While it is down the steps
        // add up, so x going 10, 14, 12 in one frame gives 2.
        if (t.down && d != Vector2::Zero()) {
            t.frameDelta += d;
            t.moved = true;
        }
        t.position = e.position;
        if (DrivesMouse(e.pointerId)) {
            s.mousePos = e.position;
            s.mouseSeen = s.mouseSeen || e.pointerId == MOUSE_POINTER_ID;
        }
        break;
    }
    case EventKind::Up: {
        Track& t = TrackOf(e.pointerId);
        if (t.down)
            t.frameDelta += e.position - t.position;
        t.position = e.position;
        // An Up without a Down before it records the position but does not count as a release.
        bool wasDown = t.down;
        t.down = false;
        t.ended = wasDown;
        if (DrivesMouse(e.pointerId)) {
            s.mousePos = e.position;
            if (wasDown) {
                s.mouseHeld = false;
                s.mouseWentUp = true;
            }
        }
        // Cleared after the mouse part above, since DrivesMouse compares against it; any sooner
        // and a touch's release would not reach the mouse readings.
        if (s.primaryTouch == e.pointerId)
            s.primaryTouch = NO_POINTER;
        break;
    }
    case EventKind::Back:
        s.escapeDown = true;
        break;
    case EventKind::Pause:
        break;
    }
}

bool Input::LastPosition(int pointerId, Vector2& out)
{
    for (const auto& t : S().tracks)
        if (t.id == pointerId) {
            out = t.position;
            return true;
        }
    return false;
}

void Input::Reset()
{
    auto& s = S();
    s.queue.clear();
    s.overflowLogged = false;
    s.tracks.clear();
    s.nextStamp = 1;
    s.escapeDown = false;
    s.mousePos = {};
    s.mouseSeen = false;
    s.mouseHeld = false;
    s.mouseWentDown = false;
    s.mouseWentUp = false;
    s.primaryTouch = NO_POINTER;
}

bool Input::GetKeyDown(KeyCode key) { return key == KeyCode::Escape && S().escapeDown; }

int Input::touchCount()
{
    int n = 0;
    for (const auto& t : S().tracks)
        if (t.id >= 0 && (t.down || t.ended))
            ++n;
    return n;
}

Touch Input::GetTouch(int index)
{
    auto touches = TouchesInOrder();
    if (index < 0 || index >= static_cast<int>(touches.size()))
        return {};
    const Track& t = *touches[index];
    Touch out;
    out.fingerId = t.id;
    out.position = t.position;
    out.deltaPosition = t.frameDelta;
    // Ended is tested first, so a tap that starts and finishes within one frame reads as Ended,
    // not Began.
    out.phase = t.ended ? TouchPhase::Ended : t.began ? TouchPhase::Began : t.moved ? TouchPhase::Moved : TouchPhase::Stationary;
    return out;
}

Vector3 Input::mousePosition() { return {S().mousePos.x, S().mousePos.y, 0}; }
bool Input::GetMouseButton(int button) { return button == 0 && S().mouseHeld; }
// After a quick click, down and up are both true in the same frame while GetMouseButton is already
// false.
bool Input::GetMouseButtonDown(int button) { return button == 0 && S().mouseWentDown; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().mouseWentUp; }
bool Input::mousePresent() { return S().mouseSeen; }

} // namespace engine
