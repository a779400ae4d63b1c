#include "characters/palette/register_palette.h"

#include "characters/palette/animation_selector.h"
#include "core/scene/interactive_system.h"
#include "engine/core/registry.h"

void RegisterPaletteComponents()
{
    using engine::ComponentRegistry;

    // The animation selector, its window and the button that opens it.
    ComponentRegistry::Register<AnimationSelector>("AnimationSelector");
    ComponentRegistry::Register<AnimationSelectorUI>("AnimationSelectorUI");
    ComponentRegistry::Register<AnimationSelectorButton>("AnimationSelectorButton");
}
