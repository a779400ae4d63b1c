/*
 * Keeps a text entry's value, its label and its listeners in step. Every setter goes through Set,
 * which limits the text, stops if nothing changed, and refreshes the label before telling
 * listeners. Ending an edit clears the focus before onEndEdit runs; disabling the field clears it
 * without that event.
 */
#include "engine/ui/input_field.h"

#include <utility>

namespace engine {

std::string InputField::Limited(std::string t) const
{
    if (characterLimit <= 0)
        return t;
    // Cut at a character boundary: half a UTF-8 sequence would show as garbage.
    int seen = 0;
    // Continuation bytes (10xxxxxx) are not counted: with a limit of 2, "aéb" is cut at the b and
    // keeps 3 bytes.
    for (size_t i = 0; i < t.size(); ++i)
        if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80 && seen++ == characterLimit) {
            t.resize(i);
            break;
        }
    return t;
}

bool InputField::Set(std::string t, bool notify)
{
    t = Limited(std::move(t));
    if (t == value)
        return false;
    value = std::move(t);
    UpdateLabel();
    if (notify)
        onValueChanged.Invoke(value);
    return true;
}

void InputField::SetText(std::string t) { Set(std::move(t), true); }

void InputField::SetTextWithoutNotify(std::string t) { Set(std::move(t), false); }

void InputField::SetTextFromKeyboard(std::string t)
{
    if (!isInteractable())
        return;
    Set(std::move(t), true);
    focused = false;
    onEndEdit.Invoke(value);
}

void InputField::ActivateInputField()
{
    if (isInteractable())
        focused = true;
}

void InputField::DeactivateInputField()
{
    if (!focused)
        return;
    focused = false;
    onEndEdit.Invoke(value);
}

void InputField::OnPointerClicked(PointerEventData&) { ActivateInputField(); }

void InputField::UpdateLabel()
{
    if (Text* label = textComponent.Get())
        label->text = value;
    if (Graphic* p = placeholder.Get())
        p->SetStateAlpha(value.empty() ? 1.f : 0.f);
}

void InputField::OnEnabled()
{
    Selectable::OnEnabled();
    // Describe binds the value directly, so loaded text may exceed the limit; it is cut here
    // without firing onValueChanged.
    value = Limited(std::move(value));
    UpdateLabel();
}

void InputField::OnDisabled()
{
    Selectable::OnDisabled();
    focused = false;
}

} // namespace engine
