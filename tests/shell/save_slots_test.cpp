// The save slots: slot and template buttons through the navigator, the load button's record, and
// the older slot store's round trip through the preferences.
#include "shell_fixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/stub.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "engine/content/resources.h"
#include "engine/core/registry.h"
#include "engine/physics/physics.h"
#include "shell/save_slots.h"

namespace shelltest {
namespace {

// A button template with one component of T (the click is called by the test).
template <class T>
std::shared_ptr<engine::Template> ButtonTemplate(const std::string& name)
{
    // The tree is never attached to the world. The template takes ownership of it and serves as
    // the pattern for the copies.
    auto root = std::make_unique<engine::SceneObject>(name);
    root->AddComponent<T>();
    return std::make_shared<engine::Template>(std::move(root));
}

// Fixture for the slot and template buttons, which pass their choice on through static values and
// then open a scene through the navigator.
class SlotTest : public ShellTest {
protected:
    SlotTest()
    {
        OpenRoot();
        AddLoader();
        // These statics keep their values from one test to the next. With -1 in both numbers, a
        // slot or template number seen later must have been set by a click; the cleared flag makes
        // the next template choice the first of a run.
        Globals::slotNumber = -1;
        Globals::TemplateSlotNumber = -1;
        TemplateButton::CameFromCreateMode = false;
    }

    // The copies of T below `parent`, in child order.
    template <class T>
    static std::vector<T*> Copies(engine::SceneObject* parent)
    {
        // Inactive ones are included because either canvas may be hidden when its copies are
        // collected.
        return parent->GetComponentsInChildren<T>(engine::Inactive::Include);
    }

