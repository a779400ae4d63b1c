/*
 * Checks how the loose objects of a scene are written to a file when it is left and built again
 * when it is entered, using real files in a temporary folder and a small bundle of templates.
 * Toys, baskets and dresses write themselves to JSON and read themselves back, while small palette
 * doubles note what the host asks of them. A visit runs from BuildHost and Attach through
 * LoadToEnd to OnSceneUnload; destroying the host before the next visit means that later knowledge
 * has to come from the file. Releases() and Journal() are shared lists, so tests clear them before
 * the part they measure.
 */
#include "scene_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <unistd.h>

#include "core/framework/asset_loader.h"
#include "core/framework/custom_asset_manager.h"
#include "core/framework/game_manager_2.h"
#include "core/framework/scene_links.h"
#include "core/framework/storage_manager.h"
#include "core/scene/io_wrapper.h"
#include "engine/content/asset_bundle.h"
#include "engine/content/scene_file.h"
#include "engine/core/time.h"
#include "engine/io/files.h"

using namespace engine;
using namespace coretest;

namespace {

// One drop: who was let go, where it was at that moment and in which frame. The frame lets a test
// check that drops are spread out over time.
struct Release {
    std::string name;
    Vector3 position;
    int frame;
};
// A static inside the function outlives each test, so the fixture's constructor empties it.
std::vector<Release>& Releases()
{
    static std::vector<Release> r;
    return r;
}

// A saved object with one key of its own; it drops into baskets or onto surfaces.
class Toy : public TestObject {
public:
    int state = 0;

