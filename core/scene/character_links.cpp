/*
 * Finds the palette store by a dynamic cast from the scene loader's palette, giving null when that
 * palette does not implement the interface.
 */
#include "core/scene/character_links.h"

#include "core/framework/scene_builder.h"
#include "core/scene/interactive_system.h"

IPaletteStoreLink* IPaletteStoreLink::Current()
{
    Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance();
    return loader ? dynamic_cast<IPaletteStoreLink*>(loader->characterPalette.Get()) : nullptr;
}
