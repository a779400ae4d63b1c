#include "characters/creator/register_creator.h"

#include "characters/creator/character_asset_manager.h"
#include "engine/core/registry.h"

// The creator's scene: the creator, its host, the drop area and the switch.
#include "characters/creator/character_creator.h"
#include "characters/creator/creator_scene.h"
#include "characters/palette/character_palette.h"
#include "core/framework/sound_manager.h"
#include "core/framework/transition_manager.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/iobject_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "objects/seats.h"

void RegisterCreatorComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CharacterAssetManager>("CharacterAssetManager");

    // The creator's scene.
    ComponentRegistry::Register<Character::Creator::CharacterCreator>("CharacterCreator");
    ComponentRegistry::Register<CharacterCreatorInteractiveSystem>("CharacterCreatorInteractiveSystem");
    ComponentRegistry::Register<Common::Scripts::CharacterCreator::CharacterDropArea>("CharacterDropArea");
    IObjectRegistry::RegisterType<CreatorSwitch>("CreatorSwitch");
}