    // Names the kinds of receiver a toy looks for on release, which is why the cup can land in a
    // basket and the ball on the floor.
    Toy() { filter = {ID::BASKET, ID::GROUNDSURFACE}; }
    JsonNode ToJSON(JsonNode node) override
    {
        // The base may answer with no node for an object that is not to be saved; the state is
        // added only when there is one, so such an object stays unsaved.
        node = IObject::ToJSON(node);
        if (node)
            node.Set("state", state);
        return node;
    }
    void FromJSON(JsonNode node) override
    {
        IObject::FromJSON(node);
        state = node["state"].AsInt();
        Note(*this, "read");
    }
    void OnReleased() override
    {
        // Noted before the base handles the drop, because handling can change the position: a toy
        // let go at z = -3 is given its depth by the ground.
        Releases().push_back({object()->name(), Position(), Time::frameCount()});
        TestObject::OnReleased();
    }
};

// A receiver that saves what it holds and re-creates it from its own item, as containers do.
class Basket : public Toy {
public:
    Basket()
    {
        kind = ID::BASKET;
        // Clears what the Toy constructor has just set, so a basket does not go looking for
        // another basket.
        filter = {};
    }
    bool OnHandleInteractee(IObject* o) override
    {
        // Takes anything and leaves it where it lies; the test compares the cup's place in the
        // basket with its place after the rebuild.
        o->SetParent(this);
        return true;
    }
    JsonNode ToJSON(JsonNode node) override
    {
        node = Toy::ToJSON(node);
        JsonNode children = JsonNode::Array();
        // Asks the host for the direct children only. Deeper ones are written by their own parent,
        // so a basket in a basket nests in the file as it does in the scene.
        for (IObject* o : GetISystem()->GetImmediateIObjects(transform()))
            children.Add(o->ToJSON());
        node.Set("children", children);
        return node;
    }
    void FromJSON(JsonNode node) override
    {
        Toy::FromJSON(node);
        // An item whose template cannot be found gives null and is skipped, and the other children
        // are still made.
        for (const JsonNode& item : node["children"].Children())
            if (IObject* o = GetISystem()->GenerateIObject(item)) {
                // The parent comes before the item's own reading, so what the entry sets is
                // applied last and inside the basket.
                o->SetParent(this);
                o->FromJSON(item);
            }
    }
};

// An outfit-like object: a customised copy of a template, with a look of its own.
class Dress : public Toy, public ICustomizable {
public:
    // Starts as "plain", so any other value in a test must have come from stored data.
    std::string look = "plain";
    // Pairs the template's guid with a fixed guid for the customised copy and the data to store
    // under it.
    CustomizableData GetCustomizableData() override { return {PrefabGuid(), "BodyWear/1", JsonNode::Object().Set("look", look)}; }
    // Data without the key keeps the present look, as the current value is passed as the default.
    void SetCustomizableData(const std::string&, JsonNode data) override { look = data["look"].AsString(look); }
};

class TestPalette : public Component, public ICharacterPaletteLink {
public:
    // The lift for the camera, set by the test; the counter beside it shows that the host keeps
    // the palette's positions up to date.
    float offset = 0;
    int updates = 0;
    void UpdatePositions() override { ++updates; }
    float CamOffsetY() const override { return offset; }
};

// The palette's record of one scene: places its characters and notes what it is asked to record.
class TestTab : public ISystemTabLink {
public:
    std::vector<Ref<IObject>> characters;
    std::vector<Ref<IObject>> ApplyPlacement() override
    {
        Journal().push_back("tab:place");
        return characters;
    }
    void SaveObjectData(IObject* o) override
    {
        // Tests for the file at the moment of the call, so the note itself proves which of the two
        // came first.
        Journal().push_back("tab:record " + o->object()->name() + (arrangementWritten() ? " after the file" : " before the file"));
    }
    // Has to be set before SaveObjectData is called: calling an empty std::function throws.
    std::function<bool()> arrangementWritten;
};

class TestStrip : public TestObject, public IObjectPaletteLink {
public:
    Vector3 camOffset;
    // Remembers the host the strip was given, so that a test can see it was bound.
    InteractiveSystem* boundTo = nullptr;
    void SwitchISystem(InteractiveSystem* h) override { boundTo = h; }
    Vector3 CamOffset() const override { return camOffset; }
};

Routine AwaitSceneLoaded(InteractiveSystem* host, JsonNode config, bool* done)
{
    // Awaiting the host's routine means the flag is set once the whole load has ended, not when it
    // was started.
    co_await host->OnSceneLoaded(config);
    *done = true;
}

// The label tells which object was off when several are compared in a row.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Scenes with a data folder of their own (its storage folder holds the arrangement files) and a
// bundle "room" of templates by guid.
class ArrangementTest : public SceneTest {
protected:
    ArrangementTest()
    {
        // Templates name their component types as text, so the types must be registered under
        // these names before a bundle is read.
        ComponentRegistry::Register<Toy>("Toy");
        ComponentRegistry::Register<Basket>("Basket");
        ComponentRegistry::Register<Dress>("Dress");
        Releases().clear();
        ResetMissingLogs();
        static int counter = 0;
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart, so no test sees another's files.
        folder = std::filesystem::temp_directory_path() /
                 ("plimbo-arrangement-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(folder);
        // Kept for the destructor: these paths are global and the tests after this one need the
        // old ones back.
        previousData = Files::PersistentDataPath();
        previousStreaming = Files::StreamingAssetsPath();
        Files::SetPersistentDataPath((folder / "data").string());
        Files::SetStreamingAssetsPath((folder / "streaming").string());
        // The storage locations depend on the paths just changed and have to be worked out anew.
        StorageManager::ResetLocations();

        PutTemplate("Cup", "Toy", "cup", {0, 0, 0});
        // The ball's template has a place of its own, (4, 1, 0), which the test of impossible
        // positions recognises as the fallback.
        PutTemplate("Ball", "Toy", "ball", {4, 1, 0});
        PutTemplate("Basket", "Basket", "basket", {0, 0, 0}, {2, 1});
        PutTemplate("Dress", "Dress", "dress", {0, 0, 0});
        // These guids must match the ones inside the templates, as an arrangement finds its
        // objects through them.
        Put("streaming/room/room.json", R"({"guids": {"cup": "Assets/Cup.prefab", "ball": "Assets/Ball.prefab",
                                                      "basket": "Assets/Basket.prefab", "dress": "Assets/Dress.prefab"}})");
        SceneObject* builder = world.CreateObject("SceneBuilder");
        // The loader must outlive scene changes; without it no guid could be resolved on a later
        // visit.
        world.DontDestroyOnLoad(builder);
        auto* loader = builder->AddComponent<AssetLoader>();
        loader->requiredAssetBundles = {"room"};
        // Runs after the files are written, since the bundle is read from the folder they were put
        // in.
        loader->Init();
        builder->AddComponent<CustomAssetManager>();
    }
    ~ArrangementTest() override
    {
        AssetBundle::UnloadAllAssetBundles(true);
        Files::SetPersistentDataPath(previousData);
        Files::SetStreamingAssetsPath(previousStreaming);
        StorageManager::ResetLocations();
        // With an error code the removal reports a failure instead of throwing, which would end
        // the process from inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void Put(const std::string& relative, const std::string& text) const
    {
        auto file = folder / relative;
        // Opening a stream does not create folders, so they are made first.
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps the text byte for byte, which matters where a damaged file is compared
        // with its copy. The temporary stream is closed at the end of the line, so the file is
        // complete on return.
        std::ofstream(file, std::ios::binary) << text;
    }
    void PutTemplate(const std::string& name, const std::string& type, const std::string& guid, Vector3 at,
                     Vector2 size = {1, 1}) const
    {
        JsonNode o = JsonNode::Object();
        o.Set("id", 1);
        o.Set("name", name);
        o.Set("transform", JsonNode::Object().Set("position", JsonNode::FromVector(at)));
        // The ids only need to differ within one template. The box gives the object its size,
        // which the drop needs for its lower edge.
        JsonNode box = JsonNode::Object().Set("type", "BoxCollider2D").Set("id", 2).Set("size", JsonNode::FromVector(size));
        JsonNode object = JsonNode::Object().Set("type", type).Set("id", 3).Set("prefabGuid", guid);
        o.Set("components", JsonNode::Array().Add(box).Add(object));
        Put("streaming/room/Assets/" + name + ".prefab.json", JsonNode::Object().Set("object", o).ToString());
    }
    // An arrangement file in the storage folder.
    void PutArrangement(const std::string& file, const std::string& text) const { Put("data/Storage/" + file, text); }
    std::optional<std::string> Arrangement(const std::string& file) const
    {
        // Gives no value for a file that does not exist, so a test can tell that apart from an
        // empty file.
        return Files::ReadText((folder / "data/Storage" / file).string());
    }
    bool StorageIsEmpty() const
    {
        std::error_code ec;
        auto storage = folder / "data/Storage";
        // A folder that was never created counts as empty too.
        return !std::filesystem::exists(storage, ec) || std::filesystem::is_empty(storage, ec);
    }

    // The scene loader's await of the host's scene-loaded routine; true when it ended in time.
    bool LoadToEnd(JsonNode config, int maxFrames = 60)
    {
        bool done = false;
        host->StartCoroutine(AwaitSceneLoaded(host, config, &done));
        // The limit turns a load that never ends into a failed assertion instead of a test that
        // hangs.
        for (int i = 0; i < maxFrames && !done; ++i)
            world.Step();
        return done;
    }

    // The names of the host's direct draggable objects, the scroller left out.
    std::vector<std::string> LooseObjects()
    {
        std::vector<std::string> out;
        for (IObject* o : host->GetImmediateIObjects(hostObject->transform()))
            if (o != host->ScrollingListner())
                out.push_back(o->object()->name());
        return out;
    }
    template <class T>
    T* Loose(const std::string& name)
    {
        // An unknown name gives null, which callers that expect the object assert against.
        Transform* t = hostObject->transform().Find(name);
        return t ? t->object()->GetComponent<T>() : nullptr;
    }

    static JsonNode Config(const std::string& text) { return JsonNode::Parse(text).node; }

    std::filesystem::path folder;
    std::string previousData;
    std::string previousStreaming;
};

TEST_F(ArrangementTest, ASavedRoomIsRebuiltWithEveryObjectWhereItWasLeft)
{
    const JsonNode config = Config(R"({"sceneId": "room", "playMode": true})");
    BuildHost();
    auto* basket = Add<Basket>("Basket", {-3, -4, 0}, {2, 1});
    // The guid ties an object to its template. Without one it could not be made again, and so it
    // is not saved.
    basket->SetGUID("basket");
    auto* cup = Add<Toy>("Cup", {5, -3, 0});
    cup->SetGUID("cup");
    cup->state = 2;
    auto* ball = Add<Toy>("Ball", {2, -2, 0});
    ball->SetGUID("ball");
    ball->state = 7;
    auto* kid = Add<TestObject>("Kid", {0, -2, 0});
    kid->SetGUID("kid");
    kid->kind = ID::CHARACTER;
    Add<TestObject>("Lamp", {-6, -2, 0}); // placed by the scene: no template guid
    Attach();
    ASSERT_TRUE(LoadToEnd(config));
    EXPECT_FALSE(Arrangement("room.json")) << "a first visit finds no file and writes none";

    // The child plays: the cup goes into the basket, the ball somewhere else on the floor.
    cup->SetPosition(basket->Position() + Vector3{0.2f, 0.1f, -1});
    cup->OnReleased();
    ASSERT_EQ(cup->Parent(), basket);
    ball->SetPosition({6, -1, 0});
    ball->OnReleased();
    // Read after both releases, since dropping an object can still change where it lies.
    const Vector3 basketAt = basket->Position(), cupAt = cup->Position(), ballAt = ball->Position();

    host->OnSceneUnload();
    std::optional<std::string> text = Arrangement("room.json");
    ASSERT_TRUE(text);
    JsonNode saved = JsonNode::Parse(*text).node;
    // Five objects stood in the room, but two items are written: the cup is inside the basket's
    // entry, the kid is a character and the lamp has no guid.
    ASSERT_EQ(saved["items"].Count(), 2) << *text;
    EXPECT_EQ(saved["items"][0]["name"].AsString(), "Basket");
    EXPECT_EQ(saved["items"][0]["children"][0]["name"].AsString(), "Cup");
    EXPECT_EQ(saved["items"][1]["name"].AsString(), "Ball");

    // Entering again: a fresh scene holding none of them, through the navigator, whose back button
    // shows once the arrangement is back.
    world.DestroyImmediate(hostObject);
    BuildHost();
    Attach();
    SceneObject* back = world.CreateObject("Back");
    // Hidden beforehand, so that finding it active after the load shows the navigator switched it
    // on.
    back->SetActive(false);
    Core::GameManager_2::Instance()->backButton = back;
    // The first visit left notes and releases under the same names; they must not count for the
    // second.
    Journal().clear();
    Releases().clear();
    ASSERT_TRUE(LoadToEnd(config));
    EXPECT_TRUE(back->activeSelf());
    EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Basket", "Ball"}));
    auto* basket2 = Loose<Basket>("Basket");
    auto* ball2 = Loose<Toy>("Ball");
    ASSERT_TRUE(basket2 && ball2);
    // Looked up below the basket and not in the scene, so a cup lying loose beside it would fail.
    Transform* cupPlace = basket2->transform().Find("Cup");
    ASSERT_NE(cupPlace, nullptr) << "the cup is back in the basket";
    auto* cup2 = cupPlace->object()->GetComponent<Toy>();
    EXPECT_EQ(cup2->Parent(), basket2);
    ExpectNear(basket2->Position(), basketAt, "basket");
    ExpectNear(cup2->Position(), cupAt, "cup");
    ExpectNear(ball2->Position(), ballAt, "ball");
    EXPECT_EQ(cup2->state, 2);
    EXPECT_EQ(ball2->state, 7);
    for (IObject* o : std::initializer_list<IObject*>{basket2, cup2, ball2}) {
        EXPECT_EQ(o->GetISystem(), host);
        // The cup inside the basket has to be known to the host just like the two loose objects,
        // or it could not be played with.
        EXPECT_TRUE(host->IsRegistered(o)) << o->object()->name();
        EXPECT_EQ(NotesOf(o->object()->name()).at(1), "InitInPlayMode") << o->object()->name();
    }

    // Each loose object is released when made, then once more after all exist: farthest first,
    // one a frame.
    std::vector<Release> last(Releases().end() - 2, Releases().end());
    EXPECT_EQ(last[0].name, "Ball") << "the ball lies farther back";
    EXPECT_EQ(last[1].name, "Basket");
    // Exactly one frame apart: the second round lets go of one object at a time.
    EXPECT_EQ(last[1].frame, last[0].frame + 1);
    // Twice for the basket: once when it was made and once in the final round.
    EXPECT_EQ(std::count_if(Releases().begin(), Releases().end(), [](const Release& r) { return r.name == "Basket"; }), 2);
}

TEST_F(ArrangementTest, ItemsArePlacedAtTheirSavedPlaceAndUnknownOnesAreSkipped)
{
    PutArrangement("attic.json", R"({"items": [
        {"guid": "", "name": "Nameless"},
        {"guid": "nope", "pos": [0, 0, 0]},
        {"guid": "cup", "pos": [1, 2, -3], "rot": [0, 0, 0, 1]},
        {"guid": "ball", "pos": [1e300, 0, 0], "rot": [0, 0, 0, 0]}]})");
    BuildHost();
    Attach();
    // Starts before the load, because the messages about the first two items come while the file
    // is being read.
    LogCapture log;
    ASSERT_TRUE(LoadToEnd(Config(R"({"sceneId": "attic"})")));
    EXPECT_TRUE(log.HasLine(" Not found \n JSON : {\"guid\":\"\",\"name\":\"Nameless\"}"));
    EXPECT_TRUE(log.HasLine("nope Not found \n JSON : {\"guid\":\"nope\",\"pos\":[0,0,0]}"));
    EXPECT_TRUE(log.HasLine("nope not found"));
    // Two bad items stand ahead of the good ones and do not stop them; those that were built keep
    // the order of the file.
    EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Cup", "Ball"}));

    // Made at its saved place; nothing takes it there, so the ground sets its depth.
    ASSERT_FALSE(Releases().empty());
    EXPECT_EQ(Releases()[0].name, "Cup");
    // The release sees the saved place in full, with z = -3. Afterwards x and y are unchanged and
    // only the depth is the ground's.
    EXPECT_EQ(Releases()[0].position, (Vector3{1, 2, -3}));
    auto* cup = Loose<Toy>("Cup");
    EXPECT_EQ(cup->Position().x, 1);
    EXPECT_EQ(cup->Position().y, 2);
    EXPECT_FLOAT_EQ(cup->Position().z, ground->GetZOrder(cup->Bottom()));
    // A place the physics cannot take falls back to the template's.
    auto* ball = Loose<Toy>("Ball");
    // 1e300 does not fit a float, whose largest value is about 3.4e38, so the template's x of 4 is
    // used.
    EXPECT_EQ(ball->Position().x, 4);
    // Four zeros are not a rotation, and the object ends up unturned.
    EXPECT_EQ(ball->transform().rotation(), Quaternion::Identity());
}

