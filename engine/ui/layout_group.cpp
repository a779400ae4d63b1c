/*
 * Places the active children of an element side by side in one row, and reads the padding from
 * JSON. Layout first adds up the widths to find the spare room, then walks the children again to
 * give each its slot, size and position. It runs on enabling and again in every late frame, so
 * changes to children or settings are picked up without a notification.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// What a child asks for when the group controls its size.
Vector2 PreferredSize(const SceneObject& o)
{
    if (const auto* t = o.GetComponent<Text>())
        return {t->preferredWidth(), t->preferredHeight()};
    if (const auto* i = o.GetComponent<Image>())
        return i->nativeSize();
    // A controlled child with neither text nor image asks for nothing, so only a share of the
    // spare room can give it width.
    return Vector2::Zero();
}

Vector2 CurrentSize(const RectTransform& rt, const Rect& parent)
{
    // Stretched anchors take part of the parent: a span of 0.5 in a parent 200 wide with a size
    // delta of 10 gives 110.
    Vector2 span = rt.anchorMax() - rt.anchorMin();
    return {parent.width * span.x + rt.sizeDelta().x, parent.height * span.y + rt.sizeDelta().y};
}

int Int(const JsonNode& j)
{
    return j.IsNumber() ? ClampedNumber<int>(j) : 0;
}

} // namespace

bool FieldTraits<RectOffset>::Read(const JsonNode& j, RectOffset& v, const FieldContext&)
{
    if (j.IsArray() && j.Count() == 4 && j[0].IsNumber() && j[1].IsNumber() && j[2].IsNumber() && j[3].IsNumber()) {
        v = {Int(j[0]), Int(j[1]), Int(j[2]), Int(j[3])};
        return true;
    }
    // Here a side that is not a number reads as 0, while the array form needs four numbers.
    if (j.IsObject()) {
        RectOffset r;
        r.left = Int(j["left"]);
        r.right = Int(j["right"]);
        r.top = Int(j["top"]);
        r.bottom = Int(j["bottom"]);
        v = r;
        return true;
    }
    return false;
}

void HorizontalLayoutGroup::Layout()
{
    const auto* self = GetComponent<RectTransform>();
    if (!self)
        return;
    Rect area = self->rect();
    float innerW = area.width - static_cast<float>(padding.horizontal());
    float innerH = area.height - static_cast<float>(padding.vertical());
    Vector2 align = AnchorFractions(childAlignment);

    // Two passes over the children (sizes, then places) instead of a list: nothing to allocate.
    int count = 0;
    float total = 0;
    for (const auto& child : object()->children()) {
        const auto* rt = child->GetComponent<RectTransform>();
        if (!child->activeSelf() || child->isDestroyed() || !rt)
            continue;
        total += childControlWidth ? PreferredSize(*child).x : CurrentSize(*rt, area).x;
        ++count;
    }
    if (count == 0)
        return;
    total += spacing * static_cast<float>(count - 1);
    float spare = innerW - total;
    // Inner width 300, two children of 50 and spacing 20 leave 180 spare: each slot grows by 90,
    // or without expansion the row shifts by 180 * align.x. A negative spare is never shared, but
    // still shifts an overflowing row by its alignment.
    float share = childForceExpandWidth && spare > 0 ? spare / static_cast<float>(count) : 0;
    float x = static_cast<float>(padding.left) + (share > 0 ? 0 : spare * align.x);

    for (const auto& child : object()->children()) {
        auto* rt = child->GetComponent<RectTransform>();
        // Must skip the same children as the first pass, or the count and total no longer fit the
        // slots.
        if (!child->activeSelf() || child->isDestroyed() || !rt)
            continue;
        Vector2 current = CurrentSize(*rt, area);
        Vector2 preferred = childControlWidth || childControlHeight ? PreferredSize(*child) : Vector2::Zero();
        float w = childControlWidth ? preferred.x : current.x;
        float slot = w + share;
        // A controlled child fills its slot; another keeps its width and is aligned inside it.
        if (childControlWidth)
            w = slot;
        float h = !childControlHeight ? current.y : (childForceExpandHeight ? innerH : preferred.y);
        float left = x + (slot - w) * align.x;
        float top = static_cast<float>(padding.top) + (innerH - h) * align.y;
        x += slot + spacing;

        // Anchored at the top left corner: the pivot's place follows from the child's own pivot.
        Vector2 corner{0, 1};
        Vector2 p = rt->pivot();
        // Y is negative because the offset runs down from the top. With left 10, top 5, size 100 x
        // 40 and a centred pivot this is (60, -25).
        Vector2 anchored{left + p.x * w, -(top + (1 - p.y) * h)};
        Vector2 size{w, h};
        // A child already in place is not written again, so a settled row makes no SetLayout
        // calls.
        if (rt->anchorMin() == corner && rt->anchorMax() == corner && rt->sizeDelta() == size &&
            rt->EffectiveAnchoredPosition(area) == anchored)
            continue;
        rt->SetLayout(corner, corner, anchored, size, area);
    }
}

void HorizontalLayoutGroup::OnCreated()
{
    if (!GetComponent<RectTransform>())
        object()->AddComponent<RectTransform>();
}

void HorizontalLayoutGroup::OnEnabled() { Layout(); }

void HorizontalLayoutGroup::OnLateFrame() { Layout(); }

} // namespace engine
