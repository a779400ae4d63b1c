/*
 * Looks the palette up afresh on each call, so a missing loader or an unfitting palette gives
 * null.
 */
#include "characters/character/palette_links.h"

#include "core/framework/scene_builder.h"
#include "core/scene/interactive_system.h"

IPoofEffectSource* IPoofEffectSource::Current()
{
    Core::Systems::SceneBuilder* loader = Core::Systems::SceneBuilder::Instance();
    return loader ? dynamic_cast<IPoofEffectSource*>(loader->characterPalette.Get()) : nullptr;
}
