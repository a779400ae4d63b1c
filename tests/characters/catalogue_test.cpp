// The wearable catalogue: one button per entry under the cache, each showing its preview, and a
// button turned back into its entry.
#include "characters/creator/character_asset_manager.h"
#include "characters/creator/character_creator.h"
#include "characters/creator/register_creator.h"
#include "engine/ui/graphic.h"
#include "look_support.h"

using chartest::LookTest;
using engine::Image;
using engine::JsonNode;
using engine::SceneObject;

namespace {

// A button template: its own image, then one child image per name, each showing `mark`.
std::shared_ptr<engine::Template> Button(const std::vector<std::string>& children, std::shared_ptr<engine::Sprite> mark)
{
    auto root = std::make_unique<SceneObject>("Button");
    // The root's image is index 0 and child n is index n + 1, which is what the tests count on
    // when they pick an image by number.
    root->AddComponent<Image>()->sprite = mark;
    for (const std::string& name : children) {
        SceneObject* child = root->AdoptChild(std::make_unique<SceneObject>(name));
        child->AddComponent<Image>()->sprite = mark;
    }
    return std::make_shared<engine::Template>(std::move(root));
}

// Reads an entry through its field traits from JSON text. A failed read is reported but does not
// stop the test, so the result can be null and a caller that uses it at once relies on well-formed
// text.
template <class T>
std::shared_ptr<T> Read(const char* text)
{
    std::shared_ptr<T> entry;
    EXPECT_TRUE(engine::FieldTraits<std::shared_ptr<T>>::Read(JsonNode::Parse(text).node, entry, {}));
    return entry;
}

// The fixture gives each test an empty catalogue, an object for the buttons to hang under, and the
// picture `mark`. An image that still shows `mark` after a button is made was left alone.
class CatalogueTest : public LookTest {
protected:
    void SetUp() override
    {
        LookTest::SetUp();
        RegisterCreatorComponents();
        mark = engine::Sprite::CreateRectangle({1, 1}, engine::Color::White());
        catalogue = world.CreateObject("Catalogue")->AddComponent<CharacterAssetManager>();
        cache = world.CreateObject("Cache");
    }
    // Inactive images are included, so an index means the same image whether or not parts of the
    // button are hidden.
    std::vector<Image*> ImagesOf(const engine::Ref<SceneObject>& button)
    {
        return button->GetComponentsInChildren<Image>(engine::Inactive::Include);
    }
    // Sprites are compared as shared pointers, so the checks ask for this very sprite and not for
    // one that looks the same.
    const std::shared_ptr<engine::Sprite>& Transparent() { return Character::Creator::CharacterCreator::transparentSprite; }

    std::shared_ptr<engine::Sprite> mark;
    CharacterAssetManager* catalogue = nullptr;
    SceneObject* cache = nullptr;
};

TEST_F(CatalogueTest, EachButtonIsItsEntryUnderTheCache)
{
    // The names A to G mean nothing to the shirt: its picture goes by position, to image 3, which
    // is the child "C". Pants, by contrast, are matched by name.
    catalogue->shirtPrefab = Button({"A", "B", "C", "D", "E", "F", "G"}, mark);
    catalogue->hairPrefab = Button({"Back", "Fore"}, mark);
    catalogue->headWearPrefab = Button({"HeadWear"}, mark);
    // The entries have to be in place before Init, which makes the buttons from them.
    catalogue->shirtAssets = {Read<ShirtAsset>(R"({"shirtGuid": "sprite-red"})"), Read<ShirtAsset>(R"({"shirtGuid": "sprite-blue"})")};
    catalogue->hairAssets = {Read<HairAsset>(R"({"backHairGuid": "sprite-red", "foreHairGuid": "sprite-green"})")};
    catalogue->headWearAssets = {Read<HeadWearAsset>(R"({"headWearGuid": "hat"})"), Read<HeadWearAsset>(R"({"headWearGuid": "none"})")};
    catalogue->Init(cache);
    // Kinds without entries get a list too, so the pants list below is there and empty rather than
    // null.
    ASSERT_EQ(catalogue->wearableLists.size(), 13u);
    ASSERT_EQ(catalogue->shirts()->size(), 2u);
    ASSERT_EQ(catalogue->hairs()->size(), 1u);
    ASSERT_EQ(catalogue->headwears()->size(), 2u);
    EXPECT_TRUE(catalogue->pants()->empty());
    // Two shirts, one hair and two head wears.
    EXPECT_EQ(cache->transform().childCount(), 5);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& button = (*catalogue->shirts())[i];
        EXPECT_EQ(button->transform().parent(), &cache->transform());
        // The way back from button to entry gives the same shared entry the catalogue holds, not
        // an equal copy.
        EXPECT_EQ(catalogue->GetWearableAsset<ShirtAsset>(button.Get(), catalogue->shirts()), catalogue->shirtAssets[i]);
        EXPECT_EQ(ImagesOf(button)[3]->sprite, SpriteOf(i == 0 ? "sprite-red" : "sprite-blue")) << "image 3 is the shirt";
        // The button is found in its list, but its entry is a shirt; asked for as hair it gives
        // null instead of a wrong cast.
        EXPECT_EQ(catalogue->GetWearableAsset<HairAsset>(button.Get(), catalogue->shirts()), nullptr) << "another kind";
    }
    const auto& hair = (*catalogue->hairs())[0];
    // Back and Fore are the first and second child, so they sit at images 1 and 2.
    EXPECT_EQ(ImagesOf(hair)[1]->sprite, SpriteOf("sprite-red"));
    EXPECT_EQ(ImagesOf(hair)[2]->sprite, SpriteOf("sprite-green"));
    EXPECT_EQ(ImagesOf((*catalogue->headwears())[0])[1]->sprite, SpriteOf("sprite-red")) << "the hat's own picture";
    EXPECT_EQ(ImagesOf((*catalogue->headwears())[1])[1]->sprite, Transparent());

