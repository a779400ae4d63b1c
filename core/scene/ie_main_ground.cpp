#include "core/scene/ie_main_ground.h"

#include <limits>

#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

using engine::BoxCollider2D;
using engine::Camera;
using engine::Vector3;

namespace {
constexpr float OPEN = std::numeric_limits<float>::infinity();
// Below this squared length a correction counts as none.
constexpr float NO_CORRECTION = 1e-10f;
} // namespace

void IEMainGround::Init()
{
    IEGround::Init();
    InteractiveSystem* host = GetISystem();
    BoxCollider2D* scene = host ? host->GetComponent<BoxCollider2D>() : nullptr;
    leftLimit = scene ? scene->bounds().min().x : -OPEN;
    rightLimit = scene ? scene->bounds().max().x : OPEN;
    Camera* camera = host ? host->Camera() : nullptr;
    bottomLimit = camera ? camera->transform().position().y - camera->orthographicSize : -OPEN;
}

bool IEMainGround::OnHandleInteractee(IObject* o)
{
    if (!o)
        return false;
    IEGround::OnHandleInteractee(o);
    Vector3 v = Vector3::Zero();
    if (o->Bottom() < bottomLimit)
        v = o->PositionAfterSettingBottom(bottomLimit);
    // NOTE: the side corrections use half the width from the limit and ignore the collider's
    // offset; a y of exactly 0 counts as "no bottom correction".
    if (o->Left() < leftLimit) {
        v.x = leftLimit + o->Width() / 2;
        if (v.y == 0)
            v.y = o->Position().y;
    } else if (o->Right() > rightLimit) {
        v.x = rightLimit - o->Width() / 2;
        if (v.y == 0)
            v.y = o->Position().y;
    }
    if (v.SqrMagnitude() < NO_CORRECTION)
        return true;
    o->MoveTo({v.x, v.y, GetZOrder(o->Bottom())});
    return true;
}
