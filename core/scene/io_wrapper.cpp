#include "core/scene/io_wrapper.h"

#include <algorithm>

#include "core/scene/interactive_system.h"
#include "engine/core/log.h"

using engine::JsonNode;
using engine::Log;
using engine::Vector2;

void IOWrapper::SetISystem(InteractiveSystem* iSys)
{
    IObject::SetISystem(iSys);
    // Registration ran Init above, so the parts are known by now. A part disabled meanwhile (create
    // mode quiets everything below a draggable object) stays out: registering it would wake it.
    for (auto& e : entities)
        if (e && e->isActiveAndEnabled())
            e->SetISystem(iSys);
}

void IOWrapper::Init()
{
    entities.clear();
    for (const auto& child : object()->children()) {
        if (child->isDestroyed() || !child->activeSelf())
            continue;
        for (IEntity* e : child->GetComponents<IEntity>())
            if (e->enabled())
                entities.emplace_back(e);
    }
}

void IOWrapper::InitInCreateMode()
{
    IObject::InitInCreateMode();
    isStatic = false;
}

void IOWrapper::InitInPlayMode()
{
    IObject::InitInPlayMode();
    if (iSystem)
        iSystem->UnRegisterTouchCollider(TouchCollider());
    isPlayMode = true;
    isStatic = true;
}

void IOWrapper::OnRegistered()
{
    IObject::OnRegistered();
    // NOTE: the mode's initialisation runs before OnRegistered, which registers the touch collider
    // again; without this a play-mode wrapper would still be asked first for touches on its parts.
    if (isPlayMode)
        iSystem->UnRegisterTouchCollider(GetTouchableInstanceID());
}

JsonNode IOWrapper::ToJSON(JsonNode node)
{
    node = IObject::ToJSON(node);
    if (!node)
        return node;
    JsonNode children = JsonNode::Array();
    for (auto& e : entities) {
        // A part destroyed since keeps its place in the array, so later parts keep their index.
        JsonNode entry = JsonNode::Null();
        if (e) {
            Log::Info("Calling " + e->object()->name() + " ToJSON()");
            if (JsonNode saved = e->ToJSON())
                entry = saved;
        }
        children.Add(entry);
    }
    node.Set("children", children);
    return node;
}

void IOWrapper::FromJSON(JsonNode node)
{
    IObject::FromJSON(node);
    JsonNode children = node["children"];
    if (!children.Exists())
        return;
    int n = std::min(children.Count(), static_cast<int>(entities.size()));
    for (int i = 0; i < n; ++i) {
        IEntity* e = entities[static_cast<size_t>(i)].Get();
        if (!e)
            continue;
        e->SetISystem(iSystem.Get());
        if (JsonNode entry = children[i])
            e->FromJSON(entry);
    }
}

IObject* IOWrapper::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    return isPlayMode ? nullptr : IObject::OnPointerDown(worldPoint, pointerId);
}

IObject* IOWrapper::OnPointerDrag(Vector2 worldPoint, int pointerId)
{
    return isPlayMode ? nullptr : IObject::OnPointerDrag(worldPoint, pointerId);
}

IObject* IOWrapper::OnPointerUp(Vector2 worldPoint, int pointerId)
{
    return isPlayMode ? nullptr : IObject::OnPointerUp(worldPoint, pointerId);
}
