#pragma once

namespace engine {

// Registers "Canvas", "RectTransform", "Image", "RawImage", "Text", "Button", "Toggle",
// "ToggleGroup", "Slider", "InputField" and "HorizontalLayoutGroup" with the component registry.
void RegisterUiComponents();

} // namespace engine
