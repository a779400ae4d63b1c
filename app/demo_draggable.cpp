/*
 * Moves an object with a single pointer. A press claims it and stores the gap between the object
 * and the finger, drags from that same pointer add the gap back, and its release frees the object.
 * Press and drag positions go through ToWorld, and when that fails the event changes nothing.
 */
#include "app/demo_draggable.h"

#include "engine/render/camera.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

using engine::Camera;
using engine::Fields;
using engine::Log;
using engine::PointerEventData;
using engine::Vector2;
using engine::Vector3;

namespace {
DemoDraggable::ScreenToWorld& Conversion()
{
    // Built on first use, so SetScreenToWorld works even when called during another file's static
    // initialisation.
    static DemoDraggable::ScreenToWorld convert;
    return convert;
}
} // namespace

void DemoDraggable::SetScreenToWorld(ScreenToWorld convert) { Conversion() = std::move(convert); }

bool DemoDraggable::ToWorld(Vector2 screen, Vector3& world)
{
    if (Conversion()) {
        world = Conversion()(screen);
        return true;
    }
    Camera* cam = Camera::main();
    if (!cam) {
        static bool told = false;
        if (!told)
            Log::Warning("DemoDraggable: no main camera to turn the finger into a world point; it stays where it is");
        told = true;
        return false;
    }
    world = cam->ScreenToWorldPoint(Vector3(screen.x, screen.y, 0));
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
    // Object at x 5 grabbed at x 4 stores 1; a drag to 7 then places it at 8.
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

// Frees the object where it is, without the snap back that a release can do.
void DemoDraggable::OnDisabled() { pointerId = -1; }
