#include "engine/desktop/draw_order.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

void DrawOrder::Collect(const World& world)
{
    levels.clear();
    items.clear();
    sorted.clear();
    world.ForEachLiveObject([&](SceneObject& o) {
        if (!o.activeInHierarchy())
            return;
        for (const auto& c : o.components()) {
            auto* r = dynamic_cast<SpriteRenderer*>(c.get());
            if (!r || !r->sprite || !r->isActiveAndEnabled())
                continue;
            // Groups are met innermost first on the way up; the key wants them outermost first.
            scratch.clear();
            for (SceneObject* a = &o; a; a = a->parent()) {
                auto* g = a->GetComponent<SortingGroup>();
                if (g && g->enabled())
                    scratch.push_back({SortingLayer::GetLayerValueFromName(g->sortingLayerName), g->sortingOrder,
                                       a->transform().position().z, g->GetInstanceID()});
            }
            Item item;
            item.renderer = r;
            item.firstLevel = levels.size();
            levels.insert(levels.end(), scratch.rbegin(), scratch.rend());
            levels.push_back({SortingLayer::GetLayerValueFromName(r->sortingLayerName), r->sortingOrder,
                              o.transform().position().z, 0});
            item.levelCount = levels.size() - item.firstLevel;
            item.walkIndex = items.size();
            items.push_back(item);
        }
    });
    std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) { return Before(a, b); });
    for (const Item& i : items)
        sorted.push_back(i.renderer);
}

bool DrawOrder::Before(const Item& a, const Item& b) const
{
    std::size_t n = std::min(a.levelCount, b.levelCount);
    for (std::size_t i = 0; i < n; ++i) {
        const Level& x = levels[a.firstLevel + i];
        const Level& y = levels[b.firstLevel + i];
        if (x.layerValue != y.layerValue)
            return x.layerValue < y.layerValue;
        if (x.order != y.order)
            return x.order < y.order;
        if (x.depth != y.depth)
            return x.depth > y.depth;
        if (x.groupId != y.groupId)
            return x.groupId < y.groupId;
    }
    // Same keys all the way down (a renderer and its own group's members cannot get here with
    // different lengths unless every level ties): the tree walk decides.
    return a.walkIndex < b.walkIndex;
}

} // namespace engine
