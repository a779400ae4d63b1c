#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/fields.h"

namespace engine {

// A registered component class: its file name, a factory and its field table.
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;

    const FieldInfo* FindField(std::string_view fieldName) const;
};

template <class T>
concept Describable = requires(Fields<T>& f) { T::Describe(f); };

// Every component class that scene files, Instantiate or dumps can meet is registered here, by
// name, from one explicit list per area (see app/registry.cpp).
class ComponentRegistry {
public:
    template <class T>
    static void Register(std::string name)
    {
        ComponentType t;
        t.name = std::move(name);
        t.type = typeid(T);
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create = [] { return WithFrameHooks(std::make_unique<T>(), FrameHooksOf<T>()); };
        if constexpr (Describable<T>) {
            Fields<T> f(t.fields);
            T::Describe(f);
        }
        Add(std::move(t));
    }

    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(const std::type_info& type);
    static const ComponentType* Of(const Component& c) { return Find(typeid(c)); }
    // The registered name of a component, or its C++ name when it is not registered.
    static std::string NameOf(const Component& c);
    static const std::vector<ComponentType>& All();

private:
    static void Add(ComponentType t);
    // Tells a component made here which each-frame hooks its class has, so the world skips the rest.
    static std::unique_ptr<Component> WithFrameHooks(std::unique_ptr<Component> c, std::uint8_t hooks);
};

} // namespace engine
