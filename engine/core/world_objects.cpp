// The world's objects: making them, putting built trees into scenes, destroying, and finding.
#include <algorithm>

#include "engine/core/access.h"
#include "engine/core/log.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

namespace engine {

// ---------------------------------------------------------------- making

SceneObject* World::CreateObject(std::string name, SceneObject* parent)
{
    // The parent's child list becomes the owner, so the raw pointer is taken before the move.
    // Scene and active state are copied from the parent directly; a new object has no children, so
    // no walk is needed.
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
    // With no active scene the object goes into the first scene in the list, or into a new
    // "Untitled" one, which CreateScene then makes active.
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
    // Creation hooks of one tree may destroy a later one, so the second loop goes through refs and
    // skips those that have gone null.
    std::vector<Ref<SceneObject>> added;
    for (auto& t : trees) {
        SceneObject* root = t.get();
        WalkTree(*root, [&scene](SceneObject& o) {
            o.owningScene = &scene;
            o.activeInTree = o.activeFlag && (!o.parentObject || o.parentObject->activeInTree);
        });
        root->parentObject = nullptr;
        scene.roots.push_back(std::move(t));
        added.emplace_back(root);
    }
    for (auto& r : added)
        if (SceneObject* o = r.Get(); o && o->activeInTree)
            RunCreation(*o);
}

// Only roots can change scene, so passing a child moves its whole tree, siblings included. No
// hooks run and active states stay as they were.
void World::DontDestroyOnLoad(SceneObject* obj)
{
    if (!obj || obj->destroyed)
        return;
    SceneObject* root = obj;
    while (root->parentObject)
        root = root->parentObject;
    // Nothing to do for a tree that is already persistent or that belongs to no scene.
    if (root->owningScene == persistent.get() || !root->owningScene)
        return;
    Scene* from = root->owningScene;
    auto it = std::find_if(from->roots.begin(), from->roots.end(), [&](const auto& p) { return p.get() == root; });
    if (it == from->roots.end())
        return;
    // Ownership is taken out before the erase; erasing the slot while it still held the tree would
    // delete it.
    auto owned = std::move(*it);
    from->roots.erase(it);
    Scene* to = persistent.get();
    WalkTree(*root, [to](SceneObject& o) { o.owningScene = to; });
    persistent->roots.push_back(std::move(owned));
}

// ---------------------------------------------------------------- destroying

void World::Destroy(SceneObject* obj)
{
    // The queued flag makes repeated calls harmless: an object enters the queue once and stays
    // alive until FlushDestroys reaches it.
    if (!obj || obj->destroyed || obj->destroyQueued)
        return;
    obj->destroyQueued = true;
    destroyQueue.emplace_back(obj);
}

void World::Destroy(Component* c)
{
    if (!c || c->isDestroyed() || ComponentAccess::Life(*c).destroyQueued)
        return;
    // Each object relies on its transform, so it can go only together with the object.
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("Destroying the transform component is not allowed");
        return;
    }
    ComponentAccess::Life(*c).destroyQueued = true;
    componentDestroyQueue.emplace_back(c);
}

void World::FlushDestroys()
{
    // Destroy hooks may queue more; go until nothing is left.
    for (int guard = 0; guard < 64 && (!destroyQueue.empty() || !componentDestroyQueue.empty()); ++guard) {
        // The queue is moved aside first, so hooks that queue more append to a fresh list rather
        // than the one being walked. Those entries are handled in the next round, up to 64 rounds;
        // anything beyond that stays queued.
        auto comps = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (auto& r : comps)
            if (Component* c = r.Get())
                DestroyImmediate(c);
        auto objs = std::move(destroyQueue);
        destroyQueue.clear();
        // If a parent and its child are both queued, destroying the parent first frees the child
        // too, and the child's ref then yields null and is skipped.
        for (auto& r : objs)
            if (SceneObject* o = r.Get())
                DestroyImmediate(o);
    }
}

