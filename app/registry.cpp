// The one registration list of every component type, by area.
#include "app/registry.h"

#include "app/demo_draggable.h"
#include "app/demo_lineup.h"
#include "app/demo_scene_link.h"
#include "characters/character/register_characters.h"
#include "characters/creator/register_creator.h"
#include "characters/palette/register_palette.h"
#include "core/scene/register_core.h"
#include "engine/core/registry.h"
#include "engine/register/register_engine.h"
#include "objects/register_objects.h"
#include "plugin/register_plugin.h"
#include "shell/register_shell.h"

// Only the demo types are bound to names directly here. Each other area keeps its own list behind
// its function, so a new component belongs in that area's function.
void RegisterAllComponents()
{
    engine::RegisterEngineComponents();
    RegisterCoreComponents();
    RegisterCharacterComponents();
    RegisterObjectComponents();
    RegisterPaletteComponents();
    RegisterCreatorComponents();
    RegisterPluginComponents();
    RegisterShellComponents();

    // Demo content.
    engine::ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
    // The string is separate from the C++ class name: renaming the class does not change the name
    // it is registered under.
    engine::ComponentRegistry::Register<DemoSceneLink>("DemoSceneLink");
    engine::ComponentRegistry::Register<DemoLineup>("DemoLineup");
}
