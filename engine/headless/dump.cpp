#include "engine/headless/dump.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

namespace {

JsonNode Components(const SceneObject& o)
{
    JsonNode list = JsonNode::Array();
    for (const auto& c : o.components()) {
        if (c->Life().destroyed || dynamic_cast<const Transform*>(c.get()))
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

JsonNode Objects(const Scene& scene)
{
    JsonNode list = JsonNode::Array();
    struct Item {
        const SceneObject* object;
        std::string path;
    };
    std::vector<Item> stack;
    auto roots = scene.GetRootGameObjects();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({*it, (*it)->name()});
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        const SceneObject& o = *item.object;
        const Transform& t = o.transform();
        list.Add(JsonNode::Object()
                     .Set("path", item.path)
                     .Set("name", o.name())
                     .Set("tag", o.tag())
                     .Set("layer", o.layer())
                     .Set("activeSelf", o.activeSelf())
                     .Set("activeInHierarchy", o.activeInHierarchy())
                     .Set("position", FieldTraits<Vector3>::Write(t.position()))
                     .Set("rotation", FieldTraits<Quaternion>::Write(t.rotation()))
                     .Set("localScale", FieldTraits<Vector3>::Write(t.localScale()))
                     .Set("components", Components(o)));
        const auto& children = o.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->IsDestroyed())
                stack.push_back({it->get(), item.path + "/" + (*it)->name()});
    }
    return list;
}

} // namespace

JsonNode DumpWorld(const World& world)
{
    JsonNode scenes = JsonNode::Array();
    for (const Scene* s : world.Scenes())
        scenes.Add(JsonNode::Object()
                       .Set("name", s->name())
                       .Set("buildIndex", s->buildIndex())
                       .Set("persistent", s->IsPersistent())
                       .Set("objects", Objects(*s)));
    const Scene* active = world.GetActiveScene();
    return JsonNode::Object()
        .Set("frame", Time::frameCount())
        .Set("time", Time::time())
        .Set("activeScene", active ? JsonNode(active->name()) : JsonNode::Null())
        .Set("scenes", scenes);
}

} // namespace engine
