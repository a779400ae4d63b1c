/*
 * Keeps dropped objects under a slot and carries them through save and load. A drop is measured
 * against the container, parented to the slot, sent moving to its floor and recorded in `Child`; a
 * removal notice takes it off that list again. Saving checks each entry against the hierarchy
 * before writing it, and loading restores both parent and entry. The subclasses set their kind and
 * release filter after the shared Init has run.
 */
#include "objects/containers.h"

#include <algorithm>

#include "core/framework/lerp_function.h"
#include "core/framework/sound_manager.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

using engine::Collider2D;
using engine::JsonNode;
using engine::Log;
using engine::Time;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace Core::Entities {

namespace {
// Times the frame time, this is the slide's progress per step: a 0.02 s frame gives 0.1, while the
// bounce gets 0.02.
constexpr float PUSH_IN_STEPS_PER_SECOND = 5;

// An object queued for destruction still exists but counts as gone, so a save does not bring it
// back.
bool StillThere(const IObject* o) { return o && !o->object()->isDestroyed() && !o->object()->isDestroyQueued(); }
} // namespace

void IOContainer::Init()
{
    if (!slot)
        Log::Warning("'" + object()->name() + "': a container without a slot keeps nothing");
    if (isStatic)
        return;
    Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr;
    if (!audio)
        return;
    pickSound = audio->GetAudioKey(pickSound, DefaultPickSound);
    dropSound = audio->GetAudioKey(dropSound, DefaultDropSound);
}

// All refusals come before the first change, so a refused object keeps its parent, place and
// depth.
bool IOContainer::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || !slot)
        return false;
    // The sensing collider's bounds: what the object occupies when it is dropped.
    Collider2D* sensor = interactee->InteracteeCollider();
    Vector3 size = sensor ? sensor->bounds().size() : Vector3{interactee->Width(), interactee->Height(), 0};
    const float w = Width(), h = Height();
    if (MatchHeight && h < size.y)
        return false;
    if (MatchWidth && w < size.x)
        return false;
    // Decides only when the width or height test is off: with height unchecked, a 1 x 3 object is
    // refused by a 2 x 1 container, as 3 > 2.
    if (MatchArea && w * h < size.x * size.y)
        return false;
    if (interactee->Left() < Left() || interactee->Right() > Right())
        return false;

    Transform& into = *slot;
    // Parented before it is listed: leaving the old parent can call OnChildRemoved, which would
    // erase a fresh entry if that parent is this container.
    interactee->SetParent(this, &into);
    Vector3 local = interactee->LocalPosition();
    interactee->SetLocalPosition({local.x, local.y, 0});
    Vector3 floor = into.position();
    Vector3 target = interactee->PositionAfterSettingBottom(floor.y);
    target.z = floor.z;
    // Pushed in from below the rim it slides; dropped in from above it bounces.
    Library::LerpFunction profile =
        interactee->Bottom() < Top()
            ? Library::LerpFunction::GetLerpFunction(engine::Easing::Linear, PUSH_IN_STEPS_PER_SECOND * Time::deltaTime())
            : Library::LerpFunction::GetLerpFunction(engine::Easing::EaseOutBounce, Time::deltaTime());
    interactee->MoveTo(target, profile, false);
    Child.emplace_back(interactee);

    // Runs from the last child back: of three, the last stays put, the middle moves 0.0001 and the
    // first 0.0002.
    for (int i = into.childCount() - 1, a = 0; i >= 0; --i, ++a) {
        Transform* child = into.GetChild(i);
        Vector3 p = child->position();
        child->SetPosition({p.x, p.y, p.z + static_cast<float>(a) * DEPTH_SPREAD});
    }
    return true;
}

void IOContainer::OnChildRemoved(IEntity* child)
{
    auto* o = dynamic_cast<IObject*>(child);
    if (!o)
        return;
    std::erase_if(Child, [o](const engine::Ref<IObject>& kept) { return !kept || kept.Get() == o; });
}

JsonNode IOContainer::ToJSON(JsonNode node)
{
    node = IObject::ToJSON(node);
    if (!node)
        node = JsonNode::Object();
    node.Set("name", object()->name());
    JsonNode children = JsonNode::Array();
    const Transform* into = slot.Get();
    for (const auto& kept : Child) {
        IObject* o = kept.Get();
        // Skipping itself also prevents endless recursion, since ToJSON is called on each entry.
        if (!StillThere(o) || o == this || !into || o->transform().parent() != into)
            continue;
        if (JsonNode item = o->ToJSON())
            children.Add(item);
    }
    node.Set("children", children);
    return node;
}

void IOContainer::FromJSON(JsonNode node)
{
    IObject::FromJSON(node);
    InteractiveSystem* host = GetISystem();
    if (!host)
        return;
    for (const JsonNode& item : node["children"].Children()) {
        // Created at its saved place and released there, so it may already have landed in here.
        IObject* o = host->GenerateIObject(item);
        if (!o)
            continue;
        o->SetParent(this, slot.Get());
        Child.emplace_back(o);
        // Runs after parenting, so a nested container restores its own children in turn.
        o->FromJSON(item);
    }
}

IObject* IOContainer::OnPointerDown(Vector2 worldPoint, int pointerId)
{
    if (isStatic)
        return nullptr;
    for (const auto& kept : Child)
        if (IObject* o = kept.Get(); o && o->IsOverlapPoint(worldPoint))
            return nullptr;
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(pickSound, 1);
    // The sound has already started and does not depend on the base's answer.
    return IObject::OnPointerDown(worldPoint, pointerId);
}

void IOContainer::PlayGroundHitSound()
{
    if (iSystem && iSystem->Audio())
        iSystem->Audio()->PlayOneShot(dropSound, 1);
}

// ---------------------------------------------------------------- basket and crate

void IOBasket::Init()
{
    IOContainer::Init();
    id = ID::BASKET;
    onReleaseFilter.AddInteractors({ID::GROUND, ID::WALL, ID::GROUNDSURFACE, ID::CHARACTER_HAND, ID::BOUNDARIES, ID::SIMPLE});
}

void IOShelf::Init()
{
    IOBasket::Init();
    // Must follow the basket's Init, which would otherwise add both kinds back.
    onReleaseFilter.RemoveInteractors({ID::WALL, ID::GROUNDSURFACE});
}

} // namespace Core::Entities
