#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine {

// Where a field's value comes from or goes to.
struct FieldContext {
    // Loading: file-local id -> object or component of the same file. Null when the id is unknown.
    std::function<Object*(int)> resolveId;
    // Loading: asset path -> asset of the wanted kind, or null.
    std::function<std::shared_ptr<Asset>(const std::string&, const std::type_info&)> resolveAsset;
    // Cloning: original -> copy, for everything inside the copied tree.
    const std::unordered_map<const Object*, Object*>* remap = nullptr;
    // A problem with one field: logged by the caller with the file and object path.
    std::function<void(const std::string&)> problem;
};

// How one C++ type is read from a file, written to a dump and copied by Instantiate.
// Read answers false when the JSON value does not fit the type (the field keeps its default).
template <class M, class = void>
struct FieldTraits;

// A JSON number as an integral type, clamped: converting an out-of-range double is undefined
// behaviour, and a damaged file can hold 1e300 in an int field.
template <class I>
I ClampedNumber(const nlohmann::json& j)
{
    double d = j.get<double>();
    if (!(d == d))
        return 0;
    if (d <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (d >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(d);
}

#define ENGINE_PLAIN_FIELD(TYPE, CHECK, GET)                                                        \
    template <>                                                                                     \
    struct FieldTraits<TYPE> {                                                                      \
        static bool Read(const nlohmann::json& j, TYPE& v, const FieldContext&)                     \
        {                                                                                           \
            if (!(CHECK))                                                                           \
                return false;                                                                       \
            v = GET;                                                                                \
            return true;                                                                            \
        }                                                                                           \
        static nlohmann::json Write(const TYPE& v) { return v; }                                    \
        static void Copy(TYPE& d, const TYPE& s, const FieldContext&) { d = s; }                    \
    };
ENGINE_PLAIN_FIELD(bool, j.is_boolean() || j.is_number(), j.is_boolean() ? j.get<bool>() : j.get<double>() != 0)
ENGINE_PLAIN_FIELD(int, j.is_number(), ClampedNumber<int>(j))
ENGINE_PLAIN_FIELD(float, j.is_number(), j.get<float>())
ENGINE_PLAIN_FIELD(double, j.is_number(), j.get<double>())
ENGINE_PLAIN_FIELD(std::string, j.is_string(), j.get<std::string>())
#undef ENGINE_PLAIN_FIELD

bool ReadFloats(const nlohmann::json& j, float* out, int n, int required);

template <>
struct FieldTraits<Vector2> {
    static bool Read(const nlohmann::json& j, Vector2& v, const FieldContext&) { return ReadFloats(j, &v.x, 2, 2); }
    static nlohmann::json Write(const Vector2& v) { return {v.x, v.y}; }
    static void Copy(Vector2& d, const Vector2& s, const FieldContext&) { d = s; }
};
template <>
struct FieldTraits<Vector3> {
    static bool Read(const nlohmann::json& j, Vector3& v, const FieldContext&) { return ReadFloats(j, &v.x, 3, 2); }
    static nlohmann::json Write(const Vector3& v) { return {v.x, v.y, v.z}; }
    static void Copy(Vector3& d, const Vector3& s, const FieldContext&) { d = s; }
};
template <>
struct FieldTraits<Quaternion> {
    static bool Read(const nlohmann::json& j, Quaternion& v, const FieldContext&) { return ReadFloats(j, &v.x, 4, 4); }
    static nlohmann::json Write(const Quaternion& v) { return {v.x, v.y, v.z, v.w}; }
    static void Copy(Quaternion& d, const Quaternion& s, const FieldContext&) { d = s; }
};
template <>
struct FieldTraits<Color> {
    static bool Read(const nlohmann::json& j, Color& v, const FieldContext&);
    static nlohmann::json Write(const Color& v) { return {v.r, v.g, v.b, v.a}; }
    static void Copy(Color& d, const Color& s, const FieldContext&) { d = s; }
};
template <>
struct FieldTraits<Rect> {
    static bool Read(const nlohmann::json& j, Rect& v, const FieldContext&) { return ReadFloats(j, &v.x, 4, 4); }
    static nlohmann::json Write(const Rect& v) { return {v.x, v.y, v.width, v.height}; }
    static void Copy(Rect& d, const Rect& s, const FieldContext&) { d = s; }
};
template <>
struct FieldTraits<nlohmann::json> {
    static bool Read(const nlohmann::json& j, nlohmann::json& v, const FieldContext&)
    {
        v = j;
        return true;
    }
    static nlohmann::json Write(const nlohmann::json& v) { return v; }
    static void Copy(nlohmann::json& d, const nlohmann::json& s, const FieldContext&) { d = s; }
};

// Enums are stored as their integer value.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const nlohmann::json& j, E& v, const FieldContext&)
    {
        if (!j.is_number())
            return false;
        v = static_cast<E>(ClampedNumber<std::underlying_type_t<E>>(j));
        return true;
    }
    static nlohmann::json Write(const E& v) { return static_cast<long long>(v); }
    static void Copy(E& d, const E& s, const FieldContext&) { d = s; }
};

Object* RefTarget(Object* target, const std::type_info& wanted, Object* (*fit)(Object*));

// {"ref": id} in files; a reference inside a copied tree points to the copy.
template <class T>
struct FieldTraits<Ref<T>> {
    static Object* Fit(Object* o);
    static bool Read(const nlohmann::json& j, Ref<T>& v, const FieldContext& ctx)
    {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_object() || !j.contains("ref") || !j["ref"].is_number_integer())
            return false;
        int id = j["ref"].get<int>();
        Object* target = ctx.resolveId ? ctx.resolveId(id) : nullptr;
        T* fitted = target ? dynamic_cast<T*>(Fit(target)) : nullptr;
        if (!fitted && ctx.problem)
            ctx.problem("reference to id " + std::to_string(id) + (target ? " of the wrong kind" : " that does not exist"));
        v = fitted;
        return true;
    }
    static nlohmann::json Write(const Ref<T>& v)
    {
        if (!v)
            return nullptr;
        return {{"ref", static_cast<const Object*>(v.Get())->GetInstanceID()}};
    }
    static void Copy(Ref<T>& d, const Ref<T>& s, const FieldContext& ctx)
    {
        T* target = s.Get();
        if (target && ctx.remap) {
            auto it = ctx.remap->find(static_cast<const Object*>(target));
            if (it != ctx.remap->end()) {
                d = dynamic_cast<T*>(it->second);
                return;
            }
        }
        d = target;
    }
};

