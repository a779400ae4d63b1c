#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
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

namespace registry_detail {
// `&T::Describe` names one function only when Describe is not a template: a table for one class,
// which a subclass cannot call with its own Fields and so would silently save nothing.
template <class T>
concept FixedDescribe = requires { &T::Describe; };

// Whether any Describe is in sight of T (its own or a base's, usable or not): a probe deriving from
// T and from a class with a Describe finds the name twice exactly when T has one too.
struct DescribeMarker {
    static void Describe();
};
template <class T>
struct DescribeProbe : T, DescribeMarker {};
template <class T>
concept ProbeSeesTwo = !requires { &DescribeProbe<T>::Describe; };
template <class T>
concept SeesDescribe = (std::is_final_v<T> && FixedDescribe<T>) || (!std::is_final_v<T> && ProbeSeesTwo<T>);
} // namespace registry_detail

// Every component class that scene files, Instantiate or dumps can meet is registered here, by
// name, from one explicit list per area (see app/registry.cpp).
class ComponentRegistry {
public:
    template <class T>
    static void Register(std::string name)
    {
        static_assert(!registry_detail::FixedDescribe<T>,
                      "Describe must be `template <class T> static void Describe(engine::Fields<T>& f)`: "
                      "a Describe(Fields<OneClass>&), the class's own or a base's, gives a subclass no fields");
        static_assert(Describable<T> || !registry_detail::SeesDescribe<T>,
                      "this class sees a field table it cannot use (two bases with a Describe each): give it "
                      "its own template Describe that calls the bases' it keeps");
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
