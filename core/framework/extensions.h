#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/math/easing.h"
#include "engine/math/vector.h"

namespace engine {
class Collider2D;
}

namespace Library::Extensions {

// Every operation answers a new value and leaves its argument alone.
class Vector3Extension {
public:
    static engine::Vector3 SetX(engine::Vector3 v, float x) { return {x, v.y, v.z}; }
    static engine::Vector3 SetY(engine::Vector3 v, float y) { return {v.x, y, v.z}; }
    static engine::Vector3 SetZ(engine::Vector3 v, float z) { return {v.x, v.y, z}; }
    static engine::Vector3 SetXYZ(engine::Vector3, float x, float y, float z) { return {x, y, z}; }
    static engine::Vector3 Clone(engine::Vector3 v) { return v; }
    // alpha is clamped to 0..1 before the curve sees it.
    static engine::Vector3 Lerp(engine::Vector3 start, engine::Vector3 end, float alpha, engine::Easing::Function curve);
    // x and y turned about the 2D origin; z of the result is 0.
    static engine::Vector3 Rotate2D(engine::Vector3 v, engine::Vector2 origin, float degrees);
};

class Vector2Extension {
public:
    static engine::Vector2 SetX(engine::Vector2 v, float x) { return {x, v.y}; }
    static engine::Vector2 SetY(engine::Vector2 v, float y) { return {v.x, y}; }
    static engine::Vector2 SetXY(engine::Vector2, float x, float y) { return {x, y}; }
    static engine::Vector2 Lerp(engine::Vector2 start, engine::Vector2 end, float alpha, engine::Easing::Function curve);
    // Counter-clockwise about origin.
    static engine::Vector2 Rotate(engine::Vector2 v, engine::Vector2 origin, float degrees);
};

class Collider2DExtension {
public:
    // The shape by the source's exact kind (box size, polygon points, circle radius) when dest is of
    // that kind too, then always the offset. Flags (trigger) are not copied.
    static void CopyFrom(engine::Collider2D& dest, const engine::Collider2D& source);
    // Whether the two world boxes overlap in x and y, edges included; depth is ignored.
    static bool IsOverlapping(const engine::Collider2D& a, const engine::Collider2D& b);
};

class TransformExtension {
public:
    // The child `name` under parent, made (at local zero) when missing. Answers false when the child
    // already carried a T; otherwise a Default (a T or a subclass) is added and the answer is true.
    template <class T, class Default = T>
    static bool FetchComponentInChild(engine::Transform& parent, std::string_view name, T*& component);

    // The T on t's object, else on its parent, up to the root; null when none carries one.
    template <class T>
    static T* GetComponentInParentRecursivly(const engine::Transform& t)
    {
        for (const engine::Transform* p = &t; p; p = p->parent())
            if (T* c = p->object()->template GetComponent<T>())
                return c;
        return nullptr;
    }

    static engine::Transform* FindDeepChild(const engine::Transform& parent, std::string_view name);
    static std::vector<engine::Transform*> FindAllDeepChildren(const engine::Transform& parent, std::string_view name);
    static engine::Transform* FindChildIncludingInactive(const engine::Transform& parent, std::string_view name);
    static engine::Transform* FindByHierarchy(const engine::Transform& parent, const std::vector<std::string>& names);

    // "localPosition", "localScale" and "localRotation"; a new object when node is absent.
    static engine::JsonNode ToJSON(const engine::Transform& t, engine::JsonNode node = {});
    static void FromJSON(engine::Transform& t, const engine::JsonNode& node);
};

class ComponentExtension {
public:
    // Names of the object and its ancestors, root first, joined with ".": Room.Shelf.Cup.
    static std::string GetAnalyticsName(const engine::Component& c);
};

class DictionaryExtension {
public:
    template <class Map, class K, class V>
    static void AddSafe(Map& dictionary, const K& key, V&& value)
    {
        dictionary[key] = std::forward<V>(value);
    }
    template <class Map, class K, class V>
    static typename Map::mapped_type GetSafe(const Map& dictionary, const K& key, const V& defaultValue)
    {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? typename Map::mapped_type(defaultValue) : it->second;
    }
};

class DateTimeExtension {
public:
    using DateTime = std::chrono::system_clock::time_point;
    static const DateTime EPOCH; // 1970-01-01 00:00:00

    // Whole seconds since the epoch, fractions cut off.
    static std::int64_t ToUnixTime(DateTime time);
    static DateTime FromUnixTime(std::int64_t seconds);
    // The default when the text is not a whole number or the conversion fails.
    static DateTime FromUnixTime(std::string_view text, DateTime defaultValue);
    // Diagnostic: logs the stored "UNIX_TIME" preference and replaces it by the current time.
    static void RunReadWriteTest();
};

template <class T, class Default>
bool TransformExtension::FetchComponentInChild(engine::Transform& parent, std::string_view name, T*& component)
{
    static_assert(std::is_base_of_v<T, Default>);
    engine::Transform* child = FindChildIncludingInactive(parent, name);
    if (!child) {
        engine::SceneObject* made = engine::World::Current().CreateObject(std::string(name), parent.object());
        made->transform().SetLocalPosition(engine::Vector3::Zero());
        child = &made->transform();
    }
    if (T* existing = child->object()->template GetComponent<T>()) {
        component = existing;
        return false;
    }
    component = child->object()->template AddComponent<Default>();
    return true;
}

} // namespace Library::Extensions