TEST_F(ArrangementTest, ACustomisedObjectIsTheInstanceItsStoreMakes)
{
    // The customised object has a file of its own that names the template it is built from; the
    // arrangement below refers only to that file.
    Put("data/Storage/BodyWear/1", R"({"look": "dotted", "PrefabGuid": "dress"})");
    PutArrangement("attic.json", R"({"items": [{"guid": "BodyWear/1", "pos": [2, 1, 0]}]})");
    BuildHost();
    Attach();
    int before = 0;
    // Counted once the empty scene is ready, so the difference after the load is what the item
    // added.
    world.ForEachLiveObject([&](SceneObject&) { ++before; });
    ASSERT_TRUE(LoadToEnd(Config(R"({"sceneId": "attic"})")));
    EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Dress"}));
    auto* dress = Loose<Dress>("Dress");
    ASSERT_NE(dress, nullptr);
    // The template alone would give "plain", so the stored data was applied.
    EXPECT_EQ(dress->look, "dotted");
    EXPECT_EQ(dress->Position().x, 2);
    EXPECT_TRUE(host->IsRegistered(dress));
    int after = 0;
    world.ForEachLiveObject([&](SceneObject&) { ++after; });
    // Making an instance from the store and then copying it once more would leave more than these
    // three objects.
    EXPECT_EQ(after - before, 3) << "one dress (with its two sensing colliders), no second copy";
}

