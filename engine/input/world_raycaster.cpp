/*
 * Answers a pointer query in stages, any of which can end it with null: the main camera, a point
 * cast filtered by eventMask, then the front hit's collider.
 */
#include "engine/input/world_raycaster.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"

namespace engine {

SceneObject* WorldRaycaster::Raycast(Vector2 screenPosition)
{
    Camera* cam = Camera::main();
    if (!cam)
        return nullptr;
    Vector3 world = cam->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0});
    auto hits = Physics2D::PointCastAll(world.XY(), eventMask);
    if (hits.empty() || !hits.front().collider)
        return nullptr;
    return hits.front().collider->object();
}

} // namespace engine
