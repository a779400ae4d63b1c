/*
 * Binds class names, as text, to the C++ types behind them, in one pass without conditions. It
 * first sets the hook through which StateManager sees a component as an IObject, then registers
 * the classes through ComponentRegistry or IObjectRegistry, and ends with the storage and
 * navigation lists. The strings are what a lookup by name has to match, such as the
 * ComponentRegistry::Find call of the play-mode handler.
 */
#include "core/scene/register_core.h"

#include "core/framework/audio_system.h"
#include "core/framework/background_sound.h"
#include "core/framework/markers.h"
#include "core/framework/register_navigation.h"
#include "core/framework/register_storage.h"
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
#include "core/scene/iobject.h"
#include "core/scene/io_delete.h"
#include "core/scene/io_next_scene.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/io_simple.h"
#include "core/scene/io_simple_tap.h"
#include "core/scene/io_wrapper.h"
#include "core/scene/iobject_registry.h"
#include "core/scene/music_system.h"
#include "core/scene/rest_points.h"
#include "core/scene/trash_system.h"
#include "engine/core/registry.h"

void RegisterCoreComponents()
{
    using engine::ComponentRegistry;
    // The cast answers null for a component that is not an IObject, so whoever calls the hook has
    // to expect null. The lambda captures nothing and stays callable for the whole run.
    Core::StateManagement::StateManager::ownerAsObject = [](engine::Component& c) { return dynamic_cast<IObject*>(&c); };
    ComponentRegistry::Register<Core::DebugBehaviour>("DebugBehaviour");
    ComponentRegistry::Register<Core::Systems::SoundManager>("SoundManager");
    ComponentRegistry::Register<Core::Systems::IAudioSystem>("IAudioSystem");
    ComponentRegistry::Register<FadeOutSound>("FadeOutSound");
    ComponentRegistry::Register<BackGroundSoundPlayer>("BackGroundSoundPlayer");
    ComponentRegistry::Register<BackgroundSound_>("BackgroundSound_");
    ComponentRegistry::Register<MusicSystem>("MusicSystem");
    // The string leaves out the namespace, here and for the other Core classes, so two classes of
    // the same name in different namespaces would ask for the same string.
    ComponentRegistry::Register<Core::StateManagement::StateManager>("StateManager");
    ComponentRegistry::Register<Core::StateManagement::IState>("IState");
    ComponentRegistry::Register<IEntity>("IEntity");
    // Goes through IObjectRegistry, unlike the lines around it. The base class does not decide the
    // route: MusicSystem extends IOSimpleTap, yet it is registered with ComponentRegistry
    // directly.
    IObjectRegistry::RegisterType<IObject>("IObject");
    ComponentRegistry::Register<InteractiveSystem>("InteractiveSystem");
    ComponentRegistry::Register<TrashSystem>("TrashSystem");
    ComponentRegistry::Register<IComboSystem>("IComboSystem");
    ComponentRegistry::Register<IOScrollingObject>("IOScrollingObject");
    ComponentRegistry::Register<IONoScrollingObject>("IONoScrollingObject");
    ComponentRegistry::Register<IEMainGround>("IEMainGround");
    ComponentRegistry::Register<IEGroundSurface>("IEGroundSurface");
    ComponentRegistry::Register<IEGround>("IEGround");
    ComponentRegistry::Register<IECounterStandingSurface>("IECounterStandingSurface");
    ComponentRegistry::Register<IEWall>("IEWall");
    ComponentRegistry::Register<IEBoundaries>("IEBoundaries");
    IObjectRegistry::RegisterType<IOSimple>("IOSimple");
    IObjectRegistry::RegisterType<IOSimpleDrag>("IOSimpleDrag");
    IObjectRegistry::RegisterType<IOSimpleTap>("IOSimpleTap");
    IObjectRegistry::RegisterType<IODelete>("IODelete");
    IObjectRegistry::RegisterType<IOWrapper>("IOWrapper");
    ComponentRegistry::Register<ChildrenSerializer>("ChildrenSerializer");
    ComponentRegistry::Register<Core::RestPoint>("RestPoint");
    ComponentRegistry::Register<Core::SleepPoint>("SleepPoint");
    ComponentRegistry::Register<Core::Enitites::IONextScene>("IONextScene");
    ComponentRegistry::Register<Core::Enitites::IOPreviousScene>("IOPreviousScene");
    RegisterStorageComponents();
    RegisterNavigationComponents();
}
