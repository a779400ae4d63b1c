#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/input/pointer.h"
#include "engine/math/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

// Base of the controls: follows the pointer's down, up, enter and exit on its object and tints
// `targetGraphic` (its own object's graphic when not set) with the colour of its state. The event
// system delivers enter and exit only while a pointer is pressed, so Highlighted is the state of a
// pressed pointer dragged off and back on.
//
// A selectable is a pointer-down receiver, so a press on it (or on a graphic below it) stops here
// and does not reach handlers further up, interactable or not.
class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, and active and enabled.
    bool isInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerDown() const { return pointerDown; }
    bool isPointerInside() const { return pointerInside; }

    // The table every control starts with; a control lists its own fields after these.
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("interactable", &Selectable::interactable)
            .Field("targetGraphic", &Selectable::targetGraphic)
            .Field("normalColor", &Selectable::normalColor)
            .Field("highlightedColor", &Selectable::highlightedColor)
            .Field("pressedColor", &Selectable::pressedColor)
            .Field("disabledColor", &Selectable::disabledColor);
    }

    void OnPointerPressed(PointerEventData& e) override;
    void OnPointerReleased(PointerEventData& e) override;
    void OnPointerEntered(PointerEventData& e) override;
    void OnPointerExited(PointerEventData& e) override;

    void OnEnabled() override;
    void OnDisabled() override;
    // `interactable` is a plain field: the tint follows it here, once a frame.
    void OnLateFrame() override;

protected:
    void UpdateVisual();

private:
    bool pointerDown = false;
    bool pointerInside = false;
};

// Calls `onClick` when a pointer pressed on it is released on it, while it is interactable.
class Button : public Selectable, public PointerClickHandler {
public:
    UIEvent<> onClick;

    void OnPointerClicked(PointerEventData& e) override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Selectable::Describe(f);
        f.Field("onClick", &Button::onClick);
    }
};

} // namespace engine
