#include "characters/palette/register_palette.h"

#include "engine/core/registry.h"

void RegisterPaletteComponents()
{
}
