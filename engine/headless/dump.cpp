#include "engine/headless/dump.h"

#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

using nlohmann::json;

namespace {

json Components(const SceneObject& o)
{
    json list = json::array();
    for (const auto& c : o.components()) {
        if (c->Life().destroyed || dynamic_cast<const Transform*>(c.get()))
            continue;
        json entry = {{"type", ComponentRegistry::NameOf(*c)}, {"enabled", c->enabled()}};
        json fields = json::object();
        if (const ComponentType* type = ComponentRegistry::Of(*c))
            for (const auto& f : type->fields)
                fields[f.name] = f.write(*c);
        entry["fields"] = std::move(fields);
        list.push_back(std::move(entry));
    }
    return list;
}

json Objects(const Scene& scene)
{
    json list = json::array();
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
        list.push_back({
            {"path", item.path},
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
        const auto& children = o.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->isDestroyed())
                stack.push_back({it->get(), item.path + "/" + (*it)->name()});
    }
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
    const Scene* active = world.GetActiveScene();
    return {{"frame", Time::frameCount()},
            {"time", Time::time()},
            {"activeScene", active ? json(active->name()) : json(nullptr)},
            {"scenes", std::move(scenes)}};
}

} // namespace engine
