// The one registration list of every component type, by area.
#include "app/registry.h"

#include "app/demo_draggable.h"
#include "app/demo_lineup.h"
#include "app/demo_scene_link.h"
#include "characters/character/register_characters.h"
#include "core/framework/register_navigation.h"
#include "core/framework/register_storage.h"
#include "core/register_core.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/registry.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/render/render_extras.h"
#include "engine/ui/ui_components.h"

void RegisterEngineComponents()
{
    using engine::ComponentRegistry;

    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterRenderExtraComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    engine::RegisterUiComponents();
    RegisterCoreComponents();
    RegisterStorageComponents();
    RegisterNavigationComponents();
    RegisterCharacterComponents();

    // Demo content.
    ComponentRegistry::Register<DemoDraggable>("DemoDraggable");
    ComponentRegistry::Register<DemoSceneLink>("DemoSceneLink");
    ComponentRegistry::Register<DemoLineup>("DemoLineup");
}
