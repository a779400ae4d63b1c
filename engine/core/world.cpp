#include <algorithm>
#include <cassert>
#include <exception>
#include <unordered_map>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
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

// ---------------------------------------------------------------- hooks and guard

void World::LogHookException(Component& c, const char* hook, const char* what)
{
    Log::Error(std::string("Exception in ") + hook + " of " + ComponentRegistry::NameOf(c) + " on '" +
               (c.object() ? c.object()->name() : std::string("?")) + "'" + (what ? std::string(": ") + what : ""));
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook)
{
    hooks.push_back({nextHookId, phase, std::move(hook)});
    return nextHookId++;
}

void World::RemoveFrameHook(int id)
{
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

void World::RunPhase(FramePhase phase)
{
    std::vector<std::function<void()>> due;
    for (auto& h : hooks)
        if (h.phase == phase)
            due.push_back(h.fn);
    for (auto& fn : due) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in a frame hook: ") + e.what());
        }
    }
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAdded(Component& c)
{
    SceneObject* o = c.object();
    if (!o->activeInHierarchy())
        return;
    c.Life().created = true;
    Guard(c, "OnCreated", [&] { c.OnCreated(); });
    if (c.enabled() && o->activeInHierarchy() && !c.Life().destroyed)
        EnableComponent(c);
}

void World::EnableComponent(Component& c)
{
    auto& life = c.Life();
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
    auto& life = c.Life();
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
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.emplace_back(o);
        for (auto it = o->childObjects.rbegin(); it != o->childObjects.rend(); ++it)
            stack.push_back(it->get());
    }
    for (auto& ref : order) {
        SceneObject* o = ref.Get();
        if (!o || o->destroyed || !o->activeInTree || !o->IsLive())
            continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : o->componentList)
            comps.emplace_back(c.get());
        for (auto& cr : comps) {
            Component* c = cr.Get();
            if (!c || c->Life().destroyed || !o->activeInTree)
                continue;
            if (!c->Life().created) {
                c->Life().created = true;
                Guard(*c, "OnCreated", [&] { c->OnCreated(); });
            }
            if (c->enabled() && o->activeInTree && !c->Life().destroyed)
                EnableComponent(*c);
        }
    }
}

void World::OnActivated(SceneObject& root)
{
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->activeInTree = o->activeFlag && (!o->parentObject || o->parentObject->activeInTree);
        if (!o->activeInTree)
            continue;
        for (auto& c : o->childObjects)
            stack.push_back(c.get());
    }
    RunCreation(root);
}

void World::OnDeactivated(SceneObject& root)
{
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        bool was = o->activeInTree;
        o->activeInTree = false;
        if (!was)
            continue;
        order.push_back(o);
        for (auto it = o->childObjects.rbegin(); it != o->childObjects.rend(); ++it)
            stack.push_back(it->get());
    }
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
    auto pending = std::move(pendingUpdateInserts);
    pendingUpdateInserts.clear();
    for (Component* c : pending)
        if (c->Life().enabledNotified && !c->Life().destroyed)
            InsertUpdate(*c);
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

    // First-frame hooks of components enabled since the last frame.
    std::vector<Ref<Component>> starting;
    starting.swap(firstFramePending);
    for (auto& r : starting) {
        Component* c = r.Get();
        if (!c || c->Life().started || !c->Life().enabledNotified)
            continue;
        c->Life().started = true;
        Guard(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }

    CompactUpdates();
    walkingUpdates = true;
    size_t n = updates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates[i].component;
        if (c && c->Life().started)
            Guard(*c, "OnFrame", [c] { c->OnFrame(); });
    }
    walkingUpdates = false;

    routines.RunDue(time.frameCount, time.deltaTime);

    CompactUpdates();
    walkingUpdates = true;
    n = updates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates[i].component;
        if (c && c->Life().started)
            Guard(*c, "OnLateFrame", [c] { c->OnLateFrame(); });
    }
    walkingUpdates = false;

    RunPhase(FramePhase::Draw);
    routines.RunEndOfFrame(time.frameCount);
    RunPhase(FramePhase::End);
    FlushDestroys();

    inFrame = false;
    auto loads = std::move(deferredLoads);
    deferredLoads.clear();
    for (auto& l : loads)
        DoLoadScene(l.name, l.mode);
    CompactUpdates();
}

