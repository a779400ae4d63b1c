/*
 * Binds the scene loader, GameManager_2, GM_Delegate and TransitionManager to text names in the
 * engine's component registry; the names leave out the C++ namespaces, so
 * Core::Systems::SceneBuilder is registered simply as "SceneBuilder".
 */
#include "core/framework/register_navigation.h"

#include "core/framework/game_manager_2.h"
#include "core/framework/scene_builder.h"
#include "core/framework/transition_manager.h"
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

void RegisterNavigationComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Core::Systems::SceneBuilder>("SceneBuilder");
    ComponentRegistry::Register<Core::GameManager_2>("GameManager_2");
    ComponentRegistry::Register<Core::GM_Delegate>("GM_Delegate");
    ComponentRegistry::Register<TransitionManager>("TransitionManager");
}
