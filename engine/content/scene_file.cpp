/*
 * Turns the JSON of a scene or template file into object trees that belong to no scene yet. The
 * text is parsed and handed to one Loader, which works in two passes: BuildObject makes objects
 * and components and notes their ids, then ReadFields fills the component fields, so a reference
 * may point forward in the file. The passes share the id table and the list of pending components
 * and must run in that order. Damage to the file as a whole comes back as a ContentError; damage
 * to a part is logged and skipped.
 */
#include "engine/content/scene_file.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <unordered_map>

#include "engine/content/resources.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

namespace {

const char* KindOf(const JsonNode& j) { return j.KindName(); }

// A name from the file in quotes, cut when long: a damaged file may hold a name of megabytes.
std::string Quoted(std::string_view name) { return JsonNode(name).Brief(); }

// Holds what the two passes share for one file. Its tables keep raw pointers into the trees, so
// the caller has to hold the roots that BuildObject returns until ReadFields is done. Ids are
// local to a file, so another file needs a fresh Loader.
class Loader {
public:
    Loader(std::string fileName, AssetResolver resolver) : file(std::move(fileName)), assets(std::move(resolver)) {}

    // Pass 1: the object, its transform, its components and its children, with no field read yet.
    std::unique_ptr<SceneObject> BuildObject(const JsonNode& j, SceneObject* parent, const std::string& parentPath,
                                             int depth);
    // Pass 2: every field, now that every id of the file is known.
    void ReadFields();

    int problems = 0;

private:
    struct Pending {
        Component* component;
        const ComponentType* type;
        JsonNode data;
        std::string path;
    };

    void Problem(const std::string& path, const std::string& message)
    {
        ++problems;
        Log::Warning(file + ": " + (path.empty() ? std::string("(top)") : path) + ": " + message);
    }
    void RegisterId(const JsonNode& value, Object* target, const std::string& path);
    void ReadTransform(const JsonNode& j, SceneObject& obj, const std::string& path);
    void BuildComponent(const JsonNode& j, SceneObject& obj, const std::string& path);

    std::string file;
    AssetResolver assets;
    std::unordered_map<int, Object*> ids;
    std::vector<Pending> pending;
};

// Enters the target under its id for ReadFields to look up. A bad id costs the table entry, not
// the target, which stays in the tree.
void Loader::RegisterId(const JsonNode& value, Object* target, const std::string& path)
{
    if (!value.IsInteger()) {
        Problem(path, std::string("id is not an integer but ") + KindOf(value) + " (cannot be referenced)");
        return;
    }
    // The range is checked as a double, before the value is narrowed to int: 3000000000 is an
    // integer but above 2147483647, so it is reported instead of turning into some other id.
    double wide = value.AsDouble();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        Problem(path, "id " + value.Brief() + " is out of range (cannot be referenced)");
        return;
    }
    int id = value.AsInt();
    // emplace leaves an existing entry alone, so with id 5 on two objects a reference to 5 means
    // the one built first.
    if (!ids.emplace(id, target).second)
        Problem(path, "id " + std::to_string(id) + " is used twice (the later one cannot be referenced)");
}

