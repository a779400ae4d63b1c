#include "objects/register_objects.h"

// The field tables name the host by reference: registering reads them with the whole type.
#include "core/scene/interactive_system.h"
#include "core/scene/iobject_registry.h"
#include "engine/core/registry.h"
#include "objects/containers.h"
#include "objects/grounds.h"
#include "objects/shelves.h"
#include "objects/walls.h"

void RegisterObjectComponents()
{
    using engine::ComponentRegistry;
    // Draggable types through the host's registry, so that resting ones cost the frame nothing.
    IObjectRegistry::RegisterType<Core::Entities::IOBasket>("IOBasket");
    IObjectRegistry::RegisterType<Core::Entities::IOShelf>("IOShelf");
    ComponentRegistry::Register<IEShelf>("IEShelf");
    ComponentRegistry::Register<Core::Entities::IETableTop>("IETableTop");
    ComponentRegistry::Register<IEGroundForAll>("IEGroundForAll");
    ComponentRegistry::Register<IEWallOnly>("IEWallOnly");
    ComponentRegistry::Register<SideWall>("SideWall");
}
