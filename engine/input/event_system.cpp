#include <algorithm>
#include <cassert>

#include "engine/core/access.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/event_system.h"

namespace engine {

EventSystem* EventSystem::instance = nullptr;

namespace {

bool Usable(Component& c) { return !c.isDestroyed() && c.isActiveAndEnabled(); }

// The nearest object, from `from` up, with an active and enabled component implementing H.
template <class H>
SceneObject* FindReceiver(SceneObject* from)
{
    for (SceneObject* o = from; o; o = o->parent())
        for (const auto& c : o->components())
            if (Usable(*c) && dynamic_cast<H*>(c.get()))
                return o;
    return nullptr;
}

bool Contains(const std::vector<Ref<SceneObject>>& chain, const SceneObject* o)
{
    return std::any_of(chain.begin(), chain.end(), [o](const Ref<SceneObject>& r) { return r.Get() == o; });
}

} // namespace

EventSystem& EventSystem::Install(World& world)
{
    if (instance && &instance->world == &world)
        return *instance;
    // NOTE: an instance of another world cannot be alive here (one world at a time, and each
    // system dies with its world's hooks), so nothing is left to tear down.
    assert(!instance);
    std::shared_ptr<EventSystem> system(new EventSystem(world));
    EventSystem* raw = system.get();
    // The hook owns the system, so it goes when the world drops its hooks.
    raw->hookId = world.AddFrameHook(FramePhase::Input, [system] { system->Process(); });
    return *raw;
}

EventSystem* EventSystem::Current() { return instance; }

EventSystem::EventSystem(World& w) : world(w)
{
    instance = this;
    Input::Reset();
    AddRaycaster(world2D);
}

EventSystem::~EventSystem()
{
    if (instance == this)
        instance = nullptr;
    Input::Reset();
}

void EventSystem::AddRaycaster(PointerRaycaster& raycaster)
{
    if (std::find(raycasters.begin(), raycasters.end(), &raycaster) != raycasters.end())
        return;
    // After every raycaster of the same or higher priority: equal priorities keep the order added.
    auto at = std::find_if(raycasters.begin(), raycasters.end(),
                           [&](const PointerRaycaster* r) { return r->priority() < raycaster.priority(); });
    raycasters.insert(at, &raycaster);
}

void EventSystem::RemoveRaycaster(PointerRaycaster& raycaster) { std::erase(raycasters, &raycaster); }

SceneObject* EventSystem::Raycast(Vector2 screenPosition) const
{
    for (PointerRaycaster* r : raycasters)
        if (SceneObject* hit = r->Raycast(screenPosition))
            return hit;
    return nullptr;
}

PointerEventData* EventSystem::GetPointerEventData(int pointerId)
{
    for (auto& p : pointers)
        if (p.data.pointerId == pointerId)
            return &p.data;
    return nullptr;
}

bool EventSystem::IsPointerDown(int pointerId) const
{
    for (const auto& p : pointers)
        if (p.data.pointerId == pointerId)
            return p.down;
    return false;
}

int EventSystem::pressedPointerCount() const
{
    return static_cast<int>(std::count_if(pointers.begin(), pointers.end(), [](const Pointer& p) { return p.down; }));
}

EventSystem::Pointer& EventSystem::PointerFor(int id)
{
    for (auto& p : pointers)
        if (p.data.pointerId == id)
            return p;
    pointers.emplace_back();
    pointers.back().data.pointerId = id;
    return pointers.back();
}

void EventSystem::Process()
{
    Input::BeginFrame(events);
    for (const Input::Event& e : events) {
        Input::Apply(e);
        switch (e.kind) {
        case Input::EventKind::Down:
            Press(PointerFor(e.pointerId), e.position);
            break;
        case Input::EventKind::Move:
            Move(PointerFor(e.pointerId), e.position);
            break;
        case Input::EventKind::Up:
            Release(PointerFor(e.pointerId), e.position);
            break;
        case Input::EventKind::Pause:
            world.SetApplicationPause(e.paused);
            break;
        case Input::EventKind::Back:
            break; // readable through Input::GetKeyDown
        }
    }
    // A record follows its finger in every frame, moved or not (handlers may have written to it).
    for (auto& p : pointers)
        if (p.down)
            Input::LastPosition(p.data.pointerId, p.data.position);
}

template <class H, class Fn>
void EventSystem::Deliver(SceneObject* target, const char* hook, Fn&& call)
{
    if (!target)
        return;
    // Snapshot first: a handler may add, disable or destroy components of its object.
    std::vector<Ref<Component>> list;
    list.swap(receivers);
    list.clear();
    for (const auto& c : target->components())
        if (Usable(*c) && dynamic_cast<H*>(c.get()))
            list.emplace_back(c.get());
    for (auto& ref : list) {
        Component* c = ref.Get();
        if (!c || !Usable(*c))
            continue;
        H* handler = dynamic_cast<H*>(c);
        WorldAccess::Guard(world, *c, hook, [&] { call(*handler); });
    }
    list.clear();
    receivers.swap(list);
}

void EventSystem::Press(Pointer& p, Vector2 position)
{
    // A second press without a release (a lost up from the front-end): finish the old gesture
    // first, so that whoever held the pointer lets go of it.
    if (p.down)
        Release(p, p.data.position);

    PointerEventData& d = p.data;
    int id = d.pointerId;
    d = PointerEventData{};
    d.pointerId = id;
    d.position = position;
    d.pressPosition = position;
    d.pressTime = Time::realtimeSinceStartup();
    p.down = true;

    SceneObject* hit = Raycast(position);
    d.pressTarget = hit;
    UpdateHover(p, hit);

    hit = d.pressTarget.Get(); // an enter handler may have destroyed it at once
    SceneObject* press = FindReceiver<PointerDownHandler>(hit);
    d.pointerPress = press ? press : FindReceiver<PointerClickHandler>(hit);
    p.dragReceiver = FindReceiver<PointerDragHandler>(hit);
    p.upReceiver = FindReceiver<PointerUpHandler>(hit);
    Deliver<PointerDownHandler>(press, "OnPointerPressed", [&](PointerDownHandler& h) { h.OnPointerPressed(d); });
}

void EventSystem::Move(Pointer& p, Vector2 position)
{
    PointerEventData& d = p.data;
    Vector2 delta = position - d.position;
    // Mouse hover without a button is not dispatched; a move to where the pointer already is, is none.
    if (!p.down || delta == Vector2::Zero())
        return;
    d.delta = delta;
    d.position = position;
    d.dragging = true;
    UpdateHover(p, Raycast(position));
    Deliver<PointerDragHandler>(p.dragReceiver.Get(), "OnPointerDragged",
                                [&](PointerDragHandler& h) { h.OnPointerDragged(d); });
}

void EventSystem::Release(Pointer& p, Vector2 position)
{
    if (!p.down)
        return; // an up without a down (focus came back with the button held): nothing to end
    PointerEventData& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    p.down = false;

    SceneObject* hit = Raycast(position);
    Ref<SceneObject> hitRef = hit;
    Deliver<PointerUpHandler>(p.upReceiver.Get(), "OnPointerReleased", [&](PointerUpHandler& h) { h.OnPointerReleased(d); });

    SceneObject* clickTarget = FindReceiver<PointerClickHandler>(hitRef.Get());
    if (clickTarget && d.eligibleForClick && d.pointerPress.Get() == clickTarget)
        Deliver<PointerClickHandler>(clickTarget, "OnPointerClicked", [&](PointerClickHandler& h) { h.OnPointerClicked(d); });

    UpdateHover(p, nullptr);
    d.dragging = false;
    d.pointerPress = nullptr;
    d.pressTarget = nullptr;
    p.dragReceiver = nullptr;
    p.upReceiver = nullptr;
}

void EventSystem::UpdateHover(Pointer& p, SceneObject* hit)
{
    PointerEventData& d = p.data;
    bool same = p.hovered.empty() ? hit == nullptr : p.hovered.front().Get() == hit && hit != nullptr;
    if (same)
        return;

    std::vector<Ref<SceneObject>> chain;
    for (SceneObject* o = hit; o; o = o->parent())
        chain.emplace_back(o);
    std::vector<Ref<SceneObject>> old;
    old.swap(p.hovered);

    // Exits leaf first, for what the pointer left; then enters, leaf first, for what it reached.
    // Objects on both chains (the common ancestors) hear nothing.
    for (auto& r : old)
        if (SceneObject* o = r.Get(); o && !Contains(chain, o))
            Deliver<PointerExitHandler>(o, "OnPointerExited", [&](PointerExitHandler& h) { h.OnPointerExited(d); });
    d.pointerEnter = chain.empty() ? nullptr : chain.front().Get(); // exits may have destroyed it
    for (auto& r : chain)
        if (SceneObject* o = r.Get(); o && !Contains(old, o))
            Deliver<PointerEnterHandler>(o, "OnPointerEntered", [&](PointerEnterHandler& h) { h.OnPointerEntered(d); });
    p.hovered = std::move(chain);
}

} // namespace engine
