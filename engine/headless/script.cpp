#include "engine/headless/script.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {

std::optional<ScriptEventType> TypeNamed(const std::string& name)
{
    static const std::pair<const char*, ScriptEventType> names[] = {
        {"down", ScriptEventType::Down},   {"drag", ScriptEventType::Drag},   {"up", ScriptEventType::Up},
        {"back", ScriptEventType::Back},   {"pause", ScriptEventType::Pause}, {"resume", ScriptEventType::Resume},
        {"alert", ScriptEventType::Alert}, {"link", ScriptEventType::Link},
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
    auto fail = [&](std::string message) -> std::optional<std::vector<ScriptEvent>> {
        if (error)
            *error = ContentError{file, 0, std::move(message)};
        return std::nullopt;
    };
    if (!doc->IsArray())
        return fail("a script is a JSON array of events");
    std::vector<ScriptEvent> events;
    for (int index = 1; index <= doc->Count(); ++index) {
        const JsonNode j = (*doc)[index - 1];
        std::string at = "event " + std::to_string(index) + ": ";
        if (!j.IsObject())
            return fail(at + "not an object");
        ScriptEvent e;
        JsonNode frame = j["frame"];
        if (!frame.IsInteger() || frame.AsDouble() < 1 || frame.AsDouble() > 100'000'000)
            return fail(at + "\"frame\" must be a frame number, 1 or more");
        e.frame = frame.AsInt();
        JsonNode type = j["type"];
        if (!type.IsString() || !TypeNamed(type.AsString()))
            return fail(at + "\"type\" must be one of down, drag, up, back, pause, resume, alert, link");
        e.type = *TypeNamed(type.AsString());
        for (int i = 0; i < j.Count(); ++i) {
            std::string key(j.KeyAt(i));
            JsonNode value = j[i];
            if (key == "frame" || key == "type")
                continue;
            if (key == "pointer") {
                if (!value.IsInteger() || value.AsDouble() < 0 || value.AsDouble() >= ScriptPlayer::MAX_POINTERS)
                    return fail(at + "\"pointer\" must be 0.." + std::to_string(ScriptPlayer::MAX_POINTERS - 1));
                e.pointer = value.AsInt();
            } else if (key == "x" || key == "y") {
                if (!value.IsNumber() || !std::isfinite(value.AsDouble()))
                    return fail(at + "\"" + key + "\" must be a number");
                (key == "x" ? e.point.x : e.point.y) = value.AsFloat();
            } else if (key == "button") {
                if (e.type != ScriptEventType::Alert)
                    return fail(at + "only an alert event has a \"button\"");
                if (!value.IsInteger() || value.AsDouble() < 0 || value.AsDouble() > 100)
                    return fail(at + "\"button\" must be a button index, 0 or more");
                e.button = value.AsInt();
            } else if (key == "url") {
                if (e.type != ScriptEventType::Link)
                    return fail(at + "only a link event has a \"url\"");
                if (!value.IsString())
                    return fail(at + "\"url\" must be a text");
                e.url = value.AsString();
            } else if (key == "screen") {
                if (!value.IsBool())
                    return fail(at + "\"screen\" must be true or false");
                e.screen = value.AsBool();
            } else {
                return fail(at + "unknown key \"" + key + "\"");
            }
        }
        if (IsPointer(e.type) && (!j.HasKey("x") || !j.HasKey("y")))
            return fail(at + "a pointer event needs \"x\" and \"y\"");
        if (e.type == ScriptEventType::Alert && !j.HasKey("button"))
            return fail(at + "an alert event needs \"button\"");
        if (e.type == ScriptEventType::Link && !j.HasKey("url"))
            return fail(at + "a link event needs \"url\"");
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> list, ScriptSink& target) : events(std::move(list)), sink(target) {}

void ScriptPlayer::Drop(const char* what)
{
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
        ScriptEvent e = events[next++];
        switch (e.type) {
        case ScriptEventType::Down:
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
        case ScriptEventType::Link:
            if (sink.link)
                sink.link(e.url);
            else
                Drop("link");
            break;
        }
    }
}

} // namespace engine
