#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/math/vector.h"

namespace engine {

enum class ScriptEventType { Down, Drag, Up, Back, Pause, Resume, Alert };

// One input event of a runner script, delivered at the start of the frame whose Time::frameCount()
// is `frame` (the first frame is 1).
struct ScriptEvent {
    int frame = 1;
    ScriptEventType type = ScriptEventType::Down;
    int pointer = 0;
    Vector2 point;       // a world point, or screen pixels when `screen`
    bool screen = false;
    int button = 0;      // Alert: the button tapped on the native alert on top, from 0
};

// Where script events go. The front-end fills it: the camera's world-to-screen conversion and the
// input feed. A missing entry drops that kind of event (logged once).
struct ScriptSink {
    std::function<Vector2(Vector2 worldPoint)> worldToScreen;
    std::function<void(int pointer, Vector2 screenPoint)> pointerDown;
    std::function<void(int pointer, Vector2 screenPoint)> pointerDrag;
    std::function<void(int pointer, Vector2 screenPoint)> pointerUp;
    std::function<void()> back;
    std::function<void(bool paused)> pause;
    std::function<void(int button)> alert;
};

// A JSON array of {"frame": 3, "type": "down"|"drag"|"up"|"back"|"pause"|"resume", "pointer": 0,
// "x": 1.5, "y": -2, "screen": false} and {"frame": 9, "type": "alert", "button": 0} (a tap on a
// button of the native alert that is open). Every mistake is an error: a script that does something else
// than its author meant is worse than one that stops. Events come back in frame order, file order
// within a frame.
std::optional<std::vector<ScriptEvent>> ParseScript(std::string_view text, const std::string& file, ContentError* error);

class ScriptPlayer {
public:
    static constexpr int MAX_POINTERS = 10;

    ScriptPlayer(std::vector<ScriptEvent> events, ScriptSink& sink);

    // Hands the sink every event due by `frame`, in order.
    void DeliverUpTo(int frame);
    int remaining() const { return static_cast<int>(events.size() - next); }

private:
    Vector2 ToScreen(const ScriptEvent& e);
    void Drop(const char* what);

    std::vector<ScriptEvent> events;
    ScriptSink& sink;
    size_t next = 0;
    std::vector<std::string> dropped; // kinds already reported
};

} // namespace engine
