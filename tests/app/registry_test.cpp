// The one registration list of every component type, read as a whole: field tables that a subclass
// inherits, and the compile-time refusal of tables a subclass cannot use.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/framework/sound_manager.h"
#include "core/scene/icombo_system.h"
#include "core/scene/ie_main_ground.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_scrolling_object.h"
#include "engine/content/scene_file.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace {

// A host of its own kind, as the character creator's is: it adds nothing to the table.
class CreatorHost : public InteractiveSystem {};

// The shapes the registry must tell apart at compile time.
struct FixedTable : engine::Component {
    int a = 0;
    static void Describe(engine::Fields<FixedTable>& f) { f.Field("a", &FixedTable::a); }
};
// Inherits a Describe that accepts only Fields<FixedTable>, so a Fields<BelowFixedTable> has no
// overload to go to.
struct BelowFixedTable : FixedTable {};
struct TemplateTable : engine::Component {
    int a = 0;
    // T is the class being registered, not necessarily this one: for BelowTemplateTable the same
    // body is instantiated with Fields<BelowTemplateTable>, which is how a subclass gets the field
    // without repeating it.
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("a", &TemplateTable::a);
    }
};
struct BelowTemplateTable : TemplateTable {};
struct OtherTemplateTable { // a mixin with saved fields of its own
    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }
};
// Name lookup finds a Describe in both bases and prefers neither, so an unqualified use through
// this class does not compile.
struct BelowTwoTables : TemplateTable, OtherTemplateTable {};
struct NoTable : engine::Component {};

namespace rd = engine::registry_detail;
// FixedDescribe has to hold on the base as well as the subclass, so the mistake shows up even
// before anyone derives from the class.
static_assert(rd::FixedDescribe<FixedTable> && rd::FixedDescribe<BelowFixedTable>,
              "a table for one class is refused, on the class and on every subclass");
static_assert(!rd::FixedDescribe<TemplateTable> && !rd::FixedDescribe<BelowTemplateTable> &&
              !rd::FixedDescribe<NoTable>);
static_assert(engine::Describable<BelowTemplateTable>, "a subclass without a table of its own inherits its base's");
// Both halves matter: Describable alone is false for a class with no table too, and SeesDescribe
// is what tells the ambiguous case from that one.
static_assert(!engine::Describable<BelowTwoTables> && rd::SeesDescribe<BelowTwoTables>,
              "two bases' tables are ambiguous: refused, not silently empty");
static_assert(!rd::SeesDescribe<NoTable>, "a class without any table is accepted");

class RegistryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this registration runs before every test
    // body, and the lookups by name there depend on it.
    RegistryTest()
    {
        RegisterAllComponents();
        engine::ComponentRegistry::Register<CreatorHost>("CreatorHost");
    }
    engine::World world;
};

TEST_F(RegistryTest, EveryEntityListsItsBaseFields)
{
    int entities = 0;
    // Walks whatever is registered, so a newly added entity type is checked without touching this
    // test.
    for (const engine::ComponentType& t : engine::ComponentRegistry::All()) {
        SCOPED_TRACE(t.name);
        // A type without a factory cannot be instantiated, and the check below needs an instance.
        if (!t.create)
            continue;
        // The cast needs a live object to tell whether the type derives from IEntity; the instance
        // is dropped at the end of each pass.
        std::unique_ptr<engine::Component> c = t.create();
        if (!dynamic_cast<IEntity*>(c.get()))
            continue;
        ++entities;
        EXPECT_NE(t.FindField("prefabGuid"), nullptr);
        EXPECT_NE(t.FindField("id"), nullptr);
    }
    // Without a lower bound the test would pass even if the cast matched nothing and no field was
    // ever looked up.
    EXPECT_GT(entities, 10) << "the walk met the scene core's entities";
}

TEST_F(RegistryTest, AHostSubclassKeepsTheHostFields)
{
    const engine::ComponentType* hostType = engine::ComponentRegistry::Find("InteractiveSystem");
    const engine::ComponentType* subType = engine::ComponentRegistry::Find("CreatorHost");
    ASSERT_NE(hostType, nullptr);
    ASSERT_NE(subType, nullptr);
    std::vector<std::string> hostFields, subFields;
    for (const auto& f : hostType->fields)
        hostFields.push_back(f.name);
    for (const auto& f : subType->fields)
        subFields.push_back(f.name);
    // Vector equality compares order as well as names, so a reordered, missing or extra field
    // fails.
    EXPECT_EQ(subFields, hostFields);

    // Scene file, copy and dump all go through the same table.
    const char* text = R"({"objects": [{"id": 1, "name": "Creator",
        "components": [{"type": "CreatorHost", "id": 2, "mainGround": {"ref": 4}}],
        "children": [{"id": 3, "name": "Ground", "components": [{"type": "IEMainGround", "id": 4}]}]}]})";
    // The host's mainGround names id 4, a component that appears later in the text, on a child
    // object, so the reference can only be resolved once that child has been read.
    engine::SceneFileContent file = engine::SceneFile::Parse(text, "creator.json");
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(file.problems, 0);
    ASSERT_EQ(file.roots.size(), 1u);
    engine::SceneObject& root = *file.roots[0];
    auto* host = root.GetComponent<CreatorHost>();
    auto* ground = root.GetComponentInChildren<IEMainGround>(engine::Inactive::Include);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(host->mainGround.Get(), ground);

    // The clone is owned here by the unique_ptr, while the original stays owned by file.roots;
    // both are alive when their references are compared.
    std::unique_ptr<engine::SceneObject> copy = world.CloneDetached(root);
    auto* copiedHost = copy->GetComponent<CreatorHost>();
    auto* copiedGround = copy->GetComponentInChildren<IEMainGround>(engine::Inactive::Include);
    ASSERT_NE(copiedHost, nullptr);
    EXPECT_EQ(copiedHost->mainGround.Get(), copiedGround) << "the copy's reference points into the copy";

    // Looked up on the subclass's type, so the write below shows that the inherited entry works on
    // a CreatorHost instance.
    const engine::FieldInfo* dumped = subType->FindField("mainGround");
    ASSERT_NE(dumped, nullptr);
    // The object's own id: IEntity answers GetInstanceID with its collider's.
    const engine::Object& groundObject = *ground;
    EXPECT_EQ(dumped->write(*host).ToString(), "{\"ref\":" + std::to_string(groundObject.GetInstanceID()) + "}");
}

} // namespace