TEST_F(ArrangementTest, ADamagedFileIsMovedAsideAndTheShippedArrangementEnteredInstead)
{
    // The cases fail at two levels: text that does not parse, and valid JSON whose "items" is
    // absent or of another type. An array at the root counts as the second kind.
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"items": [{"guid": "cup"})", "not JSON"},
        {"", "not JSON"},
        {R"({"items": {"0": {"guid": "cup"}}})", R"("items" is not an array)"},
        {R"({"items": "cup"})", R"("items" is not an array)"},
        {R"([{"guid": "cup"}])", R"("items" is not an array)"},
        {"{}", R"("items" is not an array)"},
    };
    const JsonNode config = Config(R"({"sceneId": "attic", "playMode": true})");
    const std::string saved = (folder / "data").string() + "/Storage/attic.json";
    // A different source with the same name: its cup appearing in the scene shows which file was
    // used.
    Put("streaming/Storage/attic.json", R"({"items": [{"guid": "cup", "pos": [1, 2, 0]}]})");
    // Runs on through the cases, because the copies set aside earlier stay and each new one takes
    // the next free number.
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutArrangement("attic.json", c.text);
        BuildHost();
        Attach();
        LogCapture log;
        // Damage must not hold up the load: the routine still has to end within the frame limit.
        ASSERT_TRUE(LoadToEnd(config)) << "the load never ended";
        const std::string aside = "attic.json.corrupt-" + std::to_string(++copies);
        // Exactly one message per file, so the damaged text is not read and reported again.
        EXPECT_EQ(log.Count(saved + ": " + c.logged), 1);
        EXPECT_TRUE(log.Contains("moved aside to " + saved + ".corrupt-" + std::to_string(copies)));
        EXPECT_EQ(Arrangement(aside), c.text) << "kept as it was, beside it";
        EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Cup"})) << "the shipped first arrangement";
        world.DestroyImmediate(hostObject);
    }

    // Leaving writes the room under the name; the copies stay.
    BuildHost();
    Attach();
    // The last damaged file has been moved away, so this visit starts from the shipped arrangement
    // too, and leaving then writes a fresh file under the normal name.
    ASSERT_TRUE(LoadToEnd(config));
    host->OnSceneUnload();
    EXPECT_EQ(JsonNode::Parse(Arrangement("attic.json").value_or("")).node["items"][0]["guid"].AsString(), "cup");
    EXPECT_TRUE(Arrangement("attic.json.corrupt-1"));
    world.DestroyImmediate(hostObject);

    // A damaged shipped file cannot be moved: it is named with its folder and read as empty.
    const std::string shipped = (folder / "streaming").string() + "/Storage/attic.json";
    // Now both files are broken. The stored one is set aside as number 7, after the six cases; the
    // shipped one stays and the scene opens empty.
    Put("streaming/Storage/attic.json", "{");
    PutArrangement("attic.json", "{");
    BuildHost();
    Attach();
    LogCapture log;
    ASSERT_TRUE(LoadToEnd(config));
    EXPECT_TRUE(Arrangement("attic.json.corrupt-" + std::to_string(copies + 1)));
    EXPECT_EQ(log.Count(shipped + ": not JSON"), 1);
    EXPECT_TRUE(log.Contains(R"(read as {"items":[]})"));
    EXPECT_TRUE(LooseObjects().empty());
}

