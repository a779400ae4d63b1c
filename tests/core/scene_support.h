#pragma once
// Small scenes for the scene-core tests: a host with a camera and a main ground, test-only entity
// and object kinds that journal what is asked of them, and pointer events in world units.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/framework/sound_manager.h"
#include "core/framework/stub.h"
#include "core/scene/id.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/iinput_system.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/iobject.h"
#include "core/scene/register_core.h"
#include "core/scene/trash_system.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/register/register_engine.h"
#include "engine/render/camera.h"

inline void PrintTo(const AnalyticsEvent& e, std::ostream* os)
{
    *os << '"' << e.name << "\" {";
    for (const auto& p : e.parameters)
        *os << '"' << p << "\" ";
    *os << '}';
}

namespace coretest {

inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> j;
    return j;
}
inline void Note(const engine::Component& c, const std::string& what) { Journal().push_back(c.object()->name() + ":" + what); }
// The journal entries of one object, without its name.
inline std::vector<std::string> NotesOf(const std::string& name)
{
    std::vector<std::string> out;
    for (const auto& j : Journal())
        if (j.rfind(name + ":", 0) == 0)
            out.push_back(j.substr(name.size() + 1));
    return out;
}

inline int Count(const std::vector<std::string>& v, const std::string& x)
{
    return static_cast<int>(std::count(v.begin(), v.end(), x));
}

// A receiver: takes (and adopts) what is offered when `takes`, obstructs when `obstructs`.
class TestEntity : public IEntity {
public:
    int kind = ID::GROUNDSURFACE;
    bool takes = false;
    bool obstructs = false;
    bool throwInInit = false;
    std::function<void()> onOffered;

    void Init() override
    {
        Note(*this, "Init");
        if (throwInInit)
            throw std::runtime_error("template is broken");
        id = kind;
    }
    void InitInPlayMode() override { Note(*this, "InitInPlayMode"); }
    void InitInCreateMode() override { Note(*this, "InitInCreateMode"); }
    void OnRegistered() override { Note(*this, "OnRegistered"); }
    void OnUnRegistered() override { Note(*this, "OnUnRegistered"); }
    bool OnHandleInteractee(IObject* o) override
    {
        Note(*this, "offered " + o->object()->name());
        if (onOffered)
            onOffered();
        if (takes)
            o->SetParent(this);
        return takes;
    }
    bool OnObstructInteractee(IObject* o) override
    {
        Note(*this, "obstruct? " + o->object()->name());
        return obstructs;
    }
    void OnChildAttached(IEntity* c) override { Note(*this, "attached " + c->object()->name()); }
    void OnChildRemoved(IEntity* c) override { Note(*this, "removed " + c->object()->name()); }
};

// A draggable object whose answers the test sets.
class TestObject : public IObject {
public:
    int kind = ID::SIMPLE;
    std::vector<int> filter{ID::GROUNDSURFACE};
    bool hoverAnswer = false;
    bool tapAnswer = false;
    bool passPointer = false;
    bool refuseDrag = false;
    bool dumpAnswer = false;
    bool backAnswer = false;
    bool throwInInit = false;
    std::function<void(TestObject&)> onUpdate;
    std::function<void(TestObject&)> onReleased;
    std::function<bool(TestObject&)> onBack;
    int updates = 0;
    int releases = 0;

    void Init() override
    {
        Note(*this, "Init");
        if (throwInInit)
            throw std::runtime_error("template is broken");
        id = kind;
        onReleaseFilter.AddInteractors(std::span<const int>(filter));
    }
    void InitInPlayMode() override { Note(*this, "InitInPlayMode"); }
    void InitInCreateMode() override
    {
        Note(*this, "InitInCreateMode");
        IObject::InitInCreateMode();
    }
    void IUpdate() override
    {
        ++updates;
        if (onUpdate)
            onUpdate(*this);
        IObject::IUpdate();
    }
    IObject* OnPointerDown(engine::Vector2 p, int pointer) override
    {
        Note(*this, "down");
        return passPointer ? nullptr : IObject::OnPointerDown(p, pointer);
    }
    IObject* OnPointerDrag(engine::Vector2 p, int pointer) override
    {
        return refuseDrag ? nullptr : IObject::OnPointerDrag(p, pointer);
    }
    void OnReleased() override
    {
        ++releases;
        Note(*this, "released");
        if (onReleased)
            onReleased(*this);
        IObject::OnReleased();
    }
    bool OnHover(IEntity* e) override
    {
        Note(*this, "hover? " + e->object()->name());
        return hoverAnswer;
    }
    bool OnTap(engine::Vector2, int) override
    {
        Note(*this, "tap");
        return tapAnswer;
    }
    bool OnDump() override { return dumpAnswer; }
    bool OnBackButton() override
    {
        Note(*this, "back");
        return onBack ? onBack(*this) : backAnswer;
    }
};

// A scroller that journals what reaches it.
class TestScroller : public IOScrollingObject {
public:
    IObject* OnPointerDown(engine::Vector2 p, int id) override
    {
        Note(*this, "down");
        return IOScrollingObject::OnPointerDown(p, id);
    }
    bool OnTap(engine::Vector2 p, int id) override
    {
        Note(*this, "tap");
        return IOScrollingObject::OnTap(p, id);
    }
    bool AutoScroll(engine::Vector2 viewportOffset, int pointerId) override
    {
        autoScrolls.push_back({viewportOffset, pointerId});
        return false;
    }
    std::vector<std::pair<engine::Vector2, int>> autoScrolls;
};

