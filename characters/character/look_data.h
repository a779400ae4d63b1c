#pragma once
// The character's two look records. The wear and its catalogue (the handlers behind these records,
// the outfit file, the creator's assets) come with the wearables; until then every record is empty
// and the character skips each use of it: no wear is put on or taken, "wearables" is neither
// written nor read, and the creator's forwarders do nothing.

#include <array>
#include <memory>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/io/json.h"

class CharacterBehaviour;
class IObject;

// One wear slot of a character: head wear, eye wear or the outfit.
class IWearHandler {
public:
    virtual ~IWearHandler() = default;
    // Puts on what the slot holds for this character (the character's Init).
    virtual void Init(CharacterBehaviour& character) = 0;
    // A wear object released on the character: true when put on. Only an object of the slot's own
    // class is taken.
    virtual bool Apply(IObject* wear) = 0;
    // The worn item left the character another way (picked up, re-parented).
    virtual void OnRemoveExternally(IObject* wear) = 0;
    // The worn item, or none.
    virtual IObject* Current() const = 0;
    virtual engine::JsonNode ToJSON() = 0;
    virtual void FromJSON(engine::JsonNode node, CharacterBehaviour& character) = 0;
    // A creator entry ("Shirt", "Pant", "Shoes", "Cape", "Drape", "HeadWear", "EyeWear") with its
    // catalogue asset, handed on unchanged.
    virtual void ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset) = 0;
};

// One of the seven skin slots (hair, body colour, mouth, eyes, nose, eyebrows, beard).
class ISkinHandler {
public:
    virtual ~ISkinHandler() = default;
    virtual void Init(CharacterBehaviour& character) = 0;
    virtual void Apply(std::shared_ptr<engine::Asset> asset) = 0;
    virtual engine::JsonNode ToJSON() = 0;
    virtual void FromJSON(engine::JsonNode node) = 0;
};

// Head-, eye- and body-wear handlers.
struct WearablesData {
    std::shared_ptr<IWearHandler> headWearHandler;
    std::shared_ptr<IWearHandler> eyeWearHandler;
    std::shared_ptr<IWearHandler> bodyWearHandler;
    bool initialized = false;

    bool Exists() const { return headWearHandler || eyeWearHandler || bodyWearHandler; }
};

// The seven skin handlers, in the order of their keys in "skin".
struct SkinData {
    enum Slot { HAIR, BODY_COLOR, MOUTH, EYE, NOSE, EYEBROW, BEARD, COUNT };
    static constexpr std::array<std::string_view, COUNT> KEYS = {"hairHandler", "bodyColorHandler", "mouthHandler", "eyeHandler",
                                                                 "noseHandler", "eyebrowHandler", "beardHandler"};
    std::array<std::shared_ptr<ISkinHandler>, COUNT> handlers;

    bool Exists() const
    {
        for (const auto& h : handlers)
            if (h)
                return true;
        return false;
    }
};
