#include "core/scene/ie_main_ground.h"

#include "core/scene/id.h"
#include "core/scene/iobject.h"
#include "engine/physics/physics.h"

using namespace engine;

void IEMainGround::Init()
{
    id = ID::GROUND;
    BoxCollider2D* c = MainCollider();
    if (depth <= 0)
        depth = Top() - Bottom();
    startZ = transform().position().z - depth;
    if (c) {
        c->SetSize({width, height});
        c->SetOffset(Vector2::Zero());
    }
}

bool IEMainGround::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    if (interactee->Bottom() >= Bottom()) {
        Vector3 p = interactee->Position();
        interactee->SetPosition({p.x, p.y, GetZOrder(interactee->Bottom())});
    }
    return true;
}

float IEMainGround::GetZOrder(float bottom) const
{
    // A ground without height has no depth range: everything sits at its front.
    if (height == 0)
        return startZ;
    return startZ + depth * ((bottom - Bottom()) / height);
}