// {"asset": "path"} in files.
template <class A>
struct FieldTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<A>& v, const FieldContext& ctx)
    {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
            return false;
        std::string path = j["asset"].get<std::string>();
        auto asset = ctx.resolveAsset ? ctx.resolveAsset(path, typeid(A)) : nullptr;
        v = std::dynamic_pointer_cast<A>(asset);
        if (!v && ctx.problem)
            ctx.problem("asset \"" + path + "\" not found");
        return true;
    }
    static nlohmann::json Write(const std::shared_ptr<A>& v)
    {
        if (!v)
            return nullptr;
        return {{"asset", v->path()}};
    }
    static void Copy(std::shared_ptr<A>& d, const std::shared_ptr<A>& s, const FieldContext&) { d = s; }
};

template <class M>
struct FieldTraits<std::vector<M>> {
    static bool Read(const nlohmann::json& j, std::vector<M>& v, const FieldContext& ctx)
    {
        if (!j.is_array())
            return false;
        std::vector<M> out;
        out.reserve(j.size());
        for (const auto& e : j) {
            M m{};
            if (!FieldTraits<M>::Read(e, m, ctx) && ctx.problem)
                ctx.problem("element of the wrong type");
            out.push_back(std::move(m));
        }
        v = std::move(out);
        return true;
    }
    static nlohmann::json Write(const std::vector<M>& v)
    {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v)
            a.push_back(FieldTraits<M>::Write(e));
        return a;
    }
    static void Copy(std::vector<M>& d, const std::vector<M>& s, const FieldContext& ctx)
    {
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            FieldTraits<M>::Copy(d[i], s[i], ctx);
    }
};

// One serialised field of a component class, type-erased.
struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const nlohmann::json&, const FieldContext&)> read;
    std::function<nlohmann::json(const Component&)> write;
    std::function<void(Component&, const Component&, const FieldContext&)> copy;
};

// What a class lists in `template <class T> static void Describe(Fields<T>& f)`: a template, so that
// a subclass's table starts with its base's (it calls the base's Describe first) and a subclass that
// adds no field inherits the whole table. ComponentRegistry::Register refuses any other form.
template <class T>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : list(out) {}

    template <class C, class M>
    Fields& Field(std::string name, M C::*member)
    {
        static_assert(std::is_base_of_v<C, T>, "a field must be a member of the class or of a base");
        FieldInfo info;
        info.name = std::move(name);
        info.read = [member](Component& c, const nlohmann::json& j, const FieldContext& ctx) {
            return FieldTraits<M>::Read(j, static_cast<C&>(static_cast<T&>(c)).*member, ctx);
        };
        info.write = [member](const Component& c) {
            return FieldTraits<M>::Write(static_cast<const C&>(static_cast<const T&>(c)).*member);
        };
        info.copy = [member](Component& d, const Component& s, const FieldContext& ctx) {
            FieldTraits<M>::Copy(static_cast<C&>(static_cast<T&>(d)).*member,
                                 static_cast<const C&>(static_cast<const T&>(s)).*member, ctx);
        };
        // A derived class may list a field again (to change nothing but the order); keep one.
        for (auto& f : list)
            if (f.name == info.name) {
                f = std::move(info);
                return *this;
            }
        list.push_back(std::move(info));
        return *this;
    }

private:
    std::vector<FieldInfo>& list;
};

template <class T>
Object* FieldTraits<Ref<T>>::Fit(Object* o)
{
    // A reference typed as a component but given an object takes that object's component, and the
    // other way round, as scene files written by hand expect.
    if (dynamic_cast<T*>(o))
        return o;
    if constexpr (std::is_base_of_v<Component, T>) {
        if (auto* so = dynamic_cast<SceneObject*>(o))
            return so->GetComponent<T>();
    } else if constexpr (std::is_same_v<T, SceneObject>) {
        if (auto* c = dynamic_cast<Component*>(o))
            return c->object();
    }
    return nullptr;
}

} // namespace engine