TEST_F(ArrangementTest, ItemsWhoseTemplateIsMissingThisTimeAreWrittenBackUnchanged)
{
    // A teapot whose bundle did not open this run, with keys and children of its own.
    const std::string teapot = R"({"guid":"teapot","pos":[3,0,0],"state":5,"children":[{"guid":"lid"}]})";
    PutArrangement("attic.json", R"({"items": [{"guid": "cup", "pos": [1, 2, 0]}, )" + teapot +
                                     R"(, {"guid": "", "name": "Nameless"}]})");
    const JsonNode config = Config(R"({"sceneId": "attic", "playMode": true})");
    BuildHost();
    Attach();
    ASSERT_TRUE(LoadToEnd(config));
    EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Cup"}));
    ASSERT_EQ(host->UnbuiltItems().size(), 1u) << "an item without a guid can never be built and is not kept";
    host->OnSceneUnload();
    JsonNode saved = JsonNode::Parse(Arrangement("attic.json").value_or("")).node;
    ASSERT_EQ(saved["items"].Count(), 2);
    EXPECT_EQ(saved["items"][0]["guid"].AsString(), "cup");
    // Compared as text, so every key, its order and the child inside must come back unchanged.
    EXPECT_EQ(saved["items"][1].ToString(), teapot);

    // Still there after a second visit that cannot build it either.
    world.DestroyImmediate(hostObject);
    BuildHost();
    Attach();
    // The entry now comes from a file the host itself has written; it must survive that as well
    // and not just the first visit.
    ASSERT_TRUE(LoadToEnd(config));
    host->OnSceneUnload();
    saved = JsonNode::Parse(Arrangement("attic.json").value_or("")).node;
    ASSERT_EQ(saved["items"].Count(), 2);
    EXPECT_EQ(saved["items"][1].ToString(), teapot);
}

