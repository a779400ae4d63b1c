/*
 * Gives the look tests a world to run in: a temporary folder with a hand-written bundle, the
 * engine's file roots pointed at it, and a loader and a custom asset store on one services object.
 * SetUp writes the bundle before the loader starts, and TearDown puts the process-wide state back.
 * A test builds the host, makes characters with Dressed, then calls Start; after that Place puts
 * copies of bundle prefabs under the host. Expectations compare sprites by pointer, with SpriteOf
 * fetching the one a guid names.
 */
#pragma once
// A character dressed the way the templates dress one (head and eye placeholders, the body renderers
// with cape and drape, the skin renderers) and a small bundle "looks" written for the test: sprites,
// a sprite mesh, a hat, a crown, glasses, an outfit and the mannequin, each under a guid.

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "character_support.h"
#include "characters/character/look_handlers.h"
#include "characters/character/wearables.h"
#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/storage_manager.h"
#include "core/scene/system_handlers.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/resources.h"
#include "engine/content/standard_loaders.h"
#include "engine/io/files.h"
#include "engine/render/sprite_mesh.h"

namespace chartest {

// A catalogue entry as the look reads it: guid fields by name.
class Entry : public LookAsset {
public:
    explicit Entry(std::map<std::string, std::string> f) : fields(std::move(f)) {}
    // A field that is not in the map reads as the empty string, the same as one set to "", so a
    // test may list just the fields it cares about. The name is copied because a map with the
    // default comparison cannot be searched by string_view.
    std::string Guid(std::string_view field) const override
    {
        auto it = fields.find(std::string(field));
        return it == fields.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string> fields;
};
inline std::shared_ptr<Entry> MakeEntry(std::map<std::string, std::string> f) { return std::make_shared<Entry>(std::move(f)); }

// The crown's two states: "anim0" on the head, "anim1" once the wearer has faded out.
inline const char* CROWN_CONTROLLER = R"({"layers": [{"name": "Base", "defaultState": "rest", "states": [
  {"name": "rest", "length": 1, "loop": true}, {"name": "anim0", "length": 1, "loop": true},
  {"name": "anim1", "length": 1, "loop": true}]}]})";

class LookTest : public CharacterTest {
protected:
    // Differs from the order 3 that the wearable prefabs are written with, so a test can tell that
    // a worn hat took its order from the placeholder: 3 before, 7 once it is on.
    static constexpr int HEAD_ORDER = 7;
    static constexpr int EYE_ORDER = 8;

