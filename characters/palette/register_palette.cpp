#include "characters/palette/register_palette.h"

#include "characters/palette/animation_selector.h"
#include "characters/palette/batch_palette_content.h"
#include "characters/palette/character_palette.h"
// The field tables name the host and UI parts by reference: registering reads them with the whole type.
#include "core/scene/interactive_system.h"
#include "core/scene/iobject_registry.h"
#include "engine/core/registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

void RegisterPaletteComponents()
{
    using engine::ComponentRegistry;
    IObjectRegistry::RegisterType<CharacterPalette>("CharacterPalette");
    IObjectRegistry::RegisterType<PalettePlaceHolder>("PalettePlaceHolder");
    ComponentRegistry::Register<BatchPaletteContent>("BatchPaletteContent");
    ComponentRegistry::Register<Batch>("Batch");

    // The animation selector, its window and the button that opens it.
    ComponentRegistry::Register<AnimationSelector>("AnimationSelector");
    ComponentRegistry::Register<AnimationSelectorUI>("AnimationSelectorUI");
    ComponentRegistry::Register<AnimationSelectorButton>("AnimationSelectorButton");
}
