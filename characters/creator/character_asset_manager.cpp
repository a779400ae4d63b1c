/*
 * Turns the thirteen typed asset lists into item buttons and maps a button back to its entry. Init
 * first builds one row per category, then walks the rows and makes the buttons, keeping entry
 * index and button index equal. FindEntry relies on that, and on each row sharing its button
 * vector with the category's member, so Init has to run before any lookup.
 */
#include "characters/creator/character_asset_manager.h"

#include <algorithm>

using engine::SceneObject;

void CharacterAssetManager::Init(SceneObject* cache)
{
    wearableLists.clear();
    auto row = [this](auto& entries, WearableButtons& buttons, const std::shared_ptr<engine::Template>& prefab) {
        // A new vector each time, shared by member and row: a list still held from an earlier Init
        // matches no row any more, and FindEntry answers null for it.
        buttons = std::make_shared<std::vector<engine::Ref<SceneObject>>>();
        wearableLists.emplace_back(WearableAssetConverter::ConvertToWearableAsset(entries), buttons, prefab);
    };
    row(shirtAssets, shirtButtons, shirtPrefab);
    row(pantAssets, pantButtons, pantPrefab);
    row(shoesAssets, shoesButtons, shoesPrefab);
    row(hairAssets, hairButtons, hairPrefab);
    row(beardAssets, beardButtons, beardPrefab);
    row(mouthAssets, mouthButtons, mouthPrefab);
    row(noseAssets, noseButtons, nosePrefab);
    row(eyeAssets, eyeButtons, eyePrefab);
    row(eyebrowsAssets, eyebrowButtons, eyebrowsPrefab);
    row(eyeWearAssets, eyewearButtons, eyeWearPrefab);
    row(headWearAssets, headwearButtons, headWearPrefab);
    row(capeAssets, capeButtons, capePrefab);
    row(drapeAssets, drapeButtons, drapePrefab);

    WearableAsset::LookupScope scope(lookups);
    for (WearableList& list : wearableLists)
        for (const auto& entry : list.wearableAssets) {
            // NOTE: an entry that makes no button would shift every later button off its entry;
            // its place is kept empty instead.
            SceneObject* button = entry ? entry->InstantiateGameObject(list.prefab.get(), list.wearables) : nullptr;
            if (!button) {
                list.wearables->emplace_back(nullptr);
                continue;
            }
            if (cache)
                button->transform().SetParent(&cache->transform(), false);
        }
}

std::shared_ptr<WearableAsset> CharacterAssetManager::FindEntry(const SceneObject* button, const WearableButtons& list) const
{
    if (!list || !button)
        return nullptr;
    for (const WearableList& row : wearableLists) {
        // Compares the shared vector's identity, not its contents, so a copied list is not
        // recognised.
        if (row.wearables != list)
            continue;
        const auto& buttons = *row.wearables;
        auto it = std::find_if(buttons.begin(), buttons.end(), [&](const engine::Ref<SceneObject>& b) { return b.Get() == button; });
        if (it == buttons.end())
            return nullptr;
        // With buttons {A, empty, C}, C has index 2 and gives entry 2.
        const size_t i = static_cast<size_t>(it - buttons.begin());
        return i < row.wearableAssets.size() ? row.wearableAssets[i] : nullptr;
    }
    return nullptr;
}
