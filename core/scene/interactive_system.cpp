#include "core/scene/interactive_system.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <exception>

#include "core/framework/asset_loader.h"
#include "core/framework/extensions.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/scene_links.h"
#include "core/framework/sound_manager.h"
#include "core/framework/storage_manager.h"
#include "core/scene/character_links.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/iinput_system.h"
#include "core/scene/id.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/iobject.h"
#include "core/scene/trash_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"

using engine::BoxCollider2D;
using engine::Collider2D;
using engine::Fields;
using engine::Inactive;
using engine::JsonNode;
using engine::JsonParseResult;
using engine::Log;
using engine::NextFrame;
using engine::PointerEventData;
using engine::Quaternion;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::Screen;
using engine::SpriteRenderer;
using engine::Transform;
using engine::Vector3;
using engine::World;

using Library::Extensions::TransformExtension;

namespace {
constexpr const char* HANDLED_EXCEPTION = "!!!!!!!!!!!!!!!!!!!! Handled Exception !!!!!!!!!!!!!!!!!!!!!!!!!!";
constexpr float CAMERA_Z = -50;
constexpr const char* ARRANGEMENT_EXTENSION = ".json";
// What a missing arrangement file reads as.
constexpr const char* EMPTY_ARRANGEMENT = R"({"items":[]})";
// What the engine appends to the name of a copy.
constexpr std::string_view CLONE_SUFFIX = "(Clone)";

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

std::string InteractiveSystem::SceneName() const
{
    return object() && object()->scene() ? object()->scene()->name() : std::string("?");
}

// ---------------------------------------------------------------- set-up

void InteractiveSystem::OnCreated()
{
    // The "Scene" child shows only when a configuration asks for it.
    if (Transform* sceneChild = TransformExtension::FindChildIncludingInactive(transform(), "Scene"))
        sceneChild->object()->SetActive(false);

    isInitialized = false;
    camera = GetComponentInChildren<engine::Camera>(Inactive::Include);
    if (!camera)
        Log::Error("Scene '" + SceneName() + "': InteractiveSystem '" + object()->name() +
                   "' has no camera below it; the camera does not move and touches are read in screen units");

    // The registries exist from construction; an entity that registered before this set-up (one
    // that holds a reference to this host and was enabled first) keeps its place.

    if (camera) {
        float h = 2 * camera->orthographicSize;
        float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.f;
        cameraSize = {h * aspect, h};
        cameraPosition = camera->transform().localPosition();
    }

    if (multilevelCameraTracks.empty())
        multilevelCameraTracks.push_back(cameraPosition.y);
    std::sort(multilevelCameraTracks.begin(), multilevelCameraTracks.end());

    // Sound player, under the camera (under the host when there is none).
    if (!audio) {
        Transform& holder = camera ? camera->transform() : transform();
        Core::Systems::SoundManager* sound = nullptr;
        if (TransformExtension::FetchComponentInChild(holder, "AudioSystem", sound))
            sound->transform().SetLocalPosition({0, 0, -50});
        audio = sound;
    }
    if (audio)
        audio->Init();

    // Combination list.
    if (!comboSystem) {
        IComboSystem* combos = nullptr;
        TransformExtension::FetchComponentInChild(transform(), "ComboSystem", combos);
        comboSystem = combos;
    }
    if (comboSystem)
        comboSystem->Init();

    // Depth sorting against the main ground.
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

    // Scroller. Giving it this host registers and initialises it.
    if (!scrollingListner) {
        SceneObject* o = World::Current().CreateObject("ScrollingObject", object());
        o->transform().SetLocalPosition({0, 0, 100});
        IOScrollingObject* scroller = o->AddComponent<IOScrollingObject>();
        scrollingListner = scroller;
        scroller->SetISystem(this);
    } else if (scrollingListner->isActiveAndEnabled()) {
        // NOTE: one placed in the scene would wait for the hand-over, after the scene load has placed
        // the camera from its unset limits and before Init overwrites the remembered x; meanwhile
        // each frame would follow its unset position. It gets this host now, as a made one does
        // (before its own creation hook when it comes later in the file: its box is made here).
        if (!scrollingListner->GetComponent<BoxCollider2D>())
            scrollingListner->object()->AddComponent<BoxCollider2D>();
        scrollingListner->SetISystem(this);
        if (scrollingListner->GetISystem() == this)
            RegisterIEntity(scrollingListner.Get());
    }

    // Trash.
    {
        SceneObject* o = World::Current().CreateObject("Trash", object());
        TrashSystem* t = o->AddComponent<TrashSystem>();
        trash = t;
        t->SetISystem(this);
    }

    // Objects registered so far (those holding this host already) settle.
    StartCoroutine(ReleaseAll());

    iInputSystem = std::make_unique<IInputSystem>(*this);

    // The rate-us timer waits for this host's fingers before it prompts.
    if (RateUsTimerLink* timer = RateUsTimerLink::Current())
        timer->SetInteractiveSystem(this);
    isInitialized = true;
}

void InteractiveSystem::SortOnInitialize()
{
    // Depth first in hierarchy order, inactive included, the host's own object first.
    std::vector<SceneObject*> tagged;
    engine::WalkTree(*object(), [&](engine::SceneObject& o) {
        if (o.isDestroyed())
            return engine::WalkStep::Over;
        if (o.CompareTag("SortOnInitialize"))
            tagged.push_back(&o);
        return engine::WalkStep::Into;
    });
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
        if (IEntity* e = r.Get(); e && !e->object()->isDestroyQueued() && e->isActiveAndEnabled())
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
    const std::uint64_t dumps = trash ? trash->DumpCount() : 0;
    for (auto& r : objects) {
        IObject* o = r.Get();
        // NOTE: an earlier release may have destroyed, trashed or combined this one away (one that
        // disposed of itself stays active), and a finger may have taken it; such objects stay as they are.
        if (!o || o->object()->isDestroyQueued() || !o->isActiveAndEnabled() || o->IsSelected() ||
            (trash && trash->DumpedSince(dumps, o)))
            continue;
        auto it = iObjects.find(o->GetTouchableInstanceID());
        if (it == iObjects.end() || it->second.Get() != o)
            continue;
        o->OnReleased();
    }
    co_return;
}

// ---------------------------------------------------------------- arrangement file

std::optional<std::string> InteractiveSystem::ArrangementFile() const
{
    if (!sceneId || sceneId->empty())
        return std::nullopt;
    return *sceneId + ARRANGEMENT_EXTENSION;
}

void InteractiveSystem::SaveAll()
{
    std::optional<std::string> file = ArrangementFile();
    if (!file) {
        Log::Warning("Scene '" + SceneName() + "': no scene id; the arrangement is not saved");
        return;
    }
    JsonNode root = ExportJSON();
    if (*file == unbuiltFile)
        for (const JsonNode& item : unbuiltItems)
            root["items"].Add(item);
    // A failed write is logged by the storage and leaves the previous file as it was.
    StorageManager::Write(*file, root.ToString());
}

JsonNode InteractiveSystem::ExportJSON()
{
    JsonNode root = JsonNode::Object();
    JsonNode items = JsonNode::Array();
    root.Set("items", items);
    SerializeChildren(transform(), items);
    return root;
}

void InteractiveSystem::SerializeChildren(Transform& parent, JsonNode items)
{
    for (IObject* o : GetImmediateIObjects(parent)) {
        // Babies and animals too: every palette object comes back from the palette's store.
        if (o->id == ID::CHARACTER || IPaletteObjectMarker::Is(o))
            continue;
        if (o->id == ID::CHILDREN_SERIALIZER) {
            SerializeChildren(o->transform(), items);
            continue;
        }
        // NOTE: one object whose writer fails (a dead reference in a receiver) must not cost the
        // player the whole file; it alone is left out.
        try {
            JsonNode node = o->ToJSON();
            if (node)
                items.Add(node);
        } catch (const std::exception& e) {
            Log::Error(std::string(HANDLED_EXCEPTION) + e.what() + " (saving " + o->object()->name() + ")");
        }
    }
}

std::vector<IObject*> InteractiveSystem::GetImmediateIObjects(Transform& parent) const
{
    std::vector<IObject*> out;
    const auto& children = parent.object()->children();
    out.reserve(children.size());
    for (const auto& child : children) {
        // An object on its way out this frame (eaten, combined away) is no longer part of the scene.
        if (child->isDestroyed() || child->isDestroyQueued())
            continue;
        IObject* o = child->GetComponent<IObject>();
        if (o && o->isActiveAndEnabled())
            out.push_back(o);
    }
    return out;
}

std::optional<JsonNode> InteractiveSystem::ParseArrangement(std::string_view text, std::string* problem)
{
    JsonParseResult parsed = JsonNode::Parse(text);
    if (!parsed.ok) {
        if (problem)
            *problem = "not JSON (" + parsed.error + ")";
        return std::nullopt;
    }
    JsonNode items = parsed.node["items"];
    if (!items.IsArray()) {
        if (problem)
            *problem = "\"items\" is not an array";
        return std::nullopt;
    }
    return items;
}

JsonNode InteractiveSystem::ReadArrangement(std::string_view text, const std::string& file)
{
    std::string problem;
    if (std::optional<JsonNode> items = ParseArrangement(text, &problem))
        return *items;
    Log::Error(file + ": " + problem + "; read as " + EMPTY_ARRANGEMENT);
    return JsonNode::Array();
}

Routine InteractiveSystem::ReadSavedItems(std::string file, JsonNode items)
{
    // Twice at most: the file itself, then what stands in for it once it is moved aside.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<ReadOperation> read = StorageManager::Read(file, EMPTY_ARRANGEMENT);
        Routine reading = read->Read();
        co_await reading;
        std::string problem;
        if (std::optional<JsonNode> parsed = ParseArrangement(read->data, &problem)) {
            for (const JsonNode& item : parsed->Children())
                items.Add(item);
            co_return;
        }
        const std::string& where = read->origin.empty() ? file : read->origin;
        // NOTE: read as empty and left in place, it would hide the shipped first arrangement and be
        // overwritten with the empty room on leaving; a packaged file cannot be moved and is read empty.
        if (attempt == 0)
            if (std::optional<std::string> aside = StorageManager::SetAside(file)) {
                Log::Error(where + ": " + problem + "; moved aside to " + *aside +
                           ", the shipped arrangement is read instead");
                continue;
            }
        Log::Error(where + ": " + problem + "; read as " + EMPTY_ARRANGEMENT);
        co_return;
    }
}