// Recurses depth first, a parent before its children. A root is returned to the caller, who owns
// it; a child is given to its parent, so its return value is null just as for a rejected entry,
// and the recursive call ignores it.
std::unique_ptr<SceneObject> Loader::BuildObject(const JsonNode& j, SceneObject* parent, const std::string& parentPath,
                                                 int depth)
{
    if (!j.IsObject()) {
        Problem(parentPath, std::string("an object entry is ") + KindOf(j) + ", not an object (left out)");
        return nullptr;
    }
    std::string name = "GameObject";
    if (j.HasKey("name")) {
        if (JsonNode n = j["name"]; n.IsString())
            name = n.AsString();
        else
            Problem(parentPath, "an object's name is not a string (named \"GameObject\")");
    }
    auto owned = std::make_unique<SceneObject>(name);
    SceneObject* obj = owned.get();
    // Adopted before its own flags and children are set, so that the cached active-in-hierarchy
    // flags of the whole subtree come out right for templates, which never get attached.
    if (parent)
        parent->AdoptChild(std::move(owned));
    std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    for (int i = 0; i < j.Count(); ++i) {
        std::string_view key = j.KeyAt(i);
        JsonNode value = j[i];
        if (key == "name" || key == "children" || key == "components" || key == "transform")
            continue;
        if (key == "id") {
            RegisterId(value, obj, path);
        } else if (key == "tag") {
            if (value.IsString())
                obj->SetTag(value.AsString());
            else
                Problem(path, "tag is not a string (left \"Untagged\")");
        } else if (key == "layer") {
            // The bounds are tested before AsInt, so 31 is taken while 32 and -1 fall through to
            // the last branch, as does a value that is neither an integer nor a string.
            if (value.IsInteger() && value.AsDouble() >= 0 && value.AsDouble() < 32) {
                obj->SetLayer(value.AsInt());
            } else if (value.IsString()) {
                int layer = LayerMask::NameToLayer(value.AsString());
                if (layer >= 0)
                    obj->SetLayer(layer);
                else
                    Problem(path, "unknown layer " + Quoted(value.AsString()) + " (left on Default)");
            } else {
                Problem(path, "layer " + value.Brief() + " is neither a layer name nor 0..31 (left on Default)");
            }
        } else if (key == "active") {
            if (value.IsBool())
                obj->SetActive(value.AsBool());
            else
                Problem(path, "active is not true or false (left active)");
        } else {
            Problem(path, "unknown key " + Quoted(key) + " (skipped)");
        }
    }

    if (j.HasKey("transform"))
        ReadTransform(j["transform"], *obj, path);

    if (j.HasKey("components")) {
        JsonNode components = j["components"];
        if (components.IsArray()) {
            for (int i = 0; i < components.Count(); ++i)
                BuildComponent(components[i], *obj, path);
        } else {
            Problem(path, "components is not an array (left out)");
        }
    }

    if (j.HasKey("children")) {
        JsonNode children = j["children"];
        // Roots are at depth 0, so with MAX_DEPTH 128 the deepest objects are at depth 127: there
        // 127 + 1 >= 128, and their children are dropped before the recursion goes further. An
        // empty children array at that depth is not reported.
        if (!children.IsArray()) {
            Problem(path, "children is not an array (left out)");
        } else if (children.Count() > 0 && depth + 1 >= SceneFile::MAX_DEPTH) {
            Problem(path, "children nested deeper than " + std::to_string(SceneFile::MAX_DEPTH) + " levels (left out)");
        } else {
            for (int i = 0; i < children.Count(); ++i)
                BuildObject(children[i], obj, path, depth + 1);
        }
    }
    return owned; // empty when adopted
}

// Transform values hold no references, so they are set during pass 1 instead of waiting for
// ReadFields. Each bad key is reported by itself and the usable ones still apply.
void Loader::ReadTransform(const JsonNode& j, SceneObject& obj, const std::string& path)
{
    if (!j.IsObject()) {
        Problem(path, "transform is not an object (left at the origin)");
        return;
    }
    FieldContext none;
    Transform& t = obj.transform();
    for (int i = 0; i < j.Count(); ++i) {
        std::string_view key = j.KeyAt(i);
        JsonNode value = j[i];
        if (key == "position") {
            Vector3 p;
            if (FieldTraits<Vector3>::Read(value, p, none))
                t.SetLocalPosition(p);
            else
                Problem(path, "transform position is not [x, y, z] (left at the origin)");
        } else if (key == "rotation") {
            Quaternion q;
            // Stays 0 when the value cannot be read, so the one test below refuses a wrong shape,
            // a zero quaternion and, because comparisons with NaN are false, a NaN. [0, 0, 0, 2]
            // has length 2 and is stored normalized as [0, 0, 0, 1].
            float length = 0;
            if (FieldTraits<Quaternion>::Read(value, q, none))
                length = std::sqrt(Quaternion::Dot(q, q));
            if (length > 1e-6f && std::isfinite(length))
                t.SetLocalRotation(q.Normalized());
            else
                Problem(path, "transform rotation is not a quaternion [x, y, z, w] (left unrotated)");
        } else if (key == "euler") {
            // rotation wins over euler whichever comes first in the file, and by its mere
            // presence: euler is ignored even when the rotation turned out unusable.
            Vector3 e;
            if (j.HasKey("rotation"))
                Problem(path, "transform has both rotation and euler (euler ignored)");
            else if (FieldTraits<Vector3>::Read(value, e, none))
                t.SetLocalRotation(Quaternion::Euler(e));
            else
                Problem(path, "transform euler is not [x, y, z] degrees (left unrotated)");
        } else if (key == "scale") {
            Vector3 s{1, 1, 1};
            if (FieldTraits<Vector3>::Read(value, s, none))
                t.SetLocalScale(s);
            else
                Problem(path, "transform scale is not [x, y, z] (left at 1)");
        } else if (key == "id") {
            RegisterId(value, &t, path);
        } else {
            Problem(path, "unknown transform key " + Quoted(key) + " (skipped)");
        }
    }
}

