#include "engine/ui/ui_event.h"

#include <variant>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

bool InvokePersistentCall(const PersistentCall& call, const MessageArg& eventValue)
{
    const MessageArg& arg = std::holds_alternative<std::monostate>(call.argument) ? eventValue : call.argument;
    Object* target = call.target.Get();
    bool taken = false;
    std::string where;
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
    Log::Error(std::string("Exception in a UI event listener") + (what ? std::string(": ") + what : std::string()));
}

bool ReadPersistentCall(const nlohmann::json& j, PersistentCall& call, const FieldContext& ctx)
{
    auto problem = [&](const std::string& m) {
        if (ctx.problem)
            ctx.problem(m);
        return false;
    };
    if (!j.is_object())
        return problem("an event call must be an object");
    auto method = j.find("method");
    if (method == j.end() || !method->is_string() || method->get<std::string>().empty())
        return problem("an event call without a method name (left out)");
    call.method = method->get<std::string>();

    auto target = j.find("target");
    if (target == j.end() || target->is_null() || !FieldTraits<Ref<Object>>::Read(*target, call.target, ctx))
        return problem("the call of \"" + call.method + "\" has no target reference (left out)");
    if (!call.target)
        return false; // the reference reader has reported the missing id

    call.argument = {};
    if (auto a = j.find("argument"); a != j.end()) {
        if (a->is_string())
            call.argument = a->get<std::string>();
        else if (a->is_boolean())
            call.argument = a->get<bool>() ? 1 : 0;
        else if (a->is_number_integer())
            call.argument = ClampedNumber<int>(*a);
        else if (a->is_number())
            call.argument = a->get<float>();
        else if (!a->is_null())
            problem("the argument of \"" + call.method + "\" is neither text nor a number (none passed)");
    }
    return true;
}

nlohmann::json WritePersistentCall(const PersistentCall& call)
{
    nlohmann::json j = nlohmann::json::object();
    j["target"] = FieldTraits<Ref<Object>>::Write(call.target);
    j["method"] = call.method;
    if (const auto* s = std::get_if<std::string>(&call.argument))
        j["argument"] = *s;
    else if (const auto* i = std::get_if<int>(&call.argument))
        j["argument"] = *i;
    else if (const auto* f = std::get_if<float>(&call.argument))
        j["argument"] = *f;
    return j;
}

} // namespace engine