TEST_F(ArrangementTest, WithoutASceneIdNoArrangementIsWrittenOrRead)
{
    // The file a blank id would name, shared by every scene without one.
    const std::string shared = R"({"items":[{"guid":"ball","pos":[0,0,0]}]})";
    // The file name is the scene id followed by ".json", so an empty id leaves just the extension.
    PutArrangement(".json", shared);
    // One config has no id and the other has one made of blanks, where \t is JSON's escape for a
    // tab. Both count as no id.
    for (const char* config : {R"({"playMode": true})", R"({"sceneId": " \t ", "playMode": true})"}) {
        BuildHost();
        // The scene holds a cup and the shared file a ball, so a ball in the list would show that
        // the file had been read.
        Add<Toy>("Cup", {0, 0, 0})->SetGUID("cup");
        Attach();
        LogCapture log;
        ASSERT_TRUE(LoadToEnd(Config(config))) << config;
        EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Cup"})) << config << ": read the shared file";
        host->OnSceneUnload();
        // The scene does hold something that could be saved, so the unchanged text shows that
        // nothing was written over it.
        EXPECT_EQ(Arrangement(".json"), shared) << config;
        EXPECT_TRUE(log.Contains("no scene id; the arrangement is not saved")) << config;
        world.DestroyImmediate(hostObject);
    }
    std::error_code ec;
    // The one entry left is the shared file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "data/Storage", ec), {}), 1) << "no other file written";
}

