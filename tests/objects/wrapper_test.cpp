// The wrapper: furniture that saves its parts by index (the "dresser" of the test bundle: a table
// top, a knob with nothing to save, a shelf board).
#include "objects_support.h"

using Core::Entities::IETableTop;
using engine::JsonNode;
using engine::Vector3;
using namespace objectstest;

namespace {

// Each test builds a host, attaches it and then works on a wrapper. Part finds the wrapper's parts
// by child name, and Drop lets cups go onto them, so the tests can compare what a part holds with
// what the wrapper saves and reads back.
class WrapperTest : public ObjectsTest {
protected:
    // A dresser made from its template at (0, 3): its top spans y 3.5 to 4.5, its board 2 to 3.
    IOWrapper* MakeDresser()
    {
        auto* dresser = dynamic_cast<IOWrapper*>(Make("dresser", {0, 3, 0}));
        EXPECT_NE(dresser, nullptr);
        return dresser;
    }
    // Gives null when the wrapper has no child of that name. ObjectsOn is handed the dereferenced
    // result, so the names used have to match the template's.
    template <class T>
    T* Part(IOWrapper& w, const std::string& name)
    {
        engine::Transform* t = w.transform().Find(name);
        return t ? t->object()->GetComponent<T>() : nullptr;
    }
    // A cup from the bundle let go at `at`.
    IObject* Drop(Vector3 at)
    {
        // The cup is made 12 to the right of its target at y 6, so at x 11 for a target x of -1,
        // and is moved before OnReleased because the release is judged by where the cup is then.
        IObject* cup = Make("cup", {at.x + 12, 6, 0});
        cup->SetPosition(at);
        cup->OnReleased();
        return cup;
    }
    // Counts child transforms, so a cup counts once it is parented to the part. A part that had
    // children of its own would upset the expected numbers.
    static int ObjectsOn(IEntity& e) { return e.transform().childCount(); }
};

TEST_F(WrapperTest, AWrapperMadeWithoutANodeGivesItsPartsItsHost)
{
    BuildHost();
    Attach();
    Enter();
    IOWrapper* dresser = MakeDresser();
    ASSERT_NE(dresser, nullptr);
    // An assertion that stops the test, because the lines below index entries 0 to 2.
    ASSERT_EQ(dresser->entities.size(), 3u);
    auto* top = Part<IETableTop>(*dresser, "Top");
    auto* knob = Part<TestEntity>(*dresser, "Knob");
    auto* board = Part<IEShelf>(*dresser, "Board");
    // The order of the entries matters as much as their number: saving and reading pair nodes with
    // parts by this index.
    EXPECT_EQ(dresser->entities[0].Get(), top);
    EXPECT_EQ(dresser->entities[1].Get(), knob);
    EXPECT_EQ(dresser->entities[2].Get(), board);
    for (IEntity* part : {static_cast<IEntity*>(top), static_cast<IEntity*>(knob), static_cast<IEntity*>(board)}) {
        EXPECT_EQ(part->GetISystem(), host) << part->object()->name();
        EXPECT_TRUE(host->IsRegistered(part)) << part->object()->name();
    }
    // A height of 4.2 lies in the top's span and 2.5 in the board's, so each cup has one part to
    // land on.
    EXPECT_EQ(Drop({-1, 4.2f, 0})->Parent(), top) << "the top takes what is put on it";
    EXPECT_EQ(Drop({1, 2.5f, 0})->Parent(), board);
}

TEST_F(WrapperTest, PartsAreSavedByIndexAndReadBackByIndex)
{
    BuildHost();
    Attach();
    Enter();
    IOWrapper* dresser = MakeDresser();
    ASSERT_NE(dresser, nullptr);
    Drop({-1, 4.2f, 0});
    Drop({1, 2.5f, 0});
    Drop({-1, 2.5f, 0});
    Settle(40);

    // Capturing starts before ToJSON, so the lines logged during the save are seen.
    engine::LogCapture log;
    JsonNode saved = dresser->ToJSON();
    EXPECT_EQ(saved["guid"].AsString(), "dresser");
    JsonNode children = saved["children"];
    ASSERT_EQ(children.Count(), 3) << saved.ToString();
    EXPECT_EQ(children[0]["name"].AsString(), "Top");
    EXPECT_EQ(children[0]["children"].Count(), 1);
    EXPECT_TRUE(children[1].IsNull()) << "the knob keeps its place with a null";
    EXPECT_EQ(children[2]["name"].AsString(), "Board");
    EXPECT_EQ(children[2]["children"].Count(), 2);
    EXPECT_TRUE(log.HasLine("Calling Knob ToJSON()"));
    EXPECT_TRUE(log.HasLine("Top ToJSON()"));

    // The first dresser goes before the second is made at the same spot, so the counts below can
    // come only from the saved node.
    world.DestroyImmediate(dresser->object());
    IOWrapper* again = MakeDresser();
    ASSERT_NE(again, nullptr);
    again->FromJSON(saved);
    EXPECT_EQ(ObjectsOn(*Part<IETableTop>(*again, "Top")), 1);
    EXPECT_EQ(ObjectsOn(*Part<IEShelf>(*again, "Board")), 2);

    // Entries go by index: the board's node read into the first part would put its cups on the top.
    world.DestroyImmediate(again->object());
    IOWrapper* third = MakeDresser();
    ASSERT_NE(third, nullptr);
    // Index 2, the board's, gets the top's node with its one cup, and index 3 has no part.
    // Matching by name would give the board 2 cups, and reading both nodes into it would give 3.
    JsonNode swapped = JsonNode::Object().Set("children", JsonNode::Array().Add(JsonNode::Null()).Add(JsonNode::Null()).Add(children[0]).Add(children[2]));
    third->FromJSON(swapped);
    EXPECT_EQ(ObjectsOn(*Part<IETableTop>(*third, "Top")), 0);
    EXPECT_EQ(ObjectsOn(*Part<IEShelf>(*third, "Board")), 1) << "the top's node went to the board; the fourth entry is ignored";

    // Fewer entries than parts leave the rest as they are.
    third->FromJSON(JsonNode::Object().Set("children", JsonNode::Array().Add(children[0])));
    // The single entry fills index 0. The board at index 2 is not reached and keeps the one cup it
    // got from the read before.
    EXPECT_EQ(ObjectsOn(*Part<IETableTop>(*third, "Top")), 1);
    EXPECT_EQ(ObjectsOn(*Part<IEShelf>(*third, "Board")), 1);
}

TEST_F(WrapperTest, InPlayModeOnlyThePartsReactAndInCreateModeTheWholeIsDragged)
{
    struct Case {
        const char* config;
        bool play;
    };
    for (const Case& c : {Case{R"({"playMode": true})", true}, Case{R"({"createMode": true})", false}}) {
        SCOPED_TRACE(c.config);
        BuildHost();
        auto* wrapper = Add<IOWrapper>("Bench", {0, 3, 0}, {4, 2});
        Add<TestEntity>(wrapper->object(), "Seat", {-1, 0, 0});
        auto* hidden = Add<TestEntity>(wrapper->object(), "Hidden", {0, 0, 0});
        // One part is switched off by its object and the other by its component, both before the
        // host is attached and loaded, so neither may appear among the entries.
        hidden->object()->SetActive(false);
        auto* off = Add<TestEntity>(wrapper->object(), "Off", {1, 0, 0});
        off->SetEnabled(false);
        Attach();
        Load(JsonNode::Parse(c.config).node);
        world.Step();
        ASSERT_EQ(wrapper->entities.size(), 1u) << "only the active, enabled parts";
        EXPECT_EQ(wrapper->entities[0]->object()->name(), "Seat");
        EXPECT_EQ(wrapper->isPlayMode, c.play);
        EXPECT_EQ(wrapper->IsStatic(), c.play);
        // Comparing with the negated flag lets one line check both modes: the wrapper is touchable
        // in create mode and absent in play mode.
        EXPECT_EQ(host->TouchColliders().contains(wrapper->GetTouchableInstanceID()), !c.play);
        IObject* held = Down(0, {1.5f, 3.5f});
        EXPECT_EQ(held == wrapper, !c.play);
        Up(0, {1.5f, 3.5f});
        // Both rounds share one world, so the host is removed before the next BuildHost.
        world.DestroyImmediate(hostObject);
    }
}

} // namespace
