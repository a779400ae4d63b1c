/*
 * Turns catalogue entries, which hold guids of sprites, wear templates or meshes, into buttons
 * that show them, and reads and writes the entries as JSON. Fields gives access to an entry's
 * guids by name, while Keys decides which of them are stored. To build a button, a kind calls Make
 * for the object and its images, then fills those images by position or by child name. Guids are
 * resolved through AssetLoader; while a LookupScope is open, found answers are kept in its Lookups
 * and used again.
 */
#include "characters/creator/wearable_assets.h"

#include "characters/character/wearables.h"
#include "characters/creator/character_creator.h"
#include "core/framework/asset_loader.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_mesh.h"
#include "engine/ui/graphic.h"

using engine::Image;
using engine::JsonNode;
using engine::SceneObject;
using engine::Sprite;

namespace {
constexpr const char* NONE = "none";

// The image on the button's child of that name (the first such child in the tree), or none.
Image* ImageOnChild(const std::vector<Image*>& images, std::string_view name)
{
    for (Image* image : images)
        if (image->object()->name() == name)
            return image;
    return nullptr;
}

bool Unnamed(const std::string& guid) { return guid.empty() || guid == NONE; }

// The Lookups of the outermost open LookupScope, null outside one. It is not owned, so the Lookups
// must outlive the scope, and it has no lock, so lookups belong on one thread.
WearableAsset::Lookups* active = nullptr;

// Through the active lookups when there are some; a found answer is kept.
template <class Known, class Lookup>
auto Remembered(Known& known, const std::string& guid, Lookup lookup)
{
    // A kept value that is null counts as missing and is looked up again. Failures are not stored,
    // so a guid that finds nothing is asked for each time. Both returns must have the same type,
    // which is why the callers' lambdas convert to the map's value type.
    if (auto it = known.find(guid); it != known.end() && it->second)
        return it->second;
    auto found = lookup();
    if (found)
        known[guid] = found;
    return found;
}

// Keeps the template's root object, not the component, so one map serves every T; the component is
// fetched from the root on each call.
template <class T>
T* TemplateOf(const std::string& guid)
{
    if (Unnamed(guid) || !AssetLoader::instance)
        return nullptr;
    auto lookup = [&] {
        engine::Ref<T> found = AssetLoader::instance->LoadAssetByGUID<T>(guid);
        return engine::Ref<SceneObject>(found ? found->object() : nullptr);
    };
    engine::Ref<SceneObject> root = active ? Remembered(active->items, guid, lookup) : lookup();
    return root ? root->GetComponent<T>() : nullptr;
}

// Lookups holds meshes as plain assets, so the pointer is cast up for keeping and down again on
// return. The cast down is unchecked and relies on that map holding nothing but SpriteMesh assets.
std::shared_ptr<engine::SpriteMesh> MeshOf(const std::string& guid)
{
    if (Unnamed(guid) || !AssetLoader::instance)
        return nullptr;
    auto lookup = [&] { return std::static_pointer_cast<engine::Asset>(AssetLoader::instance->LoadAssetByGUID<engine::SpriteMesh>(guid)); };
    return std::static_pointer_cast<engine::SpriteMesh>(active ? Remembered(active->meshes, guid, lookup) : lookup());
}
} // namespace

// The initialiser tests active before the body sets it. A nested scope finds it set, leaves it
// alone, and its own Lookups stay unused.
WearableAsset::LookupScope::LookupScope(Lookups& lookups) : outermost(!active)
{
    if (outermost)
        active = &lookups;
}

// Only the scope that set the pointer clears it. With B opened inside A, the end of B changes
// nothing and A's kept answers go on serving until A ends.
WearableAsset::LookupScope::~LookupScope()
{
    if (outermost)
        active = nullptr;
}

// ---------------------------------------------------------------- base

std::shared_ptr<Sprite> WearableAsset::LoadSprites(const std::string& guid)
{
    const auto& transparent = Character::Creator::CharacterCreator::transparentSprite;
    if (!AssetLoader::instance || Unnamed(guid))
        return transparent;
    auto lookup = [&] { return AssetLoader::instance->LoadAssetByGUID<Sprite>(guid); };
    auto found = active ? Remembered(active->sprites, guid, lookup) : lookup();
    return found ? found : transparent;
}

