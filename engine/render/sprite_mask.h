#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/rect.h"
#include "engine/render/sprite.h"

namespace engine {

// A stencil shaped like a sprite: where its pixels' alpha is above `alphaCutoff`, renderers whose
// maskInteraction is VisibleInsideMask show and those with VisibleOutsideMask hide. The mask
// itself is never drawn. The front-end does the clipping; Affects() is the rule it uses.
class SpriteMask : public Component {
public:
    std::shared_ptr<Sprite> sprite;
    float alphaCutoff = 0.2f;
    // Without a custom range a mask acts on every masked renderer. With one, only on renderers
    // sorting after the back bound and no later than the front bound.
    bool isCustomRangeActive = false;
    std::string frontSortingLayerName = "Default";
    int frontSortingOrder = 0;
    std::string backSortingLayerName = "Default";
    int backSortingOrder = 0;

    // Whether a renderer in sorting layer `layerName` at `order` is clipped by this mask.
    bool Affects(const std::string& layerName, int order) const;

    // World-space box around the mask's sprite (rotation and scale included); an empty box at the
    // transform's position without a sprite.
    Bounds bounds() const;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("sprite", &SpriteMask::sprite)
            .Field("alphaCutoff", &SpriteMask::alphaCutoff)
            .Field("isCustomRangeActive", &SpriteMask::isCustomRangeActive)
            .Field("frontSortingLayerName", &SpriteMask::frontSortingLayerName)
            .Field("frontSortingOrder", &SpriteMask::frontSortingOrder)
            .Field("backSortingLayerName", &SpriteMask::backSortingLayerName)
            .Field("backSortingOrder", &SpriteMask::backSortingOrder);
    }
};

} // namespace engine
