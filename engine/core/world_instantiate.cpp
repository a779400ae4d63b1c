// Instantiate: deep copies of live objects and templates, references inside a copy pointing into it.
#include <unordered_map>

#include "engine/core/asset.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Copies a tree in two passes and then brings it to life. The first pass builds objects,
// transforms and blank components, noting in a map which copy stands for which original; the
// second, in CloneDetached, copies component fields with that map at hand, so a reference to
// something in the tree can be redirected to its copy. The Instantiate overloads name and place
// the detached copy, and PlaceLive then hands it to a parent or a scene and runs creation hooks
// last.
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
        // The new object already has its own transform, filled in above, so copying this one as a
        // component would give it a second.
        if (c.get() == &st || c->isDestroyed())
            continue;
        const ComponentType* type = ComponentRegistry::Of(*c);
        // A component that can't be created enters neither the map nor the pairs, so the field
        // pass never meets it.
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
        if (!child->isDestroyed())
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
    // Fields wait until the whole tree exists: a root component may refer to one on the last
    // child, which wouldn't be in the map yet if fields were copied during the walk.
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
    // The parent link must be set before the walk, because the copy's root reads its parent's
    // activeInTree. Under an inactive parent the whole copy ends up inactive and no creation hooks
    // run here.
    o->parentObject = parent;
    parent->childObjects.push_back(std::move(tree));
    WalkTree(*o, [scene](SceneObject& x) {
        x.owningScene = scene;
        x.activeInTree = x.activeFlag && x.parentObject->activeInTree;
    });
    o->transform().SetLocalPosition(o->transform().localPosition()); // listeners hear the new world place
    if (o->activeInTree)
        RunCreation(*o);
    return o;
}

SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent)
{
    auto copy = CloneDetached(original);
    // With the default suffix, a copy of "Crate" is named "Crate(Clone)"; its children keep their
    // plain names.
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
        // The arguments are in world space, but a transform stores local values. Under an
        // unrotated, unscaled parent at (10, 0, 0), a requested (12, 0, 0) is stored as (2, 0, 0).
        t.SetLocalPosition(parent->transform().InverseTransformPoint(position));
        t.SetLocalRotation(Quaternion::Inverse(parent->transform().rotation()) * rotation);
    } else {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    return PlaceLive(std::move(copy), parent);
}

SceneObject* World::Instantiate(const Template& t, SceneObject* parent) { return Instantiate(t.root(), parent); }

SceneObject* World::Instantiate(const Template& t, Vector3 position, Quaternion rotation, SceneObject* parent)
{
    return Instantiate(t.root(), position, rotation, parent);
}

} // namespace engine
