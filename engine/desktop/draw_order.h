#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Component;
class SpriteMask;
class World;

// What the world shows through the camera, in the order it is painted (first = furthest back).
//
// Sprite, mesh and line renderers and particle systems sort together: by sorting layer value,
// then sorting order (a particle system sorts as the "Default" layer at order 0), then depth
// (larger z is further away, so drawn first). An enabled SortingGroup on the object or an ancestor
// replaces that key at the outer level by the group's own (layer, order, the group object's z):
// the group's members stay together and sort among themselves by their own keys. Groups nest.
// Equal keys keep the order of the object tree walk.
//
// No SDL here, so the order can be checked without a window. The buffers are kept between frames:
// a steady scene allocates nothing per frame.
class DrawOrder {
public:
    enum class Kind { Sprite, Mesh, Line, Particles };
    struct Entry {
        Component* component = nullptr;
        Kind kind = Kind::Sprite;
    };

    // Every enabled renderer with something to show on an active object of every loaded scene, and
    // every enabled sprite mask with a sprite.
    void Collect(const World& world);
    const std::vector<Entry>& entries() const { return sorted; }
    const std::vector<SpriteMask*>& masks() const { return maskList; }

private:
    struct Level {
        int layerValue = 0;
        int order = 0;
        float depth = 0;
        int groupId = 0; // keeps two groups with equal keys apart; 0 for the renderer itself
    };
    struct Item {
        Entry entry;
        std::size_t firstLevel = 0;
        std::size_t levelCount = 0;
        std::size_t walkIndex = 0;
    };

    void Add(Entry entry, int layerValue, int order);
    bool Before(const Item& a, const Item& b) const;

    std::vector<Level> levels;
    std::vector<Level> groups; // of the object being walked, innermost first
    std::vector<Item> items;
    std::vector<Entry> sorted;
    std::vector<SpriteMask*> maskList;
    float depth = 0;
};

} // namespace engine