    // A template button of that number, as the selection screen numbers its copies.
    TemplateButton* TemplateButtonNumbered(int n)
    {
        engine::SceneObject* o = world->CreateObjectIn(*scene, "Template " + std::to_string(n));
        // The clicks replace the active scene, and the button has to survive that to be clicked
        // again.
        world->DontDestroyOnLoad(o);
        auto* b = o->AddComponent<TemplateButton>();
        Frames(1);
        // Numbered only after the first frame, so nothing the component does at its start can
        // overwrite the number.
        b->myIndex = n;
        return b;
    }
};

// Button i stands in column i % 3 and row i / 3, with columns at x = -5, 0, 5 and rows at y = 1
// and -3. Button 4, for example, is in column 1 of row 1, at (0, -3). Three kinds of button from
// two screens share this layout.
TEST_F(SlotTest, SixCopiesMadeInOneFrameStandInTwoRowsNumberedInOrder)
{
    engine::SceneObject* screen = world->CreateObjectIn(*scene, "SelectionScreen");
    auto* slots = screen->AddComponent<SelectionScreen>();
    slots->createBtnPrefab = ButtonTemplate<CreateBtn>("CreateBtn");
    slots->loadBtnPrefab = ButtonTemplate<LoadBtn>("LoadBtn");
    slots->createCanvas = world->CreateObject("CreateCanvas", screen);
    slots->loadCanvas = world->CreateObject("LoadCanvas", screen);
    // Only the create canvas is scaled. Its copies must still stand at the same world positions
    // and keep a local scale of 1, so the placement may not depend on the parent's scale.
    slots->createCanvas->transform().SetLocalScale({0.01f, 0.01f, 1});
    engine::SceneObject* templates = world->CreateObjectIn(*scene, "TemplateSelection");
    auto* choice = templates->AddComponent<TemplateSelelction>();
    choice->templateButtonPrefab = ButtonTemplate<TemplateButton>("TemplateButton");
    choice->parentObj = world->CreateObject("Panel", templates);
    // The copies are made once frames run, so prefabs and parents are assigned before this.
    Frames(2);

    const std::vector<engine::Vector3> at = {{-5, 1, 0}, {0, 1, 0}, {5, 1, 0}, {-5, -3, 0}, {0, -3, 0}, {5, -3, 0}};
    auto creates = Copies<CreateBtn>(slots->createCanvas.Get());
    auto loads = Copies<LoadBtn>(slots->loadCanvas.Get());
    auto choices = Copies<TemplateButton>(choice->parentObj.Get());
    ASSERT_EQ(creates.size(), 6u);
    ASSERT_EQ(loads.size(), 6u);
    ASSERT_EQ(choices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        for (engine::Component* b : std::vector<engine::Component*>{creates[i], loads[i], choices[i]}) {
            EXPECT_NEAR(b->transform().position().x, at[i].x, 1e-4);
            EXPECT_NEAR(b->transform().position().y, at[i].y, 1e-4);
            EXPECT_EQ(b->transform().localScale(), (engine::Vector3{1, 1, 1}));
        }
        EXPECT_EQ(creates[i]->myIndex, i);
        EXPECT_EQ(loads[i]->myIndex, i);
        EXPECT_EQ(choices[i]->myIndex, i);
    }

    // Each call sets both canvases. Going there and back checks both calls, whichever canvas was
    // visible at first.
    slots->ShowLoadPanel();
    EXPECT_FALSE(slots->createCanvas->activeSelf());
    EXPECT_TRUE(slots->loadCanvas->activeSelf());
    slots->ShowCreatePanel();
    EXPECT_TRUE(slots->createCanvas->activeSelf());
    EXPECT_FALSE(slots->loadCanvas->activeSelf());
}

// The mode depends on CameFromCreateMode: a choice made while it is false opens in play mode and
// leaves it true, so the following one opens in create mode, until a load button clears it again.
TEST_F(SlotTest, TemplateChoicesOpenInPlayModeFirstThenCreateModeUntilALoad)
{
    engine::SceneObject* o = world->CreateObjectIn(*scene, "Slot 4");
    world->DontDestroyOnLoad(o);
    // Both buttons sit on one object and share number 4, so the load click in the last step leaves
    // the slot, and with it the expected sceneId, unchanged.
    auto* create = o->AddComponent<CreateBtn>();
    auto* load = o->AddComponent<LoadBtn>();
    Frames(1);
    create->myIndex = 4;
    load->myIndex = 4;
    TemplateButton* two = TemplateButtonNumbered(2);

    // The click records the slot before it opens the selection screen; the template button later
    // builds its sceneId from that number.
    create->OnCreateBtnClick();
    EXPECT_EQ(Globals::slotNumber, 4);
    EXPECT_EQ(Top(), (std::pair<std::string, std::string>{"TemplateSelectionScreen", "{}"}));
    RunUntilIdle();

    struct Step {
        const char* what;
        bool loadFirst;
        const char* config;
    };
    // The sceneId has a space before the slot number, unlike the preferences key of the same slot,
    // which is written without one, as in SaveAllData3. The two strings are not interchangeable.
    const Step steps[] = {
        {"first choice of the run", false, R"({"sceneId":"SaveAllData 4","playMode":true})"},
        {"second choice", false, R"({"sceneId":"SaveAllData 4","createMode":true})"},
        {"after a load button", true, R"({"sceneId":"SaveAllData 4","playMode":true})"},
    };
    // The steps share the static flag and build on each other, so their order is part of the test.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.loadFirst) {
            load->OnLoadBtnClick(); // an empty slot: loads nothing, but clears the flag
            RunUntilIdle();
        }
        two->OnTemplateBtnClick();
        EXPECT_EQ(Top(), (std::pair<std::string, std::string>{"Template2", s.config}));
        EXPECT_EQ(Globals::TemplateSlotNumber, 2);
        RunUntilIdle();
        // Goes back to the selection screen, so that the next step has to open Template2 afresh
        // instead of finding it still on top.
        Core::GameManager_2::LoadScene("TemplateSelectionScreen");
        RunUntilIdle();
    }
}