TEST_F(ArrangementTest, WhatIsSavedOfTheObjectsUnderTheHost)
{
    BuildHost();
    auto* kid = Add<TestObject>("Kid", {0, 0, 0});
    kid->SetGUID("kid");
    kid->kind = ID::CHARACTER;
    Add<TestObject>("Lamp", {2, 0, 0});
    Attach();
    Load();
    // A character and an object without a guid are both passed over; the list is still written,
    // only empty.
    EXPECT_EQ(host->ExportJSON().ToString(), R"({"items":[]})");

    auto* group = Add<TestObject>("Shelf", {-4, 0, 0}, {3, 3});
    // An object of this kind is not written itself. Its children take its place in the list, so
    // the jar and the pot appear at the top level and there is no entry for the shelf.
    group->kind = ID::CHILDREN_SERIALIZER;
    group->SetGUID("shelf");
    Add<Toy>(group->object(), "Jar", {0, 1, 0})->SetGUID("jar");
    Add<Toy>(group->object(), "Pot", {1, 1, 0})->SetGUID("pot");
    Add<Toy>("Hidden", {3, 0, 0})->SetGUID("cup");
    Add<Toy>("Resting", {4, 0, 0})->SetGUID("cup");
    Add<Toy>("Ball", {5, 0, 0})->SetGUID("ball");
    // Run again so that the objects added since the first load are taken in as well.
    Load();
    // Switched off after loading: an inactive object and a disabled component are two different
    // states, and both keep an object out of the file.
    Loose<Toy>("Hidden")->object()->SetActive(false);
    Loose<Toy>("Resting")->SetEnabled(false);
    std::vector<std::string> names;
    for (const JsonNode& item : host->ExportJSON()["items"].Children())
        names.push_back(item["name"].AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Jar", "Pot", "Ball"}));

    // The walk remembers what it found between saves; what changed since is seen all the same.
    Loose<Toy>("Resting")->SetEnabled(true);
    Toy* first = Loose<Toy>("Ball");
    // A second toy on the same object, with its own guid. Once the first is destroyed the object's
    // name is unchanged but the guid must be the new one's, so a remembered pointer would show up.
    first->object()->AddComponent<Toy>()->SetGUID("ball2");
    world.Destroy(first); // the object stays, with its second toy
    // Destroy takes effect with the frame, so the component has to be given a step to go.
    world.Step();
    std::vector<std::string> saved;
    for (const JsonNode& item : host->ExportJSON()["items"].Children())
        saved.push_back(item["name"].AsString() + ":" + item["guid"].AsString());
    // "Hidden" is still inactive and stays out, while "Resting" is back in its place before the
    // ball.
    EXPECT_EQ(saved, (std::vector<std::string>{"Jar:jar", "Pot:pot", "Resting:cup", "Ball:ball2"}));
}

TEST_F(ArrangementTest, LeavingAPlaySceneWritesTheFileBeforeThePaletteRecordsItsCharacters)
{
    BuildHost();
    Add<Toy>("Cup", {0, 0, 0})->SetGUID("cup");
    auto* kid = Add<TestObject>("Kid", {3, 0, 0});
    kid->SetGUID("kid");
    kid->kind = ID::CHARACTER;
    auto* palette = Child(nullptr, "Palette", {0, 0, 0})->AddComponent<TestPalette>();
    Attach();
    ASSERT_TRUE(LoadToEnd(Config(R"({"sceneId": "park", "playMode": true})")));
    TestTab tab;
    tab.characters = {kid};
    // Answers from the disk and not from a flag, so it turns true only when the file is really
    // there.
    tab.arrangementWritten = [this] { return Arrangement("park.json").has_value(); };
    host->gameplay.SetCharacterPalette(&tab, palette);
    // The tab's characters became the palette's objects when it was bound.
    EXPECT_EQ(host->gameplay.paletteObjects.size(), 1u);
    // Binding the tab has already added a note about placing; only what leaving does should
    // remain.
    Journal().clear();

    host->OnSceneUnload();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"tab:record Kid after the file"}));
    EXPECT_EQ(JsonNode::Parse(Arrangement("park.json").value_or("")).node["items"].Count(), 1) << "the palette keeps its characters";
}

