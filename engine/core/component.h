#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;

// Argument of a named message, an animation event or an invoke.
using MessageArg = std::variant<std::monostate, std::string, int, float>;

enum class Inactive { Exclude, Include };

// The each-frame hooks of a component class, as bits. The world calls only the ones a class
// overrides: most components of a room (transforms, colliders, sprites, toys) override none.
struct FrameHooks {
    static constexpr std::uint8_t ON_FRAME = 1;
    static constexpr std::uint8_t ON_LATE_FRAME = 2;
    static constexpr std::uint8_t ALL = ON_FRAME | ON_LATE_FRAME;
};

namespace detail {
// Names T through a template parameter, so that what is done with it is checked where the
// template is used.
template <class T, class>
struct DependentOn {
    using type = T;
};
} // namespace detail

// Base of everything attached to a scene object, game classes included.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject* object() const { return owner; }
    Transform& transform() const;

    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    // Enabled, on an object active in the hierarchy, in a running scene.
    bool isActiveAndEnabled() const;

    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Destroyed: its hooks have ended and refs to it read null.
    bool isDestroyed() const { return life.destroyed; }

    // Lookups on this object, its children and its ancestors. Children lookups include this object
    // and walk depth first in child order. They forward to the object, whose class scene_object.h
    // completes: a unit calling them includes it (the error names SceneObject otherwise).
    template <class T> T* GetComponent() const { return Owner<T>().template GetComponent<T>(); }
    template <class T> T* GetComponentInChildren(Inactive inactive = Inactive::Exclude) const
    {
        return Owner<T>().template GetComponentInChildren<T>(inactive);
    }
    template <class T> T* GetComponentInParent() const { return Owner<T>().template GetComponentInParent<T>(); }
    template <class T> std::vector<T*> GetComponents() const { return Owner<T>().template GetComponents<T>(); }
    template <class T> std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Exclude) const
    {
        return Owner<T>().template GetComponentsInChildren<T>(inactive);
    }
    template <class T> std::vector<T*> GetComponentsInParent() const
    {
        return Owner<T>().template GetComponentsInParent<T>();
    }

    // Routines. Starting one on an inactive object logs an error and answers an empty handle.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Timed invokes of methods registered by name.
    void Invoke(const std::string& method, float seconds);
    void InvokeRepeating(const std::string& method, float seconds, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;

    // Named methods for invokes, messages and animation events.
    void RegisterMethod(std::string name, std::function<void()> fn);
    void RegisterMethod(std::string name, std::function<void(const MessageArg&)> fn);
    bool HasMethod(std::string_view name) const;
    bool CallMethod(std::string_view name, const MessageArg& arg = {});

    // Lifecycle hooks, in the order they run for a component. OnFrame and OnLateFrame are called
    // only for classes that override them (FrameHooksOf below).
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend struct ComponentAccess; // the engine's bookkeeping (engine/core/access.h)

    struct LifeState {
        bool created = false;        // OnCreated ran
        bool enabledNotified = false; // OnEnabled ran and OnDisabled has not since
        bool started = false;        // OnFirstFrame ran
        bool destroyed = false;
        bool destroyQueued = false;
        int routines = 0;            // live routines owned by this component
    };
    struct NamedMethod {
        std::string name;
        std::function<void(const MessageArg&)> fn;
    };
    struct InvokeRecord {
        std::string method;
        RoutineHandle handle;
    };

    SceneObject* owner = nullptr;
    bool enabledFlag = true;
    LifeState life;
    // Until the class is known (made through AddComponent<T> or the registry), every hook is called.
    std::uint8_t frameHooks = FrameHooks::ALL;
    std::vector<NamedMethod> methods;
    std::vector<InvokeRecord> invokes;

    template <class Dep>
    typename detail::DependentOn<SceneObject, Dep>::type& Owner() const
    {
        return *owner;
    }
};

// The each-frame hooks class T overrides. `&T::OnFrame` has the type of the class that declares the
// hook T sees, which is Component's own exactly when no class on the way overrides it; an override
// that cannot be named from here (a private one) counts as one.
template <class T>
constexpr std::uint8_t FrameHooksOf()
{
    static_assert(std::is_base_of_v<Component, T>);
    std::uint8_t hooks = 0;
    if constexpr (requires { &T::OnFrame; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>)
            hooks |= FrameHooks::ON_FRAME;
    } else {
        hooks |= FrameHooks::ON_FRAME;
    }
    if constexpr (requires { &T::OnLateFrame; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>)
            hooks |= FrameHooks::ON_LATE_FRAME;
    } else {
        hooks |= FrameHooks::ON_LATE_FRAME;
    }
    return hooks;
}

} // namespace engine