std::string WearableAsset::Guid(std::string_view field) const
{
    // Fields hands out writable pointers and is not const, hence the cast; here they are only
    // read. An unknown name gives the same empty string as a field without a guid.
    for (auto [name, member] : const_cast<WearableAsset*>(this)->Fields())
        if (field == name)
            return *member;
    return {};
}

JsonNode WearableAsset::ToJSON()
{
    JsonNode node = JsonNode::Object();
    // Goes by Keys, not Fields, and writes empty guids too.
    for (auto [key, member] : Keys())
        node.Set(key, *member);
    return node;
}

void WearableAsset::FromJSON(JsonNode node)
{
    // A key that is absent or holds no string leaves its member unchanged, so a partial entry
    // alters only what it names.
    for (auto [key, member] : Keys())
        if (JsonNode v = node[key]; v.IsString())
            *member = v.AsString();
}

// Gives null, with images untouched, when there is no template, so callers check the result before
// filling images. With a null button list the button is still made but not recorded.
SceneObject* WearableAsset::Make(const engine::Template* prefab, const WearableButtons& buttons, std::vector<Image*>& images)
{
    if (!prefab) {
        engine::Log::Warning("CharacterAssetManager: a category without a button template; no button made");
        return nullptr;
    }
    SceneObject* button = engine::World::Current().Instantiate(*prefab);
    // Inactive children are included, so an image's position does not depend on what is switched
    // on in the template.
    images = button->GetComponentsInChildren<Image>(engine::Inactive::Include);
    if (buttons)
        buttons->emplace_back(button);
    return button;
}

// Null past the end, which Show ignores: a template with too few images shows fewer pictures and
// nothing fails.
Image* WearableAsset::At(const std::vector<Image*>& images, size_t i) { return i < images.size() ? images[i] : nullptr; }

void WearableAsset::Show(Image* image, std::shared_ptr<Sprite> sprite)
{
    if (image)
        image->sprite = std::move(sprite);
}

SceneObject* WearableAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    return Make(prefab, buttons, images);
}

// ---------------------------------------------------------------- kinds

WearableAsset::GuidFields ShirtAsset::Fields()
{
    return {{"shirtGuid", &shirtGuid},
            {"foldedGuid", &foldedGuid},
            {"rightLowerHandGuid", &rightLowerHandGuid},
            {"rightUpperHandGuid", &rightUpperHandGuid},
            {"leftLowerHandGuid", &leftLowerHandGuid},
            {"leftUpperHandGuid", &leftUpperHandGuid},
            {"rightShoulderBladeGuid", &rightShoulderBladeGuid},
            {"leftShoulderBladeGuid", &leftShoulderBladeGuid}};
}

WearableAsset::GuidFields ShirtAsset::Keys()
{
    GuidFields all = Fields();
    // Relies on foldedGuid standing second in Fields: eight entries become seven. If the order
    // there changes, this index must follow. Guid still finds the folded picture, as it goes by
    // Fields.
    all.erase(all.begin() + 1); // the folded picture is no part of the written entry
    return all;
}

SceneObject* ShirtAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (!button)
        return nullptr;
    // Follows the order of the images in the button template, which differs from that of Fields.
    const std::string* shown[] = {&leftUpperHandGuid, &rightUpperHandGuid, &shirtGuid, &leftLowerHandGuid,
                                  &rightLowerHandGuid, &rightShoulderBladeGuid, &leftShoulderBladeGuid};
    // Image 0 is left as it is: the left upper hand goes to image 1 and the left shoulder blade,
    // at index 6, to image 7. With only five images, the first four entries are shown.
    for (size_t i = 0; i < std::size(shown); ++i)
        Show(At(images, i + 1), LoadSprites(*shown[i]));
    return button;
}

WearableAsset::GuidFields PantAsset::Fields()
{
    return {{"rightUpperLegGuid", &rightUpperLegGuid},
            {"rightLowerLegGuid", &rightLowerLegGuid},
            {"leftUpperLegGuid", &leftUpperLegGuid},
            {"leftLowerLegGuid", &leftLowerLegGuid},
            {"lowerBodyGuid", &lowerBodyGuid}};
}

