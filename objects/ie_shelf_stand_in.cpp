// STAND-IN for the shelf board of the containers and shelves family (see the header).
#include "objects/ie_shelf_stand_in.h"

#include <algorithm>
#include <vector>

#include "core/framework/lerp_function.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

using engine::JsonNode;
using engine::Ref;
using engine::Vector3;

void IEShelf::Init() { id = ID::GROUNDSURFACE; }

bool IEShelf::OnHandleInteractee(IObject* interactee)
{
    // Equal bottoms pass: with the board's bottom at 1.0, an object at 1.0 is taken and one at 0.9
    // is refused.
    if (!interactee || interactee->Bottom() < Bottom())
        return false;
    HandleInteractee(interactee);
    return true;
}

JsonNode IEShelf::ToJSON(JsonNode)
{
    JsonNode node = JsonNode::Object();
    node.Set("name", object()->name());
    JsonNode children = JsonNode::Array();
    // With no host the list is empty, and the node still gets an empty "children" array.
    for (IObject* o : GetISystem() ? GetISystem()->GetImmediateIObjects(transform()) : std::vector<IObject*>{}) {
        // Should the host list the board itself, its ToJSON would call this method again without
        // end.
        if (o == static_cast<IEntity*>(this))
            continue;
        JsonNode item = o->ToJSON();
        if (item && item.Count() > 0)
            children.Add(item);
    }
    node.Set("children", children);
    return node;
}

void IEShelf::FromJSON(JsonNode node)
{
    InteractiveSystem* host = GetISystem();
    JsonNode children = node["children"];
    if (!host || !children.IsArray())
        return;
    for (int i = 0; i < children.Count(); ++i) {
        JsonNode item = children[i];
        Ref<IObject> made = host->GenerateIObject(item);
        if (!made)
            continue;
        made->SetParent(this);
        // Checked again because SetParent can run other code, and the Ref reads null if the object
        // was destroyed meanwhile.
        if (made)
            made->FromJSON(item);
    }
}

void IEShelf::HandleInteractee(IObject* interactee)
{
    CheckSortingGroup(interactee);
    interactee->SetParent(this);
    // The world position is converted after parenting, since MoveTo works in the board's local
    // space.
    const float x = SetPlacementRange(transform().InverseTransformPoint(interactee->Position()).x);
    const float z = SetZ();
    // An object whose bottom is under the board's top eases into place; one at or above it uses
    // the ground-hit profile.
    auto profile = interactee->Bottom() < Top()
                       ? Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, 5 * engine::Time::deltaTime())
                       : Library::LerpFunction::GetGroundHitFunction();
    interactee->MoveTo({x, localY, z}, profile, true);
}

float IEShelf::SetPlacementRange(float x)
{
    const float half = Width() * 0.5f * placementRange;
    // The absolute values keep the lower bound under the upper one, which std::clamp requires,
    // even if the width or range is negative. Width 4 and range 0.5 give 1, so x = 1.7 becomes 1.
    return std::clamp(x, -std::abs(half), std::abs(half));
}

// The newcomer is already a child when HandleInteractee calls this, so it counts itself: with
// localZ 0 and dz 0.01 the first object gets -0.01 and the second -0.02.
float IEShelf::SetZ() { return localZ - dz * static_cast<float>(transform().childCount()); }
