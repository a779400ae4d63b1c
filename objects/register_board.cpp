/*
 * Fills two registries in one straight pass and keeps no state of its own. Types for the
 * interactive host go to IObjectRegistry, while the belt surface, scanner and scales go to the
 * engine's ComponentRegistry.
 */
#include "objects/register_board.h"

#include "core/scene/interactive_system.h"
#include "core/scene/iobject_registry.h"
#include "objects/conveyor.h"
#include "objects/drawing_board.h"
#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/ui/text.h"

// The field tables name these types by reference: they are whole here.
void RegisterBoardComponents()
{
    // The key leaves out the namespace: Core::Entities::Drawable is found as "Drawable". Moving
    // the class in C++ needs no change to the string.
    IObjectRegistry::RegisterType<Core::Entities::Drawable>("Drawable");
    IObjectRegistry::RegisterType<Core::Entities::DrawingSettings>("DrawingSettings");
    IObjectRegistry::RegisterType<Duster>("Duster");
    IObjectRegistry::RegisterType<IOConveyorBelt>("IOConveyorBelt");
    engine::ComponentRegistry::Register<IEMovingConveyorBelt>("IEMovingConveyorBelt");
    engine::ComponentRegistry::Register<IEScanner>("IEScanner");
    engine::ComponentRegistry::Register<IEWeighMachine>("IEWeighMachine");
    IObjectRegistry::RegisterType<BottleGenerator>("BottleGenerator");
    IObjectRegistry::RegisterType<TicketMachine>("TicketMachine");
}