    // A list no row has, a button of another list, nothing: none.
    auto stranger = std::make_shared<std::vector<engine::Ref<SceneObject>>>(*catalogue->shirts());
    // `stranger` holds the same buttons as the shirt list but is another vector. The lookup goes
    // by which list it is, not by what is in it, so callers must pass the catalogue's own list.
    EXPECT_EQ(catalogue->GetWearableAsset(((*catalogue->shirts())[0]).Get(), stranger), nullptr);
    EXPECT_EQ(catalogue->GetWearableAsset(hair.Get(), catalogue->shirts()), nullptr);
    EXPECT_EQ(catalogue->GetWearableAsset(nullptr, catalogue->shirts()), nullptr);

    // A second Init starts every list anew.
    const WearableButtons before = catalogue->shirts();
    // `before` keeps the old list alive, so the new one cannot get the same address and the
    // comparison below means something. It also means that lists fetched before an Init are out of
    // date after it.
    catalogue->Init(cache);
    EXPECT_NE(catalogue->shirts(), before);
    EXPECT_EQ(catalogue->shirts()->size(), 2u);
    EXPECT_EQ(ImagesOf((*catalogue->shirts())[1])[3]->sprite, SpriteOf("sprite-blue")) << "what was found is shown again";
    EXPECT_EQ(ImagesOf((*catalogue->headwears())[0])[1]->sprite, SpriteOf("sprite-red"));
}

