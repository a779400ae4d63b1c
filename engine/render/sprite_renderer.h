#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/sprite.h"

namespace engine {

enum class SpriteMaskInteraction { None = 0, VisibleInsideMask = 1, VisibleOutsideMask = 2 };

// Draws a sprite at its transform. The front-end orders renderers by sorting layer value, then
// sorting order, then depth (larger z further away); a SortingGroup above a renderer sorts the
// whole group as one by the group's layer and order.
class SpriteRenderer : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::White();   // tint, multiplied into the sprite's pixels
    bool flipX = false;             // mirrored about the pivot
    bool flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;

    // The layer's id, looked up from the name each call (renderers store the name).
    int sortingLayerID() const;
    void SetSortingLayerID(int id);

    // World-space box around the sprite as drawn: rotation, scale and flips included. With no
    // sprite, an empty box at the transform's position.
    Bounds bounds() const;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("sprite", &SpriteRenderer::sprite)
            .Field("color", &SpriteRenderer::color)
            .Field("flipX", &SpriteRenderer::flipX)
            .Field("flipY", &SpriteRenderer::flipY)
            .Field("sortingLayerName", &SpriteRenderer::sortingLayerName)
            .Field("sortingOrder", &SpriteRenderer::sortingOrder)
            .Field("maskInteraction", &SpriteRenderer::maskInteraction);
    }
};

class SortingGroup : public Component {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    int sortingLayerID() const;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("sortingLayerName", &SortingGroup::sortingLayerName).Field("sortingOrder", &SortingGroup::sortingOrder);
    }
};

} // namespace engine
