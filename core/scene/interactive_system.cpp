#include "core/scene/interactive_system.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "core/framework/extensions.h"
#include "core/framework/sound_manager.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/iinput_system.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/iobject.h"
#include "core/scene/trash_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

using namespace engine;
using Library::Extensions::TransformExtension;

namespace {
constexpr const char* HANDLED_EXCEPTION = "!!!!!!!!!!!!!!!!!!!! Handled Exception !!!!!!!!!!!!!!!!!!!!!!!!!!";
constexpr float CAMERA_Z = -50;

std::string Trim(std::string s)
{
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}
} // namespace

InteractiveSystem::InteractiveSystem() = default;
InteractiveSystem::~InteractiveSystem() = default;

void InteractiveSystem::Describe(Fields<InteractiveSystem>& f)
{
    f.Field("mainGround", &InteractiveSystem::mainGround);
    f.Field("scrollingListner", &InteractiveSystem::scrollingListner);
    f.Field("multilevelCameraTracks", &InteractiveSystem::multilevelCameraTracks);
    f.Field("Audio", &InteractiveSystem::audio);
    f.Field("ComboSystem", &InteractiveSystem::comboSystem);
}

std::string InteractiveSystem::SceneName() const
{
    return object() && object()->scene() ? object()->scene()->name() : std::string("?");
}

// ---------------------------------------------------------------- set-up

void InteractiveSystem::OnCreated()
{
    // 1. The "Scene" child shows only when a configuration asks for it.
    if (Transform* sceneChild = TransformExtension::FindChildIncludingInactive(transform(), "Scene"))
        sceneChild->object()->SetActive(false);

    // 2.
    isInitialized = false;
    camera = GetComponentInChildren<engine::Camera>(Inactive::Include);
    if (!camera)
        Log::Error("Scene '" + SceneName() + "': InteractiveSystem '" + object()->name() +
                   "' has no camera below it; the camera does not move and touches are read in screen units");

    // 3. The registries exist from construction; an entity that registered before this set-up (one
    // that holds a reference to this host and was enabled first) keeps its place.

    // 4.
    if (camera) {
        float h = 2 * camera->orthographicSize;
        float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.f;
        cameraSize = {h * aspect, h};
        cameraPosition = camera->transform().localPosition();
    }

    // 5.
    if (multilevelCameraTracks.empty())
        multilevelCameraTracks.push_back(cameraPosition.y);
    std::sort(multilevelCameraTracks.begin(), multilevelCameraTracks.end());

    // 6. Sound player, under the camera (under the host when there is none).
    if (!audio) {
        Transform& holder = camera ? camera->transform() : transform();
        Core::Systems::SoundManager* sound = nullptr;
        if (TransformExtension::FetchComponentInChild(holder, "AudioSystem", sound))
            sound->transform().SetLocalPosition({0, 0, -50});
        audio = sound;
    }
    if (audio)
        audio->Init();

    // 7. Combination list.
    if (!comboSystem) {
        IComboSystem* combos = nullptr;
        TransformExtension::FetchComponentInChild(transform(), "ComboSystem", combos);
        comboSystem = combos;
    }
    if (comboSystem)
        comboSystem->Init();

    // 8. Depth sorting against the main ground.
    if (mainGround) {
        mainGround->SetISystem();
        // A ground that holds this host from the scene already is left alone by SetISystem, and
        // would be enabled (so registered and initialised) only after this set-up: the sorting below
        // needs its depth range now.
        if (mainGround->GetISystem() == this)
            RegisterIEntity(mainGround.Get());
        SortOnInitialize();
    } else {
        Log::Error("Scene '" + SceneName() + "': InteractiveSystem '" + object()->name() +
                   "' has no main ground (mainGround); objects that nothing takes stay where they are released");
    }

    // 9. Scroller. Giving it this host registers and initialises it.
    if (!scrollingListner) {
        SceneObject* o = World::Current().CreateObject("ScrollingObject", object());
        o->transform().SetLocalPosition({0, 0, 100});
        IOScrollingObject* scroller = o->AddComponent<IOScrollingObject>();
        scrollingListner = scroller;
        scroller->SetISystem(this);
    }

    // 10. Trash.
    {
        SceneObject* o = World::Current().CreateObject("Trash", object());
        TrashSystem* t = o->AddComponent<TrashSystem>();
        trash = t;
        t->SetISystem(this);
    }

    // 11. Objects registered so far (those holding this host already) settle.
    StartCoroutine(ReleaseAll());

    // 12.
    iInputSystem = std::make_unique<IInputSystem>(*this);

    // 13. TODO(rate-us timer): a LovingTheGame instance is given this host here once it exists.
    isInitialized = true;
}

