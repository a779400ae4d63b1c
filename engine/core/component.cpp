/*
 * Gives a component its enabled state, its routines and its methods callable by name. Invokes join
 * the last two: InvokeRepeating starts a routine that waits and then uses CallMethod, and keeps
 * the method name beside the routine's handle so that CancelInvoke and IsInvoking can find it. A
 * method must therefore be registered before it is invoked. Routines and the enabling and
 * disabling of a component go through the current world.
 */
#include <algorithm>

#include "engine/core/access.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform(); }
const std::string& Component::name() const { return owner->name(); }
const std::string& Component::tag() const { return owner->tag(); }
bool Component::CompareTag(std::string_view t) const { return owner->CompareTag(t); }

bool Component::isActiveAndEnabled() const
{
    return enabledFlag && owner && owner->isLive() && owner->activeInHierarchy() && !life.destroyed;
}

void Component::SetEnabled(bool value)
{
    if (enabledFlag == value)
        return;
    enabledFlag = value;
    World* w = World::TryCurrent();
    // The flag is already stored here, but the world is told only when the object is live and
    // active and OnCreated has run.
    if (!w || !owner || !owner->isLive() || !owner->activeInHierarchy() || !life.created || life.destroyed)
        return;
    if (value)
        WorldAccess::EnableComponent(*w, *this);
    else
        WorldAccess::DisableComponent(*w, *this);
}

RoutineHandle Component::StartCoroutine(Routine routine)
{
    if (!owner || !owner->isLive() || !owner->activeInHierarchy() || life.destroyed) {
        Log::Error("Coroutine couldn't be started because the game object '" + (owner ? owner->name() : std::string("?")) +
                   "' is inactive!");
        return {};
    }
    return WorldAccess::Routines(World::Current()).Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle)
{
    if (auto* w = World::TryCurrent(); w && handle)
        WorldAccess::Routines(*w).Stop(handle);
}

void Component::StopAllCoroutines()
{
    if (auto* w = World::TryCurrent())
        WorldAccess::Routines(*w).StopAll(this);
    // Invokes are routines of this component too, so their records go with them.
    invokes.clear();
}

namespace {
// The name is taken by value because the routine outlives the call that started it. With delay 2
// and repeat 0.5 it waits 2, calls, then waits 0.5 before each further call; a repeat of 0 or less
// ends it after the first.
Routine InvokeRoutine(Component* self, std::string method, float delay, float repeat)
{
    co_await Seconds{delay};
    for (;;) {
        self->CallMethod(method);
        if (repeat <= 0)
            break;
        co_await Seconds{repeat};
    }
}
} // namespace

void Component::Invoke(const std::string& method, float seconds) { InvokeRepeating(method, seconds, 0); }

void Component::InvokeRepeating(const std::string& method, float seconds, float repeatRate)
{
    if (!HasMethod(method)) {
        Log::Error("Trying to Invoke method: " + ComponentRegistry::NameOf(*this) + "." + method + " couldn't be called.");
        return;
    }
    // Records of invokes that have run out are dropped as new ones come.
    auto* w = World::TryCurrent();
    std::erase_if(invokes, [w](const InvokeRecord& r) { return !w || !w->IsRoutineRunning(r.handle); });
    RoutineHandle h = StartCoroutine(InvokeRoutine(this, method, seconds, repeatRate));
    // A refused start, as on an inactive object, answers an empty handle and leaves no record.
    if (h)
        invokes.push_back({method, h});
}

void Component::CancelInvoke()
{
    for (auto& r : invokes)
        StopCoroutine(r.handle);
    invokes.clear();
}

void Component::CancelInvoke(const std::string& method)
{
    std::erase_if(invokes, [&](const InvokeRecord& r) {
        if (r.method != method)
            return false;
        StopCoroutine(r.handle);
        return true;
    });
}

bool Component::IsInvoking() const
{
    auto* w = World::TryCurrent();
    // A record can outlast its routine, so the world is asked whether the handle still runs.
    return w && std::any_of(invokes.begin(), invokes.end(), [w](const InvokeRecord& r) { return w->IsRoutineRunning(r.handle); });
}

bool Component::IsInvoking(const std::string& method) const
{
    auto* w = World::TryCurrent();
    return w && std::any_of(invokes.begin(), invokes.end(), [&](const InvokeRecord& r) {
               return r.method == method && w->IsRoutineRunning(r.handle);
           });
}

void Component::RegisterMethod(std::string name, std::function<void()> fn)
{
    RegisterMethod(std::move(name), std::function<void(const MessageArg&)>([fn = std::move(fn)](const MessageArg&) { fn(); }));
}

void Component::RegisterMethod(std::string name, std::function<void(const MessageArg&)> fn)
{
    // Names stay unique: a second registration replaces the function, and a pending invoke, which
    // looks the name up when it fires, calls the new one.
    for (auto& m : methods)
        if (m.name == name) {
            m.fn = std::move(fn);
            return;
        }
    methods.push_back({std::move(name), std::move(fn)});
}

bool Component::HasMethod(std::string_view name) const
{
    return std::any_of(methods.begin(), methods.end(), [&](const NamedMethod& m) { return m.name == name; });
}

bool Component::CallMethod(std::string_view name, const MessageArg& arg)
{
    for (auto& m : methods)
        if (m.name == name) {
            auto fn = m.fn; // the call may register or drop methods
            // Under a world, what the method throws is logged and the answer is still true;
            // without one it reaches the caller.
            if (auto* w = World::TryCurrent())
                WorldAccess::Guard(*w, *this, "a named method", [&] { fn(arg); });
            else
                fn(arg);
            return true;
        }
    return false;
}

} // namespace engine
