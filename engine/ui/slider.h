#pragma once

#include "engine/core/fields.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

// A value between `minValue` and `maxValue` (either order), whole with `wholeNumbers`. A pointer
// pressed on it, and dragged, sets the value from where it is along the slider's own screen
// rectangle. The front-end sees the value through `fillRect` (its anchors span the filled part of
// its parent) and `handleRect` (anchored at the value's place), both set here.
class Slider : public Selectable, public PointerDragHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UIEvent<float> onValueChanged; // fired only on a real change

    // Always within the range as it is now (the range fields may change under a stored value).
    float value() const;
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 from the minimum to the maximum (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerPressed(PointerEventData& e) override;
    void OnPointerDragged(PointerEventData& e) override;
    void OnEnabled() override;
    void OnLateFrame() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Selectable::Describe(f);
        f.Field("minValue", &Slider::minValue)
            .Field("maxValue", &Slider::maxValue)
            .Field("wholeNumbers", &Slider::wholeNumbers)
            .Field("value", &Slider::stored)
            .Field("direction", &Slider::direction)
            .Field("fillRect", &Slider::fillRect)
            .Field("handleRect", &Slider::handleRect)
            .Field("onValueChanged", &Slider::onValueChanged);
    }

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void FollowPointer(const PointerEventData& e);
    void UpdateVisuals();

    float stored = 0; // "value" in files
};

} // namespace engine
