#include "scene_support.h"

#include <cmath>

#include "core/scene/io_wrapper.h"
#include "core/scene/storage_seam.h"
#include "engine/content/scene_file.h"
#include "engine/core/time.h"

using namespace engine;
using namespace coretest;

namespace {

struct Release {
    std::string name;
    Vector3 position;
    int frame;
};
std::vector<Release>& Releases()
{
    static std::vector<Release> r;
    return r;
}

// A saved object with one key of its own; it drops into baskets or onto surfaces.
class Toy : public TestObject {
public:
    int state = 0;

    Toy() { filter = {ID::BASKET, ID::GROUNDSURFACE}; }
    JsonNode ToJSON(JsonNode node) override
    {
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
        filter = {};
    }
    bool OnHandleInteractee(IObject* o) override
    {
        o->SetParent(this);
        return true;
    }
    JsonNode ToJSON(JsonNode node) override
    {
        node = Toy::ToJSON(node);
        JsonNode children = JsonNode::Array();
        for (IObject* o : GetISystem()->GetImmediateIObjects(transform()))
            children.Add(o->ToJSON());
        node.Set("children", children);
        return node;
    }
    void FromJSON(JsonNode node) override
    {
        Toy::FromJSON(node);
        for (const JsonNode& item : node["children"].Children())
            if (IObject* o = GetISystem()->GenerateIObject(item)) {
                o->SetParent(this);
                o->FromJSON(item);
            }
    }
};

class TestPalette : public Component, public ICharacterPaletteLink {
public:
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
    void SaveObjectData(IObject* o) override { Journal().push_back("tab:record " + o->object()->name()); }
};

class TestStrip : public TestObject, public IObjectPaletteLink {
public:
    Vector3 camOffset;
    InteractiveSystem* boundTo = nullptr;
    void SwitchISystem(InteractiveSystem* h) override { boundTo = h; }
    Vector3 CamOffset() const override { return camOffset; }
};

Routine AwaitSceneLoaded(InteractiveSystem* host, JsonNode config, bool* done)
{
    co_await host->OnSceneLoaded(config);
    *done = true;
}

void ExpectNear(Vector3 a, Vector3 b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// Scenes with an in-memory storage folder and templates by guid.
class ArrangementTest : public SceneTest {
protected:
    ArrangementTest()
    {
        ComponentRegistry::Register<Toy>("Toy");
        ComponentRegistry::Register<Basket>("Basket");
        Releases().clear();
        StorageSeam::write = [this](const std::string& file, std::string_view text) {
            Journal().push_back("write " + file);
            files[file] = std::string(text);
            return true;
        };
        StorageSeam::read = [this](const std::string& file, const std::string& fallback) {
            reads.push_back(file);
            auto it = files.find(file);
            return it == files.end() ? fallback : it->second;
        };
        StorageSeam::loadObjectByGUID = [this](const std::string& guid) -> SceneObject* {
            ++lookups;
            auto it = templates.find(guid);
            return it == templates.end() ? nullptr : &it->second->Root();
        };
        MakeTemplate<Toy>("Cup", "cup", {0, 0, 0});
        MakeTemplate<Toy>("Ball", "ball", {4, 1, 0});
        MakeTemplate<Basket>("Basket", "basket", {0, 0, 0}, {2, 1});
    }
    ~ArrangementTest() override
    {
        StorageSeam::write = nullptr;
        StorageSeam::read = nullptr;
        StorageSeam::loadObjectByGUID = nullptr;
    }

    template <class T>
    void MakeTemplate(const std::string& name, const std::string& guid, Vector3 position, Vector2 size = {1, 1})
    {
        auto o = std::make_unique<SceneObject>(name);
        o->transform().SetLocalPosition(position);
        o->AddComponent<BoxCollider2D>()->SetSize(size);
        o->AddComponent<T>()->SetGUID(guid);
        templates[guid] = std::make_shared<Template>(std::move(o));
    }

    // The scene loader's await of the host's scene-loaded routine; true when it ended in time.
    bool LoadToEnd(JsonNode config, int maxFrames = 60)
    {
        bool done = false;
        host->StartCoroutine(AwaitSceneLoaded(host, config, &done));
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
        Transform* t = hostObject->transform().Find(name);
        return t ? t->object()->GetComponent<T>() : nullptr;
    }

    static JsonNode Config(const std::string& text) { return JsonNode::Parse(text).node; }

    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    std::map<std::string, std::shared_ptr<Template>> templates;
    int lookups = 0;
};

TEST_F(ArrangementTest, ASavedRoomIsRebuiltWithEveryObjectWhereItWasLeft)
{
    const JsonNode config = Config(R"({"sceneId": "room", "playMode": true})");
    BuildHost();
    auto* basket = Add<Basket>("Basket", {-3, -4, 0}, {2, 1});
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
    EXPECT_EQ(reads, (std::vector<std::string>{"room.json"}));

    // The child plays: the cup goes into the basket, the ball somewhere else on the floor.
    cup->SetPosition(basket->Position() + Vector3{0.2f, 0.1f, -1});
    cup->OnReleased();
    ASSERT_EQ(cup->Parent(), basket);
    ball->SetPosition({6, -1, 0});
    ball->OnReleased();
    const Vector3 basketAt = basket->Position(), cupAt = cup->Position(), ballAt = ball->Position();

    host->OnSceneUnload();
    ASSERT_TRUE(files.contains("room.json"));
    JsonNode saved = JsonNode::Parse(files["room.json"]).node;
    ASSERT_EQ(saved["items"].Count(), 2) << files["room.json"];
    EXPECT_EQ(saved["items"][0]["name"].AsString(), "Basket");
    EXPECT_EQ(saved["items"][0]["children"][0]["name"].AsString(), "Cup");
    EXPECT_EQ(saved["items"][1]["name"].AsString(), "Ball");

    // Entering again: a fresh scene holding none of them.
    world.DestroyImmediate(hostObject);
    BuildHost();
    Attach();
    Journal().clear();
    Releases().clear();
    ASSERT_TRUE(LoadToEnd(config));
    EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Basket", "Ball"}));
    auto* basket2 = Loose<Basket>("Basket");
    auto* ball2 = Loose<Toy>("Ball");
    ASSERT_TRUE(basket2 && ball2);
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
        EXPECT_TRUE(host->IsRegistered(o)) << o->object()->name();
        EXPECT_EQ(NotesOf(o->object()->name()).at(1), "InitInPlayMode") << o->object()->name();
    }

    // Each loose object is released when made, then once more after all exist: farthest first,
    // one a frame.
    std::vector<Release> last(Releases().end() - 2, Releases().end());
    EXPECT_EQ(last[0].name, "Ball") << "the ball lies farther back";
    EXPECT_EQ(last[1].name, "Basket");
    EXPECT_EQ(last[1].frame, last[0].frame + 1);
    EXPECT_EQ(std::count_if(Releases().begin(), Releases().end(), [](const Release& r) { return r.name == "Basket"; }), 2);
}

TEST_F(ArrangementTest, ItemsArePlacedAtTheirSavedPlaceAndUnknownOnesAreSkipped)
{
    files["attic.json"] = R"({"items": [
        {"guid": "", "name": "Nameless"},
        {"guid": "nope", "pos": [0, 0, 0]},
        {"guid": "cup", "pos": [1, 2, -3], "rot": [0, 0, 0, 1]},
        {"guid": "ball", "pos": [1e300, 0, 0], "rot": [0, 0, 0, 0]}]})";
    BuildHost();
    Attach();
    LogCapture log;
    ASSERT_TRUE(LoadToEnd(Config(R"({"sceneId": "attic"})")));
    EXPECT_TRUE(log.HasLine(" Not found \n JSON : {\"guid\":\"\",\"name\":\"Nameless\"}"));
    EXPECT_TRUE(log.HasLine("nope Not found \n JSON : {\"guid\":\"nope\",\"pos\":[0,0,0]}"));
    EXPECT_TRUE(log.HasLine("nope not found"));
    EXPECT_EQ(lookups, 3) << "an empty guid is not looked up";
    EXPECT_EQ(LooseObjects(), (std::vector<std::string>{"Cup", "Ball"}));

    // Made at its saved place; nothing takes it there, so the ground sets its depth.
    ASSERT_FALSE(Releases().empty());
    EXPECT_EQ(Releases()[0].name, "Cup");
    EXPECT_EQ(Releases()[0].position, (Vector3{1, 2, -3}));
    auto* cup = Loose<Toy>("Cup");
    EXPECT_EQ(cup->Position().x, 1);
    EXPECT_EQ(cup->Position().y, 2);
    EXPECT_FLOAT_EQ(cup->Position().z, ground->GetZOrder(cup->Bottom()));
    // A place the physics cannot take falls back to the template's.
    auto* ball = Loose<Toy>("Ball");
    EXPECT_EQ(ball->Position().x, 4);
    EXPECT_EQ(ball->transform().rotation(), Quaternion::Identity());
}