// The template number is the first element of the record's "template" array, so [5] opens
// Template5. Whatever the record holds, the click sets the slot number and clears the flag.
TEST_F(SlotTest, LoadButtonOpensTheRecordedTemplateOrNothing)
{
    engine::SceneObject* o = world->CreateObjectIn(*scene, "Slot 3");
    world->DontDestroyOnLoad(o);
    auto* load = o->AddComponent<LoadBtn>();
    Frames(1);
    load->myIndex = 3;

    struct Case {
        const char* what;
        const char* record; // null: none stored
        const char* scene;  // null: nothing loaded
    };
    // The first four cases break at different stages: no text, no template key, an element that is
    // not a number, and text that does not parse. All of them end in the same log line and no
    // load.
    const Case cases[] = {
        {"no record", nullptr, nullptr},
        {"a record without a template", R"({"items":[]})", nullptr},
        {"a template that is no number", R"({"template":["two"],"items":[]})", nullptr},
        {"a damaged record", R"({"template":[)", nullptr},
        {"template 5", R"({"template":[5],"items":[]})", "Template5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case stored, which the case without a record depends on.
        engine::Preferences::DeleteKey("SaveAllData3");
        if (c.record)
            engine::Preferences::SetString("SaveAllData3", c.record);
        // Set anew for each case, so finding it false afterwards can only be the work of this
        // click.
        TemplateButton::CameFromCreateMode = true;
        // An unchanged count shows that the navigator was not asked for anything.
        const int before = Core::GameManager_2::Instance()->HistoryCount();
        engine::LogCapture log;
        load->OnLoadBtnClick();
        EXPECT_EQ(Globals::slotNumber, 3);
        EXPECT_FALSE(TemplateButton::CameFromCreateMode);
        if (!c.scene) {
            EXPECT_EQ(Core::GameManager_2::Instance()->HistoryCount(), before);
            EXPECT_TRUE(log.Contains("names no template; nothing to load"));
            continue;
        }
        // Sent as the bare slot number, which the navigator keeps as an empty configuration: the
        // host finds no scene id or mode in it.
        EXPECT_EQ(Top(), (std::pair<std::string, std::string>{c.scene, "{}"}));
        RunUntilIdle();
        EXPECT_EQ(ActiveScene(), c.scene);
    }
}

// ---------------------------------------------------------------- the slot store

// A plain object for the store's files; notes its releases.
class SavedThing : public IObject {
public:
    // The list lives as long as the program, so StoreTest empties it before each test.
    static std::vector<std::string>& Released()
    {
        static std::vector<std::string> r;
        return r;
    }
    void Init() override { id = ID::SIMPLE; }
    // Notes the name held at the moment of release, so a copy has to be renamed before that for
    // its plain name to appear.
    void OnReleased() override { Released().push_back(object()->name()); }
};

// Holds one SavedThing, written into its own JSON and made again from it.
class SavedHolder : public SavedThing {
public:
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override
    {
        // The base writes the object's own entries, among them the name and pos that FromJSON
        // reads back for held things.
        node = IObject::ToJSON(node);
        engine::JsonNode held = engine::JsonNode::Array();
        // The search also returns the holder itself; without the check below, ToJSON would call
        // itself without end.
        for (IObject* o : GetComponentsInChildren<IObject>(engine::Inactive::Include))
            if (o != this)
                held.Add(o->ToJSON());
        node.Set("held", held);
        return node;
    }
    void FromJSON(engine::JsonNode node) override
    {
        // Restores only the held things. A name without a template is passed over, and the rest
        // still load.
        for (const engine::JsonNode& h : node["held"].Children())
            if (auto t = engine::Resources::Load<engine::Template>("Load/" + h["name"].AsString())) {
                engine::SceneObject* copy = engine::World::Current().Instantiate(*t, object());
                // The copy gets the saved name, under which its template can be found again after
                // the next save.
                copy->SetName(h["name"].AsString());
                // This is a world position, so it is set once the copy hangs below the holder.
                copy->transform().SetPosition(h["pos"].AsVector3());
            }
    }
};

// Fixture for the slot store. It writes three small templates into a folder of its own and makes
// that the content root, so what can be loaded is exactly Cup, Spoon and Jar.
class StoreTest : public ShellTest {
protected:
    StoreTest()
    {
        // These names must match the "type" entries of the written templates and be registered
        // before one is loaded, since a component is made from its type name.
        engine::ComponentRegistry::Register<SavedThing>("SavedThing");
        engine::ComponentRegistry::Register<SavedHolder>("SavedHolder");
        SavedThing::Released().clear();
        folder = dataDir / "content";
        std::filesystem::create_directories(folder / "Resources/Load");
        WriteTemplate("Cup", "SavedThing");
        WriteTemplate("Spoon", "SavedThing");
        WriteTemplate("Jar", "SavedHolder");
        engine::Resources::SetContentRoot(folder);
        // Slot 2 makes SaveAllData2 the preferences key, and template 3 is what the saved record
        // carries as [3].
        Globals::slotNumber = 2;
        Globals::TemplateSlotNumber = 3;

        hostObject = world->CreateObjectIn(*scene, "Host");
        hostObject->AddComponent<engine::BoxCollider2D>()->SetSize({40, 20});
        hostObject->AddComponent<InteractiveSystem>();
        objects = world->CreateObject("Objects", hostObject);
    }
    // The content root is shared by the whole program, so it goes back to the usual folder for the
    // tests that follow.
    ~StoreTest() override { engine::Resources::SetContentRoot(plugintest::ContentDir()); }

    void WriteTemplate(const std::string& name, const std::string& type)
    {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything reads it.
        std::ofstream(folder / "Resources/Load" / (name + ".json"))
            << R"({"object": {"id": 1, "name": ")" << name << R"(", "components": [{"type": "BoxCollider2D", "id": 2, "size": [1, 1]}, {"type": ")"
            << type << R"(", "id": 3}]}})";
    }

    IObject* Place(const std::string& name, engine::Vector3 at, engine::SceneObject* parent = nullptr)
    {
        // Cuts the name at the first bracket, so "Cup(Clone)" loads Load/Cup; without a bracket
        // find returns npos and the whole name is used. The template is not checked for null, so
        // the name must be one that the fixture wrote.
        auto t = engine::Resources::Load<engine::Template>("Load/" + name.substr(0, name.find('(')));
        engine::SceneObject* o = world->Instantiate(*t, parent ? parent : objects);
        o->SetName(name);
        o->transform().SetPosition(at);
        return o->GetComponent<IObject>();
    }

    // The store loads its slot in its first frame, so scene is set here, and any record a test
    // wants loaded must be in the preferences before that frame.
    SaveState* Store()
    {
        engine::SceneObject* o = world->CreateObject("SaveState", hostObject);
        auto* store = o->AddComponent<SaveState>();
        store->scene = objects;
        return store;
    }

    std::vector<std::string> NamesBelow(engine::SceneObject* parent) const
    {
        std::vector<std::string> out;
        // Walks all levels, parents before children, so a held thing is listed right after its
        // holder.
        for (IObject* o : parent->GetComponentsInChildren<IObject>(engine::Inactive::Include))
            out.push_back(o->object()->name());
        return out;
    }

    std::filesystem::path folder;
    engine::SceneObject* hostObject = nullptr;
    // The parent of everything saved. A test that destroys and remakes it must also point the
    // store's scene at the new one.
    engine::SceneObject* objects = nullptr;
};