class SceneTest : public ::testing::Test {
protected:
    // 100 pixels per world unit, world (0, 0) at the screen centre.
    static constexpr float PIXELS_PER_UNIT = 100;

    SceneTest()
    {
        engine::RegisterEngineComponents();
        RegisterCoreComponents();
        engine::ComponentRegistry::Register<TestEntity>("TestEntity");
        engine::ComponentRegistry::Register<TestObject>("TestObject");
        Journal().clear();
        world.SetFixedDeltaTime(0.05f);
        engine::Screen::SetSize(1000, 1000);
        scene = &world.CreateScene("Playroom");
    }

    // A detached host tree: a 40 x 20 box collider, a camera at local (0, 0, -50) with half height 5,
    // a main ground (kind GROUND, 40 x 10, depth 50) at (0, -5, 0). Nothing runs until Attach().
    engine::SceneObject* BuildHost(bool withCamera = true, bool withGround = true)
    {
        root = std::make_unique<engine::SceneObject>("Host");
        hostObject = root.get();
        hostObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        if (withCamera) {
            auto* cam = Child(hostObject, "Camera", {0, 0, -50});
            cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        }
        host = hostObject->AddComponent<InteractiveSystem>();
        if (withGround) {
            ground = Add<IEMainGround>(hostObject, "Ground", {0, -5, 0}, {40, 10});
            ground->width = 40;
            ground->height = 10;
            host->mainGround = ground;
        }
        return hostObject;
    }

    engine::SceneObject* Child(engine::SceneObject* parent, const std::string& name, engine::Vector3 localPos)
    {
        engine::SceneObject* o;
        if (parent && !parent->isLive())
            o = parent->AdoptChild(std::make_unique<engine::SceneObject>(name));
        else
            o = world.CreateObject(name, parent);
        o->transform().SetLocalPosition(localPos);
        return o;
    }

    // An object with a box collider of `size` and a T, under parent (the host when none).
    template <class T>
    T* Add(engine::SceneObject* parent, const std::string& name, engine::Vector3 localPos, engine::Vector2 size = {1, 1})
    {
        engine::SceneObject* o = Child(parent ? parent : hostObject, name, localPos);
        o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return o->AddComponent<T>();
    }
    template <class T>
    T* Add(const std::string& name, engine::Vector3 localPos, engine::Vector2 size = {1, 1})
    {
        return Add<T>(nullptr, name, localPos, size);
    }

    void Attach()
    {
        std::vector<std::unique_ptr<engine::SceneObject>> trees;
        trees.push_back(std::move(root));
        world.AttachRoots(*scene, std::move(trees));
    }

    // The loader's call, run to its end (nothing in it waits without an arrangement file).
    void Load(engine::JsonNode config = engine::JsonNode::Object())
    {
        host->StartCoroutine(host->OnSceneLoaded(config));
    }

    // Through the host's camera where it stands now (the scroller moves it), as the dispatcher reads it.
    engine::Vector2 Screen(engine::Vector2 worldPoint) const
    {
        if (engine::Camera* cam = host ? host->Camera() : nullptr) {
            engine::Vector3 s = cam->WorldToScreenPoint({worldPoint.x, worldPoint.y, 0});
            return {s.x, s.y};
        }
        return {worldPoint.x * PIXELS_PER_UNIT + 500, worldPoint.y * PIXELS_PER_UNIT + 500};
    }

    // Pointer events as the engine delivers them: one record per pointer id, moved by each event.
    IObject* Down(int pointer, engine::Vector2 worldPoint)
    {
        auto& e = events[pointer];
        e = engine::PointerEventData{};
        e.pointerId = pointer;
        e.position = e.pressPosition = Screen(worldPoint);
        return host->OnPointerDown(e);
    }
    IObject* Drag(int pointer, engine::Vector2 worldPoint)
    {
        auto& e = events[pointer];
        e.pointerId = pointer;
        engine::Vector2 to = Screen(worldPoint);
        e.delta = to - e.position;
        e.position = to;
        return host->OnDrag(e);
    }
    IObject* Up(int pointer, engine::Vector2 worldPoint)
    {
        auto& e = events[pointer];
        e.pointerId = pointer;
        engine::Vector2 to = Screen(worldPoint);
        e.delta = to - e.position;
        e.position = to;
        return host->OnPointerUp(e);
    }

    // The sound player gets a clip for `id`, so its one-shots can be heard.
    void GiveSound(const std::string& id)
    {
        host->Audio()->Sounds[id] = engine::AudioClip::WithLength(id, 0.5f);
    }
    // The clips of the one-shots started since the last call.
    std::vector<std::string> OneShots()
    {
        std::vector<std::string> out;
        for (auto& e : engine::AudioSource::DrainEvents())
            if (e.kind == engine::AudioEvent::Kind::OneShot && e.clip)
                out.push_back(e.clip->name());
        return out;
    }

    engine::World world;
    engine::Scene* scene = nullptr;
    std::unique_ptr<engine::SceneObject> root;
    engine::SceneObject* hostObject = nullptr;
    InteractiveSystem* host = nullptr;
    IEMainGround* ground = nullptr;
    std::map<int, engine::PointerEventData> events;
};

} // namespace coretest
