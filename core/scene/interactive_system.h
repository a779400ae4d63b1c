#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/framework/scene_links.h"
#include "core/scene/iobject_registry.h"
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
class Transform;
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
class InteractiveSystem : public ISceneHost,
                          public engine::PointerDownHandler,
                          public engine::PointerDragHandler,
                          public engine::PointerUpHandler {
public:
    // The depth of an object held by a finger.
    static constexpr float DRAG_Z_ORDER = -45;

    InteractiveSystem();
    ~InteractiveSystem() override;
    // NOTE: the unit that registers the host, or a subclass, includes ie_main_ground.h,
    // io_scrolling_object.h, icombo_system.h and sound_manager.h: reading a reference needs the
    // whole type, and this header declares them only.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("mainGround", &InteractiveSystem::mainGround);
        f.Field("scrollingListner", &InteractiveSystem::scrollingListner);
        f.Field("multilevelCameraTracks", &InteractiveSystem::multilevelCameraTracks);
        f.Field("Audio", &InteractiveSystem::audio);
        f.Field("ComboSystem", &InteractiveSystem::comboSystem);
        f.Field("creator", &InteractiveSystem::creator);
    }

    // ---- virtual operations, after the pointer handlers, in slot order
    // Set-up: the "Scene" child hidden, camera, sound, combinations, depth sorting, scroller, trash,
    // the release of what registered so far, the dispatcher.
    void OnCreated() override;
    // Awaited by the scene loader: configuration, mode handler, hand-over, release, arrangement.
    engine::Routine OnSceneLoaded(engine::JsonNode config) override;
    void OnSceneUnload() override;
    virtual void RegisterTouchCollider(engine::Collider2D* collider, IObject* object);
    // Each frame: the objects (in id order, as registered when the walk began), the scroller, the
    // camera.
    void OnFrame() override;
    virtual IObject* OnPointerDown(engine::PointerEventData& e);
    virtual IObject* OnDrag(engine::PointerEventData& e);
    virtual IObject* OnPointerUp(engine::PointerEventData& e);
    // True when a registered object consumed the press.
    bool OnBackButton() override;

    // ---- registries
    void RegisterIEntity(IEntity* entity);
    bool InitIEntity(IEntity* entity, int instanceId);
    void UnRegisterIEntity(IEntity* entity);
    void RegisterIObject(IObject* object);
    void UnRegisterIObject(IObject* object);
    // A registered object was just taken by a pointer: the frame walk visits it while it is held.
    void OnObjectHeld(IObject& object);
    void UnRegisterTouchCollider(engine::Collider2D* collider);
    void UnRegisterTouchCollider(int colliderInstanceId);
    IEntity* GetIEntityByInstanceId(int instanceId) const;
    bool IsRegistered(const IEntity* entity) const;

    using EntityMap = std::map<int, engine::Ref<IEntity>>;
    using ObjectMap = std::map<int, engine::Ref<IObject>>;
    const EntityMap& InitializedEntities() const { return initializedEntities; }
    const IObjectRegistry& IObjects() const { return iObjects; }
    const EntityMap& IEntities() const { return iEntities; }
    const ObjectMap& TouchColliders() const { return touchColliders; }

    // ---- arrangement file: "<sceneId>.json" in the storage folder, {"items": [item, ...]}
    // Writes the file whole from ExportJSON, followed by the items of that file that the last load
    // could not build (UnbuiltItems). Nothing (one log line) without a scene id: a blank id would
    // name one file that every such scene shares.
    void SaveAll();
    // {"items": [...]} of the loose objects directly under the host.
    engine::JsonNode ExportJSON();
    // Appends the items of the parent's direct objects: characters and every other palette object
    // are left out (the palette keeps them), a grouping object (CHILDREN_SERIALIZER) gives its own
    // direct objects instead of itself.
    void SerializeChildren(engine::Transform& parent, engine::JsonNode items);
    // On each direct child its first draggable object, when that one is active and enabled.
    std::vector<IObject*> GetImmediateIObjects(engine::Transform& parent) const;
    // Reads the file and rebuilds it: each item created, read, then all released again farthest
    // first, one a frame. Two frame waits per item and one per final release.
    virtual engine::Routine LoadAll();
    // One saved object from its template guid, at its saved place, under the host, registered and
    // released; its own keys are the caller's to read (FromJSON). Null, logged, when the guid
    // resolves to no template. Receivers re-create their saved children through it.
    IObject* GenerateIObject(engine::JsonNode item);
    // The "items" of an arrangement text. A text that is no JSON, or whose "items" is no array,
    // is logged once and read as an empty arrangement.
    static engine::JsonNode ReadArrangement(std::string_view text, const std::string& file);
    // The same without the log line: none, with the reason in `problem`, for a damaged text.
    static std::optional<engine::JsonNode> ParseArrangement(std::string_view text, std::string* problem);
    // Saved items of the arrangement file whose template the last load could not resolve (a bundle
    // that failed to open, a template gone): kept as they were read, so that one bad start does
    // not cost the player those objects at the next save.
    const std::vector<engine::JsonNode>& UnbuiltItems() const { return unbuiltItems; }
    // "<sceneId>.json", or none without a usable scene id.
    std::optional<std::string> ArrangementFile() const;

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
    GameSystemHandler* PlayModeHandler() override { return handler == &gameplay ? &gameplay : nullptr; }
    CreatorSystemHandler* CreateModeHandler() override { return handler == &creator ? &creator : nullptr; }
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
    IObjectRegistry iObjects;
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
    // GenerateIObject and the item's FromJSON; what either throws is logged and the load goes on.
    engine::Ref<IObject> LoadItem(engine::JsonNode item);
    // Draggable objects on or below a loaded object that came without a host get this one.
    void AdoptObjectsBelow(IObject& root);
    // Appends the saved items of `file` to `items`. A damaged file in the storage folder is moved
    // aside and the shipped first arrangement read in its place, as a fresh data folder would.
    engine::Routine ReadSavedItems(std::string file, engine::JsonNode items);
    std::vector<engine::JsonNode> unbuiltItems;
    std::string unbuiltFile; // the arrangement file they belong to
    bool templateMissing = false; // the last GenerateIObject found no template for its guid
};