void InteractiveSystem::SortOnInitialize()
{
    // Depth first in hierarchy order, inactive included, the host's own object first.
    std::vector<SceneObject*> stack{object()};
    std::vector<SceneObject*> tagged;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->CompareTag("SortOnInitialize"))
            tagged.push_back(o);
        const auto& children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->IsDestroyed())
                stack.push_back(it->get());
    }
    for (SceneObject* o : tagged) {
        float bottom;
        if (auto* box = o->GetComponent<BoxCollider2D>())
            bottom = box->bounds().min().y;
        else if (auto* sprite = o->GetComponent<SpriteRenderer>())
            bottom = sprite->bounds().min().y;
        else
            bottom = o->transform().position().y;
        Vector3 p = o->transform().position();
        o->transform().SetPosition({p.x, p.y, mainGround->GetZOrder(bottom)});
    }
}

// ---------------------------------------------------------------- scene load and unload

Routine InteractiveSystem::OnSceneLoaded(JsonNode config)
{
    Log::Info("Scene Loaded ");
    _configData = config;

    if (config.HasKey("sceneId"))
        sceneId = Trim(config["sceneId"].AsString());
    else
        sceneId.reset();

    if (config["createMode"].AsBool())
        handler = &creator;
    else if (config["playMode"].AsBool())
        handler = &gameplay;
    if (handler)
        handler->iSystem = this;

    if (config.HasKey("export"))
        if (Transform* sceneChild = TransformExtension::FindChildIncludingInactive(transform(), "Scene"))
            sceneChild->object()->SetActive(true);

    if (scrollingListner)
        scrollingListner->InitializeCameraPosition(config);

    co_await HandOver();
    co_await ReleaseAll();
    if (sceneId)
        co_await LoadAll();
    if (handler)
        handler->OnSceneLoaded(config);
}

Routine InteractiveSystem::HandOver()
{
    // Refs: an entity's Init may destroy, deactivate or disable others further down the list (an
    // object quieted for create mode disables the entities below it), and those must stay out.
    std::vector<Ref<IEntity>> entities;
    for (IEntity* e : GetComponentsInChildren<IEntity>(Inactive::Exclude))
        entities.emplace_back(e);
    for (auto& r : entities)
        if (IEntity* e = r.Get(); e && !e->object()->DestroyQueued() && e->isActiveAndEnabled())
            e->SetISystem(this);
    co_return;
}

Routine InteractiveSystem::ReleaseAll()
{
    std::vector<Ref<IObject>> objects;
    objects.reserve(iObjects.size());
    for (auto& [key, o] : iObjects)
        if (o)
            objects.push_back(o);
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Ref<IObject>& a, const Ref<IObject>& b) { return a->CompareTo(*b) < 0; });
    for (auto& r : objects) {
        IObject* o = r.Get();
        // NOTE: an earlier release may have destroyed, trashed (deactivated, so unregistered) or
        // combined this one away, and a finger may have taken it; such objects stay as they are.
        if (!o || o->object()->DestroyQueued() || !o->isActiveAndEnabled() || o->IsSelected())
            continue;
        auto it = iObjects.find(o->GetTouchableInstanceID());
        if (it == iObjects.end() || it->second.Get() != o)
            continue;
        o->OnReleased();
    }
    co_return;
}

Routine InteractiveSystem::LoadAll() { co_return; }
// NOTE: stands in until the arrangement file lands; its definition replaces this one.
IObject* InteractiveSystem::GenerateIObject(JsonNode) { return nullptr; }

void InteractiveSystem::OnSceneUnload()
{
    Log::Info("Scene OnSceneUnload");
    if (scrollingListner)
        scrollingListner->SaveCameraPosition(_configData);
    if (handler)
        handler->OnSceneUnload();
}

// ---------------------------------------------------------------- registries

void InteractiveSystem::RegisterIEntity(IEntity* entity)
{
    if (!entity)
        return;
    int key = entity->GetInstanceID();
    if (key == 0) {
        Log::Error("'" + entity->object()->name() + "' has no box collider and cannot be registered");
        return;
    }
    if (iEntities.contains(key))
        return;
    InitIEntity(entity, key);
    iEntities[key] = entity;
    entity->OnRegistered();
}

bool InteractiveSystem::InitIEntity(IEntity* entity, int instanceId)
{
    if (instanceId == IEntity::EMPTY)
        instanceId = entity->GetInstanceID();
    if (initializedEntities.contains(instanceId))
        return false;
    try {
        entity->Init();
        if (handler == &creator)
            entity->InitInCreateMode();
        else if (handler == &gameplay)
            entity->InitInPlayMode();
    } catch (const std::exception& e) {
        // NOTE: not marked as initialised, so a later registration tries its Init again.
        Log::Error(std::string(HANDLED_EXCEPTION) + e.what());
        return false;
    } catch (...) {
        Log::Error(std::string(HANDLED_EXCEPTION) + "unknown exception");
        return false;
    }
    initializedEntities[instanceId] = entity;
    return true;
}

