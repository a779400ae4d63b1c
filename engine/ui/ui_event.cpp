/*
 * Runs the calls that a scene file binds to UI events, and converts them to and from JSON. Reading
 * rejects an entry without a usable method or target, so what can still fail at run time is a
 * target that has since gone or a method it does not have. Those cases end in a logged warning and
 * a false result rather than an exception.
 */
#include "engine/ui/ui_event.h"

#include <variant>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

bool InvokePersistentCall(const PersistentCall& call, const MessageArg& eventValue)
{
    // An argument set in the file wins; monostate means none was set, and the event's own value is
    // passed.
    const MessageArg& arg = std::holds_alternative<std::monostate>(call.argument) ? eventValue : call.argument;
    Object* target = call.target.Get();
    bool taken = false;
    std::string where;
    // A null target fails both casts and ends in the warning below. The name is taken before the
    // call, so the later warning need not touch the target after the method has run.
    if (auto* c = dynamic_cast<Component*>(target)) {
        where = c->object() ? c->name() : std::string("?");
        taken = c->CallMethod(call.method, arg);
    } else if (auto* o = dynamic_cast<SceneObject*>(target)) {
        where = o->name();
        taken = o->SendMessage(call.method, arg);
    } else {
        Log::Warning("UI event: the target of \"" + call.method + "\" is missing");
        return false;
    }
    if (!taken)
        Log::Warning("UI event: no method \"" + call.method + "\" on '" + where + "'");
    return taken;
}

void LogListenerException(const char* what)
{
    // The text is null when the thrown object was not a std::exception, and only the general
    // message is logged then.
    Log::Error(std::string("Exception in a UI event listener") + (what ? std::string(": ") + what : std::string()));
}

bool ReadPersistentCall(const JsonNode& j, PersistentCall& call, const FieldContext& ctx)
{
    auto problem = [&](const std::string& m) {
        // The reporter may be unset; the result is false either way, so callers can return it
        // directly.
        if (ctx.problem)
            ctx.problem(m);
        return false;
    };
    if (!j.IsObject())
        return problem("an event call must be an object");
    JsonNode method = j["method"];
    if (!method.IsString() || method.AsString().empty())
        return problem("an event call without a method name (left out)");
    call.method = method.AsString();

    JsonNode target = j["target"];
    if (!target || !FieldTraits<Ref<Object>>::Read(target, call.target, ctx))
        return problem("the call of \"" + call.method + "\" has no target reference (left out)");
    if (!call.target)
        return false; // the reference reader has reported the missing id

    // Cleared first, so a missing, null or unusable argument leaves monostate and the event's
    // value is used. An unusable one is reported, but the call is kept.
    call.argument = {};
    // The order of the tests decides the stored type: true becomes the int 1, as for event values,
    // 3 stays an int and 0.5 becomes a float.
    if (JsonNode a = j["argument"]; a.Exists()) {
        if (a.IsString())
            call.argument = a.AsString();
        else if (a.IsBool())
            call.argument = a.AsBool() ? 1 : 0;
        else if (a.IsInteger())
            call.argument = ClampedNumber<int>(a);
        else if (a.IsNumber())
            call.argument = a.AsFloat();
        else if (!a.IsNull())
            problem("the argument of \"" + call.method + "\" is neither text nor a number (none passed)");
    }
    return true;
}

JsonNode WritePersistentCall(const PersistentCall& call)
{
    JsonNode j = JsonNode::Object();
    j.Set("target", FieldTraits<Ref<Object>>::Write(call.target));
    j.Set("method", call.method);
    // Monostate matches none of these, so no key is written and reading it back again means the
    // event's own value.
    if (const auto* s = std::get_if<std::string>(&call.argument))
        j.Set("argument", *s);
    else if (const auto* i = std::get_if<int>(&call.argument))
        j.Set("argument", *i);
    else if (const auto* f = std::get_if<float>(&call.argument))
        j.Set("argument", *f);
    return j;
}

} // namespace engine
