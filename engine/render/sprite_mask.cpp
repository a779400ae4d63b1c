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
    return TransformBounds(t, local);
}

} // namespace engine
