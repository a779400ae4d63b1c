/*
 * Turns a JSON input script into a frame-ordered event list and replays it into a sink of
 * callbacks. Parsing is all or nothing: the first bad event discards the whole list and yields one
 * message naming its position. The player walks the sorted list with a cursor that only advances,
 * so each event is taken once, and successive delivery calls should pass rising frame numbers.
 * Events whose callback is empty are consumed with a warning, given once per kind.
 */
#include "engine/headless/script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

using nlohmann::json;

namespace {

std::optional<ScriptEventType> TypeNamed(const std::string& name)
{
    static const std::pair<const char*, ScriptEventType> names[] = {
        {"down", ScriptEventType::Down},   {"drag", ScriptEventType::Drag},   {"up", ScriptEventType::Up},
        {"back", ScriptEventType::Back},   {"pause", ScriptEventType::Pause}, {"resume", ScriptEventType::Resume},
        {"alert", ScriptEventType::Alert},
    };
    for (const auto& [n, t] : names)
        if (name == n)
            return t;
    return std::nullopt;
}

bool IsPointer(ScriptEventType t)
{
    return t == ScriptEventType::Down || t == ScriptEventType::Drag || t == ScriptEventType::Up;
}

} // namespace

std::optional<std::vector<ScriptEvent>> ParseScript(std::string_view text, const std::string& file, ContentError* error)
{
    auto doc = ParseContentJson(text, file, error);
    if (!doc)
        return std::nullopt;
    // Builds the error only when the caller passed somewhere to put it, and returns the empty
    // result so that each check can report and leave in one statement.
    auto fail = [&](std::string message) -> std::optional<std::vector<ScriptEvent>> {
        if (error)
            *error = ContentError{file, 0, std::move(message)};
        return std::nullopt;
    };
    if (!doc->is_array())
        return fail("a script is a JSON array of events");
    std::vector<ScriptEvent> events;
    int index = 0;
    for (const auto& j : *doc) {
        // Counted before use, so messages number events from 1: a fault in the first array element
        // reads "event 1: ...".
        ++index;
        std::string at = "event " + std::to_string(index) + ": ";
        if (!j.is_object())
            return fail(at + "not an object");
        ScriptEvent e;
        auto frame = j.find("frame");
        // The range is tested as long long before the narrowing to int below; the upper limit of
        // 100,000,000 fits in an int.
        if (frame == j.end() || !frame->is_number_integer() || frame->get<long long>() < 1 ||
            frame->get<long long>() > 100'000'000)
            return fail(at + "\"frame\" must be a frame number, 1 or more");
        e.frame = frame->get<int>();
        auto type = j.find("type");
        if (type == j.end() || !type->is_string() || !TypeNamed(type->get<std::string>()))
            return fail(at + "\"type\" must be one of down, drag, up, back, pause, resume, alert");
        // Settled before the key loop because the "button" check there depends on the type,
        // whatever order the keys come in.
        e.type = *TypeNamed(type->get<std::string>());
        for (const auto& [key, value] : j.items()) {
            if (key == "frame" || key == "type")
                continue;
            if (key == "pointer") {
                if (!value.is_number_integer() || value.get<long long>() < 0 ||
                    value.get<long long>() >= ScriptPlayer::MAX_POINTERS)
                    return fail(at + "\"pointer\" must be 0.." + std::to_string(ScriptPlayer::MAX_POINTERS - 1));
                e.pointer = value.get<int>();
            } else if (key == "x" || key == "y") {
                if (!value.is_number() || !std::isfinite(value.get<double>()))
                    return fail(at + "\"" + key + "\" must be a number");
                (key == "x" ? e.point.x : e.point.y) = value.get<float>();
            } else if (key == "button") {
                if (e.type != ScriptEventType::Alert)
                    return fail(at + "only an alert event has a \"button\"");
                if (!value.is_number_integer() || value.get<long long>() < 0 || value.get<long long>() > 100)
                    return fail(at + "\"button\" must be a button index, 0 or more");
                e.button = value.get<int>();
            } else if (key == "screen") {
                if (!value.is_boolean())
                    return fail(at + "\"screen\" must be true or false");
                e.screen = value.get<bool>();
            } else {
                // A misspelt optional key would otherwise leave its default in force, for example
                // pointer 0, and the script would run with the wrong input.
                return fail(at + "unknown key \"" + key + "\"");
            }
        }
        // Presence has to be checked separately: the loop sees only keys that exist, and a missing
        // coordinate would go unnoticed.
        if (IsPointer(e.type) && (!j.contains("x") || !j.contains("y")))
            return fail(at + "a pointer event needs \"x\" and \"y\"");
        if (e.type == ScriptEventType::Alert && !j.contains("button"))
            return fail(at + "an alert event needs \"button\"");
        events.push_back(e);
    }
    // Stability keeps file order within a frame, so a down and an up on the same frame stay in
    // that order. Frames 5, 3, 5 become 3, then the two 5s as written; DeliverUpTo(4) then takes
    // one event and leaves two.
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

// The sink is held by reference: it must outlive the player, and callbacks set after construction
// still take effect.
ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> list, ScriptSink& target) : events(std::move(list)), sink(target) {}

void ScriptPlayer::Drop(const char* what)
{
    // Compares text, not pointers, so down, drag and up share the single "pointer" warning.
    if (std::find(dropped.begin(), dropped.end(), what) != dropped.end())
        return;
    dropped.emplace_back(what);
    Log::Warning(std::string("script: nothing takes ") + what + " events yet; they are dropped");
}

Vector2 ScriptPlayer::ToScreen(const ScriptEvent& e)
{
    if (e.screen)
        return e.point;
    if (sink.worldToScreen)
        return sink.worldToScreen(e.point);
    // Shares the list used by Drop but has its own message, since here the event is still
    // delivered, with its point unconverted.
    if (std::find(dropped.begin(), dropped.end(), "camera") == dropped.end()) {
        dropped.emplace_back("camera");
        Log::Warning("script: no camera to convert world points; they are passed on as screen points");
    }
    return e.point;
}

void ScriptPlayer::DeliverUpTo(int frame)
{
    // NOTE: a handler may run a frame's worth of game code; copy the event before calling out.
    while (next < events.size() && events[next].frame <= frame) {
        // The cursor moves on before the callback runs, so a nested call would continue with the
        // next event instead of repeating this one.
        ScriptEvent e = events[next++];
        switch (e.type) {
        case ScriptEventType::Down:
            // ToScreen runs only when a callback exists, so a dropped pointer event never raises
            // the camera warning.
            if (sink.pointerDown)
                sink.pointerDown(e.pointer, ToScreen(e));
            else
                Drop("pointer");
            break;
        case ScriptEventType::Drag:
            if (sink.pointerDrag)
                sink.pointerDrag(e.pointer, ToScreen(e));
            else
                Drop("pointer");
            break;
        case ScriptEventType::Up:
            if (sink.pointerUp)
                sink.pointerUp(e.pointer, ToScreen(e));
            else
                Drop("pointer");
            break;
        case ScriptEventType::Back:
            if (sink.back)
                sink.back();
            else
                Drop("back");
            break;
        case ScriptEventType::Pause:
        case ScriptEventType::Resume:
            // Both types use one callback, which receives true for pause and false for resume.
            if (sink.pause)
                sink.pause(e.type == ScriptEventType::Pause);
            else
                Drop("pause");
            break;
        case ScriptEventType::Alert:
            if (sink.alert)
                sink.alert(e.button);
            else
                Drop("alert");
            break;
        }
    }
}

} // namespace engine
