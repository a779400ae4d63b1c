// The world itself: the frame loop, its phase hooks and the lifecycle of components. Objects,
// Instantiate and scenes have files of their own (world_objects.cpp, world_instantiate.cpp,
// world_scenes.cpp).
#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/access.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

namespace engine {

World* World::current = nullptr;

World::World() : persistent(std::make_unique<Scene>())
{
    assert(!current && "one world at a time");
    current = this;
    persistent->sceneName = "DontDestroyOnLoad";
    persistent->persistent = true;
    persistent->loaded = true;
    persistent->handleId = nextSceneHandle++;
    Time::Bind(&time);
}

World::~World()
{
    // Tear every scene down with its hooks, then the persistent objects.
    inFrame = false;
    for (auto& s : scenes)
        for (auto& r : s->roots)
            if (!r->destroyed)
                DestroyTree(*r);
    for (auto& r : persistent->roots)
        if (!r->destroyed)
            DestroyTree(*r);
    scenes.clear();
    persistent.reset();
    Time::Bind(nullptr);
    current = nullptr;
}

World& World::Current()
{
    assert(current && "no world");
    return *current;
}

World* World::TryCurrent() { return current; }

// ---------------------------------------------------------------- phase hooks and guard

void World::LogHookException(Component& c, const char* hook, const char* what)
{
    Log::Error(std::string("Exception in ") + hook + " of " + ComponentRegistry::NameOf(c) + " on '" +
               (c.object() ? c.object()->name() : std::string("?")) + "'" + (what ? std::string(": ") + what : ""));
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook)
{
    Hook h{nextHookId, std::move(hook)};
    if (walkingHooks > 0)
        addedHooks.emplace_back(phase, std::move(h)); // joins after the walk: not run this pass
    else
        hooks[static_cast<size_t>(phase)].push_back(std::move(h));
    return nextHookId++;
}

void World::RemoveFrameHook(int id)
{
    if (std::erase_if(addedHooks, [id](const auto& a) { return a.second.id == id; }) > 0)
        return;
    for (auto& list : hooks)
        for (auto& h : list)
            if (h.id == id && !h.removed) {
                // NOTE: the hook may be the one running (removing itself): its function must stay
                // where it is until the walk is over.
                h.removed = true;
                hooksRemoved = true;
            }
    CompactHooks();
}

void World::CompactHooks()
{
    if (walkingHooks > 0)
        return;
    if (hooksRemoved) {
        for (auto& list : hooks)
            std::erase_if(list, [](const Hook& h) { return h.removed; });
        hooksRemoved = false;
    }
    for (auto& [phase, h] : addedHooks)
        hooks[static_cast<size_t>(phase)].push_back(std::move(h));
    addedHooks.clear();
}

void World::RunPhase(FramePhase phase)
{
    // In place, as if over a snapshot: a hook added by a hook runs from the next pass, a removed one
    // not after its removal.
    std::vector<Hook>& list = hooks[static_cast<size_t>(phase)];
    ++walkingHooks;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Hook& h = list[i];
        if (h.removed)
            continue;
        try {
            h.fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a frame hook: ") + e.what());
        } catch (...) {
            Log::Error("Exception in a frame hook");
        }
    }
    --walkingHooks;
    CompactHooks();
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAdded(Component& c)
{
    SceneObject* o = c.object();
    if (!o->activeInHierarchy())
        return;
    ComponentAccess::Life(c).created = true;
    Guard(c, "OnCreated", [&] { c.OnCreated(); });
    if (c.enabled() && o->activeInHierarchy() && !c.isDestroyed())
        EnableComponent(c);
}

void World::EnableComponent(Component& c)
{
    auto& life = ComponentAccess::Life(c);
    if (life.enabledNotified || life.destroyed)
        return;
    life.enabledNotified = true;
    InsertUpdate(c);
    if (!life.started)
        firstFramePending.emplace_back(&c);
    Guard(c, "OnEnabled", [&] { c.OnEnabled(); });
}

void World::DisableComponent(Component& c)
{
    auto& life = ComponentAccess::Life(c);
    if (!life.enabledNotified)
        return;
    life.enabledNotified = false;
    RemoveFromUpdates(c);
    Guard(c, "OnDisabled", [&] { c.OnDisabled(); });
}

void World::RunCreation(SceneObject& root)
{
    // Parents before children, components in order; each object as it is reached, so that a
    // component's OnCreated may deactivate what is below it.
    std::vector<Ref<SceneObject>> order;
    WalkTree(root, [&](SceneObject& o) { order.emplace_back(&o); });
    std::vector<Ref<Component>> comps;
    for (auto& ref : order) {
        SceneObject* o = ref.Get();
        if (!o || o->destroyed || !o->activeInTree || !o->isLive())
            continue;
        comps.clear();
        for (auto& c : o->componentList)
            comps.emplace_back(c.get());
        for (auto& cr : comps) {
            Component* c = cr.Get();
            if (!c || c->isDestroyed() || !o->activeInTree)
                continue;
            auto& life = ComponentAccess::Life(*c);
            if (!life.created) {
                life.created = true;
                Guard(*c, "OnCreated", [&] { c->OnCreated(); });
            }
            if (c->enabled() && o->activeInTree && !c->isDestroyed())
                EnableComponent(*c);
        }
    }
}

void World::OnActivated(SceneObject& root)
{
    WalkTree(root, [](SceneObject& o) {
        o.activeInTree = o.activeFlag && (!o.parentObject || o.parentObject->activeInTree);
        return o.activeInTree ? WalkStep::Into : WalkStep::Over;
    });
    RunCreation(root);
}

void World::OnDeactivated(SceneObject& root)
{
    std::vector<SceneObject*> order;
    WalkTree(root, [&](SceneObject& o) {
        const bool was = o.activeInTree;
        o.activeInTree = false;
        if (!was)
            return WalkStep::Over;
        order.push_back(&o);
        return WalkStep::Into;
    });
    std::vector<Ref<Component>> comps;
    for (SceneObject* o : order)
        for (auto& c : o->componentList)
            comps.emplace_back(c.get());
    for (auto& r : comps)
        if (Component* c = r.Get()) {
            routines.StopAll(c);
            DisableComponent(*c);
        }
}

// ---------------------------------------------------------------- update list

void World::InsertUpdate(Component& c)
{
    // A class without each-frame hooks never joins: a room's transforms, colliders and sprites
    // would otherwise cost a call apiece twice a frame.
    if (ComponentAccess::FrameHooks(c) == 0)
        return;
    if (walkingUpdates) {
        pendingUpdateInserts.push_back(&c);
        return;
    }
    int id = c.GetInstanceID();
    // Instance ids only grow, so a new component goes at the end; a re-enabled one goes back in place.
    if (updates.empty() || updates.back().id < id) {
        updates.push_back({id, &c});
        return;
    }
    auto it = std::lower_bound(updates.begin(), updates.end(), id, [](const UpdateSlot& s, int v) { return s.id < v; });
    if (it != updates.end() && it->id == id)
        it->component = &c;
    else
        updates.insert(it, {id, &c});
}

void World::RemoveFromUpdates(Component& c)
{
    if (ComponentAccess::FrameHooks(c) == 0)
        return;
    std::erase(pendingUpdateInserts, &c);
    int id = c.GetInstanceID();
    // Slots are nulled, never erased here: a walk may be running over the list.
    auto it = std::lower_bound(updates.begin(), updates.end(), id, [](const UpdateSlot& s, int v) { return s.id < v; });
    if (it != updates.end() && it->id == id)
        it->component = nullptr;
}

void World::CompactUpdates()
{
    if (walkingUpdates)
        return;
    std::erase_if(updates, [](const UpdateSlot& s) { return s.component == nullptr; });
    if (pendingUpdateInserts.empty())
        return;
    auto pending = std::move(pendingUpdateInserts);
    pendingUpdateInserts.clear();
    for (Component* c : pending)
        if (ComponentAccess::Life(*c).enabledNotified && !c->isDestroyed())
            InsertUpdate(*c);
}

void World::RunUpdates(std::uint8_t hook)
{
    // Over the list as it stands: components enabled during the walk wait in pendingUpdateInserts,
    // disabled ones have their slot nulled.
    CompactUpdates();
    walkingUpdates = true;
    const size_t n = updates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates[i].component;
        if (!c || !(ComponentAccess::FrameHooks(*c) & hook) || !ComponentAccess::Life(*c).started)
            continue;
        if (hook == FrameHooks::ON_FRAME)
            Guard(*c, "OnFrame", [c] { c->OnFrame(); });
        else
            Guard(*c, "OnLateFrame", [c] { c->OnLateFrame(); });
    }
    walkingUpdates = false;
}