// Runs the hooks and releases the handles but frees no memory. The caller does that afterwards:
// DestroyImmediate through DetachAndFree, DoUnloadScene by erasing the scene.
void World::DestroyTree(SceneObject& obj)
{
    // Children first; every component is disabled, then destroyed, and its refs go null.
    std::vector<SceneObject*> post;
    WalkTreeChildrenFirst(obj, [&](SceneObject& o) { post.push_back(&o); });
    // The whole tree is marked before the first hook runs, so a hook that asks to destroy any
    // object in it gets an early return instead of a second teardown.
    for (SceneObject* o : post)
        o->destroyed = true;
    for (SceneObject* o : post) {
        // All components of an object are disabled before the first of them is destroyed, so no
        // OnDestroyed runs beside a sibling still enabled by this teardown's start.
        for (auto& c : o->componentList) {
            routines.StopAll(c.get());
            if (ComponentAccess::Life(*c).enabledNotified)
                DisableComponent(*c);
        }
        for (auto& c : o->componentList) {
            auto& life = ComponentAccess::Life(*c);
            if (life.destroyed)
                continue;
            // Set before the hook so that a component destroying itself in OnDestroyed is ignored.
            // The hook runs only for components that were created, and Guard keeps an exception
            // from cutting the teardown short.
            life.destroyed = true;
            if (life.created)
                Guard(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
            // Stopped a second time because the disable and destroy hooks may have started new
            // routines.
            routines.StopAll(c.get());
            RemoveFromUpdates(*c);
            // Released only after the hook, so refs to the component aren't dropped before
            // OnDestroyed has run.
            c->ReleaseHandle();
        }
        o->ReleaseHandle();
    }
}

void World::DetachAndFree(SceneObject& obj)
{
    // Holds the object while its slot is erased, so its destructor runs when the list no longer
    // contains it. With neither parent nor scene, nothing is found and nothing is freed.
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
    owned.reset();
}

void World::DestroyImmediate(SceneObject* obj)
{
    if (!obj || obj->destroyed)
        return;
    DestroyTree(*obj);
    // Transform listeners and parents hear the change before the memory goes.
    DetachAndFree(*obj);
}

void World::DestroyImmediate(Component* c)
{
    // A transform is refused without a message here, unlike in Destroy, which logs an error.
    if (!c || c->isDestroyed() || dynamic_cast<Transform*>(c))
        return;
    SceneObject* o = c->object();
    auto& life = ComponentAccess::Life(*c);
    routines.StopAll(c);
    if (life.enabledNotified)
        DisableComponent(*c);
    life.destroyed = true;
    if (life.created)
        Guard(*c, "OnDestroyed", [&] { c->OnDestroyed(); });
    RemoveFromUpdates(*c);
    c->ReleaseHandle();
    // The slot is searched for after the hooks, since they may have added or removed components
    // and an earlier iterator could be invalid.
    auto& list = o->componentList;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end())
        list.erase(it);
}

// ---------------------------------------------------------------- finding

void World::ForEachLiveObject(const std::function<void(SceneObject&)>& fn) const
{
    auto walk = [&](const Scene& s) {
        // By index, up to the roots there now: `fn` may add objects (they are not visited).
        const size_t n = s.roots.size();
        // The second bound covers roots that `fn` removes during the walk, when the list becomes
        // shorter than `n`.
        for (size_t i = 0; i < n && i < s.roots.size(); ++i)
            WalkTree(*s.roots[i], [&](SceneObject& o) {
                if (o.destroyed)
                    return WalkStep::Over;
                fn(o);
                return WalkStep::Into;
            });
    };
    for (auto& s : scenes)
        if (s->loaded)
            walk(*s);
    walk(*persistent);
}

SceneObject* World::Find(std::string_view nameOrPath) const
{
    if (nameOrPath.find('/') != std::string_view::npos) {
        // "Canvas/Panel/Title" splits into root name "Canvas" and remaining path "Panel/Title".
        // The first part matches roots only, while a name without a slash matches at any depth.
        std::string_view rootName = nameOrPath.substr(0, nameOrPath.find('/'));
        std::string_view rest = nameOrPath.substr(nameOrPath.find('/') + 1);
        auto inScene = [&](const Scene& s) -> SceneObject* {
            // Several roots may share the name; if one lacks the path or its target is inactive,
            // the search goes on to the next.
            for (auto& r : s.roots)
                if (!r->destroyed && r->activeInTree && r->name() == rootName)
                    if (Transform* t = r->transform().Find(rest); t && t->object()->activeInHierarchy())
                        return t->object();
            return nullptr;
        };
        for (auto& s : scenes)
            if (SceneObject* o = inScene(*s))
                return o;
        return inScene(*persistent);
    }
    SceneObject* found = nullptr;
    // The walk has no early exit, so the `found` check is what keeps the first match from being
    // replaced by later ones.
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
    // Matches come in walk order: scene by scene in load order, then the persistent scene.
    std::vector<SceneObject*> out;
    ForEachLiveObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.CompareTag(tag))
            out.push_back(&o);
    });
    return out;
}

} // namespace engine
