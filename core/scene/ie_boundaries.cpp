/*
 * Moves the object out of the area first and then calls its OnReleased, which can lead into
 * another boundary before this call returns; the file-wide counter bounds that recursion.
 */
#include "core/scene/ie_boundaries.h"

#include "core/scene/id.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"

using engine::Log;
using engine::Vector3;

namespace {
// Pushes in progress, across every boundary: the nesting runs from one boundary into the next.
int nestedPushes = 0;

struct PushScope {
    PushScope() { ++nestedPushes; }
    ~PushScope() { --nestedPushes; }
    PushScope(const PushScope&) = delete;
    PushScope& operator=(const PushScope&) = delete;
};
} // namespace

void IEBoundaries::Init() { id = ID::BOUNDARIES; }

bool IEBoundaries::OnHandleInteractee(IObject* o)
{
    if (!o)
        return false;
    float g = multiplier;
    Vector3 p = o->Position();
    Vector3 out;
    if (direction == Direction::HORIZONTAL) {
        // The setter places the far edge, so the width is added: with Left() 2, width 1 and gap
        // 0.1 the left edge goes to 0.9 and the right edge to 1.9. A position exactly in the
        // middle goes right.
        if (p.x < (Left() + Right()) / 2)
            out = o->PositionAfterSettingLeft(Left() - (o->Width() + g));
        else
            out = o->PositionAfterSettingRight(Right() + (o->Width() + g));
    } else {
        if (p.y < (Bottom() + Top()) / 2)
            out = o->PositionAfterSettingTop(Bottom() - g);
        else
            out = o->PositionAfterSettingBottom(Top() + g);
    }
    o->SetPosition(out);
    // Tested after the move: eight nested calls release the object again, the ninth only moves it.
    if (nestedPushes >= MAX_NESTED_PUSHES) {
        Log::Warning("'" + o->object()->name() + "' is pushed back and forth between boundaries; it stays beside '" +
                     object()->name() + "'");
        return true;
    }
    PushScope scope;
    o->OnReleased();
    return true;
}
