/*
 * Binds component classes to the text names under which the engine's registry knows them. It is
 * one flat list of calls with no state of its own, and nothing here is registered until
 * RegisterCoreComponents is called. A new component class needs both its header included above and
 * a row in the function.
 */
#include "core/register_core.h"

#include "core/framework/audio_system.h"
#include "core/framework/background_sound.h"
#include "core/framework/markers.h"
#include "core/framework/music_system.h"
#include "core/framework/sound_manager.h"
#include "core/framework/state_manager.h"
#include "core/scene/children_serializer.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_boundaries.h"
#include "core/scene/ie_ground.h"
#include "core/scene/ie_ground_surface.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/ie_wall.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_delete.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/io_simple.h"
#include "core/scene/io_simple_tap.h"
#include "core/scene/io_wrapper.h"
#include "core/scene/rest_points.h"
#include "core/scene/trash_system.h"
#include "engine/core/registry.h"

void RegisterCoreComponents()
{
    using engine::ComponentRegistry;
    // The names are the bare class names with the namespaces left off, so two classes that differ
    // only by namespace would ask for the same name.
    ComponentRegistry::Register<Core::DebugBehaviour>("DebugBehaviour");
    ComponentRegistry::Register<Core::Systems::SoundManager>("SoundManager");
    ComponentRegistry::Register<Core::Systems::IAudioSystem>("IAudioSystem");
    ComponentRegistry::Register<FadeOutSound>("FadeOutSound");
    ComponentRegistry::Register<BackGroundSoundPlayer>("BackGroundSoundPlayer");
    // Each name is a separate literal, trailing underscore included, so renaming a class in C++
    // does not change the name it is registered under.
    ComponentRegistry::Register<BackgroundSound_>("BackgroundSound_");
    ComponentRegistry::Register<MusicSystem>("MusicSystem");
    ComponentRegistry::Register<Core::StateManagement::StateManager>("StateManager");
    ComponentRegistry::Register<Core::StateManagement::IState>("IState");
    // The base classes have rows of their own beside the classes derived from them; a row names
    // one exact class, so a derived class such as ChildrenSerializer still needs its own.
    ComponentRegistry::Register<IEntity>("IEntity");
    ComponentRegistry::Register<IObject>("IObject");
    ComponentRegistry::Register<InteractiveSystem>("InteractiveSystem");
    ComponentRegistry::Register<TrashSystem>("TrashSystem");
    ComponentRegistry::Register<IComboSystem>("IComboSystem");
    ComponentRegistry::Register<IOScrollingObject>("IOScrollingObject");
    // This class has no header of its own name in the list above; its declaration arrives through
    // one of the other includes, so check for such classes before removing an include.
    ComponentRegistry::Register<IONoScrollingObject>("IONoScrollingObject");
    ComponentRegistry::Register<IEMainGround>("IEMainGround");
    ComponentRegistry::Register<IEGroundSurface>("IEGroundSurface");
    ComponentRegistry::Register<IEGround>("IEGround");
    ComponentRegistry::Register<IECounterStandingSurface>("IECounterStandingSurface");
    ComponentRegistry::Register<IEWall>("IEWall");
    ComponentRegistry::Register<IEBoundaries>("IEBoundaries");
    ComponentRegistry::Register<IOSimple>("IOSimple");
    ComponentRegistry::Register<IOSimpleDrag>("IOSimpleDrag");
    ComponentRegistry::Register<IOSimpleTap>("IOSimpleTap");
    ComponentRegistry::Register<IODelete>("IODelete");
    ComponentRegistry::Register<IOWrapper>("IOWrapper");
    ComponentRegistry::Register<ChildrenSerializer>("ChildrenSerializer");
    ComponentRegistry::Register<Core::RestPoint>("RestPoint");
    ComponentRegistry::Register<Core::SleepPoint>("SleepPoint");
}
