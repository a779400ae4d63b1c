#include "engine/headless/dump.h"

#include "engine/core/registry.h"
#include "engine/core/tree_walk.h"
#include "engine/core/world.h"

namespace engine {

namespace {

JsonNode Components(const SceneObject& o)
{
    JsonNode list = JsonNode::Array();
    for (const auto& c : o.components()) {
        if (c->isDestroyed() || dynamic_cast<const Transform*>(c.get()))
            continue;
        JsonNode fields = JsonNode::Object();
        if (const ComponentType* type = ComponentRegistry::Of(*c))
            for (const auto& f : type->fields)
                fields.Set(f.name, f.write(*c));
        list.Add(JsonNode::Object()
                     .Set("type", ComponentRegistry::NameOf(*c))
                     .Set("enabled", c->enabled())
                     .Set("fields", fields));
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

JsonNode Objects(const Scene& scene)
{
    JsonNode list = JsonNode::Array();
    for (const SceneObject* root : scene.GetRootGameObjects())
        WalkTree(*root, [&](const SceneObject& o) {
            if (o.isDestroyed())
                return WalkStep::Over;
            const Transform& t = o.transform();
            list.Add(JsonNode::Object()
                         .Set("path", PathOf(o))
                         .Set("name", o.name())
                         .Set("tag", o.tag())
                         .Set("layer", o.layer())
                         .Set("activeSelf", o.activeSelf())
                         .Set("activeInHierarchy", o.activeInHierarchy())
                         .Set("position", FieldTraits<Vector3>::Write(t.position()))
                         .Set("rotation", FieldTraits<Quaternion>::Write(t.rotation()))
                         .Set("localScale", FieldTraits<Vector3>::Write(t.localScale()))
                         .Set("components", Components(o)));
            return WalkStep::Into;
        });
    return list;
}

} // namespace

JsonNode DumpWorld(const World& world)
{
    JsonNode scenes = JsonNode::Array();
    for (const Scene* s : world.loadedScenes())
        scenes.Add(JsonNode::Object()
                       .Set("name", s->name())
                       .Set("buildIndex", s->buildIndex())
                       .Set("persistent", s->isPersistent())
                       .Set("objects", Objects(*s)));
    const Scene* active = world.GetActiveScene();
    return JsonNode::Object()
        .Set("frame", Time::frameCount())
        .Set("time", Time::time())
        .Set("activeScene", active ? JsonNode(active->name()) : JsonNode::Null())
        .Set("scenes", scenes);
}

} // namespace engine
