/*
 * Implements what a scene host does differently in play mode and in create mode. Both handlers
 * work out the camera through CameraFrom, from the host's scroller and a lift asked of the
 * palette, and both reach their palette by casting a stored reference to its link interface, so a
 * missing palette simply reads as null. In play mode SetCharacterPalette binds the palette after
 * loading, and OnSceneUnload later uses the tab and object list it left behind. In create mode the
 * palette comes from the scene setting read at the end of the file.
 */
#include "core/scene/system_handlers.h"

#include "core/framework/asset_loader.h"
#include "core/framework/scene_links.h"
#include "core/scene/interactive_system.h"
#include "core/scene/io_scrolling_object.h"
#include "core/scene/iobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"

using engine::Component;
using engine::ComponentRegistry;
using engine::ComponentType;
using engine::JsonNode;
using engine::Log;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

namespace {
// Replaces whatever z the host passes in, in both modes.
constexpr float CAMERA_Z = -50;

// Null when the handler has no host yet, or the host has no scroller; CameraFrom then falls back
// on the position passed in.
IOScrollingObject* ScrollerOf(const ISystemHander& h)
{
    InteractiveSystem* host = h.iSystem.Get();
    return host ? host->ScrollingListner() : nullptr;
}

// x follows the scroller; y is the scroller's plus `lift` when there is a lift, else the y passed in.
Vector3 CameraFrom(const ISystemHander& h, Vector3 cameraPosition, const float* lift)
{
    // For example, a scroller at (3, 2) with a lift of 1.5 gives (3, 3.5, -50). With a null lift
    // and a passed y of 7 it gives (3, 7, -50): the scroller's y counts only together with a lift,
    // and a lift of 0 is not the same as none.
    IOScrollingObject* scroller = ScrollerOf(h);
    float x = scroller ? scroller->camPosition.x : cameraPosition.x;
    float y = cameraPosition.y;
    if (lift)
        y = (scroller ? scroller->camPosition.y : cameraPosition.y) + *lift;
    return {x, y, CAMERA_Z};
}

// The component registered under `typeName` on the object. A name lookup, so the handler needs no
// header of the type and finds nothing until the type is registered.
Component* ComponentNamed(const SceneObject& o, std::string_view typeName)
{
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type)
        return nullptr;
    // Compares exact types, so a component of a class derived from the registered one is not
    // found.
    for (const auto& c : o.components())
        if (std::type_index(typeid(*c)) == type->type)
            return c.get();
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------- play mode

void GameSystemHandler::OnSceneLoaded(JsonNode)
{
    // Cleared first, so an early return does not leave the previous load's template behind.
    mannequin = nullptr;
    mannequinTemplate = nullptr;
    if (!AssetLoader::instance)
        return;
    mannequinTemplate = AssetLoader::instance->LoadAssetFromPath<engine::Template>(MANNEQUIN_PATH);
    if (mannequinTemplate)
        mannequin = ComponentNamed(mannequinTemplate->root(), "Mannequin");
}

void GameSystemHandler::OnSceneUnload()
{
    if (InteractiveSystem* host = iSystem.Get())
        host->SaveAll();

    // The arrangement is already saved at this point; what is skipped is the palette characters'
    // places alone.
    if (!characterPalette) {
        // A play scene always has the palette beside it; without one its characters' places are lost.
        LogMissingOnce("GameSystemHandler.characterPalette",
                       "GameSystemHandler: no character palette is bound to this scene; the palette characters' places are not recorded");
        return;
    }
    if (!tab)
        return;
    // A copy: recording may move a character between lists.
    std::vector<Ref<IObject>> objects = paletteObjects;
    for (auto& o : objects)
        if (o)
            tab->SaveObjectData(o.Get());
}

void GameSystemHandler::SetCharacterPalette(ISystemTabLink* newTab, ICharacterPaletteLink* palette)
{
    tab = newTab;
    // The link interface is not itself a component, so this is a cast across to the other base of
    // the same object. The reference needs the component side; Palette() casts back the other way.
    characterPalette = dynamic_cast<Component*>(palette);
    if (palette && !characterPalette)
        Log::Error("GameSystemHandler: the character palette given is not a component; it is not bound");
    // Emptied even without a tab, so characters of an earlier binding are not recorded again on
    // unload.
    paletteObjects.clear();
    if (tab)
        paletteObjects = tab->ApplyPlacement();
}

ICharacterPaletteLink* GameSystemHandler::Palette() const { return dynamic_cast<ICharacterPaletteLink*>(characterPalette.Get()); }

Vector3 GameSystemHandler::UpdateCamera(Vector3 cameraPosition)
{
    ICharacterPaletteLink* palette = Palette();
    if (!palette)
        return CameraFrom(*this, cameraPosition, nullptr);
    // Has to come before CamOffsetY, since the lift follows the easing done here; the other way
    // round the camera would trail the palette by a frame.
    palette->UpdatePositions();
    float lift = palette->CamOffsetY();
    return CameraFrom(*this, cameraPosition, &lift);
}

// ---------------------------------------------------------------- create mode

IObjectPaletteLink* CreatorSystemHandler::Strip() const { return dynamic_cast<IObjectPaletteLink*>(palette.Get()); }

void CreatorSystemHandler::OnSceneLoaded(JsonNode)
{
    IObjectPaletteLink* strip = Strip();
    InteractiveSystem* host = iSystem.Get();
    if (!strip || !host)
        return;
    // A host without a camera leaves the strip where it is in the scene, but the strip is still
    // bound to the host below.
    if (engine::Camera* camera = host->Camera())
        palette->transform().SetParent(&camera->transform(), true);
    strip->SwitchISystem(host);
}

void CreatorSystemHandler::OnSceneUnload() {}

Vector3 CreatorSystemHandler::UpdateCamera(Vector3 cameraPosition)
{
    IObjectPaletteLink* strip = Strip();
    if (!strip)
        return CameraFrom(*this, cameraPosition, nullptr);
    float lift = strip->CamOffset().y;
    return CameraFrom(*this, cameraPosition, &lift);
}

// ---------------------------------------------------------------- scene setting

bool engine::FieldTraits<CreatorSystemHandler>::Read(const JsonNode& j, CreatorSystemHandler& v, const FieldContext& ctx)
{
    if (!j.IsObject())
        return false;
    // A missing key leaves the reference as it was. A malformed one is reported when the context
    // can report, and the read still counts as a success.
    if (j.HasKey("palette") && !FieldTraits<Ref<IObject>>::Read(j["palette"], v.palette, ctx) && ctx.problem)
        ctx.problem("\"palette\" is not a reference");
    return true;
}

engine::JsonNode engine::FieldTraits<CreatorSystemHandler>::Write(const CreatorSystemHandler& v)
{
    return JsonNode::Object().Set("palette", FieldTraits<Ref<IObject>>::Write(v.palette));
}

void engine::FieldTraits<CreatorSystemHandler>::Copy(CreatorSystemHandler& d, const CreatorSystemHandler& s, const FieldContext& ctx)
{
    // The host reference is set when the handler is selected, never copied.
    FieldTraits<Ref<IObject>>::Copy(d.palette, s.palette, ctx);
}