TEST_F(ArrangementTest, AFileThatIsNoArrangementIsLoggedAndReadAsEmpty)
{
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
    BuildHost();
    Attach();
    for (const Case& c : cases) {
        files["attic.json"] = c.text;
        LogCapture log;
        EXPECT_TRUE(LoadToEnd(Config(R"({"sceneId": "attic", "playMode": true})"))) << c.text << ": the load never ended";
        EXPECT_EQ(log.Count(std::string("attic.json: ") + c.logged), 1) << c.text;
        EXPECT_TRUE(log.Contains(R"(read as {"items":[]})")) << c.text;
        EXPECT_EQ(lookups, 0) << c.text;
    }
}

TEST_F(ArrangementTest, WithoutASceneIdNoArrangementIsWrittenOrRead)
{
    for (const char* config : {R"({"playMode": true})", R"({"sceneId": " \t ", "playMode": true})"}) {
        files.clear();
        reads.clear();
        BuildHost();
        Add<Toy>("Cup", {0, 0, 0})->SetGUID("cup");
        Attach();
        LogCapture log;
        ASSERT_TRUE(LoadToEnd(Config(config))) << config;
        host->OnSceneUnload();
        EXPECT_TRUE(files.empty()) << config << ": wrote " << (files.empty() ? "" : files.begin()->first);
        EXPECT_TRUE(reads.empty()) << config;
        EXPECT_TRUE(log.Contains("no scene id; the arrangement is not saved")) << config;
        world.DestroyImmediate(hostObject);
    }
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
    EXPECT_EQ(host->ExportJSON().ToString(), R"({"items":[]})");

    auto* group = Add<TestObject>("Shelf", {-4, 0, 0}, {3, 3});
    group->kind = ID::CHILDREN_SERIALIZER;
    group->SetGUID("shelf");
    Add<Toy>(group->object(), "Jar", {0, 1, 0})->SetGUID("jar");
    Add<Toy>(group->object(), "Pot", {1, 1, 0})->SetGUID("pot");
    Add<Toy>("Hidden", {3, 0, 0})->SetGUID("cup");
    Add<Toy>("Resting", {4, 0, 0})->SetGUID("cup");
    Add<Toy>("Ball", {5, 0, 0})->SetGUID("ball");
    Load();
    Loose<Toy>("Hidden")->object()->SetActive(false);
    Loose<Toy>("Resting")->SetEnabled(false);
    std::vector<std::string> names;
    for (const JsonNode& item : host->ExportJSON()["items"].Children())
        names.push_back(item["name"].AsString());
    EXPECT_EQ(names, (std::vector<std::string>{"Jar", "Pot", "Ball"}));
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
    host->gameplay.SetCharacterPalette(&tab, palette);
    EXPECT_EQ(host->gameplay.paletteObjects.size(), 1u);
    Journal().clear();

    host->OnSceneUnload();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"write park.json", "tab:record Kid"}));
    EXPECT_EQ(JsonNode::Parse(files["park.json"]).node["items"].Count(), 1) << "the palette keeps its characters";
}