    void SetUp() override
    {
        static int counter = 0;
        // The process id keeps runs side by side apart and the counter keeps the tests of one run
        // apart: process 4321 uses plimbo-looks-4321-0, then plimbo-looks-4321-1.
        folder = std::filesystem::temp_directory_path() / ("plimbo-looks-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        WriteBundle(folder / "StreamingAssets" / "looks");
        std::filesystem::create_directories(folder / "data");
        // Read before the setters below replace them, since TearDown hands both values back.
        previousStreaming = engine::Files::StreamingAssetsPath();
        previousData = engine::Files::PersistentDataPath();
        engine::Files::SetStreamingAssetsPath((folder / "StreamingAssets").string());
        engine::Files::SetPersistentDataPath((folder / "data").string());
        // Prefab files name their components by string, such as "HeadWear", so types and loaders
        // are registered before anything is read from the bundle.
        RegisterCharacterComponents();
        engine::RegisterStandardLoaders();
        TransparentParts::sprite = engine::Sprite::CreateRectangle({1, 1}, engine::Color{0, 0, 0, 0});
        services = world.CreateObject("Services");
        loader = services->AddComponent<AssetLoader>();
        // Filled in before Init runs. The name has to match both the folder written above and the
        // looks.json inside it.
        loader->requiredAssetBundles = {"looks"};
        loader->Init();
        store = services->AddComponent<CustomAssetManager>();
    }
    void TearDown() override
    {
        TransparentParts::sprite = nullptr;
        // The components go first and the static pointers are cleared right after, so the next
        // test does not start with an instance pointer to a destroyed object.
        world.DestroyImmediate(services);
        AssetLoader::instance = nullptr;
        CustomAssetManager::instance = nullptr;
        // The next test has a bundle of the same name and paths in another folder. Without
        // dropping bundles and cache it could be given sprites and prefabs of this one.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::Resources::ClearCache();
        engine::Files::SetStreamingAssetsPath(previousStreaming);
        engine::Files::SetPersistentDataPath(previousData);
        std::error_code ec;
        // This overload reports failure through ec, which is ignored: a file that cannot be
        // deleted does not fail the test.
        std::filesystem::remove_all(folder, ec);
    }

    // Attached and loaded, a frame run first: moves take their pace from the frame time.
    void Start(engine::JsonNode config = engine::JsonNode::Object().Set("playMode", true))
    {
        Attach();
        world.Step();
        Load(config);
    }

    // The sprite a guid of the bundle names.
    std::shared_ptr<engine::Sprite> SpriteOf(const std::string& guid) { return loader->LoadAssetByGUID<engine::Sprite>(guid); }

    // A character with its look: placeholders, body and skin renderers, and the handler records
    // bound to them. `outfit`: the outfit template it starts with, or none.
    template <class C = CharacterBehaviour>
    C* Dressed(const std::string& name, engine::Vector3 at, const char* outfit = "Assets/BlueOutfit.prefab")
    {
        C* c = MakeCharacter<C>(name, at);
        engine::SceneObject* o = c->object();
        // Makes a child with a renderer showing its own white rectangle. That sprite is none of
        // the bundle's, so a test can see whether an outfit or a skin replaced it or left it
        // alone.
        auto renderer = [&](const std::string& n, engine::Vector3 p, int order = 0) {
            auto* r = Child(o, n, p)->template AddComponent<engine::SpriteRenderer>();
            r->sprite = engine::Sprite::CreateRectangle({0.5f, 0.5f}, engine::Color::White());
            r->sortingOrder = order;
            return r;
        };
        auto head = std::make_shared<HeadWearHandler>();
        head->headWear = renderer("HeadWearPlaceholder", {0, 6, -0.3f}, HEAD_ORDER);
        auto eye = std::make_shared<EyeWearHandler>();
        eye->eyeWear = renderer("EyeWearPlaceholder", {0, 5.2f, -0.3f}, EYE_ORDER);
        // Renderers() pairs a key with a pointer to a member. Binding through that table gives
        // each body part in it a child named by its key, and the tests walk the same table when
        // they check the result.
        auto body = std::make_shared<BodyWearHandler>();
        for (auto [key, member] : BodyWearHandler::Renderers())
            (*body).*member = renderer(key, {0, 2, 0});
        // These two are mesh renderers, a different type from the parts in the table. The child's
        // name is chosen by the address of the field, not its value, which is not set yet: the
        // first turn makes "cape", the second "drape".
        for (auto* mesh : {&body->cape, &body->drape}) {
            auto* m = Child(o, mesh == &body->cape ? "cape" : "drape", {0, 2, 0.1f})->template AddComponent<engine::SpriteMeshRenderer>();
            *mesh = m;
        }
        // With null the handler keeps no outfit at all, which is how a test gets a naked or bare
        // character. Otherwise the outfit goes in through the handler's own field reading, as an
        // asset path.
        if (outfit)
            body->ReadFields(engine::JsonNode::Object().Set("current", engine::JsonNode::Object().Set("asset", outfit)), Fields());
        // Order matters: Head, Eye and Body below cast these three back to their concrete types
        // without a check.
        c->wearablesData = {head, eye, body};

        auto hair = std::make_shared<HairHandler>();
        hair->hairWear = renderer("Hair", {0, 6, -0.1f});
        hair->hairWearBack = renderer("HairBack", {0, 6, 0.1f});
        auto beard = std::make_shared<BeardHandler>();
        beard->beard = renderer("Beard", {0, 4.6f, -0.1f});
        auto mouth = std::make_shared<MouthHandler>();
        mouth->mouth = renderer("MouthSkin", {0, 4.8f, -0.1f});
        auto eyes = std::make_shared<EyeHandler>();
        eyes->eyeBall = renderer("eyeball_anim", {0, 5.2f, -0.1f});
        eyes->eyeLid = renderer("eyelid_anim", {0, 5.3f, -0.1f});
        auto nose = std::make_shared<NoseHandler>();
        nose->nose = renderer("NoseSkin", {0, 5, -0.1f});
        auto brow = std::make_shared<EyebrowHandler>();
        brow->eyebrow = renderer("EyebrowSkin", {0, 5.5f, -0.1f});
        // The position in this list is the slot number Skin() indexes with, so it must follow
        // SkinData::Slot and not the order in which the handlers were built above; beard, built
        // second, goes last.
        c->skinData.handlers = {hair, std::make_shared<BodyColorHandler>(), mouth, eyes, nose, brow, beard};
        return c;
    }

    // These casts are unchecked and hold for characters made by Dressed, which stored exactly
    // these handler types.
    static HeadWearHandler& Head(CharacterBehaviour& c) { return static_cast<HeadWearHandler&>(*c.wearablesData.headWearHandler); }
    static EyeWearHandler& Eye(CharacterBehaviour& c) { return static_cast<EyeWearHandler&>(*c.wearablesData.eyeWearHandler); }
    static BodyWearHandler& Body(CharacterBehaviour& c) { return static_cast<BodyWearHandler&>(*c.wearablesData.bodyWearHandler); }
    // H must be the type Dressed put in that slot, such as HairHandler with SkinData::HAIR. A
    // wrong pair compiles and is undefined behaviour.
    template <class H>
    static H& Skin(CharacterBehaviour& c, SkinData::Slot slot)
    {
        return static_cast<H&>(*c.skinData.handlers[slot]);
    }

    // A copy of the bundle's template under the host, as a scene holds one.
    template <class T>
    T* Place(const std::string& guid, engine::Vector3 at)
    {
        engine::Ref<T> source = loader->LoadAssetByGUID<T>(guid);
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // recorded here with its guid and null goes back to the test.
        EXPECT_TRUE(source) << guid;
        if (!source)
            return nullptr;
        // Call BuildHost first: the copy hangs under hostObject. The loaded template itself is
        // left as it was, so placing the same guid again starts from the same state.
        engine::SceneObject* made = world.Instantiate(*source->object(), hostObject);
        made->SetName(source->object()->name());
        made->transform().SetPosition(at);
        T* item = made->GetComponent<T>();
        // Comes last, when the copy is already parented and in position.
        item->SetISystem(host);
        return item;
    }

    static engine::FieldContext Fields()
    {
        engine::FieldContext ctx;
        // Turns an {"asset": path} node into the loaded asset, which is what lets Dressed name an
        // outfit by its path.
        ctx.resolveAsset = engine::Resources::ResolveAsset;
        return ctx;
    }

    std::filesystem::path folder;
    // Owns the loader and the store below; both pointers end with it in TearDown.
    engine::SceneObject* services = nullptr;
    AssetLoader* loader = nullptr;
    CustomAssetManager* store = nullptr;

private:
    static void Write(const std::filesystem::path& file, const std::string& text)
    {
        // An ofstream does not create directories. The stream on the next line is a temporary, so
        // the file is flushed and closed before Write returns.
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Gives the JSON of one child and uses two ids: Renderer(10, "RSBlade", nullptr) makes object
    // 10 with its SpriteRenderer as 11. With a null sprite the field is left out rather than
    // written empty.
    static std::string Renderer(int id, const char* name, const char* sprite, int order = 0)
    {
        std::string s = sprite ? std::string(R"(, "sprite": {"asset": "Assets/)") + sprite + R"("})" : "";
        return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "transform": {"position": [0, 0, 0]},
            "components": [{"type": "SpriteRenderer", "id": )" +
               std::to_string(id + 1) + s + R"(, "sortingOrder": )" + std::to_string(order) + "}]}";
    }
    static void WriteBundle(const std::filesystem::path& b)
    {
        // The guids point at paths without the .json ending that the prefab files have on disk:
        // "hat" names Assets/Hat.prefab, written below as Hat.prefab.json.
        Write(b / "looks.json", R"({"guids": {
            "sprite-red": "Assets/Red.sprite", "sprite-blue": "Assets/Blue.sprite", "sprite-green": "Assets/Green.sprite",
            "mesh-cape": "Assets/Cape.spritemesh", "hat": "Assets/Hat.prefab", "cap": "Assets/Cap.prefab",
            "crown": "Assets/Crown.prefab", "tiara": "Assets/Tiara.prefab", "glasses": "Assets/Glasses.prefab",
            "outfit-blue": "Assets/BlueOutfit.prefab", "outfit-green": "Assets/GreenOutfit.prefab",
            "mannequin": "Assets/Common/Characters/Base/BodyWearable/Mannequin.prefab"}})");
        Write(b / "Assets/Red.sprite", R"({"color": "#FF0000", "size": [1, 1]})");
        Write(b / "Assets/Blue.sprite", R"({"color": "#0000FF", "size": [1, 1]})");
        Write(b / "Assets/Green.sprite", R"({"color": "#00FF00", "size": [1, 1]})");
        // The sprite is named relative to the mesh's own folder. It is red, so a renderer that
        // shows this mesh differs from the blue and green parts of the outfits.
        Write(b / "Assets/Cape.spritemesh", R"({"sprite": "Red.sprite"})");
        Write(b / "Assets/Crown.controller", CROWN_CONTROLLER);
        // One wearable: collider, red renderer and the component itself with ids 1 to 4. `extra`
        // is spliced in after the last field, so it must be empty or begin with a comma. The
        // double stem() turns "Hat.prefab.json" into "Hat".
        auto item = [&](const char* file, const char* type, const char* guid, const char* extra, const char* children) {
            Write(b / "Assets" / file,
                  std::string(R"({"object": {"id": 1, "name": ")") + std::filesystem::path(file).stem().stem().string() +
                      R"(", "transform": {"position": [0, 0, 0]}, "components": [
                {"type": "BoxCollider2D", "id": 2, "size": [1, 0.6]},
                {"type": "SpriteRenderer", "id": 3, "sprite": {"asset": "Assets/Red.sprite"}, "sortingOrder": 3},
                {"type": ")" + type + R"(", "id": 4, "prefabGuid": ")" + guid + R"(", "path": "Assets/)" + file + "\"" + extra +
                      R"(}], "children": [)" + children + "]}}");
        };
        item("Hat.prefab.json", "HeadWear", "hat", "", "");
        item("Cap.prefab.json", "HeadWear", "cap", "", "");
        // The ids start at 20 to stay clear of those item() uses for the object around it.
        const std::string crownChildren = R"({"id": 20, "name": "Jewel", "transform": {"position": [0, 0.3, 0]},
            "components": [{"type": "SpriteRenderer", "id": 21, "sprite": {"asset": "Assets/Blue.sprite"}},
                           {"type": "Animator", "id": 22, "controller": {"asset": "Assets/Crown.controller"}}]})";
        item("Crown.prefab.json", "HeadWearSpecial", "crown", "", crownChildren.c_str());
        item("Tiara.prefab.json", "HeadWearSpecial", "tiara", "", crownChildren.c_str());
        item("Glasses.prefab.json", "EyeWear", "glasses", "", "");
        // The sprite fields both outfits share, with '%' where the colour goes. "folded" is
        // skipped because outfit() writes it itself, and the key would otherwise appear twice.
        const std::string parts = [] {
            std::string s;
            for (const char* k : BodyWear::SPRITE_KEYS)
                if (std::string(k) != "folded")
                    s += std::string(R"(, ")") + k + R"(": {"asset": "Assets/%.sprite"})";
            return s;
        }();
        auto outfit = [&](const char* file, const char* guid, const char* colour) {
            std::string p = parts;
            // Replaces one '%' per turn until none is left: "Assets/%.sprite" becomes
            // "Assets/Blue.sprite". A colour that itself held a '%' would keep the loop going for
            // ever.
            for (size_t at; (at = p.find('%')) != std::string::npos;)
                p.replace(at, 1, colour);
            // Both outfits have a cape and neither has a drape, so a test can take one off and put
            // the other on.
            p += std::string(R"(, "folded": {"asset": "Assets/)") + colour + R"(.sprite"}, "cape": {"asset": "Assets/Cape.spritemesh"})";
            item(file, "BodyWear", guid, p.c_str(), "");
        };
        outfit("BlueOutfit.prefab.json", "outfit-blue", "Blue");
        outfit("GreenOutfit.prefab.json", "outfit-green", "Green");
        // Left open inside the component on purpose: the loop below adds one reference per part to
        // it while it gathers the children in a second string, and the two are joined at the end.
        std::string figure = R"({"object": {"id": 1, "name": "Mannequin", "transform": {"position": [0, 0, 0]},
            "components": [{"type": "Mannequin", "id": 2)";
        std::string kids;
        // Goes up by two per part, one id for the object and one for its renderer, and the
        // reference names the renderer. RSBlade is 10 with reference 11; the sixteenth part,
        // LFoot, is 40 with reference 41.
        int id = 10;
        for (const char* k : {"RSBlade", "RUHand", "RLHand", "RGlove", "LSBlade", "LUHand", "LLHand", "LGlove", "shirt", "lowerBody",
                              "RULeg", "RLLeg", "LULeg", "LLLeg", "RFoot", "LFoot"}) {
            figure += std::string(R"(, ")") + k + R"(": {"ref": )" + std::to_string(id + 1) + "}";
            kids += (kids.empty() ? "" : ", ") + Renderer(id, k, nullptr);
            id += 2;
        }
        figure += R"(}], "children": [)" + kids + "]}}";
        Write(b / "Assets/Common/Characters/Base/BodyWearable/Mannequin.prefab.json", figure);
    }

    std::string previousStreaming;
    std::string previousData;
};

} // namespace chartest
