/*
 * Saves a held object as a guid and rebuilds it for a receiver. Restoring goes from guid to
 * source, to an instance under the parent, to binding with the host, and only then to the
 * receiver's callback. Each stage can end the restore early.
 */
#include "characters/character/saved_child.h"

#include <string>

#include "core/framework/asset_loader.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using engine::JsonNode;
using engine::Ref;
using engine::SceneObject;

namespace {
// What the engine appends to the name of a copy.
constexpr std::string_view CLONE_SUFFIX = "(Clone)";
} // namespace

JsonNode WriteSavedChild(JsonNode node, const IObject* held)
{
    if (!held)
        return node;
    // Only a null node is replaced; keys the caller has already written stay beside "child".
    if (!node)
        node = JsonNode::Object();
    node.Set("child", held->PrefabGuid());
    return node;
}

void RestoreSavedChild(IEntity& parent, JsonNode node, bool& loading, std::string_view notTaken,
                       const std::function<bool(IObject&)>& take)
{
    const std::string guid = node["child"].AsString();
    if (guid.empty())
        return;
    SceneObject* source = nullptr;
    if (AssetLoader::instance)
        if (Ref<IObject> found = AssetLoader::instance->LoadAssetByGUID<IObject>(guid))
            source = found->object();
    if (!source) {
        engine::Log::Error(guid + " Not found");
        return;
    }
    SceneObject* made;
    // A customised guid comes back as a live instance made for this call: it is the new object.
    if (source->isLive()) {
        made = source;
        made->transform().SetParent(&parent.transform(), false);
    } else {
        made = engine::World::Current().Instantiate(*source, parent.object());
    }
    // The instance keeps the template's name, as the arrangement's objects do.
    const std::string name = source->isLive() ? made->name() : source->name();
    // "Hat(Clone)" has 10 characters and the suffix 7, so the first 3 remain: "Hat". A name that
    // is nothing but the suffix is kept, as it would otherwise become empty.
    if (name.size() > CLONE_SUFFIX.size() && name.ends_with(CLONE_SUFFIX))
        made->SetName(name.substr(0, name.size() - CLONE_SUFFIX.size()));
    else
        made->SetName(name);
    Ref<IObject> object = made->GetComponent<IObject>();
    if (!object) {
        engine::Log::Error(guid + ": the copy of its template has no draggable object; " + std::string(notTaken));
        engine::World::Current().DestroyImmediate(made);
        return;
    }
    object->SetISystem(parent.GetISystem());
    if (!object || !object->isActiveAndEnabled())
        return;
    loading = true;
    const bool taken = take(*object);
    loading = false;
    // The reference is tested again because the callback may have destroyed the object.
    if (!taken && object) {
        // The parent is cleared before the release: HeadWear::OnReleased, for one, returns at once
        // while its parent is a character.
        object->SetParent(nullptr);
        object->OnReleased();
    }
}
