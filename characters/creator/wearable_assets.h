#pragma once
// The catalogue's entries: small records of sprite or item guids, one kind per category of look,
// each able to make its item button with a preview of itself.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "characters/character/look_data.h"
#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"

namespace engine {
class Image;
}

// The item buttons of one category, in entry order. Shared, so that a row knows its list by identity.
using WearableButtons = std::shared_ptr<std::vector<engine::Ref<engine::SceneObject>>>;

// Names the thirteen kinds. Nothing uses it.
enum class WearableAssetType {
    SHIRT = 0,
    PANT = 1,
    SHOES = 2,
    EYEWEAR = 3,
    HEADWEAR = 4,
    HAIR = 5,
    BEARD = 6,
    MOUTH = 7,
    NOSE = 8,
    EYE = 9,
    EYEBROWS = 10,
    CAPE = 11,
    DRAPE = 12,
};

// One catalogue entry. Every field is a guid as text; the look reads them by field name (Guid).
class WearableAsset : public LookAsset {
public:
    using GuidFields = std::vector<std::pair<const char*, std::string*>>;

    // A new button from the template with this entry's preview on it, appended to `buttons`. None
    // without a template.
    virtual engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons);
    // The written keys as JSON strings.
    virtual engine::JsonNode ToJSON();
    virtual void FromJSON(engine::JsonNode node);

    // The sprite of a guid, or the creator's transparent one for "none", "" and a guid that
    // resolves to nothing.
    static std::shared_ptr<engine::Sprite> LoadSprites(const std::string& guid);

    // What guids were found to name (pictures, meshes, wear templates), kept by whoever makes the
    // buttons: a catalogue names the same pictures over and over (both sleeves of a shirt, the same
    // shoes in every pair), and one lookup costs the asset tables' walk and the resources' file
    // checks. Only what was found is kept; a guid that named nothing is asked again next time.
    struct Lookups {
        std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> sprites;
        std::unordered_map<std::string, std::shared_ptr<engine::Asset>> meshes;
        std::unordered_map<std::string, engine::Ref<engine::SceneObject>> items;
    };
    // While one lives, lookups by guid go through `lookups`; the outermost of nested scopes wins.
    class LookupScope {
    public:
        explicit LookupScope(Lookups& lookups);
        ~LookupScope();
        LookupScope(const LookupScope&) = delete;
        LookupScope& operator=(const LookupScope&) = delete;

    private:
        bool outermost;
    };

    std::string Guid(std::string_view field) const override;
    // Every field in declared order.
    virtual GuidFields Fields() = 0;
    // The keys ToJSON and FromJSON use: every field unless a kind leaves some out.
    virtual GuidFields Keys() { return Fields(); }

protected:
    // Instantiates, appends; the images of the new button in hierarchy order (its own first).
    engine::SceneObject* Make(const engine::Template* prefab, const WearableButtons& buttons, std::vector<engine::Image*>& images);
    // Image i, or none when the button has fewer.
    static engine::Image* At(const std::vector<engine::Image*>& images, size_t i);
    static void Show(engine::Image* image, std::shared_ptr<engine::Sprite> sprite);
};