void World::SetApplicationPause(bool paused)
{
    std::vector<Ref<Component>> all;
    ForEachLiveObject([&](SceneObject& o) {
        if (o.activeInHierarchy())
            for (auto& c : o.componentList)
                if (c->Life().enabledNotified)
                    all.emplace_back(c.get());
    });
    for (auto& r : all)
        if (Component* c = r.Get())
            Guard(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

// ---------------------------------------------------------------- objects

SceneObject* World::CreateObject(std::string name, SceneObject* parent)
{
    if (parent) {
        auto obj = std::make_unique<SceneObject>(std::move(name));
        SceneObject* o = obj.get();
        o->parentObject = parent;
        o->owningScene = parent->owningScene;
        o->activeInTree = parent->activeInTree;
        parent->childObjects.push_back(std::move(obj));
        return o;
    }
    Scene* s = activeScene;
    if (!s) {
        if (scenes.empty())
            return CreateObjectIn(CreateScene("Untitled"), std::move(name));
        s = scenes.front().get();
    }
    return CreateObjectIn(*s, std::move(name));
}

SceneObject* World::CreateObjectIn(Scene& scene, std::string name)
{
    auto obj = std::make_unique<SceneObject>(std::move(name));
    SceneObject* o = obj.get();
    o->owningScene = &scene;
    scene.roots.push_back(std::move(obj));
    return o;
}

void World::AttachRoots(Scene& scene, std::vector<std::unique_ptr<SceneObject>> trees)
{
    std::vector<SceneObject*> added;
    for (auto& t : trees) {
        SceneObject* root = t.get();
        std::vector<SceneObject*> stack{root};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->owningScene = &scene;
            o->activeInTree = o->activeFlag && (!o->parentObject || o->parentObject->activeInTree);
            for (auto& c : o->childObjects)
                stack.push_back(c.get());
        }
        root->parentObject = nullptr;
        scene.roots.push_back(std::move(t));
        added.push_back(root);
    }
    std::vector<Ref<SceneObject>> refs(added.begin(), added.end());
    for (auto& r : refs)
        if (SceneObject* o = r.Get(); o && o->activeInTree)
            RunCreation(*o);
}

void World::Destroy(SceneObject* obj)
{
    if (!obj || obj->destroyed || obj->destroyQueued)
        return;
    obj->destroyQueued = true;
    destroyQueue.emplace_back(obj);
}

void World::Destroy(Component* c)
{
    if (!c || c->Life().destroyed || c->Life().destroyQueued)
        return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroying the transform component is not allowed");
        return;
    }
    c->Life().destroyQueued = true;
    componentDestroyQueue.emplace_back(c);
}

void World::FlushDestroys()
{
    // Destroy hooks may queue more; go until nothing is left.
    for (int guard = 0; guard < 64 && (!destroyQueue.empty() || !componentDestroyQueue.empty()); ++guard) {
        auto comps = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (auto& r : comps)
            if (Component* c = r.Get())
                DestroyImmediate(c);
        auto objs = std::move(destroyQueue);
        destroyQueue.clear();
        for (auto& r : objs)
            if (SceneObject* o = r.Get())
                DestroyImmediate(o);
    }
}

void World::DestroyTree(SceneObject& obj)
{
    // Children first; every component is disabled, then destroyed, and its refs go null.
    std::vector<SceneObject*> post;
    std::vector<std::pair<SceneObject*, bool>> stack{{&obj, false}};
    while (!stack.empty()) {
        auto [o, expanded] = stack.back();
        stack.pop_back();
        if (expanded) {
            post.push_back(o);
            continue;
        }
        stack.push_back({o, true});
        for (auto it = o->childObjects.rbegin(); it != o->childObjects.rend(); ++it)
            stack.push_back({it->get(), false});
    }
    for (SceneObject* o : post)
        o->destroyed = true;
    for (SceneObject* o : post) {
        for (auto& c : o->componentList) {
            routines.StopAll(c.get());
            if (c->Life().enabledNotified)
                DisableComponent(*c);
        }
        for (auto& c : o->componentList) {
            auto& life = c->Life();
            if (life.destroyed)
                continue;
            life.destroyed = true;
            if (life.created)
                Guard(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
            routines.StopAll(c.get());
            RemoveFromUpdates(*c);
            c->ReleaseHandle();
        }
        o->ReleaseHandle();
    }
}

void World::DetachAndFree(SceneObject& obj)
{
    std::unique_ptr<SceneObject> owned;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &obj; });
        if (it != list.end()) {
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (obj.parentObject)
        take(obj.parentObject->childObjects);
    else if (obj.owningScene)
        take(obj.owningScene->roots);
    if (Scene* s = obj.owningScene; s && obj.parentObject == nullptr)
        (void)s;
    owned.reset();
}

