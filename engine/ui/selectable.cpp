/*
 * Turns pointer callbacks into a tint on the target graphic. The callbacks only change two flags,
 * and UpdateVisual derives the state afresh from those flags and from whether the control can be
 * used, so no state is stored that could go stale. Button adds the click, which checks
 * interactability for itself.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"

namespace engine {

bool Selectable::isInteractable() const { return interactable && isActiveAndEnabled(); }

SelectionState Selectable::currentSelectionState() const
{
    if (!isInteractable())
        return SelectionState::Disabled;
    // Needs both flags: a held pointer that has been dragged off passes neither this test nor the
    // next, so the state is Normal.
    if (pointerDown && pointerInside)
        return SelectionState::Pressed;
    if (pointerInside)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::UpdateVisual()
{
    Graphic* g = targetGraphic.Get();
    if (!g)
        return;
    Color c = normalColor;
    switch (currentSelectionState()) {
    case SelectionState::Normal:
        break;
    case SelectionState::Highlighted:
        c = highlightedColor;
        break;
    case SelectionState::Pressed:
        c = pressedColor;
        break;
    case SelectionState::Disabled:
        c = disabledColor;
        break;
    }
    g->SetStateTint(c);
}

void Selectable::OnPointerPressed(PointerEventData&)
{
    // A press that lands while the control is not interactable is not remembered, so enabling it
    // during the hold does not make it Pressed.
    pointerDown = isInteractable();
    UpdateVisual();
}

void Selectable::OnPointerReleased(PointerEventData&)
{
    pointerDown = false;
    UpdateVisual();
}

void Selectable::OnPointerEntered(PointerEventData&)
{
    pointerInside = true;
    UpdateVisual();
}

void Selectable::OnPointerExited(PointerEventData&)
{
    pointerInside = false;
    UpdateVisual();
}

void Selectable::OnEnabled()
{
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
    UpdateVisual();
}

void Selectable::OnDisabled()
{
    // A pointer still held when the control goes away must not leave it pressed when it comes back.
    pointerDown = false;
    pointerInside = false;
    // Bypasses UpdateVisual, which could pick the disabled colour here.
    if (Graphic* g = targetGraphic.Get())
        g->SetStateTint(normalColor);
}

void Selectable::OnLateFrame() { UpdateVisual(); }

// ---------------------------------------------------------------- Button

void Button::OnPointerClicked(PointerEventData&)
{
    if (isInteractable())
        onClick.Invoke();
}

} // namespace engine
