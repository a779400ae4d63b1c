#include "characters/character/palette_object.h"

#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using engine::JsonNode;

void PaletteObject::EnableTouchCollider(bool enable)
{
    if (!iSystem)
        return;
    inPalette = !enable;
    if (enable)
        iSystem->RegisterTouchCollider(TouchCollider(), this);
    else
        iSystem->UnRegisterTouchCollider(TouchCollider());
}

bool PaletteObject::OnHandleInteractee(IObject*) { return !inPalette; }

bool PaletteObject::OnObstructInteractee(IObject*) { return !inPalette; }

bool PaletteObject::IsReadyToUnload()
{
    engine::Log::Info("Refused to unload " + object()->name());
    return false;
}

std::string PaletteObject::PreferredGuid() const { return customizedGuid.empty() ? prefabGuid : customizedGuid; }

void PaletteObject::PlaceInsideScene(JsonNode node)
{
    // NOTE: straight to the transform: the hover search of SetPosition means nothing to an object
    // that no finger holds, and the scene tab places it before anything else moves.
    transform().SetPosition(node["pos"].AsVector3(transform().position()));
    transform().SetLocalScale({1, 1, 1});
}

JsonNode PaletteObject::GetSceneStateData(ISystemTabLink*)
{
    JsonNode node = JsonNode::Object();
    node.Set("pos", JsonNode::FromVector(transform().position()));
    return node;
}

void PaletteObject::UnloadObject()
{
    if (IPaletteStoreLink* store = IPaletteStoreLink::Current())
        store->SaveCharacterState(this);
    // Deactivating takes it out of the host's registries already; a disabled component would not be.
    object()->SetActive(false);
    if (InteractiveSystem* host = iSystem.Get())
        host->UnRegisterIEntity(this);
    engine::World::Current().Destroy(object());
}
