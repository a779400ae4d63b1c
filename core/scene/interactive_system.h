#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/scene/system_handlers.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "engine/input/pointer.h"
#include "engine/io/json.h"
#include "engine/math/vector.h"

namespace engine {
class Camera;
class Collider2D;
} // namespace engine
namespace Core::Systems {
class SoundManager;
}
class IEntity;
class IObject;
class IEMainGround;
class IOScrollingObject;
class TrashSystem;
class IComboSystem;
class IInputSystem;

// The per-scene host. Owns the entities placed below it: gives itself to them, registers and
// initialises each once, runs the draggable objects' per-frame work, hands the engine's pointer
// events for its collider (and every collider below it) to its touch dispatcher, answers the back
// button, and holds the trash, the sound player, the combination list and the mode handler.
class InteractiveSystem : public engine::Component,
                          public engine::PointerDownHandler,
                          public engine::PointerDragHandler,
                          public engine::PointerUpHandler {
public:
    // The depth of an object held by a finger.
    static constexpr float DRAG_Z_ORDER = -45;

    InteractiveSystem();
    ~InteractiveSystem() override;
    static void Describe(engine::Fields<InteractiveSystem>& f);

    // ---- virtual operations, after the pointer handlers, in slot order
    // Set-up: the "Scene" child hidden, camera, sound, combinations, depth sorting, scroller, trash,
    // the release of what registered so far, the dispatcher.
    void OnCreated() override;
    // Awaited by the scene loader: configuration, mode handler, hand-over, release, arrangement.
    virtual engine::Routine OnSceneLoaded(engine::JsonNode config);
    virtual void OnSceneUnload();
    virtual void RegisterTouchCollider(engine::Collider2D* collider, IObject* object);
    // Each frame: the objects (in id order, over a snapshot), the scroller, the camera.
    void OnFrame() override;
    virtual IObject* OnPointerDown(engine::PointerEventData& e);
    virtual IObject* OnDrag(engine::PointerEventData& e);
    virtual IObject* OnPointerUp(engine::PointerEventData& e);
    // True when a registered object consumed the press.
    virtual bool OnBackButton();

    // ---- registries
    void RegisterIEntity(IEntity* entity);
    bool InitIEntity(IEntity* entity, int instanceId);
    void UnRegisterIEntity(IEntity* entity);
    void RegisterIObject(IObject* object);
    void UnRegisterIObject(IObject* object);
    void UnRegisterTouchCollider(engine::Collider2D* collider);
    void UnRegisterTouchCollider(int colliderInstanceId);
    IEntity* GetIEntityByInstanceId(int instanceId) const;
    bool IsRegistered(const IEntity* entity) const;

    using EntityMap = std::map<int, engine::Ref<IEntity>>;
    using ObjectMap = std::map<int, engine::Ref<IObject>>;
    const EntityMap& InitializedEntities() const { return initializedEntities; }
    const ObjectMap& IObjects() const { return iObjects; }
    const EntityMap& IEntities() const { return iEntities; }
    const ObjectMap& TouchColliders() const { return touchColliders; }

    // TODO(arrangement file): reads "<sceneId>.json" and rebuilds the saved objects; nothing yet.
    virtual engine::Routine LoadAll();
    // TODO(arrangement file): one saved object from its template guid, at its saved place, under the
    // host, registered and released; receivers re-create their saved children through it. Answers
    // none until then.
    IObject* GenerateIObject(engine::JsonNode item);

    bool IsPlayMode() const;
    bool IsCreateMode() const;
    engine::Camera* Camera() const;
    engine::Vector2 CameraPosition() const { return {cameraPosition.x, cameraPosition.y}; }
    IOScrollingObject* ScrollingListner() const;
    TrashSystem* Trash() const;
    Core::Systems::SoundManager* Audio() const;
    IComboSystem* ComboSystem() const;
    bool IsInitialized() const { return isInitialized; }
    ISystemHander* iSystemHander() const { return handler; }
    IInputSystem* InputSystem() const { return iInputSystem.get(); }

    // Engine pointer events, passed on unchanged.
    void OnPointerPressed(engine::PointerEventData& e) override { OnPointerDown(e); }
    void OnPointerDragged(engine::PointerEventData& e) override { OnDrag(e); }
    void OnPointerReleased(engine::PointerEventData& e) override { OnPointerUp(e); }
    // Pausing (not resuming) releases every held pointer.
    void OnApplicationPause(bool paused) override;

    // From the scene configuration; names the arrangement file. None until one gives "sceneId".
    std::optional<std::string> sceneId;
    // Visible width and height in world units.
    engine::Vector2 cameraSize;
    // The camera's local position as the host last set it.
    engine::Vector3 cameraPosition;
    engine::Ref<IEMainGround> mainGround;
    std::vector<float> multilevelCameraTracks;
    CreatorSystemHandler creator;
    GameSystemHandler gameplay;
    engine::JsonNode _configData;

protected:
    // Every registered draggable object, farthest first, released in this frame. Skips objects
    // destroyed, trashed, unregistered or picked up since the pass began.
    engine::Routine ReleaseAll();
    // Every active entity below the host is given it (and so registered and initialised once).
    engine::Routine HandOver();
    void SortOnInitialize();

    EntityMap initializedEntities;
    ObjectMap iObjects;
    EntityMap iEntities;
    ObjectMap touchColliders;
    std::unique_ptr<IInputSystem> iInputSystem;
    engine::Ref<engine::Camera> camera;
    engine::Ref<IOScrollingObject> scrollingListner;
    engine::Ref<TrashSystem> trash;
    engine::Ref<Core::Systems::SoundManager> audio;
    engine::Ref<IComboSystem> comboSystem;
    bool isInitialized = false;
    ISystemHander* handler = nullptr;

private:
    std::string SceneName() const;
    // Reused every frame so the per-frame walk allocates nothing once it has grown.
    std::vector<engine::Ref<IObject>> frameSnapshot;
};