void World::DestroyImmediate(SceneObject* obj)
{
    if (!obj || obj->destroyed)
        return;
    SceneObject* parent = obj->parentObject;
    DestroyTree(*obj);
    // Transform listeners and parents hear the change before the memory goes.
    DetachAndFree(*obj);
    (void)parent;
}

void World::DestroyImmediate(Component* c)
{
    if (!c || c->Life().destroyed || dynamic_cast<Transform*>(c))
        return;
    SceneObject* o = c->object();
    routines.StopAll(c);
    if (c->Life().enabledNotified)
        DisableComponent(*c);
    c->Life().destroyed = true;
    if (c->Life().created)
        Guard(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
    RemoveFromUpdates(*c);
    c->ReleaseHandle();
    auto& list = o->componentList;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end())
        list.erase(it);
}

void World::DontDestroyOnLoad(SceneObject* obj)
{
    if (!obj || obj->destroyed)
        return;
    SceneObject* root = obj;
    while (root->parentObject)
        root = root->parentObject;
    if (root->owningScene == persistent.get() || !root->owningScene)
        return;
    Scene* from = root->owningScene;
    auto it = std::find_if(from->roots.begin(), from->roots.end(), [&](const auto& p) { return p.get() == root; });
    if (it == from->roots.end())
        return;
    auto owned = std::move(*it);
    from->roots.erase(it);
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->owningScene = persistent.get();
        for (auto& c : o->childObjects)
            stack.push_back(c.get());
    }
    persistent->roots.push_back(std::move(owned));
}

// ---------------------------------------------------------------- Instantiate

namespace {

std::unique_ptr<SceneObject> CopyStructure(const SceneObject& src, std::unordered_map<const Object*, Object*>& map,
                                           std::vector<std::pair<Component*, const Component*>>& pairs,
                                           const std::string& suffix, bool top)
{
    auto dst = std::make_unique<SceneObject>(top ? src.name() + suffix : src.name());
    dst->SetTag(src.tag());
    dst->SetLayer(src.layer());
    dst->SetActive(src.activeSelf());
    map[&src] = dst.get();
    const Transform& st = src.transform();
    Transform& dt = dst->transform();
    dt.SetLocalPosition(st.localPosition());
    dt.SetLocalRotation(st.localRotation());
    dt.SetLocalScale(st.localScale());
    map[&st] = &dt;
    for (const auto& c : src.components()) {
        if (c.get() == &st || c->Life().destroyed)
            continue;
        const ComponentType* type = ComponentRegistry::Of(*c);
        if (!type || !type->create) {
            Log::Error("Instantiate: " + ComponentRegistry::NameOf(*c) + " on '" + src.name() +
                       "' is not a registered component type and is left out of the copy");
            continue;
        }
        auto copy = type->create();
        Component* cp = copy.get();
        cp->SetEnabled(c->enabled());
        dst->AddComponent(std::move(copy));
        map[c.get()] = cp;
        pairs.emplace_back(cp, c.get());
    }
    for (const auto& child : src.children())
        if (!child->IsDestroyed())
            dst->AdoptChild(CopyStructure(*child, map, pairs, suffix, false));
    return dst;
}

} // namespace

std::unique_ptr<SceneObject> World::CloneDetached(const SceneObject& original)
{
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, const Component*>> pairs;
    auto root = CopyStructure(original, map, pairs, "", true);
    FieldContext ctx;
    ctx.remap = &map;
    for (auto& [dst, src] : pairs)
        if (const ComponentType* type = ComponentRegistry::Of(*src))
            for (const auto& f : type->fields)
                f.copy(*dst, *src, ctx);
    return root;
}

SceneObject* World::PlaceLive(std::unique_ptr<SceneObject> tree, SceneObject* parent)
{
    SceneObject* o = tree.get();
    Scene* scene = parent ? parent->scene() : activeScene;
    if (!scene)
        scene = scenes.empty() ? &CreateScene("Untitled") : scenes.front().get();
    if (!parent) {
        std::vector<std::unique_ptr<SceneObject>> one;
        one.push_back(std::move(tree));
        AttachRoots(*scene, std::move(one));
        return o;
    }
    o->parentObject = parent;
    parent->childObjects.push_back(std::move(tree));
    std::vector<SceneObject*> stack{o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->owningScene = scene;
        x->activeInTree = x->activeFlag && x->parentObject->activeInTree;
        for (auto& c : x->childObjects)
            stack.push_back(c.get());
    }
    o->transform().SetLocalPosition(o->transform().localPosition()); // listeners hear the new world place
    if (o->activeInTree)
        RunCreation(*o);
    return o;
}

SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent)
{
    auto copy = CloneDetached(original);
    copy->SetName(original.name() + cloneSuffix);
    return PlaceLive(std::move(copy), parent);
}

SceneObject* World::Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, SceneObject* parent)
{
    // The place is set before any hook runs, so OnCreated sees it.
    auto copy = CloneDetached(original);
    copy->SetName(original.name() + cloneSuffix);
    Transform& t = copy->transform();
    if (parent) {
        t.SetLocalPosition(parent->transform().InverseTransformPoint(position));
        t.SetLocalRotation(Quaternion::Inverse(parent->transform().rotation()) * rotation);
    } else {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    return PlaceLive(std::move(copy), parent);
}

SceneObject* World::Instantiate(const Template& t, SceneObject* parent) { return Instantiate(t.Root(), parent); }

SceneObject* World::Instantiate(const Template& t, Vector3 position, Quaternion rotation, SceneObject* parent)
{
    return Instantiate(t.Root(), position, rotation, parent);
}

// ---------------------------------------------------------------- finding

void World::ForEachLiveObject(const std::function<void(SceneObject&)>& fn) const
{
    auto walk = [&](const Scene& s) {
        std::vector<SceneObject*> stack;
        for (auto it = s.roots.rbegin(); it != s.roots.rend(); ++it)
            stack.push_back(it->get());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (o->destroyed)
                continue;
            fn(*o);
            for (auto it = o->childObjects.rbegin(); it != o->childObjects.rend(); ++it)
                stack.push_back(it->get());
        }
    };
    for (auto& s : scenes)
        if (s->loaded)
            walk(*s);
    walk(*persistent);
}

SceneObject* World::Find(std::string_view nameOrPath) const
{
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view rootName = nameOrPath.substr(0, nameOrPath.find('/'));
        std::string_view rest = nameOrPath.substr(nameOrPath.find('/') + 1);
        for (Scene* s : Scenes())
            for (auto& r : s->roots)
                if (!r->destroyed && r->activeInTree && r->name() == rootName)
                    if (Transform* t = r->transform().Find(rest); t && t->object()->activeInHierarchy())
                        return t->object();
        return nullptr;
    }
    SceneObject* found = nullptr;
    ForEachLiveObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.name() == nameOrPath)
            found = &o;
    });
    return found;
}

SceneObject* World::FindWithTag(std::string_view tag) const
{
    SceneObject* found = nullptr;
    ForEachLiveObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.CompareTag(tag))
            found = &o;
    });
    return found;
}

std::vector<SceneObject*> World::FindGameObjectsWithTag(std::string_view tag) const
{
    std::vector<SceneObject*> out;
    ForEachLiveObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.CompareTag(tag))
            out.push_back(&o);
    });
    return out;
}

// ---------------------------------------------------------------- scenes

std::vector<SceneObject*> Scene::GetRootGameObjects() const
{
    std::vector<SceneObject*> out;
    for (auto& r : roots)
        if (!r->IsDestroyed())
            out.push_back(r.get());
    return out;
}

bool World::IsSceneInBuild(std::string_view name) const { return BuildIndexOf(name) >= 0; }

int World::BuildIndexOf(std::string_view name) const
{
    for (size_t i = 0; i < buildList.size(); ++i)
        if (buildList[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string World::ResolveSceneName(int buildIndex) const
{
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList.size()))
        return {};
    return buildList[static_cast<size_t>(buildIndex)];
}

Scene& World::CreateScene(const std::string& name)
{
    auto s = std::make_unique<Scene>();
    s->sceneName = name;
    s->index = BuildIndexOf(name);
    s->handleId = nextSceneHandle++;
    s->loaded = true;
    Scene& ref = *s;
    scenes.push_back(std::move(s));
    if (!activeScene)
        activeScene = &ref;
    return ref;
}

Scene* World::DoLoadScene(const std::string& name, LoadSceneMode mode)
{
    if (!sceneSource) {
        Log::Error("Scene '" + name + "' couldn't be loaded: no scene source");
        return nullptr;
    }
    auto s = std::make_unique<Scene>();
    s->sceneName = name;
    s->index = BuildIndexOf(name);
    s->handleId = nextSceneHandle++;
    Scene& scene = *s;
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& x : scenes)
            old.push_back(x.get());
        for (Scene* x : old)
            DoUnloadScene(*x);
    }
    scenes.push_back(std::move(s));
    scene.loaded = true;
    // Active before its creation hooks run: a scene's first objects ask for the active scene's name
    // (the navigator's history) and make objects of their own in it.
    if (mode == LoadSceneMode::Single || !activeScene)
        activeScene = &scene;
    if (!sceneSource(*this, scene)) {
        // Keep what loaded; the source has said why it stopped.
    }
    return &scene;
}

