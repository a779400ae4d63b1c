/*
 * Checks the way from JSON text to live objects: scene files, templates, the resource cache and
 * the build list. Text is parsed into detached roots first, and hooks run when those roots join a
 * world; a test component called Holder writes to a shared journal at that moment, which shows
 * both the order of creation and whether references were already set. Problems inside a readable
 * file are logged and skipped with defaults kept, while a file that cannot be read as a whole
 * gives an error and no objects. Assets named in fields go through Resources, so most results can
 * be checked by pointer equality with the cache.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/build.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/register/register_engine.h"
#include "support/temp_content.h"

using namespace engine;

namespace {

// Filled by the creation hooks below in the order they run, and cleared before each test. An empty
// journal means that no hook has run.
std::vector<std::string> journal;

// An asset kind for which the engine's own set-up has no loader; one test registers a loader for
// it.
class Blob : public Asset {
public:
    explicit Blob(std::string b) : bytes(std::move(b)) {}
    std::string bytes;
};

// Carries one field of each kind the tests need: plain values, references to objects, components
// and transforms, a list, and assets. The defaults "none" and 7 differ from the values in the
// JSON, so a skipped field can be told from one that was read.
class Holder : public Component {
public:
    std::string label = "none";
    int count = 7;
    Vector3 offset;
    Ref<SceneObject> target;
    Ref<Holder> peer;
    Ref<Transform> place;
    std::vector<Ref<SceneObject>> list;
    std::shared_ptr<TextAsset> note;
    std::shared_ptr<Template> prefab;
    std::shared_ptr<Blob> blob;

    // Ties the key used in a file to the member. A member left out here would be reported as an
    // unknown field.
    template <class T>
    static void Describe(Fields<T>& f)
    {
        f.Field("label", &Holder::label)
            .Field("count", &Holder::count)
            .Field("offset", &Holder::offset)
            .Field("target", &Holder::target)
            .Field("peer", &Holder::peer)
            .Field("place", &Holder::place)
            .Field("list", &Holder::list)
            .Field("note", &Holder::note)
            .Field("prefab", &Holder::prefab)
            .Field("blob", &Holder::blob);
    }
    // Creation runs after every reference of the file is set: record what this one sees.
    void OnCreated() override
    {
        // Writes "null" for an unset target, so an entry such as "a->B" proves that the reference
        // was in place when the hook ran.
        journal.push_back(label + "->" + (target ? target->name() : std::string("null")));
    }
};

// The world belongs to the test, but the cache and the content root are static. The cache is
// therefore emptied before and after, or assets from another temporary folder could answer for the
// same path.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal.clear();
        RegisterEngineComponents();
        // The name given here is the one the JSON uses as "type".
        ComponentRegistry::Register<Holder>("Holder");
        Resources::SetContentRoot(content.path());
        Resources::ClearCache();
        scene = &world.CreateScene("Test");
    }
    void TearDown() override { Resources::ClearCache(); }

    // Parses and attaches, as a scene load does.
    std::vector<SceneObject*> Load(const std::string& text, const std::string& file = "t.json")
    {
        SceneFileContent c = SceneFile::Parse(text, file);
        EXPECT_FALSE(c.error) << (c.error ? c.error->Text() : "");
        // The plain pointers are collected before the roots are handed over. Moving the owners
        // does not move the objects, so these stay valid while the world keeps them.
        std::vector<SceneObject*> roots;
        for (auto& r : c.roots)
            roots.push_back(r.get());
        // Creation hooks run in this call and not during parsing.
        world.AttachRoots(*scene, std::move(c.roots));
        return roots;
    }

    TempContent content;
    World world;
    Scene* scene = nullptr;
};

TEST_F(ContentTest, ReferencesResolveForwardAndBackwardBeforeAnyHookRuns)
{
    // Both directions occur: component 2 points forward to 3 and 6, component 6 points back to 1
    // and 2. Ids are shared between objects and components.
    auto roots = Load(R"({"objects": [
      {"id": 1, "name": "A", "components": [
        {"type": "Holder", "id": 2, "label": "a", "target": {"ref": 3}, "peer": {"ref": 6}, "place": {"ref": 3}}]},
      {"id": 3, "name": "B", "children": [
        {"id": 5, "name": "C", "components": [
          {"type": "Holder", "id": 6, "label": "c", "target": {"ref": 1}, "peer": {"ref": 2},
           "list": [{"ref": 5}, {"ref": 1}, null]}]}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    SceneObject* a = roots[0];
    SceneObject* b = roots[1];
    SceneObject* c = b->transform().Find("C")->object();
    auto* ha = a->GetComponent<Holder>();
    auto* hc = c->GetComponent<Holder>();
    EXPECT_EQ(ha->target.Get(), b);
    EXPECT_EQ(ha->peer.Get(), hc);
    EXPECT_EQ(ha->place.Get(), &b->transform()); // an object id given for a transform takes its transform
    EXPECT_EQ(hc->target.Get(), a);
    EXPECT_EQ(hc->peer.Get(), ha);
    // A null entry keeps its place in the list and is not dropped.
    ASSERT_EQ(hc->list.size(), 3u);
    EXPECT_EQ(hc->list[0].Get(), c);
    EXPECT_EQ(hc->list[1].Get(), a);
    EXPECT_EQ(hc->list[2].Get(), nullptr);
    // File order, and each hook saw its reference set even when it pointed forward.
    EXPECT_EQ(journal, (std::vector<std::string>{"a->B", "c->A"}));
}

TEST_F(ContentTest, ObjectValuesTransformsAndFlags)
{
    LogCapture log;
    auto roots = Load(R"({"objects": [
      {"name": "P", "tag": "Player", "layer": "Layer_8",
       "transform": {"position": [1, 2, 3], "euler": [0, 0, 90], "scale": [2, 2, 1]},
       "components": [{"type": "Holder", "enabled": false, "label": "off", "offset": [1, 2]}],
       "children": [{"name": "Q", "layer": 9, "active": false, "transform": {"position": [1, 0, 0]}}]},
      {"name": "R", "transform": {"rotation": [0, 0, 2, 0]}}]})");
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    SceneObject* p = roots[0];
    SceneObject* q = p->children()[0].get();
    EXPECT_EQ(p->tag(), "Player");
    // A layer may be given by name or by number; the child below uses 9 directly.
    EXPECT_EQ(p->layer(), 8);
    EXPECT_EQ(q->layer(), 9);
    EXPECT_FALSE(q->activeSelf());
    // The child's own flag already makes it inactive, although its parent is active.
    EXPECT_FALSE(q->activeInHierarchy());
    EXPECT_NEAR(p->transform().eulerAngles().z, 90.f, 1e-3f);
    // The child's local (1, 0, 0) turned by 90 degrees and doubled.
    Vector3 qp = q->transform().position();
    // Scaling (1, 0, 0) by 2 gives (2, 0, 0), turning it 90 degrees about z gives (0, 2, 0), and
    // adding the parent's (1, 2, 3) gives (1, 4, 3).
    EXPECT_NEAR(qp.x, 1.f, 1e-4f);
    EXPECT_NEAR(qp.y, 4.f, 1e-4f);
    EXPECT_NEAR(qp.z, 3.f, 1e-4f);
    auto* h = p->GetComponent<Holder>();
    EXPECT_FALSE(h->enabled());
    // The file gives two numbers for three components; the missing z stays 0.
    EXPECT_EQ(h->offset, (Vector3{1, 2, 0}));
    // A file rotation is normalised: a stored one need not be of unit length.
    EXPECT_NEAR(roots[1]->transform().rotation().z, 1.f, 1e-6f);
    EXPECT_EQ(journal, (std::vector<std::string>{"off->null"})); // created, though disabled
}

TEST_F(ContentTest, EachProblemIsLoggedOnceWithFileAndPathAndSkipped)
{
    // An empty fragment means that the input is accepted and nothing may be logged.
    struct Case {
        const char* name;
        const char* component; // the child's components
        const char* fragment;
        std::function<void(SceneObject& child)> check;
    };
    // Fetches the child's first Holder. In the cases with two components the faulty one is
    // skipped, so the Holder is found regardless.
    auto holder = [](SceneObject& o) { return o.GetComponent<Holder>(); };
    // The point of each case is what survives. A fault in one field leaves the fields beside it
    // readable, and a vector is taken whole or not at all: [5, "x", 6] leaves the offset at zero
    // instead of setting x to 5.
    const Case cases[] = {
        {"unknown type", R"({"type": "Nope"}, {"type": "Holder", "count": 3})", R"(unknown component type "Nope")",
         [&](SceneObject& o) {
             EXPECT_EQ(o.components().size(), 2u); // the transform and the holder after the unknown one
             EXPECT_EQ(holder(o)->count, 3);
         }},
        {"unknown field", R"({"type": "Holder", "bogus": 1, "count": 3})", R"(unknown field "Holder.bogus")",
         [&](SceneObject& o) { EXPECT_EQ(holder(o)->count, 3); }},
        {"wrong type", R"({"type": "Holder", "count": "three", "label": "x"})", "Holder.count has the wrong type",
         [&](SceneObject& o) {
             // Still the default of 7, since "three" is not converted.
             EXPECT_EQ(holder(o)->count, 7);
             EXPECT_EQ(holder(o)->label, "x");
         }},
        {"half a vector", R"({"type": "Holder", "offset": [5, "x", 6]})", "Holder.offset has the wrong type",
         [&](SceneObject& o) { EXPECT_EQ(holder(o)->offset, (Vector3{0, 0, 0})); }},
        {"dangling reference", R"({"type": "Holder", "target": {"ref": 99}, "count": 1})",
         "Holder.target: reference to id 99 that does not exist",
         [&](SceneObject& o) {
             EXPECT_EQ(holder(o)->target.Get(), nullptr);
             EXPECT_EQ(holder(o)->count, 1);
         }},
        {"missing asset", R"({"type": "Holder", "note": {"asset": "Notes/Nowhere"}})",
         R"(Holder.note: asset "Notes/Nowhere" not found)",
         [&](SceneObject& o) { EXPECT_EQ(holder(o)->note, nullptr); }},
        {"huge number", R"({"type": "Holder", "count": 1e300})", "", // clamped, not undefined
         [&](SceneObject& o) { EXPECT_EQ(holder(o)->count, std::numeric_limits<int>::max()); }},
        {"duplicate id", R"({"type": "Holder", "id": 1, "target": {"ref": 1}})", "id 1 is used twice",
         [&](SceneObject& o) { EXPECT_EQ(holder(o)->target->name(), "Root"); }}, // the first holder of the id
        {"no type", R"({"count": 2}, {"type": "Holder"})", "a component has no type name",
         [&](SceneObject& o) { EXPECT_EQ(holder(o)->count, 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The component text is pasted into the child's list, which is why a case may hold two
        // components separated by a comma.
        std::string text = std::string(R"({"objects": [{"id": 1, "name": "Root", "children": [{"name": "Child", "components": [)") +
                           c.component + "]}]}]}";
        auto roots = Load(text, "bad.json");
        ASSERT_EQ(roots.size(), 1u);
        if (*c.fragment) {
            ASSERT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines().back());
            // The line names the file and the path of object names from the root down, enough to
            // find the place in a large scene.
            EXPECT_TRUE(log.lines()[0].starts_with("bad.json: Root/Child: ")) << log.lines()[0];
            EXPECT_TRUE(log.Contains(c.fragment)) << log.lines()[0];
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
        // The checks run after attaching, so they see the object as a loaded scene would have it.
        c.check(*roots[0]->children()[0]);
    }
}

TEST_F(ContentTest, ObjectLevelProblemsKeepDefaults)
{
    LogCapture log;
    auto roots = Load(R"({"objects": [
      {"name": "A", "layer": "Nowhere", "tag": 5, "active": "yes", "transform": {"position": "here", "spin": 1}},
      7,
      {"name": "B", "children": {"name": "oops"}}]})", "odd.json");
    // The entry 7 is left out, and the objects on both sides of it still load.
    ASSERT_EQ(roots.size(), 2u);
    // An unknown layer name falls back to layer 0, and a tag that is no string to "Untagged".
    EXPECT_EQ(roots[0]->layer(), 0);
    EXPECT_EQ(roots[0]->tag(), "Untagged");
    EXPECT_TRUE(roots[0]->activeSelf());
    EXPECT_EQ(roots[0]->transform().position(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(roots[1]->children().empty());
    for (const char* f : {R"(odd.json: A: unknown layer "Nowhere")", "odd.json: A: tag is not a string",
                          "odd.json: A: active is not true or false", "odd.json: A: transform position",
                          R"(odd.json: A: unknown transform key "spin")", "odd.json: (top): an object entry is number",
                          "odd.json: B: children is not an array"})
        EXPECT_EQ(log.Count(f), 1) << f;
    // Together with the single counts above this shows that each of the seven problems gave one
    // line and nothing else was logged.
    EXPECT_EQ(log.lines().size(), 7u);
}

TEST_F(ContentTest, FilesThatCannotBeReadAreErrorsWithFileAndLine)
{
    struct Case {
        const char* text;
        int line;
        const char* fragment;
    };
    const Case cases[] = {
        {"", 1, "unexpected end of input"},
        {"{\n  \"objects\": [\n    {\"name\": }\n  ]\n}", 3, "unexpected '}'"},
        {"{\"objects\": [{\"name\": \"a\"}]", 1, "unexpected end of input"},
        {"[1, 2]", 1, "the top level is array"},
        {"{\"things\": []}", 1, "no \"objects\" array"},
        {"{\"objects\": [{\"name\": \"\xff\"}]}", 1, "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneFileContent r = SceneFile::Parse(c.text, "broken.json");
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->file, "broken.json");
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_NE(r.error->message.find(c.fragment), std::string::npos) << r.error->message;
        // An error must not come with half-built objects.
        EXPECT_TRUE(r.roots.empty());
    }
    SceneFileContent missing = SceneFile::Read(content.path() / "Scenes/None.json");
    ASSERT_TRUE(missing.error);
    // A file that is not there has no line, so the text goes straight from the path to the
    // message.
    EXPECT_EQ(missing.error->Text(), (content.path() / "Scenes/None.json").generic_string() + ": not found");
}

TEST_F(ContentTest, DeepNestingIsCutOffNotAStackOverflow)
{
    // Builds 5000 objects, each the single child of the one before. Every object adds two levels
    // of JSON, its own braces and the children array.
    std::string text = R"({"objects": [)";
    const int depth = 5000;
    for (int i = 0; i < depth; ++i)
        text += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i)
        text += "]}";
    text += "]}";
    LogCapture log;
    SceneFileContent r = SceneFile::Parse(text, "deep.json");
    // Cutting off the depth is a logged problem and not an error, so the upper part of the tree is
    // still delivered.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(log.Count("nested deeper than"), 1);
    int levels = 0;
    // Follows the first child down to the end; each object has at most one.
    for (const SceneObject* o = r.roots[0].get(); o; o = o->children().empty() ? nullptr : o->children()[0].get())
        ++levels;
    EXPECT_EQ(levels, SceneFile::MAX_DEPTH);
}

// ---------------------------------------------------------------- templates and resources

TEST_F(ContentTest, InstantiatedTemplateRemapsInternalReferencesAndKeepsExternalOnes)
{
    // Stored with an extension but named without it in the template; the loader supplies the
    // ending.
    content.Write("Resources/Notes/Hello.txt", "hello");
    content.Write("Resources/Templates/Crate.json", R"({"object": {"id": 1, "name": "Crate",
      "components": [{"type": "Holder", "id": 2, "label": "crate", "target": {"ref": 3}, "note": {"asset": "Notes/Hello"}}],
      "children": [{"id": 3, "name": "Lid", "components": [{"type": "Holder", "id": 4, "label": "lid", "peer": {"ref": 2}}]}]}})");
    auto crate = Resources::Load<Template>("Templates/Crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->path(), "Templates/Crate");
    // A template's objects belong to no world. They serve as the pattern for copies.
    EXPECT_FALSE(crate->root().isLive());
    EXPECT_TRUE(journal.empty()); // template objects get no hooks
    auto* original = crate->root().GetComponent<Holder>();
    ASSERT_TRUE(original->note);
    EXPECT_EQ(original->note->text(), "hello");

    SceneObject* copy = world.Instantiate(*crate);
    SceneObject* lid = copy->transform().Find("Lid")->object();
    auto* h = copy->GetComponent<Holder>();
    EXPECT_EQ(copy->name(), "Crate(Clone)");
    // Must be the copy's own lid. If the reference were copied as it is, the crate would point
    // into the template.
    EXPECT_EQ(h->target.Get(), lid);
    EXPECT_EQ(lid->GetComponent<Holder>()->peer.Get(), h);
    EXPECT_EQ(h->note, original->note); // the asset is shared, not copied
    // Two entries for two Holders, parent first, and with the references already turned to the
    // copy.
    EXPECT_EQ(journal, (std::vector<std::string>{"crate->Lid", "lid->null"}));

    // A live object from a scene file: references out of the copied tree stay as they were.
    auto roots = Load(R"({"objects": [{"id": 1, "name": "Anchor"},
      {"id": 2, "name": "Arm", "components": [{"type": "Holder", "target": {"ref": 1}, "peer": {"ref": 4}}],
       "children": [{"id": 3, "name": "Hand", "components": [{"type": "Holder", "id": 4}]}]}]})");
    // The Arm has one reference leading out of its tree, to Anchor, and one leading to the Holder
    // on its own Hand. Copying must keep the first and redirect the second.
    SceneObject* arm2 = world.Instantiate(*roots[1]);
    EXPECT_EQ(arm2->GetComponent<Holder>()->target.Get(), roots[0]);
    EXPECT_EQ(arm2->GetComponent<Holder>()->peer.Get(), arm2->transform().Find("Hand")->object()->GetComponent<Holder>());
}

TEST_F(ContentTest, ResourcesLoadByPathCacheAndUnloadWhatNobodyHolds)
{
    content.Write("Resources/Notes/Hello.txt", "hello");
    content.Write("Resources/Data/Level.json", R"({"object": {"name": "Level"}})");
    auto a = Resources::Load<TextAsset>("Notes/Hello");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "Hello");
    // The second request returns the same object, which is how the cache is recognised throughout
    // this test.
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Hello"), a);
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Hello.txt"), a); // by file name too
    // One file, two kinds.
    auto level = Resources::Load<Template>("Data/Level");
    // The same file asked for as text is a second asset with its own place in the cache.
    auto levelText = Resources::Load<TextAsset>("Data/Level");
    ASSERT_TRUE(level && levelText);
    EXPECT_EQ(level->root().name(), "Level");
    EXPECT_NE(levelText->text().find("\"Level\""), std::string::npos);
    EXPECT_EQ(Resources::LoadAsset("Data/Level", typeid(Asset)), level); // any kind: the first loader that fits
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Missing"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("Notes/Hello"), nullptr); // no template loader for .txt

    // The note, the template and the level's text. Requests that failed or met a cached asset
    // added nothing.
    EXPECT_EQ(Resources::CachedCount(), 3);
    level.reset();
    levelText.reset();
    // The note is still held by the variable a, so just the two released ones go.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);
    EXPECT_EQ(Resources::CachedCount(), 1);
    EXPECT_EQ(Resources::Load<TextAsset>("Notes/Hello"), a); // still held, still cached
}

TEST_F(ContentTest, UnloadingDropsAssetsHeldOnlyByOtherUnusedAssets)
{
    content.Write("Resources/Notes/Hello.txt", "hello");
    content.Write("Resources/Templates/Box.json",
                  R"({"object": {"name": "Box", "components": [{"type": "Holder", "note": {"asset": "Notes/Hello"}}]}})");
    // The returned pointer is dropped at once, leaving the cache as the holder of the template.
    // Loading the box has also brought in the note it names.
    ASSERT_TRUE(Resources::Load<Template>("Templates/Box"));
    EXPECT_EQ(Resources::CachedCount(), 2);
    // The note is held by the template until that is gone, so one look at the holders would free
    // just the box. Both must go within this one call.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);
    EXPECT_EQ(Resources::CachedCount(), 0);
}

TEST_F(ContentTest, AssetPathsAreConfinedToTheContentFolder)
{
    content.Write("Resources/Notes/Hello.txt", "hello");
    // A second temporary folder with a real file in it, so that a refusal cannot be mistaken for a
    // missing file.
    TempContent outside;
    outside.Write("secret.txt", "secret");
    // Climbing out directly, climbing out after entering a folder, and an absolute path.
    const std::string paths[] = {
        "../" + outside.path().filename().string() + "/secret",
        "Notes/../../" + outside.path().filename().string() + "/secret",
        (outside.path() / "secret").string(),
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        LogCapture log;
        EXPECT_EQ(Resources::Load<TextAsset>(p), nullptr);
        EXPECT_EQ(Resources::ResolveAsset(p, typeid(TextAsset)), nullptr);
        // One line from each of the two calls, quoting the path as it was given.
        EXPECT_EQ(log.Count("Resources: \"" + p + "\""), 2);
    }
    EXPECT_TRUE(Resources::Load<TextAsset>("Notes/Hello"));
}

TEST_F(ContentTest, SceneAssetsResolveUnderResourcesFirstThenTheContentRoot)
{
    // The same relative path exists in both places with different text, so the text read tells
    // which one was chosen.
    content.Write("Resources/Notes/Hello.txt", "from resources");
    content.Write("Notes/Hello.txt", "from the root");
    content.Write("Data/Table.csv", "a,b");
    auto roots = Load(R"({"objects": [{"name": "N", "components": [
      {"type": "Holder", "label": "1", "note": {"asset": "Notes/Hello"}},
      {"type": "Holder", "label": "2", "note": {"asset": "Data/Table.csv"}},
      {"type": "Holder", "label": "3", "note": {"asset": "Data/Table"}}]}]})");
    auto holders = roots[0]->GetComponents<Holder>();
    ASSERT_EQ(holders.size(), 3u);
    ASSERT_TRUE(holders[0]->note && holders[1]->note && holders[2]->note);
    EXPECT_EQ(holders[0]->note->text(), "from resources");
    EXPECT_EQ(holders[1]->note->text(), "a,b");
    // With and without the extension the path leads to one file and one shared asset.
    EXPECT_EQ(holders[2]->note, holders[1]->note);
}

TEST_F(ContentTest, RegisteredLoadersBringOtherKindsToFilesAndFields)
{
    int loads = 0;
    // The loader gets the file that was found and returns the finished asset. It counts its calls,
    // so the test can tell a load from a cache hit.
    Resources::RegisterLoader(typeid(Blob), {".blob"}, [&](const std::filesystem::path& file, const std::string&) {
        ++loads;
        std::ifstream in(file);
        // The extra parentheses around the first iterator keep the line from being read as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return std::make_shared<Blob>(bytes);
    });
    content.Write("Resources/Things/One.blob", "one");
    auto roots = Load(R"({"objects": [{"name": "N", "components": [{"type": "Holder", "blob": {"asset": "Things/One"}}]}]})");
    auto* h = roots[0]->GetComponent<Holder>();
    ASSERT_TRUE(h->blob);
    EXPECT_EQ(h->blob->bytes, "one");
    // The loader did not set this path; Resources gave it to the asset under the name used in the
    // scene.
    EXPECT_EQ(h->blob->path(), "Things/One");
    EXPECT_EQ(Resources::Load<Blob>("Things/One"), h->blob);
    // The field in the scene and the later request by path shared one load.
    EXPECT_EQ(loads, 1);
    // A dump writes the asset back as it was named.
    EXPECT_EQ(ComponentRegistry::Of(*h)->FindField("blob")->write(*h), (nlohmann::json{{"asset", "Things/One"}}));
}

TEST_F(ContentTest, TemplateNamingItselfDoesNotRecurse)
{
    // The template asks for itself while it is still being read, before there is a finished asset
    // to hand out.
    content.Write("Resources/Templates/Loop.json",
                  R"({"object": {"name": "Loop", "components": [{"type": "Holder", "prefab": {"asset": "Templates/Loop"}}]}})");
    LogCapture log;
    auto loop = Resources::Load<Template>("Templates/Loop");
    ASSERT_TRUE(loop);
    // The inner reference stays null and the rest of the template is loaded as usual.
    EXPECT_EQ(loop->root().GetComponent<Holder>()->prefab, nullptr);
    EXPECT_EQ(log.Count("refers to itself"), 1);
    // Once loaded, a later file may name it.
    auto roots = Load(R"({"objects": [{"name": "N", "components": [{"type": "Holder", "prefab": {"asset": "Templates/Loop"}}]}]})");
    EXPECT_EQ(roots[0]->GetComponent<Holder>()->prefab, loop);
}

TEST_F(ContentTest, TemplateFileShapes)
{
    ContentError error;
    // A file written as a scene with an "objects" list is accepted as a template when it holds an
    // object.
    auto one = SceneFile::ParseTemplate(R"({"objects": [{"name": "Only"}]})", "one.json", &error);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->root().name(), "Only");
    LogCapture log;
    // With two objects the first is used, and the second costs a log line, not the load.
    auto two = SceneFile::ParseTemplate(R"({"objects": [{"name": "First"}, {"name": "Second"}]})", "two.json", &error);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->root().name(), "First");
    EXPECT_TRUE(log.Contains("two.json: a template holds one object"));
    EXPECT_FALSE(SceneFile::ParseTemplate(R"({"objects": []})", "none.json", &error));
    EXPECT_EQ(error.Text(), "none.json:1: no \"object\" to make a template of");
    EXPECT_FALSE(SceneFile::ParseTemplate("{\n\"object\": {", "cut.json", &error));
    EXPECT_EQ(error.file, "cut.json");
    // The text ends inside its second line, and that is where the error is placed.
    EXPECT_EQ(error.line, 2);
}

// ---------------------------------------------------------------- build list and scene source

TEST_F(ContentTest, BuildListAndSceneSource)
{
    content.Write("build.json", R"({"scenes": ["One", "Two"]})");
    content.Write("Scenes/One.json", R"({"objects": [{"name": "First", "components": [{"type": "Holder", "label": "one"}]}]})");
    // The result is an error if there is one, so false means success.
    ASSERT_FALSE(LoadBuildList(world, content.path()));
    EXPECT_EQ(world.buildList(), (std::vector<std::string>{"One", "Two"}));

    std::vector<std::string> errors;
    // File errors arrive through this callback as well as ending in a failed load, so the test can
    // read their text.
    world.SetSceneSource(MakeSceneSource(content.path(), [&](const ContentError& e) { errors.push_back(e.Text()); }));
    world.LoadScene("One");
    ASSERT_NE(world.GetSceneByName("One"), nullptr);
    // The index is the scene's position in the build list, counted from 0.
    EXPECT_EQ(world.GetSceneByName("One")->buildIndex(), 0);
    EXPECT_NE(world.Find("First"), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"one->null"}));

    LogCapture log;
    world.LoadScene("Two");
    // "Two" is in the build list but has no file, so being listed is not enough to load.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (content.path() / "Scenes/Two.json").generic_string() + ": not found");
    EXPECT_TRUE(log.Contains("Scene 'Two' couldn't be loaded"));
    // From the Scenes folder this would lead to build.json, which exists. It must be refused as a
    // name before any file is opened.
    world.LoadScene("../build");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[1].find("is not a scene name"), std::string::npos);
}

// Records the active scene that its creation hook sees.
class SceneWatcher : public Component {
public:
    template <class T>
    static void Describe(Fields<T>&) {}
    void OnCreated() override
    {
        // Asks at the moment of creation, since asking after the load could not show when the
        // scene became active.
        Scene* active = World::Current().GetActiveScene();
        journal.push_back(active ? active->name() : std::string("none"));
    }
};

TEST_F(ContentTest, ASceneLoadedInPlaceOfTheOthersIsActiveWhileItsObjectsAreCreated)
{
    ComponentRegistry::Register<SceneWatcher>("SceneWatcher");
    content.Write("build.json", R"({"scenes": ["One", "Two"]})");
    content.Write("Scenes/One.json", R"({"objects": [{"name": "Watcher", "components": [{"type": "SceneWatcher"}]}]})");
    content.Write("Scenes/Two.json", R"({"objects": [{"name": "Watcher", "components": [{"type": "SceneWatcher"}]}]})");
    ASSERT_FALSE(LoadBuildList(world, content.path()));
    world.SetSceneSource(MakeSceneSource(content.path(), [](const ContentError&) {}));
    world.LoadScene("One");
    // Added beside it, a scene leaves the active one as it is (the loader makes it active later).
    world.LoadScene("Two", LoadSceneMode::Additive);
    // The first entry is One seeing itself active. The second comes from the watcher in Two, which
    // was added beside One and so finds One still active.
    EXPECT_EQ(journal, (std::vector<std::string>{"One", "One"}));
    EXPECT_EQ(world.GetActiveScene()->name(), "One");
}

TEST_F(ContentTest, BadBuildListsAreErrors)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // A list cut off in the middle, a value that is no array, and an array with a number in it.
    const Case cases[] = {
        {"{\"scenes\": [\"A\",", ":1: "},
        {"{\"scenes\": \"A\"}", ":1: no \"scenes\" array"},
        {"{\"scenes\": [\"A\", 3]}", ":1: scene 3 is not a scene name"},
    };
    // Set beforehand to show that a failed load leaves the earlier list alone.
    world.SetBuildList({"Kept"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        content.Write("build.json", c.text);
        auto error = LoadBuildList(world, content.path());
        ASSERT_TRUE(error);
        EXPECT_NE(error->Text().find(std::string("build.json") + c.expected), std::string::npos) << error->Text();
        // In the last case "A" is a valid name, yet it is not taken over: one bad entry rejects
        // the whole list.
        EXPECT_EQ(world.buildList(), (std::vector<std::string>{"Kept"}));
    }
}

} // namespace
