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
    if (flipX)
        local.center.x = -local.center.x;
    if (flipY)
        local.center.y = -local.center.y;
    // The corners of the local box, carried through the whole chain of transforms: a rotated or
    // non-uniformly scaled parent skews the box, so only the corners give the right envelope.
    Vector3 mn = local.min(), mx = local.max();
    Vector3 corners[4] = {{mn.x, mn.y, 0}, {mx.x, mn.y, 0}, {mn.x, mx.y, 0}, {mx.x, mx.y, 0}};
    Vector3 lo = t.TransformPoint(corners[0]), hi = lo;
    for (int i = 1; i < 4; ++i) {
        Vector3 p = t.TransformPoint(corners[i]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return Bounds::FromMinMax(lo, hi);
}

void SpriteRenderer::Describe(Fields<SpriteRenderer>& f)
{
    f.Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingLayerName", &SpriteRenderer::sortingLayerName)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Field("maskInteraction", &SpriteRenderer::maskInteraction);
}

int SortingGroup::sortingLayerID() const { return SortingLayer::NameToID(sortingLayerName); }

void SortingGroup::Describe(Fields<SortingGroup>& f)
{
    f.Field("sortingLayerName", &SortingGroup::sortingLayerName).Field("sortingOrder", &SortingGroup::sortingOrder);
}

} // namespace engine