SceneObject* PantAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (!button)
        return nullptr;
    const std::pair<const char*, const std::string*> byName[] = {{"LeftLowerLeg", &leftLowerLegGuid},
                                                                 {"RightLowerLeg", &rightLowerLegGuid},
                                                                 {"LeftUpperLeg", &leftUpperLegGuid},
                                                                 {"RightUpperLeg", &rightUpperLegGuid},
                                                                 {"LowerBody", &lowerBodyGuid}};
    // Matched by name, so the order of the images is free. Each image with a listed name is
    // filled, unlike ImageOnChild, which stops at the first; other images keep their picture.
    for (Image* image : images)
        for (auto [name, guid] : byName)
            if (image->object()->name() == name)
                Show(image, LoadSprites(*guid));
    return button;
}

WearableAsset::GuidFields ShoesAsset::Fields() { return {{"rightShoeGuid", &rightShoeGuid}, {"leftShoeGuid", &leftShoeGuid}}; }

SceneObject* ShoesAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (!button)
        return nullptr;
    // Left comes first in the template although Fields lists the right shoe first.
    Show(At(images, 1), LoadSprites(leftShoeGuid));
    Show(At(images, 2), LoadSprites(rightShoeGuid));
    return button;
}

WearableAsset::GuidFields HairAsset::Fields() { return {{"backHairGuid", &backHairGuid}, {"foreHairGuid", &foreHairGuid}}; }

SceneObject* HairAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (!button)
        return nullptr;
    Show(At(images, 1), LoadSprites(backHairGuid));
    Show(At(images, 2), LoadSprites(foreHairGuid));
    return button;
}

SceneObject* SingleSpriteAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (!button)
        return nullptr;
    // Only the first field is shown, so a kind built on this one must put its picture there. With
    // no fields the empty guid leads to the transparent picture.
    GuidFields fields = Fields();
    Show(At(images, 1), LoadSprites(fields.empty() ? std::string() : *fields.front().second));
    return button;
}

WearableAsset::GuidFields EyeAsset::Fields() { return {{"eyeBallGuid", &eyeBallGuid}, {"eyeLidGuid", &eyeLidGuid}}; }

SceneObject* EyeAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (!button)
        return nullptr;
    // Placed by position alone, so the template must keep the eyeball at image 1 and the lid at
    // image 2.
    Show(At(images, 1), LoadSprites(eyeBallGuid));
    Show(At(images, 2), LoadSprites(eyeLidGuid));
    return button;
}

namespace {
// A wear template's own picture, or the transparent one when the guid names none.
template <class T>
std::shared_ptr<Sprite> ItemPicture(const std::string& guid)
{
    // No loader, a failed load or a template without the component also ends in the transparent
    // picture. An item that is found but has no sprite gives null instead.
    T* item = TemplateOf<T>(guid);
    std::shared_ptr<Sprite> sprite = item ? item->GetSprite() : nullptr;
    return item ? sprite : Character::Creator::CharacterCreator::transparentSprite;
}
} // namespace

SceneObject* EyeWearAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    // If the template has no child of this name, Show gets null and the button keeps the look of
    // its template.
    if (button)
        Show(ImageOnChild(images, "EyeWear"), ItemPicture<EyeWear>(eyeWearGuid));
    return button;
}

SceneObject* HeadWearAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (button)
        Show(ImageOnChild(images, "HeadWear"), ItemPicture<HeadWear>(headWearGuid));
    return button;
}

namespace {
// The child is sought first, so no mesh is loaded for a button that can't show it. White replaces
// any tint from the template, with or without a mesh. A mesh without a sprite leaves the image
// with none.
void ShowMesh(const std::vector<Image*>& images, std::string_view child, const std::string& guid)
{
    Image* image = ImageOnChild(images, child);
    if (!image)
        return;
    auto mesh = MeshOf(guid);
    image->sprite = mesh ? mesh->sprite : Character::Creator::CharacterCreator::transparentSprite;
    image->color = engine::Color::White();
}
} // namespace

SceneObject* CapeAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    if (button)
        ShowMesh(images, "CapeMesh", capeMeshGuid);
    return button;
}

SceneObject* DrapeAsset::InstantiateGameObject(const engine::Template* prefab, const WearableButtons& buttons)
{
    std::vector<Image*> images;
    SceneObject* button = Make(prefab, buttons, images);
    // Skipped when Make failed; the null is passed on so the caller can tell that no button
    // exists.
    if (button)
        ShowMesh(images, "DrapeMesh", drapeMeshGuid);
    return button;
}
