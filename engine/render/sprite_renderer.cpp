/*
 * Converts a renderer's stored layer name to an id and back through SortingLayer, and carries the
 * sprite's local box into the world.
 */
#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

int SpriteRenderer::sortingLayerID() const { return SortingLayer::NameToID(sortingLayerName); }

void SpriteRenderer::SetSortingLayerID(int id)
{
    std::string name = SortingLayer::IDToName(id);
    sortingLayerName = name.empty() ? "Default" : name;
}

Bounds SpriteRenderer::bounds() const
{
    const Transform& t = transform();
    if (!sprite)
        return Bounds(t.position(), Vector3::Zero());
    Bounds local = sprite->bounds();
    // Mirroring about the pivot moves only the centre, not the size: a box over 0..2 has centre 1
    // and becomes -2..0 with centre -1.
    if (flipX)
        local.center.x = -local.center.x;
    if (flipY)
        local.center.y = -local.center.y;
    return TransformBounds(t, local);
}

int SortingGroup::sortingLayerID() const { return SortingLayer::NameToID(sortingLayerName); }

} // namespace engine
