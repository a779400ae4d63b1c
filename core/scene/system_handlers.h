#pragma once

#include <memory>
#include <vector>

#include "core/scene/isystem_hander.h"
#include "core/scene/mode_handler_links.h"
#include "engine/core/fields.h"

namespace engine {
class Component;
}
class IObject;

// Play mode: ties the scene to the character palette, and on leaving writes the arrangement file
// and then has the palette's scene record note every palette character's place.
class GameSystemHandler : public ISystemHander {
public:
    // Where the mannequin template lives; resolved once per scene load.
    static constexpr const char* MANNEQUIN_PATH = "Assets/Common/Characters/Base/BodyWearable/Mannequin.prefab";

    // Looks up the mannequin template. The configuration is not read.
    void OnSceneLoaded(engine::JsonNode config) override;
    // Arrangement file first, then the palette characters' places.
    void OnSceneUnload() override;
    // x from the scroller; y from the scroller plus the palette's lift while a palette is bound,
    // else the y passed in; z -50.
    engine::Vector3 UpdateCamera(engine::Vector3 cameraPosition) override;

    // Called by the character palette once the scene has loaded. `palette` must be a component
    // (the palette outlives the scene; the reference notices if it does not). With a tab, its
    // characters are placed and become `paletteObjects`; without one the list is empty.
    void SetCharacterPalette(ISystemTabLink* tab, ICharacterPaletteLink* palette);
    ISystemTabLink* Tab() const { return tab; }
    void SetTab(ISystemTabLink* value) { tab = value; }
    // The bound palette, or null when there is none (or it has gone).
    ICharacterPaletteLink* Palette() const;

    // The mannequin template's Mannequin component; null when the template or the type is missing.
    engine::Ref<engine::Component> mannequin;
    // Holds the template itself: the loader releases what nothing holds once the scene has loaded,
    // and the reference above would then read null.
    std::shared_ptr<engine::Template> mannequinTemplate;
    engine::Ref<engine::Component> characterPalette;
    // The palette objects placed in this scene, in placement order.
    std::vector<engine::Ref<IObject>> paletteObjects;

private:
    // NOTE: owned by the palette's store, which lives as long as the palette; not a component.
    ISystemTabLink* tab = nullptr;
};

// Create mode: puts the object palette strip in front of the camera and writes nothing.
class CreatorSystemHandler : public ISystemHander {
public:
    // The strip goes under the host's camera (keeping its world place) and is bound to the host.
    void OnSceneLoaded(engine::JsonNode config) override;
    // Nothing: create mode writes no arrangement file.
    void OnSceneUnload() override;
    // x from the scroller; y from the scroller plus the strip's lift while there is a strip, else
    // the y passed in; z -50.
    engine::Vector3 UpdateCamera(engine::Vector3 cameraPosition) override;

    IObjectPaletteLink* Strip() const;

    // The strip, set in the scene.
    engine::Ref<IObject> palette;
};

// The create-mode handler is stored on the host with its scene setting, {"palette": {"ref": id}}.
namespace engine {
template <>
struct FieldTraits<CreatorSystemHandler> {
    static bool Read(const JsonNode& j, CreatorSystemHandler& v, const FieldContext& ctx);
    static JsonNode Write(const CreatorSystemHandler& v);
    static void Copy(CreatorSystemHandler& d, const CreatorSystemHandler& s, const FieldContext& ctx);
};
} // namespace engine
