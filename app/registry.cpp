// The one registration list of every component type, by area.
#include "app/registry.h"

#include "app/demo_draggable.h"
#include "app/demo_lineup.h"
#include "app/demo_scene_link.h"
#include "characters/character/register_characters.h"
#include "core/scene/register_core.h"
#include "engine/core/registry.h"
#include "engine/register/register_engine.h"
#include "objects/register_board.h"
#include "plugin/register_plugin.h"
#include "objects/register_gadgets.h"

void RegisterAllComponents()
{
    engine::RegisterEngineComponents();
    RegisterCoreComponents();
    RegisterBoardComponents();
    RegisterCharacterComponents();
    RegisterPluginComponents();
    RegisterGadgetComponents();

    // Demo content.
    engine::ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
    engine::ComponentRegistry::Register<DemoSceneLink>("DemoSceneLink");
    engine::ComponentRegistry::Register<DemoLineup>("DemoLineup");
}