class ShirtAsset : public WearableAsset {
public:
    std::string shirtGuid, foldedGuid, rightLowerHandGuid, rightUpperHandGuid, leftLowerHandGuid, leftUpperHandGuid,
        rightShoulderBladeGuid, leftShoulderBladeGuid;
    GuidFields Fields() override;
    GuidFields Keys() override;
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

class PantAsset : public WearableAsset {
public:
    std::string rightUpperLegGuid, rightLowerLegGuid, leftUpperLegGuid, leftLowerLegGuid, lowerBodyGuid;
    GuidFields Fields() override;
    // Images by their object's name ("LeftLowerLeg", "RightLowerLeg", "LeftUpperLeg", "RightUpperLeg",
    // "LowerBody"); others keep their sprite.
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

class ShoesAsset : public WearableAsset {
public:
    std::string rightShoeGuid, leftShoeGuid;
    GuidFields Fields() override;
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

class HairAsset : public WearableAsset {
public:
    std::string backHairGuid, foreHairGuid;
    GuidFields Fields() override;
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

// One guid shown on image 1: beards, mouths, noses and eyebrows.
class SingleSpriteAsset : public WearableAsset {
public:
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

class BeardAsset : public SingleSpriteAsset {
public:
    std::string beardGuid;
    GuidFields Fields() override { return {{"beardGuid", &beardGuid}}; }
};

class MouthAsset : public SingleSpriteAsset {
public:
    std::string mouthGuid;
    GuidFields Fields() override { return {{"mouthGuid", &mouthGuid}}; }
};

class NoseAsset : public SingleSpriteAsset {
public:
    std::string noseGuid;
    GuidFields Fields() override { return {{"noseGuid", &noseGuid}}; }
};

class EyebrowsAsset : public SingleSpriteAsset {
public:
    std::string eyebrowGuid;
    GuidFields Fields() override { return {{"eyebrowGuid", &eyebrowGuid}}; }
};

class EyeAsset : public WearableAsset {
public:
    std::string eyeBallGuid, eyeLidGuid;
    GuidFields Fields() override;
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

// An eye-wear template's guid; the preview is the child "EyeWear".
class EyeWearAsset : public WearableAsset {
public:
    std::string eyeWearGuid;
    GuidFields Fields() override { return {{"eyeWearGuid", &eyeWearGuid}}; }
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

// A head-wear template's guid; the preview is the child "HeadWear".
class HeadWearAsset : public WearableAsset {
public:
    std::string headWearGuid;
    GuidFields Fields() override { return {{"headWearGuid", &headWearGuid}}; }
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

// A sprite mesh's guid; the preview is the child "CapeMesh" (or "DrapeMesh"), tinted white.
class CapeAsset : public WearableAsset {
public:
    std::string capeMeshGuid;
    GuidFields Fields() override { return {{"capeMeshGuid", &capeMeshGuid}}; }
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

class DrapeAsset : public WearableAsset {
public:
    std::string drapeMeshGuid;
    GuidFields Fields() override { return {{"drapeMeshGuid", &drapeMeshGuid}}; }
    engine::SceneObject* InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons) override;
};

// No fields: makes no button and writes nothing.
class BodyColorAsset : public WearableAsset {
public:
    GuidFields Fields() override { return {}; }
    engine::SceneObject* InstantiateGameObject(const engine::Template*, const WearableButtons&) override { return nullptr; }
    engine::JsonNode ToJSON() override { return {}; }
    void FromJSON(engine::JsonNode) override {}
};

// The same entries as plain catalogue entries, in the same order.
class WearableAssetConverter {
public:
    template <class T>
    static std::vector<std::shared_ptr<WearableAsset>> ConvertToWearableAsset(const std::vector<std::shared_ptr<T>>& list)
    {
        return {list.begin(), list.end()};
    }
};

// Entries are written inline in the catalogue, {"shirtGuid": "...", ...}, not as asset paths.
template <class T>
struct WearableAssetTraits {
    static bool Read(const engine::JsonNode& j, std::shared_ptr<T>& v, const engine::FieldContext&)
    {
        if (!j.IsObject())
            return false;
        v = std::make_shared<T>();
        v->FromJSON(j);
        return true;
    }
    static engine::JsonNode Write(const std::shared_ptr<T>& v) { return v ? v->ToJSON() : engine::JsonNode::Null(); }
    static void Copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, const engine::FieldContext&) { d = s; }
};

namespace engine {
#define PLIMBO_WEARABLE_FIELD(KIND)                                                                                    \
    template <>                                                                                                        \
    struct FieldTraits<std::shared_ptr<KIND>> : WearableAssetTraits<KIND> {};
PLIMBO_WEARABLE_FIELD(ShirtAsset)
PLIMBO_WEARABLE_FIELD(PantAsset)
PLIMBO_WEARABLE_FIELD(ShoesAsset)
PLIMBO_WEARABLE_FIELD(HairAsset)
PLIMBO_WEARABLE_FIELD(BeardAsset)
PLIMBO_WEARABLE_FIELD(MouthAsset)
PLIMBO_WEARABLE_FIELD(NoseAsset)
PLIMBO_WEARABLE_FIELD(EyeAsset)
PLIMBO_WEARABLE_FIELD(EyebrowsAsset)
PLIMBO_WEARABLE_FIELD(EyeWearAsset)
PLIMBO_WEARABLE_FIELD(HeadWearAsset)
PLIMBO_WEARABLE_FIELD(CapeAsset)
PLIMBO_WEARABLE_FIELD(DrapeAsset)
PLIMBO_WEARABLE_FIELD(BodyColorAsset)
#undef PLIMBO_WEARABLE_FIELD
} // namespace engine