TEST_F(ArrangementTest, CreateModeWritesNothing)
{
    BuildHost();
    Add<Toy>("Cup", {0, 0, 0})->SetGUID("cup");
    Add<Basket>("Basket", {3, 0, 0})->SetGUID("basket");
    Attach();
    // The scene has an id and two objects that play mode would save, so the empty folder can come
    // only from create mode.
    ASSERT_TRUE(LoadToEnd(Config(R"({"sceneId": "SaveAllData 1", "createMode": true})")));
    host->OnSceneUnload();
    EXPECT_TRUE(StorageIsEmpty());
}

TEST_F(ArrangementTest, TheModeHandlersLiftTheCameraByTheirPalette)
{
    // Play mode without a palette keeps the host's camera y; with one, the scroller's y plus its lift.
    // x is the scroller's own (the camera starts at the scene's left limit), so only y and z count.
    auto cameraYZ = [&] {
        // Local to the camera's parent and read anew at each call, as the camera moves while the
        // world steps.
        Vector3 p = host->Camera()->transform().localPosition();
        return Vector2{p.y, p.z};
    };
    BuildHost();
    Attach();
    Load(Config(R"({"playMode": true})"));
    // Far enough from the palette's lift of 2 to tell them apart: with a palette the y becomes 0 +
    // 2, not 3 + 2.
    host->cameraPosition.y = 3;
    world.Step();
    EXPECT_EQ(cameraYZ(), (Vector2{3, -50}));
    auto* palette = Child(nullptr, "Palette", {0, 0, 0})->AddComponent<TestPalette>();
    palette->offset = 2;
    host->gameplay.SetCharacterPalette(nullptr, palette);
    // A palette can be bound without a tab; it then has no characters but still lifts the camera.
    EXPECT_TRUE(host->gameplay.paletteObjects.empty());
    world.Step();
    EXPECT_EQ(cameraYZ(), (Vector2{2, -50}));
    EXPECT_GT(palette->updates, 0);

    // Create mode: the strip goes under the camera where it was, is bound, and lifts the camera.
    world.DestroyImmediate(hostObject);
    BuildHost();
    auto* strip = Add<TestStrip>("Strip", {1, -4, 0}, {8, 1});
    strip->camOffset = {0, 1.5f, 0};
    strip->isStatic = true;
    // Set before loading, because the load is what puts the strip under the camera and binds it.
    host->creator.palette = strip;
    Attach();
    Load(Config(R"({"createMode": true})"));
    EXPECT_EQ(strip->transform().parent(), &host->Camera()->transform());
    // The world position is unchanged although the parent is new, so the strip does not jump on
    // the screen.
    EXPECT_EQ(strip->Position(), (Vector3{1, -4, 0}));
    EXPECT_EQ(strip->boundTo, host);
    world.Step();
    // The strip's own lift of 1.5 is now the camera's y, in the same way as the palette's in play
    // mode.
    EXPECT_EQ(cameraYZ(), (Vector2{1.5f, -50}));
}

TEST_F(ArrangementTest, TheStripIsASceneSettingOfTheHost)
{
    ContentError error;
    // The setting refers to id 3, which is the child defined further down, so the link can only be
    // made once the whole template has been read.
    auto room = SceneFile::ParseTemplate(R"({"object": {"id": 1, "name": "Host",
        "components": [{"type": "InteractiveSystem", "id": 2, "creator": {"palette": {"ref": 3}}}],
        "children": [{"id": 3, "name": "Strip", "components": [{"type": "IOWrapper", "id": 4}]}]}})",
                                         "room.json", &error);
    ASSERT_TRUE(room) << error.message;
    auto* copy = room->root().GetComponent<InteractiveSystem>();
    // Checked on the template first, so that a link lost while reading is told apart from one lost
    // while copying.
    ASSERT_NE(copy->creator.palette.Get(), nullptr);
    EXPECT_EQ(copy->creator.palette->object()->name(), "Strip");
    // A copy of the host points to its own strip.
    SceneObject* made = world.Instantiate(*room);
    auto* host2 = made->GetComponent<InteractiveSystem>();
    ASSERT_NE(host2->creator.palette.Get(), nullptr);
    // The parent shows whose strip it is: a link carried over unchanged would still lead to the
    // template's child.
    EXPECT_EQ(host2->creator.palette->object()->parent(), made);
}

} // namespace
