/*
 * Settles objects released over two special kinds of wall. Each handler turns a height in the
 * scene into a resting place `depth` in front of the wall, and its return value tells whether the
 * wall took the object.
 */
#include "objects/walls.h"

#include <algorithm>

#include "core/scene/iobject.h"
#include "engine/core/log.h"

using engine::Log;
using engine::Vector3;

void IEWallOnly::Init() { IEWall::Init(); }

bool IEWallOnly::OnHandleInteractee(IObject* interactee)
{
    if (!interactee || !interactee->isWallMount)
        return false;
    Log::Info("IEWallOnly ka OnHandleInteractee");
    float top = Top();
    if (interactee->Bottom() > top)
        return false;
    Vector3 target = interactee->PositionAfterSettingBottom(top);
    target.z = transform().position().z - depth;
    interactee->MoveTo(target);
    return true;
}

void SideWall::Init()
{
    IEWall::Init();
    if (!p1 || !p2)
        Log::Warning("'" + object()->name() + "': a slanted wall without both ends (p1, p2) works as a plain wall");
}

float SideWall::EdgeHeight(float x) const
{
    Vector3 a = p1->position(), b = p2->position();
    float low = std::min(a.y, b.y), high = std::max(a.y, b.y);
    // Equal x values would divide by zero below. Otherwise the line is interpolated, then clamped
    // beyond its ends: from (0, 4) to (2, 0), x = 0.5 gives 3, while x = 3 gives -2, raised to 0.
    if (a.x == b.x)
        return high;
    float y = (b.y - a.y) / (b.x - a.x) * (x - a.x) + a.y;
    return std::clamp(y, low, high);
}

bool SideWall::OnHandleInteractee(IObject* interactee)
{
    if (!interactee)
        return false;
    if (!p1 || !p2)
        return IEWall::OnHandleInteractee(interactee);
    Vector3 at = interactee->Position();
    float edge = EdgeHeight(at.x) - yDown;
    if (at.y >= edge)
        interactee->DropTo(std::max(edge, limit), transform().position().z - depth);
    return true;
}
