#include "app/demo_draggable.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

using namespace engine;

namespace {
DemoDraggable::ScreenToWorld& Conversion()
{
    static DemoDraggable::ScreenToWorld convert;
    return convert;
}
} // namespace

void DemoDraggable::SetScreenToWorld(ScreenToWorld convert) { Conversion() = std::move(convert); }

void DemoDraggable::Describe(Fields<DemoDraggable>& f) { f.Field("snapBack", &DemoDraggable::snapBack); }

bool DemoDraggable::ToWorld(Vector2 screen, Vector3& world)
{
    if (!Conversion()) {
        static bool told = false;
        if (!told)
            Log::Warning("DemoDraggable: no camera conversion from screen to world; it stays where it is");
        told = true;
        return false;
    }
    world = Conversion()(screen);
    return true;
}

void DemoDraggable::OnPointerPressed(PointerEventData& e)
{
    // A second finger on an object already held does not steal it.
    if (isDragging())
        return;
    Vector3 world;
    if (!ToWorld(e.position, world))
        return;
    Vector3 p = transform().position();
    pointerId = e.pointerId;
    grabOffset = Vector2{p.x - world.x, p.y - world.y};
    dragStart = p;
}

void DemoDraggable::OnPointerDragged(PointerEventData& e)
{
    Vector3 world;
    if (e.pointerId != pointerId || !ToWorld(e.position, world))
        return;
    // Depth stays: the drawing order of the demo is by z.
    transform().SetPosition({world.x + grabOffset.x, world.y + grabOffset.y, transform().position().z});
}

void DemoDraggable::OnPointerReleased(PointerEventData& e)
{
    if (e.pointerId != pointerId)
        return;
    pointerId = -1;
    if (snapBack)
        transform().SetPosition(dragStart);
}

void DemoDraggable::OnDisabled() { pointerId = -1; }
