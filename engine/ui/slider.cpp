/*
 * Holds a number and maps it to and from a position along one axis. A press or drag becomes a
 * fraction of the screen rectangle, then a value in the range, and Set stores it, moves the fill
 * and handle anchors and fires the event. Reads go through Clamped again, so the range fields can
 * change at any time without the stored value being rewritten.
 */
#include "engine/ui/slider.h"

#include <cmath>
#include <utility>

#include "engine/math/mathf.h"

namespace engine {

float Slider::Clamped(float v) const
{
    float lo = minValue, hi = maxValue;
    if (lo > hi)
        std::swap(lo, hi);
    // NaN and both infinities become the lower bound, positive infinity included.
    if (!std::isfinite(v))
        v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) {
        // Rounded, then kept inside: 0.6 in [0.5, 3] is 1, and 3.4 in [0.5, 3.2] is 3.
        v = std::round(v);
        if (v < lo)
            v = std::ceil(lo);
        if (v > hi)
            v = std::floor(hi);
    }
    return v;
}

float Slider::value() const { return Clamped(stored); }

void Slider::Set(float v, bool notify)
{
    float next = Clamped(v);
    // Read before the store: the comparison is between effective values, so setting 5 and then 7
    // in a range of 0 to 5 counts as no change.
    float now = value();
    stored = next;
    // The store and the anchors come before the event, so a listener already sees the new value.
    UpdateVisuals();
    if (next != now && notify)
        onValueChanged.Invoke(next);
}

void Slider::SetValue(float v) { Set(v, true); }

void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const
{
    // Guards the division below.
    if (maxValue == minValue)
        return 0;
    // Also works for a reversed range: with minimum 10, maximum 0 and value 7 it is -3 / -10 =
    // 0.3.
    return Mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(v))); }

void Slider::FollowPointer(const PointerEventData& e)
{
    if (!isInteractable())
        return;
    const auto* rt = GetComponent<RectTransform>();
    if (!rt)
        return;
    Rect r = rt->GetScreenRect();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    float length = vertical ? r.height : r.width;
    // Written as a negation so that a NaN length is refused along with zero and negative ones.
    if (!(length > 0))
        return;
    float t = vertical ? (e.position.y - r.y) / length : (e.position.x - r.x) / length;
    t = Mathf::Clamp01(t);
    // The fraction was measured from the left or bottom edge, so these directions turn it round: a
    // pointer a quarter of the way from the left gives 0.75 for RightToLeft.
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
        t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerPressed(PointerEventData& e)
{
    // The base call records the press and tints; without it the slider would move but not show as
    // pressed.
    Selectable::OnPointerPressed(e);
    FollowPointer(e);
}

void Slider::OnPointerDragged(PointerEventData& e) { FollowPointer(e); }

void Slider::OnEnabled()
{
    Selectable::OnEnabled();
    UpdateVisuals();
}

void Slider::OnLateFrame()
{
    Selectable::OnLateFrame();
    UpdateVisuals(); // the range fields are plain and may have moved the value
}

void Slider::UpdateVisuals()
{
    float n = normalizedValue();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto set = [](Vector2& v, int a, float x) { (a ? v.y : v.x) = x; };

    // Only the anchors on the slider's axis change. At n = 0.3 the fill spans 0 to 0.3, or 0.7 to
    // 1 when reversed.
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 aMin = fill->anchorMin(), aMax = fill->anchorMax();
        set(aMin, axis, reverse ? 1 - n : 0);
        set(aMax, axis, reverse ? 1 : n);
        // This runs every late frame, so the setter is called only when the anchor differs.
        if (aMin != fill->anchorMin())
            fill->SetAnchorMin(aMin);
        if (aMax != fill->anchorMax())
            fill->SetAnchorMax(aMax);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 aMin = handle->anchorMin(), aMax = handle->anchorMax();
        float at = reverse ? 1 - n : n;
        set(aMin, axis, at);
        set(aMax, axis, at);
        if (aMin != handle->anchorMin())
            handle->SetAnchorMin(aMin);
        if (aMax != handle->anchorMax())
            handle->SetAnchorMax(aMax);
    }
}

} // namespace engine
