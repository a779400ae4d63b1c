/*
 * Holds the process-wide table of component types and finds entries by name or C++ type with a
 * linear scan. Register, in the header, builds an entry and hands it to Add; the factory it stores
 * passes new components through WithFrameHooks. The JSON readers at the end fill float groups and
 * colours for the field tables.
 */
#include <algorithm>
#include <cxxabi.h>
#include <memory>

#include "engine/core/access.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
std::vector<ComponentType>& Types()
{
    static std::vector<ComponentType> types;
    return types;
}
} // namespace

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const
{
    for (const auto& f : fields)
        if (f.name == fieldName)
            return &f;
    return nullptr;
}

void ComponentRegistry::Add(ComponentType t)
{
    auto& types = Types();
    for (auto& existing : types)
        if (existing.name == t.name || existing.type == t.type) {
            existing = std::move(t); // registering twice (tests) replaces
            return;
        }
    // Growth can move the entries, so a ComponentType pointer from Find must not be kept across a
    // registration.
    types.push_back(std::move(t));
}

std::unique_ptr<Component> ComponentRegistry::WithFrameHooks(std::unique_ptr<Component> c, std::uint8_t hooks)
{
    ComponentAccess::SetFrameHooks(*c, hooks);
    return c;
}

const ComponentType* ComponentRegistry::Find(std::string_view name)
{
    for (const auto& t : Types())
        if (t.name == name)
            return &t;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type)
{
    for (const auto& t : Types())
        if (t.type == std::type_index(type))
            return &t;
    return nullptr;
}

std::string ComponentRegistry::NameOf(const Component& c)
{
    // Of matches the exact dynamic type, so an unregistered subclass falls through instead of
    // taking its base's name.
    if (const ComponentType* t = Of(c))
        return t->name;
    if (dynamic_cast<const Transform*>(&c))
        return "Transform";
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : typeid(c).name();
}

const std::vector<ComponentType>& ComponentRegistry::All() { return Types(); }

// Elements past n are ignored, and those the array lacks keep what out already held: with n = 3
// and required = 2, [5, 6] sets the first two and leaves the third.
bool ReadFloats(const nlohmann::json& j, float* out, int n, int required)
{
    if (j.is_array()) {
        int count = static_cast<int>(j.size());
        if (count < required)
            return false;
        // Check every element before writing any: a bad field must keep its whole default.
        for (int i = 0; i < n && i < count; ++i)
            if (!j[static_cast<size_t>(i)].is_number())
                return false;
        for (int i = 0; i < n && i < count; ++i)
            out[i] = j[static_cast<size_t>(i)].get<float>();
        return true;
    }
    // Missing or non-numeric keys leave their component alone, so even {} counts as read. There
    // are four keys, so n must not exceed 4.
    if (j.is_object()) {
        static const char* keys[] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i)
            if (j.contains(keys[i]) && j[keys[i]].is_number())
                out[i] = j[keys[i]].get<float>();
        return true;
    }
    return false;
}

bool FieldTraits<Color>::Read(const nlohmann::json& j, Color& v, const FieldContext&)
{
    if (j.is_string())
        return ParseHtmlColor(j.get<std::string>().c_str(), v);
    if (j.is_array() && j.size() >= 3) {
        // Gathered locally so that v stays untouched when an element is not a number; [1, 0, 0]
        // keeps alpha at 1.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size() && i < 4; ++i) {
            if (!j[i].is_number())
                return false;
            c[i] = j[i].get<float>();
        }
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

Template::Template(std::unique_ptr<SceneObject> root) : rootObject(std::move(root)) {}
Template::~Template() = default;

} // namespace engine
