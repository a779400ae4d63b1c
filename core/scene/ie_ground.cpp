#include "core/scene/ie_ground.h"

#include "core/scene/id.h"
#include "core/scene/iobject.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

using engine::BoxCollider2D;
using engine::Time;
using engine::Vector2;
using engine::Vector3;

void IEGround::Init()
{
    id = ID::GROUND;
    if (depth <= 0)
        depth = Top() - Bottom();
    startZ = transform().position().z - depth;
    if (BoxCollider2D* c = MainCollider()) {
        c->SetSize({width, height});
        c->SetOffset(Vector2::Zero());
    }
}

float IEGround::DepthAt(float y) const
{
    if (height == 0)
        return startZ;
    return startZ + depth * ((y - Bottom()) / height);
}

float IEGround::GetZOrder(float bottom) const { return DepthAt(bottom); }

bool IEGround::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || interactee->Bottom() < Bottom())
        return false;
    Vector3 p = interactee->Position();
    interactee->SetPosition({p.x, p.y, GetZOrder(interactee->Bottom())});
    return true;
}

bool IEGround::OnHandleInteracteeFromTop(IObject* interactee, Vector3 point)
{
    if (!interactee)
        return false;
    Vector3 target = interactee->PositionAfterSettingBottom(point.y);
    // NOTE: the depth comes from the target's position y, not from its bottom as everywhere else,
    // so an object sent down from a wall sits half its height (less its offset) farther back.
    float z = DepthAt(target.y);
    engine::Easing::Function curve =
        interactee->Bottom() < Bottom() ? engine::Easing::Linear : engine::Easing::EaseOutBounce;
    interactee->MoveTo({target.x, target.y, z}, Library::LerpFunction::GetLerpFunction(curve, Time::deltaTime()));
    return true;
}