TEST_F(ArrangementTest, CreateModeWritesNothing)
{
    BuildHost();
    Add<Toy>("Cup", {0, 0, 0})->SetGUID("cup");
    Add<Basket>("Basket", {3, 0, 0})->SetGUID("basket");
    Attach();
    ASSERT_TRUE(LoadToEnd(Config(R"({"sceneId": "SaveAllData 1", "createMode": true})")));
    host->OnSceneUnload();
    EXPECT_TRUE(files.empty());
}

TEST_F(ArrangementTest, TheModeHandlersLiftTheCameraByTheirPalette)
{
    // Play mode without a palette keeps the host's camera y; with one, the scroller's y plus its lift.
    BuildHost();
    Attach();
    Load(Config(R"({"playMode": true})"));
    host->cameraPosition.y = 3;
    world.Step();
    EXPECT_EQ(host->Camera()->transform().localPosition(), (Vector3{0, 3, -50}));
    auto* palette = Child(nullptr, "Palette", {0, 0, 0})->AddComponent<TestPalette>();
    palette->offset = 2;
    host->gameplay.SetCharacterPalette(nullptr, palette);
    EXPECT_TRUE(host->gameplay.paletteObjects.empty());
    world.Step();
    EXPECT_EQ(host->Camera()->transform().localPosition(), (Vector3{0, 2, -50}));
    EXPECT_GT(palette->updates, 0);

    // Create mode: the strip goes under the camera where it was, is bound, and lifts the camera.
    world.DestroyImmediate(hostObject);
    BuildHost();
    auto* strip = Add<TestStrip>("Strip", {1, -4, 0}, {8, 1});
    strip->camOffset = {0, 1.5f, 0};
    strip->isStatic = true;
    host->creator.palette = strip;
    Attach();
    Load(Config(R"({"createMode": true})"));
    EXPECT_EQ(strip->transform().parent(), &host->Camera()->transform());
    EXPECT_EQ(strip->Position(), (Vector3{1, -4, 0}));
    EXPECT_EQ(strip->boundTo, host);
    world.Step();
    EXPECT_EQ(host->Camera()->transform().localPosition(), (Vector3{0, 1.5f, -50}));
}

TEST_F(ArrangementTest, TheStripIsASceneSettingOfTheHost)
{
    ContentError error;
    auto room = SceneFile::ParseTemplate(R"({"object": {"id": 1, "name": "Host",
        "components": [{"type": "InteractiveSystem", "id": 2, "creator": {"palette": {"ref": 3}}}],
        "children": [{"id": 3, "name": "Strip", "components": [{"type": "IOWrapper", "id": 4}]}]}})",
                                         "room.json", &error);
    ASSERT_TRUE(room) << error.message;
    auto* copy = room->Root().GetComponent<InteractiveSystem>();
    ASSERT_NE(copy->creator.palette.Get(), nullptr);
    EXPECT_EQ(copy->creator.palette->object()->name(), "Strip");
    // A copy of the host points to its own strip.
    SceneObject* made = world.Instantiate(*room);
    auto* host2 = made->GetComponent<InteractiveSystem>();
    ASSERT_NE(host2->creator.palette.Get(), nullptr);
    EXPECT_EQ(host2->creator.palette->object()->parent(), made);
}

} // namespace
