/*
 * Builds the tables through which a type name in a scene file leads to a C++ type, in one run of
 * calls without branches or returned results. Interactive object types go to IObjectRegistry,
 * other components to ComponentRegistry, and animator state behaviours to the Animator as
 * factories. The template calls need whole types, which is why the headers of all the object
 * families are included here. The gadget, board and till entries match those in
 * RegisterGadgetComponents and RegisterBoardComponents, so a changed key or type has to be changed
 * in both places.
 */
#include "objects/register_objects.h"

#include <memory>

// The field tables name the host by reference: registering reads them with the whole type.
#include "core/scene/interactive_system.h"
#include "core/scene/iobject_registry.h"
#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/ui/text.h"
#include "objects/containers.h"
#include "objects/conveyor.h"
#include "objects/drawing_board.h"
#include "objects/drone.h"
#include "objects/eatables.h"
#include "objects/kitchen.h"
#include "objects/grounds.h"
#include "objects/liquids.h"
#include "objects/scene_switch.h"
#include "objects/seats.h"
#include "objects/shelves.h"
#include "objects/tap_gadgets.h"
#include "objects/walls.h"

void RegisterObjectComponents()
{
    using engine::Animator;
    using engine::ComponentRegistry;
    // Draggable types go through the host's registry, so that resting ones cost the frame nothing.
    // Containers, shelves and table tops.
    IObjectRegistry::RegisterType<Core::Entities::IOBasket>("IOBasket");
    // IOShelf and IEShelf are separate types with separate keys, and they go to different
    // registries; swapping the two strings would still compile.
    IObjectRegistry::RegisterType<Core::Entities::IOShelf>("IOShelf");
    ComponentRegistry::Register<IEShelf>("IEShelf");
    ComponentRegistry::Register<Core::Entities::IETableTop>("IETableTop");
    ComponentRegistry::Register<IEGroundForAll>("IEGroundForAll");
    ComponentRegistry::Register<IEWallOnly>("IEWallOnly");
    ComponentRegistry::Register<SideWall>("SideWall");
    // The drone, the tap gadgets and the scene switch, with the gadgets' animator state behaviours.
    IObjectRegistry::RegisterType<Core::IODrone>("IODrone");
    IObjectRegistry::RegisterType<Core::IOFly>("IOFly");
    ComponentRegistry::Register<JoystickButtonEvent>("JoystickButtonEvent");
    IObjectRegistry::RegisterType<Core::IODoor>("IODoor");
    // GiftBox is declared outside the Core namespaces, yet its key looks no different from theirs.
    // Two classes of the same name in different namespaces would therefore need different strings.
    IObjectRegistry::RegisterType<GiftBox>("GiftBox");
    IObjectRegistry::RegisterType<IOBubble>("IOBubble");
    IObjectRegistry::RegisterType<IOBubbleMachine>("IOBubbleMachine");
    IObjectRegistry::RegisterType<Core::Entities::IOTV>("IOTV");
    IObjectRegistry::RegisterType<Core::Entities::IOTVRemote>("IOTVRemote");
    IObjectRegistry::RegisterType<Core::Entities::IOButterfly>("IOButterfly");
    IObjectRegistry::RegisterType<Core::Entities::IOSceneSwitch>("IOSceneSwitch");
    ComponentRegistry::Register<BedTimeClock>("BedTimeClock");
    // The lambda captures nothing, so it depends on no local of this function and can be called
    // after registration has returned.
    Animator::RegisterBehaviour("DayNightSwitchBehaviour", [] { return std::make_unique<DayNightSwitchBehaviour>(); });
    Animator::RegisterBehaviour("ShowWhilePlaying", [] { return std::make_unique<ShowWhilePlayingBehaviour>(); });
    // The drawing board and the till.
    IObjectRegistry::RegisterType<Core::Entities::Drawable>("Drawable");
    IObjectRegistry::RegisterType<Core::Entities::DrawingSettings>("DrawingSettings");
    IObjectRegistry::RegisterType<Duster>("Duster");
    IObjectRegistry::RegisterType<IOConveyorBelt>("IOConveyorBelt");
    // The qualified name refers to the same registry as the using declaration at the top of the
    // function.
    engine::ComponentRegistry::Register<IEMovingConveyorBelt>("IEMovingConveyorBelt");
    engine::ComponentRegistry::Register<IEScanner>("IEScanner");
    engine::ComponentRegistry::Register<IEWeighMachine>("IEWeighMachine");
    IObjectRegistry::RegisterType<BottleGenerator>("BottleGenerator");
    IObjectRegistry::RegisterType<TicketMachine>("TicketMachine");
    // Seats, beds, toilets, the smoke chamber and the character stand point.
    IObjectRegistry::RegisterType<Core::Entities::IOChair>("IOChair");
    IObjectRegistry::RegisterType<IOSmallTable>("IOSmallTable");
    IObjectRegistry::RegisterType<DrevantToilet>("DrevantToilet");
    IObjectRegistry::RegisterType<Core::Entities::IOToilet>("IOToilet");
    ComponentRegistry::Register<Core::Entities::IEBed>("IEBed");
    ComponentRegistry::Register<SmokeChamber>("SmokeChamber");
    ComponentRegistry::Register<Core::Entities::IECharacterSpawner>("IECharacterSpawner");
    // Eatables and cutting; the oven, plates and dustbin.
    IObjectRegistry::RegisterType<Core::Entities::IOEatable>("IOEatable");
    IObjectRegistry::RegisterType<IOFood>("IOFood");
    IObjectRegistry::RegisterType<Core::Entities::IOEatableAdvanced>("IOEatableAdvanced");
    IObjectRegistry::RegisterType<Core::Entities::IOKnife>("IOKnife");
    ComponentRegistry::Register<Core::Entities::IEChoppingPad>("IEChoppingPad");
    IObjectRegistry::RegisterType<Core::Entities::IOOven>("IOOven");
    IObjectRegistry::RegisterType<Core::Entities::IOPlateSimple>("IOPlateSimple");
    IObjectRegistry::RegisterType<Core::Entities::IODustbin>("IODustbin");
    IObjectRegistry::RegisterType<Core::Entities::IODustbinTop>("IODustbinTop");
    // Liquids: carriers, glasses, mug holders, taps and the juicer.
    IObjectRegistry::RegisterType<Core::Entities::IOLiquidCarrier>("IOLiquidCarrier");
    // IOGlass::Describe calls IOLiquidCarrier::Describe first, so a field added to the carrier
    // also appears in the glass's table.
    IObjectRegistry::RegisterType<Core::Entities::IOGlass>("IOGlass");
    // The holder derives from IEntity directly, not from IObject, so it is registered as a plain
    // component.
    ComponentRegistry::Register<Core::Entities::IEMugHolder>("IEMugHolder");
    IObjectRegistry::RegisterType<Core::Entities::IOWaterTap>("IOWaterTap");
    // Despite its IE prefix the juicer derives from IObject, so it goes through the host's
    // registry; the base class decides this, not the prefix.
    IObjectRegistry::RegisterType<Core::Entities::IEJuicer>("IEJuicer");
    IObjectRegistry::RegisterType<LakeTap>("LakeTap");
}
