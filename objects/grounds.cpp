/*
 * Two grounds that adopt what they accept: the table top lets IEGround decide after its own
 * exclusions, while the ground for all compares bottoms only.
 */
#include "objects/grounds.h"

#include "core/scene/id.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "objects/saved_children.h"

using engine::JsonNode;
using engine::Log;
using engine::Vector3;

namespace Core::Entities {

bool IETableTop::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->id == ID::CHAIR || interactee->id == ID::CHARACTER)
        return false;
    bool taken = IEGround::OnHandleInteractee(interactee);
    // Adopted only after the base has accepted it, so a refused object keeps its old parent.
    if (taken)
        interactee->SetParent(this, &transform());
    return taken;
}

JsonNode IETableTop::ToJSON(JsonNode)
{
    Log::Info(object()->name() + " ToJSON()");
    return SavedChildren::Write(*this);
}

void IETableTop::FromJSON(JsonNode node) { SavedChildren::Read(*this, node, &transform()); }

} // namespace Core::Entities

bool IEGroundForAll::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->Bottom() < Bottom())
        return false;
    interactee->SetParent(this);
    Vector3 p = interactee->Position();
    // Depth follows the bottom, not the pivot, so a tall and a short object resting at one height
    // are given the same depth.
    interactee->SetPosition({p.x, p.y, GetZOrder(interactee->Bottom())});
    return true;
}