void InteractiveSystem::UnRegisterIEntity(IEntity* entity)
{
    if (!entity)
        return;
    auto it = iEntities.find(entity->GetInstanceID());
    if (it == iEntities.end() || it->second.Get() != entity)
        return;
    iEntities.erase(it);
    entity->OnUnRegistered();
}

void InteractiveSystem::RegisterIObject(IObject* object)
{
    if (object)
        iObjects.try_emplace(object->GetTouchableInstanceID(), object);
}

void InteractiveSystem::UnRegisterIObject(IObject* object)
{
    if (!object)
        return;
    auto it = iObjects.find(object->GetTouchableInstanceID());
    if (it != iObjects.end() && it->second.Get() == object)
        iObjects.erase(it);
}

void InteractiveSystem::RegisterTouchCollider(Collider2D* collider, IObject* object)
{
    if (collider && object)
        touchColliders.try_emplace(collider->GetInstanceID(), object);
}

void InteractiveSystem::UnRegisterTouchCollider(Collider2D* collider)
{
    if (collider)
        touchColliders.erase(collider->GetInstanceID());
}

void InteractiveSystem::UnRegisterTouchCollider(int colliderInstanceId) { touchColliders.erase(colliderInstanceId); }

IEntity* InteractiveSystem::GetIEntityByInstanceId(int instanceId) const
{
    auto it = iEntities.find(instanceId);
    return it == iEntities.end() ? nullptr : it->second.Get();
}

bool InteractiveSystem::IsRegistered(const IEntity* entity) const
{
    if (!entity)
        return false;
    auto it = iEntities.find(entity->GetInstanceID());
    return it != iEntities.end() && it->second.Get() == entity;
}

// ---------------------------------------------------------------- frame

void InteractiveSystem::OnFrame()
{
    // A snapshot: IUpdate may register, unregister (dump) or destroy objects. An object taken out of
    // the registry since the snapshot was taken is not updated.
    frameSnapshot.clear();
    for (auto& [key, o] : iObjects)
        frameSnapshot.push_back(o);
    for (auto& r : frameSnapshot) {
        IObject* o = r.Get();
        if (!o)
            continue;
        auto it = iObjects.find(o->GetTouchableInstanceID());
        if (it == iObjects.end() || it->second.Get() != o)
            continue;
        o->IUpdate();
    }
    frameSnapshot.clear();

    if (scrollingListner)
        scrollingListner->IUpdate();

    Vector3 next = handler ? handler->UpdateCamera(cameraPosition)
                           : (scrollingListner ? Vector3(scrollingListner->camPosition.x, scrollingListner->camPosition.y, CAMERA_Z)
                                               : Vector3(cameraPosition.x, cameraPosition.y, CAMERA_Z));
    cameraPosition = next;
    if (camera && camera->transform().localPosition() != cameraPosition)
        camera->transform().SetLocalPosition(cameraPosition);
}

bool InteractiveSystem::OnBackButton()
{
    // A snapshot, as in the frame: an answer may dump or destroy other objects.
    std::vector<Ref<IObject>> objects;
    objects.reserve(iObjects.size());
    for (auto& [key, o] : iObjects)
        objects.push_back(o);
    for (auto& r : objects) {
        IObject* o = r.Get();
        if (!o)
            continue;
        auto it = iObjects.find(o->GetTouchableInstanceID());
        if (it == iObjects.end() || it->second.Get() != o)
            continue;
        if (o->OnBackButton())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- pointers

IObject* InteractiveSystem::OnPointerDown(PointerEventData& e) { return iInputSystem ? iInputSystem->OnPointerDown(e) : nullptr; }
IObject* InteractiveSystem::OnDrag(PointerEventData& e) { return iInputSystem ? iInputSystem->OnDrag(e) : nullptr; }
IObject* InteractiveSystem::OnPointerUp(PointerEventData& e) { return iInputSystem ? iInputSystem->OnPointerUp(e) : nullptr; }

void InteractiveSystem::OnApplicationPause(bool paused)
{
    if (paused && iInputSystem)
        iInputSystem->OnApplicationPause();
}

// ---------------------------------------------------------------- reads

bool InteractiveSystem::IsPlayMode() const { return handler == &gameplay; }
bool InteractiveSystem::IsCreateMode() const { return handler == &creator; }
engine::Camera* InteractiveSystem::Camera() const { return camera.Get(); }
IOScrollingObject* InteractiveSystem::ScrollingListner() const { return scrollingListner.Get(); }
TrashSystem* InteractiveSystem::Trash() const { return trash.Get(); }
Core::Systems::SoundManager* InteractiveSystem::Audio() const { return audio.Get(); }
IComboSystem* InteractiveSystem::ComboSystem() const { return comboSystem.Get(); }
