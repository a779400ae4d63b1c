/*
 * Enters CharacterAssetManager into the engine's component registry under its class name as key.
 */
#include "characters/creator/register_creator.h"

#include "characters/creator/character_asset_manager.h"
#include "engine/core/registry.h"

void RegisterCreatorComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CharacterAssetManager>("CharacterAssetManager");
}
