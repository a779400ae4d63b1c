/*
 * Builds one JSON value from the world without changing it. DumpWorld goes through the loaded
 * scenes, Objects walks each scene's trees into a flat list, and Components adds each object's
 * components with their registered fields. The frame and time come from the global clock, not from
 * the world passed in. nlohmann's json keeps object keys sorted, so the output has them in
 * alphabetical order rather than as written here.
 */
#include "engine/headless/dump.h"

#include "engine/core/registry.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

namespace engine {

using nlohmann::json;

namespace {

json Components(const SceneObject& o)
{
    json list = json::array();
    for (const auto& c : o.components()) {
        if (c->isDestroyed() || dynamic_cast<const Transform*>(c.get()))
            continue;
        json entry = {{"type", ComponentRegistry::NameOf(*c)}, {"enabled", c->enabled()}};
        json fields = json::object();
        // A component whose type is not registered is still listed, with an empty "fields" object.
        if (const ComponentType* type = ComponentRegistry::Of(*c))
            for (const auto& f : type->fields)
                fields[f.name] = f.write(*c);
        entry["fields"] = std::move(fields);
        list.push_back(std::move(entry));
    }
    return list;
}

// "Root/child/grandchild", by name.
std::string PathOf(const SceneObject& o)
{
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

// The list is flat, and the tree shows through "path" alone. Siblings of the same name get equal
// paths, so a path does not identify one object.
json Objects(const Scene& scene)
{
    json list = json::array();
    for (const SceneObject* root : scene.GetRootGameObjects())
        WalkTree(*root, [&](const SceneObject& o) {
            // Returns before an entry is added, since a destroyed object can still be in the tree
            // when the dump is taken.
            if (o.isDestroyed())
                return WalkStep::Over;
            const Transform& t = o.transform();
            list.push_back({
                {"path", PathOf(o)},
                {"name", o.name()},
                {"tag", o.tag()},
                {"layer", o.layer()},
                {"activeSelf", o.activeSelf()},
                {"activeInHierarchy", o.activeInHierarchy()},
                {"position", FieldTraits<Vector3>::Write(t.position())},
                {"rotation", FieldTraits<Quaternion>::Write(t.rotation())},
                {"localScale", FieldTraits<Vector3>::Write(t.localScale())},
                {"components", Components(o)},
            });
            return WalkStep::Into;
        });
    return list;
}

} // namespace

json DumpWorld(const World& world)
{
    json scenes = json::array();
    for (const Scene* s : world.loadedScenes())
        scenes.push_back({{"name", s->name()},
                          {"buildIndex", s->buildIndex()},
                          {"persistent", s->isPersistent()},
                          {"objects", Objects(*s)}});
    // With no active scene the key stays in the output with a null value, so readers can rely on
    // its presence.
    const Scene* active = world.GetActiveScene();
    return {{"frame", Time::frameCount()},
            {"time", Time::time()},
            {"activeScene", active ? json(active->name()) : json(nullptr)},
            {"scenes", std::move(scenes)}};
}

} // namespace engine
