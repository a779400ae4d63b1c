/*
 * Enters the asset loader and the customised-asset store in the engine's component registry under
 * their class names.
 */
#include "core/framework/register_storage.h"

#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "engine/core/registry.h"

void RegisterStorageComponents()
{
    engine::ComponentRegistry::Register<AssetLoader>("AssetLoader");
    engine::ComponentRegistry::Register<CustomAssetManager>("CustomAssetManager");
}
