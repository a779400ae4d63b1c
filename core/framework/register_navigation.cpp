#include "core/framework/register_navigation.h"

#include "core/framework/game_manager_2.h"
#include "core/framework/io_next_scene.h"
#include "core/framework/scene_builder.h"
#include "core/scene/interactive_system.h" // the entity field tables name the host
#include "engine/core/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"

void RegisterNavigationComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Core::Systems::SceneBuilder>("SceneBuilder");
    ComponentRegistry::Register<Core::GameManager_2>("GameManager_2");
    ComponentRegistry::Register<Core::GM_Delegate>("GM_Delegate");
    ComponentRegistry::Register<Core::Enitites::IONextScene>("IONextScene");
    ComponentRegistry::Register<Core::Enitites::IOPreviousScene>("IOPreviousScene");
}