// Release goes by depth: Jar at z 8, Spoon at 7, Cup at 5. The spoon takes its turn among the
// others although it was stored inside the jar.
TEST_F(StoreTest, RoundTripKeepsEachObjectOnceAndReleasesFarthestFirst)
{
    Place("Cup(Clone)", {1, 2, 5});
    IObject* jar = Place("Jar", {-2, 0, 8});
    Place("Spoon", {-2, 0.5f, 7}, jar->object());
    // The strip's row is no part of the slot.
    engine::SceneObject* contents = world->CreateObject("Contents", objects);
    // If this row were saved, a second Cup would turn up in the names below.
    Place("Cup", {0, -4, 0}, contents);
    SaveState* store = Store();
    Frames(1); // its first frame loads the empty slot
    EXPECT_EQ(SavedThing::Released().size(), 0u);

    engine::LogCapture log;
    store->SaveAll();
    EXPECT_TRUE(log.HasLine("----------Save Complete-------------- "));
    engine::JsonParseResult saved = engine::JsonNode::Parse(engine::Preferences::GetString("SaveAllData2"));
    ASSERT_TRUE(saved.ok);
    // json_Simple holds the same record that went into the preferences.
    EXPECT_EQ(saved.node.ToString(), store->json_Simple);
    EXPECT_EQ(saved.node["template"].ToString(), "[3]");
    std::vector<std::string> names;
    for (const engine::JsonNode& item : saved.node["items"].Children())
        names.push_back(item["name"].AsString());
    // The suffix is saved as it stands and dropped on loading: the copy made below is called plain
    // Cup.
    EXPECT_EQ(names, (std::vector<std::string>{"Cup(Clone)", "Jar"})) << "the held spoon is the jar's";

    // Destroyed at once, so whatever is found after the load can only come from the record.
    // Pointers such as jar are not valid past this point.
    world->DestroyImmediate(objects);
    objects = world->CreateObject("Objects", hostObject);
    store->scene = objects;
    store->LoadAll();
    EXPECT_TRUE(log.HasLine("----------Load Complete--------------"));
    EXPECT_EQ(NamesBelow(objects), (std::vector<std::string>{"Cup", "Jar", "Spoon"}));
    IObject* cup = objects->GetComponentInChildren<IObject>();
    EXPECT_EQ(cup->transform().position(), (engine::Vector3{1, 2, 5}));
    EXPECT_EQ(SavedThing::Released(), (std::vector<std::string>{"Jar", "Spoon", "Cup"}));

    // Saved and loaded again: still one of each.
    store->SaveAll();
    world->DestroyImmediate(objects);
    objects = world->CreateObject("Objects", hostObject);
    store->scene = objects;
    // This record was written from loaded objects, so a spoon saved both inside the jar and as an
    // item of its own would show up twice here.
    store->LoadAll();
    EXPECT_EQ(NamesBelow(objects), (std::vector<std::string>{"Cup", "Jar", "Spoon"}));
}

