#pragma once

#include <string>

#include "core/scene/character_links.h"
#include "core/scene/iobject.h"

class ISystemTabLink;

// How the palette groups what it keeps.
enum class CharacterType { ADULT = 0, KID = 1, BABY = 2, PET = 3 };

// Base of everything that can live in the character palette: characters, animals, pets and the
// palette's place holders. It knows whether it sits in the palette strip, which guid the palette
// files key it by, and how it is placed into a scene, described in a scene tab and unloaded.
//
// NOTE: the palette unloads it (UnloadObject), never the host: IsReadyToUnload always refuses.
class PaletteObject : public IObject, public IPaletteObjectMarker {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("customizedGuid", &PaletteObject::customizedGuid);
        f.Field("inPalette", &PaletteObject::inPalette);
    }

    const std::string& CustomizedGuid() const { return customizedGuid; }
    void SetCustomizedGuid(std::string guid) { customizedGuid = std::move(guid); }

    // Without a host nothing happens. Otherwise the object leaves the strip (enable) or goes into
    // it, and its touch collider is registered with the host or taken out.
    void EnableTouchCollider(bool enable);

    // ---- IEntity and IObject
    void Init() override {}
    void InitInCreateMode() override {}
    void InitInPlayMode() override {}
    // In the strip a palette object neither takes nor stops anything; in a scene it takes every
    // object offered and leaves it where it is.
    bool OnHandleInteractee(IObject* interactee) override;
    bool OnObstructInteractee(IObject* interactee) override;
    bool IsReadyToUnload() override;

    // ---- virtual operations added here, in slot order
    // The key of the object in every palette file: the customised guid, else the template guid.
    virtual std::string PreferredGuid() const;
    // World position from "pos", local scale 1.
    virtual void PlaceInsideScene(engine::JsonNode node);
    // {"pos": world position}.
    virtual engine::JsonNode GetSceneStateData(ISystemTabLink* tab);
    // The entry to the palette store, then deactivated, taken out of its host and destroyed.
    virtual void UnloadObject();

    // The file of this object's customised data ("CharacterBehaviour/SLOT_0" ... or
    // "CharacterBehaviour/<uuid>"); empty for an object made straight from a template.
    std::string customizedGuid;
    // True while the object sits in the palette strip.
    bool inPalette = false;
};
