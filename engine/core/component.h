#pragma once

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

    // Lookups on this object, its children and its ancestors. Children lookups include this object
    // and walk depth first in child order.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(Inactive inactive = Inactive::Exclude) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Exclude) const;
    template <class T> std::vector<T*> GetComponentsInParent() const;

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

    // Lifecycle hooks, in the order they run for a component.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDisabled() {}
    virtual void OnDestroyed() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Engine bookkeeping; game code never calls these.
    struct LifeState {
        bool created = false;        // OnCreated ran
        bool enabledNotified = false; // OnEnabled ran and OnDisabled has not since
        bool started = false;        // OnFirstFrame ran
        bool destroyed = false;
        bool destroyQueued = false;
        int routines = 0;            // live routines owned by this component
    };
    LifeState& Life() { return life; }
    void AttachTo(SceneObject* obj) { owner = obj; }

private:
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
    std::vector<NamedMethod> methods;
    std::vector<InvokeRecord> invokes;
};

} // namespace engine

// The lookups above are defined at the end of scene_object.h, once SceneObject is complete.
#include "engine/core/scene_object.h"
