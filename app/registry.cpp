#include "app/registry.h"

#include "app/demo_draggable.h"
#include "engine/core/registry.h"

void RegisterEngineComponents()
{
    using engine::ComponentRegistry;

    // Demo content.
    ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
}
