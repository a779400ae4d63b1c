#pragma once

#include <SDL_events.h>

#include <array>
#include <cstdint>

#include "engine/math/vector.h"

namespace engine {

// Turns SDL's window events into the engine's input feed (Input::PointerDown/Move/Up, back key,
// application pause).
//
// Units: SDL gives mouse points in window pixels with the origin at the top left and touches as
// 0..1 over the window; the engine wants screen pixels of the logical screen (which the window
// may show scaled down) with the origin at the bottom left.
class DesktopInput {
public:
    // Touches beyond this many at once are ignored until a finger lifts.
    static constexpr int MAX_TOUCHES = 10;

    void SetSizes(Vector2 windowPixels, Vector2 logicalPixels);

    // Feeds one event. Answers false when the event asks the run to end (window closed, quit).
    bool Handle(const SDL_Event& e);

    // Ends every pointer that is down, at its last position. Without it, a button held while the
    // window loses focus would never see its release and the game would hold the object for good.
    void ReleaseAll();

    bool applicationPaused() const { return paused; }
    Vector2 WindowToScreen(float windowX, float windowY) const;
    Vector2 NormalisedToScreen(float x, float y) const;

private:
    struct Finger {
        bool down = false;
        std::int64_t touchId = 0;
        std::int64_t fingerId = 0;
        Vector2 last;
    };

    int FindFinger(std::int64_t touchId, std::int64_t fingerId) const;
    void SetPaused(bool value);

    Vector2 windowSize{1, 1};
    Vector2 logicalSize{1, 1};
    bool mouseDown = false;
    Vector2 mouseLast;
    bool paused = false;
    std::array<Finger, MAX_TOUCHES> fingers{};
};

} // namespace engine