// The type and its factory are checked before anything is created, so a rejected entry leaves
// neither a component nor a pending item behind.
void Loader::BuildComponent(const JsonNode& j, SceneObject& obj, const std::string& path)
{
    if (!j.IsObject()) {
        Problem(path, std::string("a component entry is ") + KindOf(j) + ", not an object (left out)");
        return;
    }
    JsonNode typeValue = j.HasKey("type") ? j["type"] : JsonNode();
    if (!typeValue.IsString()) {
        Problem(path, "a component has no type name (left out)");
        return;
    }
    std::string typeName = typeValue.AsString();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) {
        Problem(path, "unknown component type " + Quoted(typeName) + " (left out)");
        return;
    }
    if (!type->create) {
        Problem(path, "component type \"" + typeName + "\" cannot be created (left out)");
        return;
    }
    Component* c = obj.AddComponent(type->create()); // detached: no hook runs
    if (j.HasKey("enabled")) {
        if (JsonNode enabled = j["enabled"]; enabled.IsBool())
            c->SetEnabled(enabled.AsBool());
        else
            Problem(path, typeName + ".enabled is not true or false (left enabled)");
    }
    if (j.HasKey("id"))
        RegisterId(j["id"], c, path);
    pending.push_back({c, type, j, path});
}

// Runs after BuildObject has gone through every root: a component in the first object may hold
// {"ref": 7} while id 7 belongs to the last one, and looking it up earlier would find nothing.
void Loader::ReadFields()
{
    FieldContext ctx;
    ctx.resolveId = [this](int id) -> Object* {
        auto it = ids.find(id);
        return it == ids.end() ? nullptr : it->second;
    };
    ctx.resolveAsset = assets;
    for (const Pending& p : pending) {
        for (int i = 0; i < p.data.Count(); ++i) {
            std::string_view key = p.data.KeyAt(i);
            JsonNode value = p.data[i];
            if (key == "type" || key == "id" || key == "enabled")
                continue;
            const FieldInfo* field = p.type->FindField(key);
            std::string qualified = p.type->name + "." + std::string(key);
            if (!field) {
                Problem(p.path, "unknown field " + Quoted(qualified) + " (skipped)");
                continue;
            }
            // Set anew for each field, since it captures the loop's locals by reference. It lets a
            // field reader report details under the name of the current field, such as
            // "BoxCollider2D.size".
            ctx.problem = [&](const std::string& message) { Problem(p.path, qualified + ": " + message); };
            try {
                if (!field->read(*p.component, value, ctx))
                    Problem(p.path, qualified + " has the wrong type: " + KindOf(value) + " (keeps its default)");
            } catch (const std::exception& e) {
                Problem(p.path, qualified + " could not be read: " + e.what() + " (keeps its default)");
            }
        }
    }
    // The last callback refers to locals that are gone by now, so it is cleared.
    ctx.problem = nullptr;
}

// An empty resolver means Resources. As Resources reads its templates through ReadTemplate without
// a resolver, an asset field inside a template leads back into Resources, whose set of running
// loads stops a template that names itself.
AssetResolver OrDefault(AssetResolver assets)
{
    if (assets)
        return assets;
    return [](const std::string& path, const std::type_info& type) { return Resources::ResolveAsset(path, type); };
}

} // namespace

