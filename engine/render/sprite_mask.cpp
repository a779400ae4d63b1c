#include "engine/render/sprite_mask.h"

#include <algorithm>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/render/sorting_layers.h"

namespace engine {

bool SpriteMask::Affects(const std::string& layerName, int order) const
{
    if (!isCustomRangeActive)
        return true;
    // Compared as (layer value, order) pairs: a later layer sorts after an earlier one whatever
    // the orders.
    auto key = [](const std::string& layer, int o) { return std::make_pair(SortingLayer::GetLayerValueFromName(layer), o); };
    auto value = key(layerName, order);
    return value > key(backSortingLayerName, backSortingOrder) && value <= key(frontSortingLayerName, frontSortingOrder);
}

Bounds SpriteMask::bounds() const
{
    const Transform& t = transform();
    if (!sprite)
        return Bounds(t.position(), Vector3::Zero());
    Bounds local = sprite->bounds();
    // Every corner through the whole chain of transforms: a rotated parent turns the box.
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

void SpriteMask::Describe(Fields<SpriteMask>& f)
{
    f.Field("sprite", &SpriteMask::sprite)
        .Field("alphaCutoff", &SpriteMask::alphaCutoff)
        .Field("isCustomRangeActive", &SpriteMask::isCustomRangeActive)
        .Field("frontSortingLayerName", &SpriteMask::frontSortingLayerName)
        .Field("frontSortingOrder", &SpriteMask::frontSortingOrder)
        .Field("backSortingLayerName", &SpriteMask::backSortingLayerName)
        .Field("backSortingOrder", &SpriteMask::backSortingOrder);
}

} // namespace engine
