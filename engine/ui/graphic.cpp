/*
 * Works out what a graphic looks like when drawn: its colour from the base colour, state tint and
 * state alpha, and for images the screen rectangle and the part of the sprite to show. DrawRect
 * and drawUv cut by the same fill rules, so a change to one needs the same change in the other.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/math/mathf.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
} // namespace

Color Graphic::drawTint() const
{
    Color t = tint;
    t.a *= alpha;
    return t;
}

Color Graphic::drawColor() const { return Mul(color, drawTint()); }

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const
{
    const auto* rt = rectTransform();
    return rt ? rt->rootCanvas() : const_cast<Canvas*>(ResolveUiFrame(object()).canvas);
}

void Graphic::OnCreated()
{
    if (!GetComponent<RectTransform>())
        object()->AddComponent<RectTransform>();
}

// ---------------------------------------------------------------- Image

float Image::fillAmount() const { return Mathf::Clamp01(fill == fill ? fill : 0); }

// v == v is false only for NaN, which becomes 0. The getter repeats the check because Describe
// binds the raw field, so a loaded value bypasses this setter.
void Image::SetFillAmount(float v) { fill = Mathf::Clamp01(v == v ? v : 0); }

Vector2 Image::nativeSize() const
{
    if (!sprite)
        return Vector2::Zero();
    Rect r = sprite->rect();
    return {r.width, r.height};
}

void Image::SetNativeSize()
{
    auto* rt = rectTransform();
    if (!rt || !sprite)
        return;
    // With both anchors at one point the parent's size adds nothing, so the size delta alone is
    // the element's size.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(nativeSize());
}

Rect Image::DrawRect(const Rect& screenRect) const
{
    Rect r = screenRect;
    Vector2 native = nativeSize();
    if (preserveAspect && native.x > 0 && native.y > 0 && r.width > 0 && r.height > 0) {
        const auto* rt = rectTransform();
        Vector2 pivot = rt ? rt->pivot() : Vector2{0.5f, 0.5f};
        float aspect = native.x / native.y;
        // Too wide for the sprite: a 200 x 100 rectangle with a square sprite and pivot x 0.5
        // becomes 100 wide and moves right by 50.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * pivot.x;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * pivot.y;
            r.height = h;
        }
    }
    // Cut after the aspect fit, so the fraction is of the fitted part; radial fills keep the whole
    // rectangle.
    if (type == ImageType::Filled) {
        float f = fillAmount();
        if (fillMethod == FillMethod::Horizontal) {
            float w = r.width * f;
            if (fillOrigin == 1)
                r.x += r.width - w;
            r.width = w;
        } else if (fillMethod == FillMethod::Vertical) {
            float h = r.height * f;
            if (fillOrigin == 1)
                r.y += r.height - h;
            r.height = h;
        }
    }
    return r;
}

Rect Image::drawUv() const
{
    if (type != ImageType::Filled)
        return {0, 0, 1, 1};
    float f = fillAmount();
    // A quarter fill from the right gives {0.75, 0, 0.25, 1}, the sprite's right quarter.
    if (fillMethod == FillMethod::Horizontal)
        return fillOrigin == 1 ? Rect{1 - f, 0, f, 1} : Rect{0, 0, f, 1};
    if (fillMethod == FillMethod::Vertical)
        return fillOrigin == 1 ? Rect{0, 1 - f, 1, f} : Rect{0, 0, 1, f};
    return {0, 0, 1, 1};
}

// ---------------------------------------------------------------- RawImage

} // namespace engine
