#pragma once
// The object kinds that guid lookups answer, shared by the asset loader and the store of customised
// assets without either including the other.

#include <memory>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

// Kinds made from an object template: a component kind (answered as that component on the
// template's root) or the scene object itself.
template <class T>
concept ObjectKind = std::is_base_of_v<engine::Component, T> || std::is_same_v<T, engine::SceneObject>;

// What a lookup of kind T answers. Objects come as a Ref, which reads null once the template (or
// the customised instance) is gone; every other kind is a shared asset.
template <class T>
using LoadedAsset = std::conditional_t<ObjectKind<T>, engine::Ref<T>, std::shared_ptr<T>>;

// The component of the asked kind on an object; null for the scene-object kind, which takes the
// object itself.
using ObjectPick = engine::Component* (*)(const engine::SceneObject&);

template <class T>
constexpr ObjectPick PickOf()
{
    if constexpr (std::is_same_v<T, engine::SceneObject>)
        return nullptr;
    else
        return [](const engine::SceneObject& o) -> engine::Component* { return o.GetComponent<T>(); };
}

template <class T>
engine::Ref<T> PickedAs(engine::SceneObject* object)
{
    if (!object)
        return {};
    if constexpr (std::is_same_v<T, engine::SceneObject>)
        return object;
    else
        return object->GetComponent<T>();
}