namespace {
bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The saved place, or the template's own where the item holds none or one the physics cannot take.
void SavedPlace(const JsonNode& item, const Transform& source, Vector3& position, Quaternion& rotation)
{
    position = item["pos"].AsVector3(source.position());
    if (!IsFinite(position)) {
        Log::Warning(item["guid"].AsString() + ": saved position out of range; placed where its template is");
        position = source.position();
    }
    rotation = item["rot"].AsQuaternion(source.rotation());
    float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w);
    if (!std::isfinite(length) || length < 1e-6f)
        rotation = source.rotation();
    else
        rotation = {rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length};
}
} // namespace

IObject* InteractiveSystem::GenerateIObject(JsonNode item)
{
    std::string guid = item["guid"].AsString();
    SceneObject* source = nullptr;
    if (!guid.empty() && AssetLoader::instance)
        if (Ref<IObject> found = AssetLoader::instance->LoadAssetByGUID<IObject>(guid))
            source = found->object();
    templateMissing = !source && !guid.empty();
    if (!source) {
        Log::Error(guid + " Not found \n JSON : " + item.ToString());
        return nullptr;
    }

    Vector3 position;
    Quaternion rotation;
    SavedPlace(item, source->transform(), position, rotation);
    SceneObject* made;
    // A customised guid comes back as a live instance made for this call: it is the new object.
    if (source->isLive()) {
        made = source;
        made->transform().SetParent(&transform(), true);
        made->transform().SetPosition(position);
        made->transform().SetRotation(rotation);
        const std::string& name = made->name();
        if (name.size() > CLONE_SUFFIX.size() && name.ends_with(CLONE_SUFFIX))
            made->SetName(name.substr(0, name.size() - CLONE_SUFFIX.size()));
    } else {
        made = World::Current().Instantiate(*source, position, rotation, object());
        made->SetName(source->name());
    }
    IObject* o = made->GetComponent<IObject>();
    if (!o) {
        // A draggable type that cannot be copied (unregistered) is left out of the copy.
        Log::Error(guid + ": the copy of its template has no draggable object; not created");
        World::Current().DestroyImmediate(made);
        return nullptr;
    }
    Ref<IObject> alive = o;
    o->SetISystem(this);
    // NOTE: its Init may have destroyed or deactivated it; the drop resolution needs it live.
    if (alive && o->isActiveAndEnabled())
        o->OnReleased();
    return alive.Get();
}

