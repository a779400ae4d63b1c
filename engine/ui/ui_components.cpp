/*
 * Ties each concrete UI component type to the string it is known by in the component registry, one
 * call per type.
 */
#include "engine/ui/ui_components.h"

#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

void RegisterUiComponents()
{
    // Graphic and Selectable have no entry of their own: they serve as bases here, Selectable for
    // Button, Toggle and Slider. A new control needs its own call in this list, as nothing
    // registers itself.
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<RectTransform>("RectTransform");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<InputField>("InputField");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
}

} // namespace engine
