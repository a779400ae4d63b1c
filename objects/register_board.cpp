#include "objects/register_board.h"

#include "core/scene/iobject_registry.h"
#include "objects/drawing_board.h"
#include "engine/core/registry.h"

void RegisterBoardComponents()
{
    IObjectRegistry::RegisterType<Core::Entities::Drawable>("Drawable");
    IObjectRegistry::RegisterType<Core::Entities::DrawingSettings>("DrawingSettings");
    IObjectRegistry::RegisterType<Duster>("Duster");
}
