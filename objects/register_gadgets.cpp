/*
 * Adds the gadgets to three lookups: the host's object registry, the engine's component registry
 * and the animator's table of state behaviours. Each entry pairs a string key with a type or a
 * factory, and no entry here uses the result of another.
 */
#include "objects/register_gadgets.h"

#include <memory>

#include "core/scene/interactive_system.h"
#include "core/scene/iobject_registry.h"
#include "engine/animation/animator.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "objects/drone.h"
#include "objects/scene_switch.h"
#include "objects/tap_gadgets.h"

void RegisterGadgetComponents()
{
    using engine::Animator;
    using engine::ComponentRegistry;
    IObjectRegistry::RegisterType<Core::IODrone>("IODrone");
    IObjectRegistry::RegisterType<Core::IOFly>("IOFly");
    ComponentRegistry::Register<JoystickButtonEvent>("JoystickButtonEvent");
    IObjectRegistry::RegisterType<Core::IODoor>("IODoor");
    IObjectRegistry::RegisterType<GiftBox>("GiftBox");
    IObjectRegistry::RegisterType<IOBubble>("IOBubble");
    IObjectRegistry::RegisterType<IOBubbleMachine>("IOBubbleMachine");
    IObjectRegistry::RegisterType<Core::Entities::IOTV>("IOTV");
    IObjectRegistry::RegisterType<Core::Entities::IOTVRemote>("IOTVRemote");
    IObjectRegistry::RegisterType<Core::Entities::IOButterfly>("IOButterfly");
    IObjectRegistry::RegisterType<Core::Entities::IOSceneSwitch>("IOSceneSwitch");
    ComponentRegistry::Register<BedTimeClock>("BedTimeClock");
    // The animator is given a factory, not an instance: each call of the lambda builds a new
    // behaviour and hands its ownership over through the unique_ptr.
    Animator::RegisterBehaviour("DayNightSwitchBehaviour", [] { return std::make_unique<DayNightSwitchBehaviour>(); });
    // The key is shorter than the class name, ShowWhilePlayingBehaviour, so it can't be derived
    // from the type.
    Animator::RegisterBehaviour("ShowWhilePlaying", [] { return std::make_unique<ShowWhilePlayingBehaviour>(); });
}