// ---------------------------------------------------------------- frame

void World::Step() { Step(fixedDelta); }

void World::RunFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        Step();
}

void World::Step(float dt)
{
    inFrame = true;
    time.deltaTime = dt;
    time.time += dt;
    time.frameCount += 1;

    ProcessSceneOperations();
    RunPhase(FramePhase::Start);
    RunPhase(FramePhase::Input);

    // First-frame hooks of components enabled since the last frame. The two lists trade places, so
    // both keep their capacity.
    firstFrameRunning.swap(firstFramePending);
    for (auto& r : firstFrameRunning) {
        Component* c = r.Get();
        if (!c)
            continue;
        auto& life = ComponentAccess::Life(*c);
        if (life.started || !life.enabledNotified)
            continue;
        life.started = true;
        Guard(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
    firstFrameRunning.clear();

    RunUpdates(FrameHooks::ON_FRAME);
    routines.RunDue(time.frameCount, time.deltaTime);
    RunUpdates(FrameHooks::ON_LATE_FRAME);

    RunPhase(FramePhase::Draw);
    routines.RunEndOfFrame(time.frameCount);
    RunPhase(FramePhase::End);
    FlushDestroys();

    inFrame = false;
    if (!deferredLoads.empty()) {
        auto loads = std::move(deferredLoads);
        deferredLoads.clear();
        for (auto& l : loads)
            DoLoadScene(l.name, l.mode);
    }
    CompactUpdates();
}

void World::SetApplicationPause(bool paused)
{
    std::vector<Ref<Component>> all;
    ForEachLiveObject([&](SceneObject& o) {
        if (o.activeInHierarchy())
            for (auto& c : o.componentList)
                if (ComponentAccess::Life(*c).enabledNotified)
                    all.emplace_back(c.get());
    });
    for (auto& r : all)
        if (Component* c = r.Get())
            Guard(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

} // namespace engine