TEST_F(CatalogueTest, NoneEmptyAndUnknownGuidsPreviewTransparent)
{
    struct Case {
        const char* what;
        // Makes the button and appends it to the list it is given; `image` is the index of the
        // picture that must turn transparent.
        std::function<SceneObject*(const WearableButtons&)> make;
        size_t image;
    };
    // One list serves all the cases, so the newest button is at its back.
    auto buttons = std::make_shared<std::vector<engine::Ref<SceneObject>>>();
    auto beard = Button({"Beard"}, mark);
    // EyeWear is the second child, so its picture is image 2 and not 1 as for the beard and the
    // cape.
    auto glasses = Button({"Frame", "EyeWear"}, mark);
    auto cape = Button({"CapeMesh"}, mark);
    // The lambdas hold the templates and not copies of them, so the templates have to outlive this
    // table. "none", an empty guid and one that finds nothing must all end in the same transparent
    // picture, never in a null button.
    const Case cases[] = {
        {"a beard of \"none\"", [&](auto& b) { return Read<BeardAsset>(R"({"beardGuid": "none"})")->InstantiateGameObject(beard.get(), b); }, 1},
        {"a beard of \"\"", [&](auto& b) { return Read<BeardAsset>(R"({"beardGuid": ""})")->InstantiateGameObject(beard.get(), b); }, 1},
        {"a beard that resolves to nothing",
         [&](auto& b) { return Read<BeardAsset>(R"({"beardGuid": "gone"})")->InstantiateGameObject(beard.get(), b); }, 1},
        {"eye wear of \"none\"",
         [&](auto& b) { return Read<EyeWearAsset>(R"({"eyeWearGuid": "none"})")->InstantiateGameObject(glasses.get(), b); }, 2},
        {"eye wear that resolves to nothing",
         [&](auto& b) { return Read<EyeWearAsset>(R"({"eyeWearGuid": "gone"})")->InstantiateGameObject(glasses.get(), b); }, 2},
        {"a cape of \"none\"", [&](auto& b) { return Read<CapeAsset>(R"({"capeMeshGuid": "none"})")->InstantiateGameObject(cape.get(), b); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* button = c.make(buttons);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(buttons->back().Get(), button) << "appended";
        auto images = button->GetComponentsInChildren<Image>(engine::Inactive::Include);
        EXPECT_EQ(images[c.image]->sprite, Transparent());
        EXPECT_EQ(images[0]->sprite, mark) << "the button's own image is left";
    }
    // Resolved: the eye wear's own picture, the mesh's sprite in white.
    auto capeButton = Read<CapeAsset>(R"({"capeMeshGuid": "mesh-cape"})")->InstantiateGameObject(cape.get(), buttons);
    // Image 1 is the CapeMesh child. The guid names a mesh and not a sprite, so the picture has to
    // come from the mesh.
    auto* capeImage = capeButton->GetComponentsInChildren<Image>()[1];
    EXPECT_EQ(capeImage->sprite, SpriteOf("sprite-red"));
    EXPECT_EQ(capeImage->color, engine::Color::White());
    auto glassesButton = Read<EyeWearAsset>(R"({"eyeWearGuid": "glasses"})")->InstantiateGameObject(glasses.get(), buttons);
    EXPECT_EQ(glassesButton->GetComponentsInChildren<Image>()[2]->sprite, SpriteOf("sprite-red"));
    EXPECT_EQ(glassesButton->GetComponentsInChildren<Image>()[1]->sprite, mark) << "only the child named EyeWear";
    // A body colour has no button of its own: it gives null even when a template and a list are at
    // hand, so callers must allow for that.
    EXPECT_EQ(BodyColorAsset().InstantiateGameObject(beard.get(), buttons), nullptr);
}

TEST_F(CatalogueTest, PantImagesAreFoundByNameAndOthersKeepTheirPicture)
{
    auto pants = Read<PantAsset>(R"({"rightUpperLegGuid": "sprite-red", "rightLowerLegGuid": "sprite-green",
        "leftUpperLegGuid": "sprite-blue", "leftLowerLegGuid": "none", "lowerBodyGuid": "sprite-red"})");
    // The children stand in another order than the keys, so a match by position would put pictures
    // on the wrong parts. The list may be null: the button is then made without being appended.
    // The template is a temporary that is gone after this statement, while the button lives on.
    auto button = pants->InstantiateGameObject(
        Button({"LowerBody", "Belt", "LeftLowerLeg", "RightUpperLeg", "LeftUpperLeg", "RightLowerLeg"}, mark).get(), nullptr);
    // Keyed by object name. The button's own image lands here too, under the name of the root.
    std::map<std::string, std::shared_ptr<engine::Sprite>> shown;
    for (Image* image : button->GetComponentsInChildren<Image>())
        shown[image->object()->name()] = image->sprite;
    EXPECT_EQ(shown["LowerBody"], SpriteOf("sprite-red"));
    EXPECT_EQ(shown["RightUpperLeg"], SpriteOf("sprite-red"));
    EXPECT_EQ(shown["RightLowerLeg"], SpriteOf("sprite-green"));
    EXPECT_EQ(shown["LeftUpperLeg"], SpriteOf("sprite-blue"));
    // "none" clears the picture, while Belt, for which there is no key, keeps the one from the
    // template.
    EXPECT_EQ(shown["LeftLowerLeg"], Transparent());
    EXPECT_EQ(shown["Belt"], mark);
    EXPECT_EQ(button->GetComponent<Image>()->sprite, mark);
}

TEST_F(CatalogueTest, EntriesWriteTheirKeysAndTheLookReadsTheirFields)
{
    auto shirt = Read<ShirtAsset>(R"({"shirtGuid": "s", "foldedGuid": "f", "rightLowerHandGuid": "rl", "rightUpperHandGuid": "ru",
        "leftLowerHandGuid": "ll", "leftUpperHandGuid": "lu", "rightShoulderBladeGuid": "rs", "leftShoulderBladeGuid": "ls"})");
    // The text is compared whole, so the order of the keys counts as well as their values. Seven
    // of the eight keys given come back out.
    EXPECT_EQ(shirt->ToJSON().ToString(),
              R"({"shirtGuid":"s","rightLowerHandGuid":"rl","rightUpperHandGuid":"ru","leftLowerHandGuid":"ll","leftUpperHandGuid":"lu","rightShoulderBladeGuid":"rs","leftShoulderBladeGuid":"ls"})");
    EXPECT_EQ(shirt->foldedGuid, "") << "the folded guid is no key of the entry";
    EXPECT_EQ(shirt->Guid("shirtGuid"), "s");
    // A key that this kind of entry does not have gives an empty string, not an error, so a reader
    // can ask any entry for any key.
    EXPECT_EQ(shirt->Guid("beardGuid"), "");
    EXPECT_EQ(Read<CapeAsset>(R"({"capeMeshGuid": "m"})")->ToJSON().ToString(), R"({"capeMeshGuid":"m"})");
    // An entry without keys writes no node at all, which is different from an empty object.
    EXPECT_FALSE(BodyColorAsset().ToJSON().Exists());

    // A catalogue as a scene file gives it: entries inline.
    JsonNode file = JsonNode::Parse(R"({"beardAssets": [{"beardGuid": "sprite-red"}, {"beardGuid": "none"}]})").node;
    // The type is found by name because SetUp has registered the creator's components.
    const engine::ComponentType* type = engine::ComponentRegistry::Find("CharacterAssetManager");
    ASSERT_NE(type, nullptr);
    // Goes through the field's registered reader instead of setting the member, so this covers the
    // list and the entries in it together.
    ASSERT_TRUE(type->FindField("beardAssets")->read(*catalogue, file["beardAssets"], {}));
    ASSERT_EQ(catalogue->beardAssets.size(), 2u);
    // The word is kept as it was read; it turns into the transparent picture when a button is
    // made.
    EXPECT_EQ(catalogue->beardAssets[1]->beardGuid, "none");
}

} // namespace