TEST_F(StoreTest, AnUnknownOrUnplaceableItemIsSkippedOrPlacedAndTheRestLoad)
{
    // Four items give two objects. Anvil has no template and the last item has no name, so both
    // are dropped. Spoon is kept although its position is a text, a null and 1e39, which is beyond
    // the range of a float (about 3.4e38). Anvil comes first, which shows that a failure does not
    // end the load.
    engine::Preferences::SetString(
        "SaveAllData2",
        R"({"template":[3],"items":[{"name":"Anvil","pos":[0,0,0]},{"name":"Cup","pos":[1,1,1]},{"name":"Spoon","pos":["x",null,1e39]},{"pos":[2,2,2]}]})");
    engine::LogCapture log;
    SaveState* store = Store();
    Frames(1);
    EXPECT_EQ(NamesBelow(objects), (std::vector<std::string>{"Cup", "Spoon"}));
    EXPECT_TRUE(log.Contains("no template \"Load/Anvil\""));
    // Only finiteness is required: the test leaves open which value replaces an unusable
    // coordinate.
    for (IObject* o : objects->GetComponentsInChildren<IObject>())
        for (float v : {o->transform().position().x, o->transform().position().y, o->transform().position().z})
            EXPECT_TRUE(std::isfinite(v)) << o->object()->name();
    EXPECT_TRUE(log.Contains("Load Complete"));
    (void)store;
}

TEST_F(StoreTest, TheCreatorPanelIsTheLastMadeAndShowsTheSelectedScaleOnlyWhileItsSliderShows)
{
    auto* first = world->CreateObjectIn(*scene, "Panel 1")->AddComponent<MorvaneCreator>();
    auto* panel = world->CreateObjectIn(*scene, "Panel 2")->AddComponent<MorvaneCreator>();
    // The newer panel takes over as soon as it is added, with no frame in between; GameManager, in
    // contrast, keeps its first.
    EXPECT_EQ(MorvaneCreator::Instance(), panel);
    EXPECT_NE(MorvaneCreator::Instance(), first);
    engine::SceneObject* s = world->CreateObject("Size", panel->object());
    auto* slider = s->AddComponent<engine::Slider>();
    // The range is widened before a value arrives, so that a scale of 2 lies inside it.
    slider->minValue = 0;
    slider->maxValue = 5;
    panel->sizeSlider = slider;
    IObject* cup = Place("Cup", {0, 0, 0});
    // The z scale differs from the other two, so a slider reading of 2 cannot have come from z.
    cup->SetLocalScale({2, 2, 1});

    // With the slider hidden the selection is still taken, but the value stays at 0.
    s->SetActive(false);
    panel->setSelectObject(cup);
    EXPECT_EQ(panel->selectedObject.Get(), cup);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    s->SetActive(true);
    // Selecting the object that is already selected is not skipped: it brings the slider, now
    // visible, up to the scale.
    panel->setSelectObject(cup);
    EXPECT_FLOAT_EQ(slider->value(), 2);
}

} // namespace
} // namespace shelltest
