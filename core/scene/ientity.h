#pragma once

#include <functional>
#include <string>

#include "core/scene/ifilter.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/io/json.h"
#include "engine/math/vector.h"

namespace engine {
class BoxCollider2D;
}
class InteractiveSystem;
class IObject;

// Base of every thing that takes part in play inside a scene. Known to its host by the instance id
// of its main box collider; registered while enabled, initialised once by the host.
//
// NOTE: SetISystem exists twice, as a virtual taking the host and as a plain lookup without
// arguments. A class that overrides the virtual one hides the other: add `using IEntity::SetISystem;`.
class IEntity : public engine::Component {
public:
    // No pointer held, or a value still to be worked out. Not the kind ID::EMPTY (42).
    static constexpr int EMPTY = -999;

    // A template so that every subclass lists these first and then its own.
    // NOTE: `iSystem` names the host by reference, which needs its whole class where a table is
    // built: the registration lists include interactive_system.h; entity headers do not.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("prefabGuid", &IEntity::prefabGuid);
        f.Field("path", &IEntity::path);
        f.Field("iSystem", &IEntity::iSystem);
        f.Field("id", &IEntity::id);
    }

    const std::string& PrefabGuid() const { return prefabGuid; }
    const std::string& AssetPath() const { return path; }
    IEntity* Parent() const { return parent.Get(); }
    void SetGUID(std::string guid) { prefabGuid = std::move(guid); }
    InteractiveSystem* GetISystem() const { return iSystem.Get(); }
    // The host on this object or its nearest ancestor (none when there is none), through the virtual.
    void SetISystem();
    // The main collider's instance id: the key of the host's registries. 0 without a main collider.
    int GetInstanceID() const;

    // The main collider's world bounds.
    float Left() const;
    float Right() const;
    float Bottom() const;
    float Top() const;
    float Width() const;
    float Height() const;
    // World positions at which one edge of the main collider lies at the given coordinate; the other
    // coordinates stay as they are.
    engine::Vector3 PositionAfterSettingLeft(float leftInWorld) const;
    engine::Vector3 PositionAfterSettingRight(float rightInWorld) const;
    engine::Vector3 PositionAfterSettingTop(float topInWorld) const;
    // Strict: boxes that only touch along an edge do not overlap.
    bool IsOverlapAABB(const IEntity& other) const;
    bool IsOverlapPoint(engine::Vector2 worldPoint) const;

    // Waits once (NextFrame, Seconds, EndOfFrame, Until) and then runs the action.
    template <class Wait>
    engine::RoutineHandle LateExec(std::function<void()> action, Wait wait)
    {
        return StartCoroutine(LateExecRoutine<Wait>(std::move(action), std::move(wait)));
    }

    // ---- virtual operations, in slot order
    virtual engine::BoxCollider2D* MainCollider() const;
    // Puts the object on "Layer_8" and gives it a box collider when it has none. Overrides call it.
    void OnCreated() override;
    // A per-frame hook an owning entity calls on its parts; the host never calls it.
    virtual void IEUpdate() {}
    virtual void SetISystem(InteractiveSystem* iSys);
    // Sets `id` and fills `onReleaseFilter`; run once per instance by the host.
    virtual void Init() = 0;
    virtual void InitInCreateMode() {}
    virtual void InitInPlayMode() {}
    virtual void OnRegistered() {}
    virtual void OnUnRegistered() {}
    // True when the entity takes the released object.
    virtual bool OnHandleInteractee(IObject* interactee);
    // True stops the drop resolution; the object stays where it was released.
    virtual bool OnObstructInteractee(IObject* interactee);
    // Re-parents keeping the world position; with no parent the object goes directly under the host.
    virtual void SetParent(IEntity* newParent, engine::Transform* parentTransform = nullptr);
    virtual engine::Vector3 PositionAfterSettingBottom(float bottomInWorld);
    virtual void OnChildAttached(IEntity* /*child*/) {}
    virtual void OnChildRemoved(IEntity* /*child*/) {}
    // Fills the node it is given (making one when given none) and answers it; the base adds nothing.
    virtual engine::JsonNode ToJSON(engine::JsonNode node = {});
    virtual void FromJSON(engine::JsonNode /*node*/) {}
    virtual std::string GetPrefabGuidForStaticObject();
    virtual bool IsReadyToUnload();

    void OnEnabled() override;
    void OnDisabled() override;

    int id = 0; // kind, one of ID
    // Created with the entity and never replaced.
    IFilter onReleaseFilter;

protected:
    template <class Wait>
    static engine::Routine LateExecRoutine(std::function<void()> action, Wait wait)
    {
        co_await wait;
        action();
    }

    std::string prefabGuid;
    std::string path;
    engine::Ref<InteractiveSystem> iSystem;

private:
    mutable engine::Ref<engine::BoxCollider2D> mainCollider;
    engine::Ref<IEntity> parent;
};
