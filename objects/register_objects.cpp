#include "objects/register_objects.h"

#include "engine/core/registry.h"
#include "objects/containers.h"
#include "objects/grounds.h"
#include "objects/shelves.h"
#include "objects/walls.h"

void RegisterObjectComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Core::Entities::IOBasket>("IOBasket");
    ComponentRegistry::Register<Core::Entities::IOShelf>("IOShelf");
    ComponentRegistry::Register<IEShelf>("IEShelf");
    ComponentRegistry::Register<Core::Entities::IETableTop>("IETableTop");
    ComponentRegistry::Register<IEGroundForAll>("IEGroundForAll");
    ComponentRegistry::Register<IEWallOnly>("IEWallOnly");
    ComponentRegistry::Register<SideWall>("SideWall");
}
