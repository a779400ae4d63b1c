// The one registration list of every component type, by area.
#include "app/registry.h"

#include "app/demo_draggable.h"
#include "app/demo_scene_link.h"
#include "core/scene/register_core.h"
#include "engine/core/registry.h"
#include "engine/register/register_engine.h"
#include "objects/register_board.h"
#include "plugin/register_plugin.h"

void RegisterAllComponents()
{
    engine::RegisterEngineComponents();
    RegisterCoreComponents();
    RegisterBoardComponents();
    RegisterPluginComponents();

    // Demo content.
    engine::ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
    engine::ComponentRegistry::Register<DemoSceneLink>("DemoSceneLink");
}
