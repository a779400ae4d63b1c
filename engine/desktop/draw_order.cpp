/*
 * Turns the live objects of a world into a list of things to draw, back to front, with the sprite
 * masks in a list of their own. Collect() walks the objects and picks the components that have
 * something to show, Add() gives each a sort key, and Before() compares those keys. A key is a
 * stretch of the shared `levels` array: one level per enclosing sorting group, then the
 * component's own. `depth` and `groups` describe the object being walked, so they must be filled
 * before Add() is called for it.
 */
#include "engine/desktop/draw_order.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

void DrawOrder::Collect(const World& world)
{
    levels.clear();
    items.clear();
    sorted.clear();
    maskList.clear();
    world.ForEachLiveObject([&](SceneObject& o) {
        if (!o.activeInHierarchy())
            return;
        // The way up through the parents is walked at most once per object, and not at all when
        // none of its components draws.
        bool groupsRead = false;
        for (const auto& c : o.components()) {
            Component* comp = c.get();
            if (!comp->isActiveAndEnabled())
                continue;
            Entry entry{comp, Kind::Sprite};
            int layer = 0, order = 0;
            if (auto* r = dynamic_cast<SpriteRenderer*>(comp)) {
                if (!r->sprite)
                    continue;
                layer = SortingLayer::GetLayerValueFromName(r->sortingLayerName);
                order = r->sortingOrder;
            } else if (auto* m = dynamic_cast<MeshRenderer*>(comp)) {
                auto* filter = o.GetComponent<MeshFilter>();
                if (!filter || !filter->sharedMesh)
                    continue;
                entry.kind = Kind::Mesh;
                layer = SortingLayer::GetLayerValueFromName(m->sortingLayerName);
                order = m->sortingOrder;
            } else if (auto* l = dynamic_cast<LineRenderer*>(comp)) {
                if (l->positionCount() < 2)
                    continue;
                entry.kind = Kind::Line;
                layer = SortingLayer::GetLayerValueFromName(l->sortingLayerName);
                order = l->sortingOrder;
            } else if (auto* p = dynamic_cast<ParticleSystem*>(comp)) {
                if (p->particleCount() == 0)
                    continue;
                // Particles have no layer or order read from them: they sort in "Default" at order
                // 0.
                entry.kind = Kind::Particles;
                layer = SortingLayer::GetLayerValueFromName("Default");
            } else if (auto* mask = dynamic_cast<SpriteMask*>(comp)) {
                // Masks are not drawn in order themselves, so they skip the key and stay in walk
                // order.
                if (mask->sprite)
                    maskList.push_back(mask);
                continue;
            } else {
                continue;
            }
            if (!groupsRead) {
                groupsRead = true;
                depth = o.transform().position().z;
                groups.clear();
                // Starts at the object itself, so a group on the same object as the renderer
                // counts too.
                for (SceneObject* a = &o; a; a = a->parent()) {
                    auto* g = a->GetComponent<SortingGroup>();
                    if (g && g->enabled())
                        groups.push_back({SortingLayer::GetLayerValueFromName(g->sortingLayerName), g->sortingOrder,
                                          a->transform().position().z, g->GetInstanceID()});
                }
            }
            Add(entry, layer, order);
        }
    });
    // std::sort does not keep equal items in place; the walk index that ends Before() settles ties
    // the same way each time.
    std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) { return Before(a, b); });
    for (const Item& i : items)
        sorted.push_back(i.entry);
}

// A sprite in group B inside group A gets the levels A, B, own. Items hold an index into `levels`
// rather than a pointer, since the array may move as it grows.
void DrawOrder::Add(Entry entry, int layerValue, int order)
{
    Item item;
    item.entry = entry;
    item.firstLevel = levels.size();
    // Groups were met innermost first on the way up; the key wants them outermost first.
    levels.insert(levels.end(), groups.rbegin(), groups.rend());
    levels.push_back({layerValue, order, depth, 0});
    item.levelCount = levels.size() - item.firstLevel;
    item.walkIndex = items.size();
    items.push_back(item);
}

// The first level that differs decides. A sprite of order 5 in a group of order 1 goes before a
// loose sprite of order 2 in the same layer: 1 < 2 settles it, and the 5 is not looked at.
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
        // Larger z is drawn first: z 10 goes under z 2.
        if (x.depth != y.depth)
            return x.depth > y.depth;
        // Two groups alike in layer, order and depth are told apart by id, so their members do not
        // interleave. Members of one group tie here and go on to the next level.
        if (x.groupId != y.groupId)
            return x.groupId < y.groupId;
    }
    return a.walkIndex < b.walkIndex;
}

} // namespace engine
