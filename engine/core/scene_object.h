#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace engine {

class Scene;
class World;

// Position, rotation and scale, local to the parent. Every scene object has exactly one, first
// among its components. The hierarchy itself lives on SceneObject; Transform forwards to it.
class Transform : public Component {
public:
    Vector3 localPosition() const { return localPos; }
    Quaternion localRotation() const { return localRot; }
    Vector3 localScale() const { return localScl; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    Vector3 localEulerAngles() const { return localRot.EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    // Turns about the world z axis by degrees.
    void RotateZ(float degrees);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }

    Transform* parent() const;
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const;
    Transform* GetChild(int index) const;
    // A direct child by name (inactive included), or by path "a/b/c".
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const; // self counts
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Bumped whenever this transform or an ancestor moves; caches compare against it.
    unsigned changeStamp() const { return stamp; }
    void BumpStamp(unsigned s) { stamp = s; }

private:
    friend class SceneObject;
    void MarkChanged();

    Vector3 localPos;
    Quaternion localRot;
    Vector3 localScl{1, 1, 1};
    unsigned stamp = 1;
};

// Implemented by components that must hear when their object's world transform changes (colliders).
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void OnTransformChanged() = 0;
};

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "GameObject");
    ~SceneObject() override;

    Transform& transform() { return *transformComponent; }
    const Transform& transform() const { return *transformComponent; }
    SceneObject* parent() const { return parentObject; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return childObjects; }
    Scene* scene() const { return owningScene; }

    const std::string& tag() const { return tagName; }
    void SetTag(std::string t) { tagName = std::move(t); }
    bool CompareTag(std::string_view t) const { return tagName == t; }
    int layer() const { return layerIndex; }
    void SetLayer(int l) { layerIndex = l; }

    bool activeSelf() const { return activeFlag; }
    bool activeInHierarchy() const { return activeInTree; }
    void SetActive(bool active);

    // Adding a component to a live, active object runs its creation hooks at once.
    template <class T, class... Args> T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> component);
    // Building a tree outside every scene (loaders, Instantiate): takes a detached object as the
    // last child. Live trees are re-parented with Transform::SetParent.
    SceneObject* AdoptChild(std::unique_ptr<SceneObject> child);
    const std::vector<std::unique_ptr<Component>>& components() const { return componentList; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(Inactive inactive = Inactive::Exclude) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(Inactive inactive = Inactive::Exclude) const;
    template <class T> std::vector<T*> GetComponentsInParent() const;

    // Calls the method registered under `name` on every component of this object (and, for the
    // variants, of its ancestors or descendants). Answers whether any component had it.
    bool SendMessage(std::string_view method, const MessageArg& arg = {});
    bool SendMessageUpwards(std::string_view method, const MessageArg& arg = {});
    bool BroadcastMessage(std::string_view method, const MessageArg& arg = {});

    // A scene object is live while it belongs to a loaded scene (or the persistent one). Objects of
    // templates are never live: they get no hooks.
    bool isLive() const { return owningScene != nullptr; }
    bool isDestroyed() const { return destroyed; }
    bool isDestroyQueued() const { return destroyQueued; }

    const std::vector<TransformListener*>& transformListeners() const { return listenerList; }
    void AddTransformListener(TransformListener* l);
    void RemoveTransformListener(TransformListener* l);

private:
    friend class Transform;
    friend class World;
    friend class Scene;

    void ForEachComponentInTree(bool includeInactive, const std::function<bool(Component&)>& fn) const;
    // AddComponent with the class's each-frame hooks known (FrameHooksOf).
    Component* AddKnownComponent(std::unique_ptr<Component> component, std::uint8_t frameHooks);

    std::string tagName = "Untagged";
    int layerIndex = 0;
    bool activeFlag = true;
    bool activeInTree = true;
    bool destroyed = false;
    bool destroyQueued = false;
    Transform* transformComponent = nullptr;
    SceneObject* parentObject = nullptr;
    Scene* owningScene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> childObjects;
    std::vector<std::unique_ptr<Component>> componentList;
    std::vector<TransformListener*> listenerList;
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args)
{
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(AddKnownComponent(std::make_unique<T>(std::forward<Args>(args)...), FrameHooksOf<T>()));
}

template <class T>
T* SceneObject::GetComponent() const
{
    for (const auto& c : componentList)
        if (!c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const
{
    std::vector<T*> out;
    for (const auto& c : componentList)
        if (!c->isDestroyed())
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(Inactive inactive) const
{
    T* found = nullptr;
    ForEachComponentInTree(inactive == Inactive::Include, [&](Component& c) {
        found = dynamic_cast<T*>(&c);
        return found == nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(Inactive inactive) const
{
    std::vector<T*> out;
    ForEachComponentInTree(inactive == Inactive::Include, [&](Component& c) {
        if (auto* t = dynamic_cast<T*>(&c))
            out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const
{
    for (const SceneObject* o = this; o; o = o->parentObject)
        if (auto* t = o->GetComponent<T>())
            return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent() const
{
    std::vector<T*> out;
    for (const SceneObject* o = this; o; o = o->parentObject)
        for (auto* t : o->GetComponents<T>())
            out.push_back(t);
    return out;
}

} // namespace engine
