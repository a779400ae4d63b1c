/*
 * Sends a released object down from the wall. Both HandleGroundBelow variants first cast a ray
 * through HandToSurfaceBelow and, when no surface takes the object, let it drop to a height at the
 * wall's own depth. Init has to run before either, because it gives filter2D the layer mask that
 * the ray uses.
 */
#include "core/scene/ie_wall.h"

#include <sstream>
#include <span>
#include <string>

#include "core/scene/id.h"
#include "core/scene/ie_ground_surface.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "core/scene/layer.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

using engine::BoxCollider2D;
using engine::ContactFilter2D;
using engine::LayerMask;
using engine::Log;
using engine::Physics2D;
using engine::RaycastHit2D;
using engine::Vector2;
using engine::Vector3;

void IEWall::Init()
{
    id = ID::WALL;
    if (BoxCollider2D* c = MainCollider()) {
        c->SetSize({width, height});
        c->SetOffset(Vector2::Zero());
    }
    lerpFunction = Library::LerpFunction::GetGroundHitFunction();
    filter2D = ContactFilter2D{};
    filter2D.SetLayerMask(LayerMask::GetMask({Layer::INTERACTABLE_8}));
}

bool IEWall::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->Bottom() < Bottom())
        return false;
    return HandleGroundBelow(interactee);
}

bool IEWall::HandToSurfaceBelow(IObject* o)
{
    InteractiveSystem* host = GetISystem();
    if (!host)
        return false;
    Vector3 from = o->Position();
    // The ray starts at the object's position, not at its bottom edge, and the fixed buffer limits
    // how many hits are looked at.
    int n = Physics2D::Raycast({from.x, from.y}, {0, -1}, filter2D, std::span<RaycastHit2D>(raycastHits));
    for (int i = 0; i < n; ++i) {
        const RaycastHit2D& hit = raycastHits[static_cast<size_t>(i)];
        // NOTE: a surface may be destroyed by an earlier one's answer; the registry lookup by id
        // never touches a dead collider.
        IEntity* e = hit.collider ? host->GetIEntityByInstanceId(hit.collider->GetInstanceID()) : nullptr;
        // A ground is an IEGroundSurface too, so the cast below would accept it; the id test keeps
        // it out even when the object's filter names it.
        if (!e || e->id == ID::GROUND || !o->onReleaseFilter.IsMatch(e->id))
            continue;
        auto* surface = dynamic_cast<IEGroundSurface*>(e);
        if (!surface)
            continue;
        // A refusal is not final: the loop goes on to the next hit, for example when the object's
        // bottom is below this surface's bottom.
        if (surface->OnHandleInteracteeFromTop(o, {hit.point.x, hit.point.y, 0})) {
            Log::Info(o->object()->name() + " handled by " + surface->object()->name());
            return true;
        }
    }
    return false;
}

bool IEWall::HandleGroundBelow(IObject* o)
{
    if (!o)
        return false;
    if (HandToSurfaceBelow(o))
        return true;
    // Tested after the surfaces, so even a wall-mounted object goes to a matching surface below it
    // and stays on the wall only when none takes it.
    if (o->isWallMount)
        return true;
    // The depth follows the formula of IEGround's startZ: a wall at z 10 with depth 50 drops the
    // object to z -40.
    o->DropTo(Bottom(), transform().position().z - depth);
    return true;
}

bool IEWall::HandleGroundBelow2(IObject* o, float bottom)
{
    if (!o)
        return false;
    if (HandToSurfaceBelow(o))
        return true;
    std::ostringstream line;
    line << "BT=" << bottom;
    Log::Info(line.str());
    o->DropTo(bottom, transform().position().z - depth);
    return true;
}
