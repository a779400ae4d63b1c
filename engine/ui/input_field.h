#pragma once

#include <string>

#include "engine/core/fields.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A one-line text entry. A click focuses it (the front-end then opens its keyboard or takes key
// presses); the front-end hands the typed text over with SetTextFromKeyboard. `textComponent`
// shows the text; `placeholder` is shown (state alpha 1) only while the text is empty.
class InputField : public Selectable, public PointerClickHandler {
public:
    int characterLimit = 0; // characters (UTF-8 code points); 0 or less: no limit
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    UIEvent<std::string> onValueChanged; // fired only on a real change
    UIEvent<std::string> onEndEdit;      // fired when an edit ends, changed or not

    const std::string& text() const { return value; }
    // Cut to the limit; fires onValueChanged when the text changed.
    void SetText(std::string t);
    void SetTextWithoutNotify(std::string t);
    // The keyboard finished an edit: the text is set (onValueChanged when it changed), then the
    // edit ends (onEndEdit) and the field loses focus. Ignored while the field is not interactable.
    void SetTextFromKeyboard(std::string t);

    bool isFocused() const { return focused; }
    void ActivateInputField();
    // Ends the edit without new text: onEndEdit with the text as it is.
    void DeactivateInputField();

    void OnPointerClicked(PointerEventData& e) override;
    void OnEnabled() override;
    void OnDisabled() override;

    template <class T>
    static void Describe(Fields<T>& f)
    {
        Selectable::Describe(f);
        f.Field("text", &InputField::value)
            .Field("characterLimit", &InputField::characterLimit)
            .Field("textComponent", &InputField::textComponent)
            .Field("placeholder", &InputField::placeholder)
            .Field("onValueChanged", &InputField::onValueChanged)
            .Field("onEndEdit", &InputField::onEndEdit);
    }

private:
    std::string Limited(std::string t) const;
    bool Set(std::string t, bool notify);
    void UpdateLabel();

    std::string value; // "text" in files
    bool focused = false;
};

} // namespace engine
