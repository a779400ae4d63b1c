#pragma once

#include <memory>
#include <vector>

#include "characters/creator/wearable_assets.h"
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/color.h"

// One category of the catalogue: its entries, its buttons (entry i is button i) and the button template.
struct WearableList {
    WearableList(std::vector<std::shared_ptr<WearableAsset>> assets, WearableButtons buttons, std::shared_ptr<engine::Template> button)
        : wearableAssets(std::move(assets)), wearables(std::move(buttons)), prefab(std::move(button))
    {
    }
    std::vector<std::shared_ptr<WearableAsset>> wearableAssets;
    WearableButtons wearables;
    std::shared_ptr<engine::Template> prefab;
};

// The wearable catalogue behind the character creator: per category (shirts, pants, shoes, hair,
// beards, mouths, noses, eyes, eyebrows, eye wear, head wear, capes, drapes) the entries and the
// template of the category's item button. Init makes one button per entry with its preview and
// parks them under a cache object; a pressed button is turned back into its entry.
//
// NOTE: a button is found again by its list and its index in it: whoever moves buttons between
// panels must leave the lists alone.
class CharacterAssetManager : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("itemPrefab", &CharacterAssetManager::itemPrefab);
        f.Field("shirtPrefab", &CharacterAssetManager::shirtPrefab);
        f.Field("pantPrefab", &CharacterAssetManager::pantPrefab);
        f.Field("shoesPrefab", &CharacterAssetManager::shoesPrefab);
        f.Field("hairPrefab", &CharacterAssetManager::hairPrefab);
        f.Field("beardPrefab", &CharacterAssetManager::beardPrefab);
        f.Field("mouthPrefab", &CharacterAssetManager::mouthPrefab);
        f.Field("nosePrefab", &CharacterAssetManager::nosePrefab);
        f.Field("eyePrefab", &CharacterAssetManager::eyePrefab);
        f.Field("eyebrowsPrefab", &CharacterAssetManager::eyebrowsPrefab);
        f.Field("headWearPrefab", &CharacterAssetManager::headWearPrefab);
        f.Field("eyeWearPrefab", &CharacterAssetManager::eyeWearPrefab);
        f.Field("capePrefab", &CharacterAssetManager::capePrefab);
        f.Field("drapePrefab", &CharacterAssetManager::drapePrefab);
        f.Field("shirtAssets", &CharacterAssetManager::shirtAssets);
        f.Field("pantAssets", &CharacterAssetManager::pantAssets);
        f.Field("shoesAssets", &CharacterAssetManager::shoesAssets);
        f.Field("hairAssets", &CharacterAssetManager::hairAssets);
        f.Field("beardAssets", &CharacterAssetManager::beardAssets);
        f.Field("mouthAssets", &CharacterAssetManager::mouthAssets);
        f.Field("noseAssets", &CharacterAssetManager::noseAssets);
        f.Field("eyeAssets", &CharacterAssetManager::eyeAssets);
        f.Field("eyebrowsAssets", &CharacterAssetManager::eyebrowsAssets);
        f.Field("eyeWearAssets", &CharacterAssetManager::eyeWearAssets);
        f.Field("headWearAssets", &CharacterAssetManager::headWearAssets);
        f.Field("capeAssets", &CharacterAssetManager::capeAssets);
        f.Field("drapeAssets", &CharacterAssetManager::drapeAssets);
        f.Field("selectedCategory", &CharacterAssetManager::selectedCategory);
        f.Field("unselectedCategory", &CharacterAssetManager::unselectedCategory);
        f.Field("faintColor", &CharacterAssetManager::faintColor);
    }

    // Rows and buttons anew: every category's list emptied, then one button per entry, in category
    // and entry order, each parented to `cache`.
    void Init(engine::SceneObject* cache);
    // The entry behind a button of a list, as the kind asked for; none when the list is no row's,
    // the button is not in it, or the entry is of another kind.
    template <class T = WearableAsset>
    std::shared_ptr<T> GetWearableAsset(const engine::SceneObject* button, const WearableButtons& list) const
    {
        return std::dynamic_pointer_cast<T>(FindEntry(button, list));
    }

    // The buttons of each category, in entry order (empty until Init).
    const WearableButtons& shirts() const { return shirtButtons; }
    const WearableButtons& pants() const { return pantButtons; }
    const WearableButtons& shoes() const { return shoesButtons; }
    const WearableButtons& hairs() const { return hairButtons; }
    const WearableButtons& beards() const { return beardButtons; }
    const WearableButtons& mouths() const { return mouthButtons; }
    const WearableButtons& noses() const { return noseButtons; }
    const WearableButtons& eyes() const { return eyeButtons; }
    const WearableButtons& eyebrows() const { return eyebrowButtons; }
    const WearableButtons& headwears() const { return headwearButtons; }
    const WearableButtons& eyewears() const { return eyewearButtons; }
    const WearableButtons& capes() const { return capeButtons; }
    const WearableButtons& drapes() const { return drapeButtons; }
    void SetShirts(WearableButtons v) { shirtButtons = std::move(v); }
    void SetPants(WearableButtons v) { pantButtons = std::move(v); }
    void SetShoes(WearableButtons v) { shoesButtons = std::move(v); }
    void SetHairs(WearableButtons v) { hairButtons = std::move(v); }
    void SetBeards(WearableButtons v) { beardButtons = std::move(v); }
    void SetMouths(WearableButtons v) { mouthButtons = std::move(v); }
    void SetNoses(WearableButtons v) { noseButtons = std::move(v); }
    void SetEyes(WearableButtons v) { eyeButtons = std::move(v); }
    void SetEyebrows(WearableButtons v) { eyebrowButtons = std::move(v); }
    void SetHeadwears(WearableButtons v) { headwearButtons = std::move(v); }
    void SetEyewears(WearableButtons v) { eyewearButtons = std::move(v); }
    void SetCapes(WearableButtons v) { capeButtons = std::move(v); }
    void SetDrapes(WearableButtons v) { drapeButtons = std::move(v); }

    std::shared_ptr<engine::Template> itemPrefab;
    std::shared_ptr<engine::Template> shirtPrefab, pantPrefab, shoesPrefab, hairPrefab, beardPrefab, mouthPrefab, nosePrefab,
        eyePrefab, eyebrowsPrefab, headWearPrefab, eyeWearPrefab, capePrefab, drapePrefab;
    std::vector<std::shared_ptr<ShirtAsset>> shirtAssets;
    std::vector<std::shared_ptr<PantAsset>> pantAssets;
    std::vector<std::shared_ptr<ShoesAsset>> shoesAssets;
    std::vector<std::shared_ptr<HairAsset>> hairAssets;
    std::vector<std::shared_ptr<BeardAsset>> beardAssets;
    std::vector<std::shared_ptr<MouthAsset>> mouthAssets;
    std::vector<std::shared_ptr<NoseAsset>> noseAssets;
    std::vector<std::shared_ptr<EyeAsset>> eyeAssets;
    std::vector<std::shared_ptr<EyebrowsAsset>> eyebrowsAssets;
    std::vector<std::shared_ptr<EyeWearAsset>> eyeWearAssets;
    std::vector<std::shared_ptr<HeadWearAsset>> headWearAssets;
    std::vector<std::shared_ptr<CapeAsset>> capeAssets;
    std::vector<std::shared_ptr<DrapeAsset>> drapeAssets;
    std::shared_ptr<engine::Sprite> selectedCategory, unselectedCategory;
    engine::Color faintColor = engine::Color::White();
    // One row per category, in Init's order.
    std::vector<WearableList> wearableLists;

private:
    std::shared_ptr<WearableAsset> FindEntry(const engine::SceneObject* button, const WearableButtons& list) const;

    // What the previews' guids named, kept from one Init to the next (the creator's scene starts
    // again and again over the same catalogue).
    WearableAsset::Lookups lookups;

    WearableButtons shirtButtons, pantButtons, shoesButtons, hairButtons, beardButtons, mouthButtons, noseButtons, eyeButtons,
        eyebrowButtons, headwearButtons, eyewearButtons, capeButtons, drapeButtons;
};