// Either sets error and returns no roots, or returns what could be built with the count of
// problems. Skipped entries do not set error, so a file whose entries are all unusable is still
// ok() with an empty roots list.
SceneFileContent SceneFile::Parse(std::string_view text, const std::string& file, AssetResolver assets)
{
    SceneFileContent out;
    ContentError error;
    auto doc = ParseContentJson(text, file, &error);
    if (!doc) {
        out.error = error;
        return out;
    }
    if (!doc->IsObject()) {
        out.error = ContentError{file, 1, std::string("the top level is ") + KindOf(*doc) + ", not an object"};
        return out;
    }
    JsonNode objects = doc->HasKey("objects") ? (*doc)["objects"] : JsonNode();
    if (!objects.IsArray()) {
        out.error = ContentError{file, 1, "no \"objects\" array"};
        return out;
    }
    // All roots go through pass 1 before the single ReadFields, which lets references cross from
    // one root to another. Rejected entries are dropped, so roots[i] need not match objects[i].
    Loader loader(file, OrDefault(std::move(assets)));
    for (int i = 0; i < objects.Count(); ++i)
        if (auto root = loader.BuildObject(objects[i], nullptr, "", 0))
            out.roots.push_back(std::move(root));
    loader.ReadFields();
    out.problems = loader.problems;
    return out;
}

SceneFileContent SceneFile::Read(const std::filesystem::path& path, AssetResolver assets)
{
    SceneFileContent out;
    ContentError error;
    auto text = ReadContentText(path, &error);
    if (!text) {
        out.error = error;
        return out;
    }
    return Parse(*text, path.generic_string(), std::move(assets));
}

// The scene is touched only once the whole file has been built, so a file that fails to read or
// parse leaves it as it was. Skipped parts are no error here; they show in the log alone.
std::optional<ContentError> SceneFile::LoadInto(World& world, Scene& scene, const std::filesystem::path& path,
                                                AssetResolver assets)
{
    SceneFileContent content = Read(path, std::move(assets));
    if (content.error)
        return content.error;
    world.AttachRoots(scene, std::move(content.roots));
    return std::nullopt;
}

std::shared_ptr<Template> SceneFile::ParseTemplate(std::string_view text, const std::string& file, ContentError* error,
                                                   AssetResolver assets)
{
    auto fail = [&](int line, std::string message) -> std::shared_ptr<Template> {
        if (error)
            *error = ContentError{file, line, std::move(message)};
        return nullptr;
    };
    auto doc = ParseContentJson(text, file, error);
    if (!doc)
        return nullptr;
    if (!doc->IsObject())
        return fail(1, std::string("the top level is ") + KindOf(*doc) + ", not an object");
    JsonNode object;
    // "object" wins when both keys are there, and then nothing is said about "objects". With
    // {"objects": [A, B, C]} A is taken and the log speaks of the other 2.
    if (doc->HasKey("object")) {
        object = (*doc)["object"];
    } else if (JsonNode list = (*doc)["objects"]; list.IsArray() && list.Count() > 0) {
        object = list[0];
        if (list.Count() > 1)
            Log::Warning(file + ": a template holds one object; the other " + std::to_string(list.Count() - 1) +
                         " are left out");
    }
    if (!object.Exists())
        return fail(1, "no \"object\" to make a template of");
    Loader loader(file, OrDefault(std::move(assets)));
    auto root = loader.BuildObject(object, nullptr, "", 0);
    if (!root)
        return fail(1, "the template's object is not an object");
    // Fields are filled while root is still held here. Moving it into the Template afterwards
    // leaves the objects at their addresses, so resolved references stay valid.
    loader.ReadFields();
    return std::make_shared<Template>(std::move(root));
}

std::shared_ptr<Template> SceneFile::ReadTemplate(const std::filesystem::path& path, ContentError* error,
                                                  AssetResolver assets)
{
    auto text = ReadContentText(path, error);
    if (!text)
        return nullptr;
    return ParseTemplate(*text, path.generic_string(), error, std::move(assets));
}

} // namespace engine
