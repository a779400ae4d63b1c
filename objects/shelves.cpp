#include "objects/shelves.h"

#include <algorithm>

#include "core/framework/lerp_function.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/core/time.h"
#include "objects/saved_children.h"

using engine::JsonNode;
using engine::Time;
using engine::Vector3;

namespace {
constexpr float PUSH_UP_STEPS_PER_SECOND = 5;
} // namespace

void IEShelf::Init() { id = ID::GROUNDSURFACE; }

bool IEShelf::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->Bottom() < Bottom())
        return false;
    HandleInteractee(interactee);
    return true;
}

void IEShelf::HandleInteractee(IObject* interactee)
{
    CheckSortingGroup(interactee);
    interactee->SetParent(this);
    // Setting the bottom moves nothing sideways: the object's own x, in the board's coordinates.
    float x = SetPlacementRange(transform().InverseTransformPoint(interactee->Position()).x);
    float z = SetZ();
    Library::LerpFunction profile =
        interactee->Bottom() < Top()
            ? Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, PUSH_UP_STEPS_PER_SECOND * Time::deltaTime())
            : Library::LerpFunction::GetGroundHitFunction();
    interactee->MoveTo({x, localY, z}, profile, true);
}

float IEShelf::SetPlacementRange(float x)
{
    // NOTE: a negative range from a template would swap the bounds of the clamp.
    float half = std::abs(Width() * 0.5f * placementRange);
    return std::clamp(x, -half, half);
}

float IEShelf::SetZ() { return localZ - dz * static_cast<float>(transform().childCount()); }

// The node given is not used: a board's node is its own.
JsonNode IEShelf::ToJSON(JsonNode) { return SavedChildren::Write(*this); }

void IEShelf::FromJSON(JsonNode node) { SavedChildren::Read(*this, node, &transform()); }
