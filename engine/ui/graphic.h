#pragma once

#include <memory>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/render/sprite.h"

namespace engine {

class Canvas;
class RectTransform;

// Base of everything a canvas draws: an Image, a RawImage or a Text. What the front-end needs of
// it is in the draw list (ui_system.h): the screen rectangle, the colour with the state tint
// applied, and the graphic itself for its kind's own data.
//
// A graphic makes sure its object has a RectTransform (one is added when it is created without).
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true; // takes pointers (and so hides what is below it from them)

    // Set by selectables (pressed, disabled colours) and toggles (a check mark's on/off); never
    // saved. The drawn colour is `color` times the tint, alpha times the state alpha too.
    Color stateTint() const { return tint; }
    void SetStateTint(Color c) { tint = c; }
    float stateAlpha() const { return alpha; }
    void SetStateAlpha(float a) { alpha = a; }
    Color drawColor() const;
    Color drawTint() const;

    RectTransform* rectTransform() const;
    // The root canvas it draws on, or null.
    Canvas* canvas() const;

    void OnCreated() override;

    // The table every graphic starts with; a graphic class lists its own fields after these.
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

private:
    Color tint = Color::White();
    float alpha = 1;
};

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// A sprite stretched over the element's rectangle, tinted by the draw colour. Without a sprite it
// is a plain rectangle of the colour. Sliced and tiled images draw as simple ones here.
//
// Filled images show `fillAmount` (0..1) of the sprite: horizontal fills grow from the left edge
// (fillOrigin 0) or the right (1), vertical ones from the bottom (0) or the top (1); radial fills
// turn clockwise from fillOrigin (0 bottom, 1 left, 2 top, 3 right) and are the front-end's to cut.
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const;
    void SetFillAmount(float v); // clamped to 0..1

    // Where the sprite lands inside a screen rectangle: the aspect-fitted part (aligned by the
    // pivot) with preserveAspect, and for horizontal and vertical fills the filled part. The
    // matching part of the sprite is `drawUv()` (0..1 over the sprite's rect).
    Rect DrawRect(const Rect& screenRect) const;
    Rect drawUv() const;
    // The sprite's pixel size, (0, 0) without a sprite.
    Vector2 nativeSize() const;
    // Makes the element the sprite's pixel size.
    void SetNativeSize();

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Graphic::Describe(f);
        f.Field("sprite", &Image::sprite)
            .Field("type", &Image::type)
            .Field("preserveAspect", &Image::preserveAspect)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fill)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillClockwise", &Image::fillClockwise);
    }

private:
    float fill = 1;
};

// Any texture over the element's rectangle: `texture` is the asset the front-end knows how to draw
// (an image file, a texture filled from the web, a video's frames), `uvRect` the part of it shown,
// in 0..1 of its width and height.
class RawImage : public Graphic {
public:
    std::shared_ptr<Asset> texture;
    Rect uvRect{0, 0, 1, 1};

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Graphic::Describe(f);
        f.Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
    }
};

} // namespace engine