Ref<IObject> InteractiveSystem::LoadItem(JsonNode item)
{
    Ref<IObject> made;
    try {
        made = GenerateIObject(item);
        if (made)
            made->FromJSON(item);
    } catch (const std::exception& e) {
        // The object (when it exists) stays in the scene with what it could read; the rest loads.
        Log::Error(std::string(HANDLED_EXCEPTION) + e.what() + " (loading " + item["guid"].AsString() + ")");
    }
    return made;
}

void InteractiveSystem::AdoptObjectsBelow(IObject& root)
{
    std::vector<Ref<IObject>> below;
    for (IObject* o : root.GetComponentsInChildren<IObject>(Inactive::Exclude))
        if (!o->GetISystem())
            below.emplace_back(o);
    for (auto& r : below)
        if (IObject* o = r.Get(); o && !o->GetISystem() && o->isActiveAndEnabled())
            o->SetISystem(this);
}

Routine InteractiveSystem::LoadAll()
{
    std::optional<std::string> file = ArrangementFile();
    if (!file) {
        if (sceneId)
            Log::Warning("Scene '" + SceneName() + "': a blank scene id; no arrangement is read");
        co_return;
    }
    JsonNode items = JsonNode::Array();
    Routine reading = ReadSavedItems(*file, items);
    co_await reading;
    unbuiltItems.clear();
    unbuiltFile = *file;
    // The rebuild is one pass for the trash: what it took meanwhile is not released again below.
    const std::uint64_t dumps = trash ? trash->DumpCount() : 0;

    // Named: a temporary of a range-for must not be what lives across the waits below.
    const std::vector<JsonNode> elements = items.Children();
    std::vector<Ref<IObject>> loaded;
    for (const JsonNode& item : elements) {
        templateMissing = false;
        Ref<IObject> made = LoadItem(item);
        if (!made) {
            Log::Warning(item["guid"].AsString() + " not found");
            if (templateMissing)
                unbuiltItems.push_back(item);
            continue;
        }
        co_await NextFrame{};
        if (!made)
            continue;
        loaded.push_back(made);
        AdoptObjectsBelow(*made);
        co_await NextFrame{};
    }

    // Objects settle again once all exist, so each finds receivers made after it.
    std::erase_if(loaded, [](const Ref<IObject>& r) { return !r; });
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const Ref<IObject>& a, const Ref<IObject>& b) { return a->CompareTo(*b) < 0; });
    for (auto& r : loaded) {
        IObject* o = r.Get();
        // NOTE: an earlier release or a finger may have taken, dumped or destroyed it meanwhile.
        if (!o || o->object()->isDestroyQueued() || !o->isActiveAndEnabled() || o->IsSelected() ||
            (trash && trash->DumpedSince(dumps, o)))
            continue;
        o->OnReleased();
        co_await NextFrame{};
    }
    Core::GameManager_2::ShowBackButton(true);
}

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

void InteractiveSystem::OnObjectHeld(IObject& object) { iObjects.MarkHeld(object.GetTouchableInstanceID(), &object); }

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
    // IUpdate may register, unregister (dump) or destroy objects; the registry's walk keeps to the
    // objects registered when it began, and passes over resting objects whose IUpdate is the
    // default one (it acts only while held), so a frame costs what moves in it, not the room.
    iObjects.WalkActing([](IObject& o) {
        o.IUpdate();
        return false;
    });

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
    // An answer may dump or destroy other objects.
    return iObjects.Walk([](IObject& o) { return o.OnBackButton(); });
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