void World::DoUnloadScene(Scene& scene)
{
    if (scene.persistent)
        return;
    scene.unloading = true;
    for (auto& r : scene.roots)
        if (!r->destroyed)
            DestroyTree(*r);
    scene.loaded = false;
    if (activeScene == &scene)
        activeScene = nullptr;
    auto it = std::find_if(scenes.begin(), scenes.end(), [&](const auto& p) { return p.get() == &scene; });
    if (it != scenes.end())
        scenes.erase(it);
    if (!activeScene && !scenes.empty())
        activeScene = scenes.front().get();
}

void World::LoadScene(const std::string& name, LoadSceneMode mode)
{
    if (inFrame) {
        deferredLoads.push_back({name, mode, nullptr});
        return;
    }
    DoLoadScene(name, mode);
}

void World::LoadScene(int buildIndex, LoadSceneMode mode)
{
    std::string name = ResolveSceneName(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build");
        return;
    }
    LoadScene(name, mode);
}

std::shared_ptr<SceneOperation> World::LoadSceneAsync(const std::string& name, LoadSceneMode mode)
{
    auto op = std::make_shared<SceneOperation>();
    op->sceneName = name;
    op->SetProgress(0.9f);
    pendingLoads.push_back({name, mode, op});
    return op;
}

std::shared_ptr<SceneOperation> World::LoadSceneAsync(int buildIndex, LoadSceneMode mode)
{
    std::string name = ResolveSceneName(buildIndex);
    if (name.empty()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: not in the build");
        return nullptr;
    }
    return LoadSceneAsync(name, mode);
}

std::shared_ptr<SceneOperation> World::UnloadSceneAsync(Scene* scene)
{
    if (!scene || scene->persistent || !scene->loaded)
        return nullptr;
    auto op = std::make_shared<SceneOperation>();
    op->sceneName = scene->sceneName;
    op->scene = scene;
    pendingUnloads.push_back(op);
    unloadTargets.push_back(scene);
    return op;
}

std::shared_ptr<SceneOperation> World::UnloadSceneAsync(const std::string& name)
{
    return UnloadSceneAsync(GetSceneByName(name));
}

void World::ProcessSceneOperations()
{
    auto loads = std::move(pendingLoads);
    pendingLoads.clear();
    auto unloads = std::move(pendingUnloads);
    pendingUnloads.clear();
    auto targets = std::move(unloadTargets);
    unloadTargets.clear();
    for (size_t i = 0; i < unloads.size(); ++i) {
        Scene* target = targets[i];
        bool stillThere = std::any_of(scenes.begin(), scenes.end(), [&](const auto& p) { return p.get() == target; });
        if (stillThere)
            DoUnloadScene(*target);
        unloads[i]->scene = nullptr;
        unloads[i]->Complete();
    }
    for (auto& l : loads) {
        l.op->scene = DoLoadScene(l.name, l.mode);
        l.op->Complete();
    }
}

bool World::SetActiveScene(Scene* scene)
{
    if (!scene || !scene->loaded || scene->persistent)
        return false;
    activeScene = scene;
    return true;
}

Scene* World::GetSceneByName(std::string_view name) const
{
    for (auto& s : scenes)
        if (s->sceneName == name && s->loaded)
            return s.get();
    return nullptr;
}

int World::sceneCount() const { return static_cast<int>(scenes.size()); }

Scene* World::GetSceneAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(scenes.size()))
        return nullptr;
    return scenes[static_cast<size_t>(index)].get();
}

std::vector<Scene*> World::Scenes() const
{
    std::vector<Scene*> out;
    for (auto& s : scenes)
        out.push_back(s.get());
    out.push_back(persistent.get());
    return out;
}

std::shared_ptr<AsyncOperation> World::UnloadUnusedAssets()
{
    if (unusedAssetsHook)
        unusedAssetsHook();
    auto op = std::make_shared<AsyncOperation>();
    op->Complete();
    return op;
}

} // namespace engine
