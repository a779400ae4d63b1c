#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class SpriteRenderer;
class World;

// The world's sprite renderers in the order they are painted (first = furthest back).
//
// A renderer sorts by sorting layer value, then sorting order, then depth (larger z is further
// away, so drawn first). An enabled SortingGroup on the renderer's object or an ancestor replaces
// that key at the outer level by the group's own (layer, order, the group object's z): the group's
// members stay together and sort among themselves by their own keys. Groups nest. Equal keys keep
// the order of the object tree walk.
//
// No SDL here, so the order can be checked without a window. The buffers are kept between frames:
// a steady scene allocates nothing per frame.
class DrawOrder {
public:
    // Every enabled renderer with a sprite on an active object of every loaded scene.
    void Collect(const World& world);
    const std::vector<SpriteRenderer*>& renderers() const { return sorted; }

private:
    struct Level {
        int layerValue = 0;
        int order = 0;
        float depth = 0;
        int groupId = 0; // keeps two groups with equal keys apart; 0 for the renderer itself
    };
    struct Item {
        SpriteRenderer* renderer = nullptr;
        std::size_t firstLevel = 0;
        std::size_t levelCount = 0;
        std::size_t walkIndex = 0;
    };

    bool Before(const Item& a, const Item& b) const;

    std::vector<Level> levels;
    std::vector<Level> scratch;
    std::vector<Item> items;
    std::vector<SpriteRenderer*> sorted;
};

} // namespace engine
