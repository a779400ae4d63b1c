#include "objects/saved_children.h"

#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"

using engine::JsonNode;

namespace SavedChildren {

JsonNode Write(IEntity& receiver)
{
    JsonNode node = JsonNode::Object();
    node.Set("name", receiver.object()->name());
    JsonNode children = JsonNode::Array();
    for (const auto& child : receiver.object()->children()) {
        // An object on its way out this frame (eaten, combined away) is no longer on the receiver.
        if (child->isDestroyed() || child->isDestroyQueued())
            continue;
        auto* o = child->GetComponent<IObject>();
        if (!o || !o->isActiveAndEnabled())
            continue;
        if (JsonNode item = o->ToJSON())
            children.Add(item);
    }
    node.Set("children", children);
    return node;
}

void Read(IEntity& receiver, const JsonNode& node, engine::Transform* under)
{
    if (node["children"].Count() == 0)
        return;
    InteractiveSystem* host = receiver.GetISystem();
    if (!host) {
        engine::Log::Warning("'" + receiver.object()->name() + "' has no host; its saved children are not rebuilt");
        return;
    }
    for (const JsonNode& item : node["children"].Children()) {
        // Created at its saved place and released there: it may have landed here already.
        IObject* o = host->GenerateIObject(item);
        if (!o)
            continue;
        o->SetParent(&receiver, under);
        o->FromJSON(item);
    }
}

} // namespace SavedChildren
