// The one registration list of every component type; filled in as the areas land.
#include "engine/render/render_components.h"

void RegisterEngineComponents()
{
    engine::RegisterRenderComponents();
}
