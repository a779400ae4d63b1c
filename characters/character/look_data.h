#pragma once
// The character's two look records and the interfaces of the handlers behind them. The records are
// plain data on the character, set in its template as {"wearablesData": {"headWearHandler": {...},
// "eyeWearHandler": {...}, "bodyWearHandler": {...}}, "skinData": {"hairHandler": {...}, ...}}; the
// handlers themselves live in look_handlers.h.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/core/json.h"

class CharacterBehaviour;
class IObject;

namespace engine {
class Sprite;
}

// What a catalogue entry offers the look: its guid fields by name ("shirtGuid", "headWearGuid", ...),
// "" for a field it does not have. The catalogue's entries implement it (they sit above the character).
class LookAsset : public engine::Asset {
public:
    virtual std::string Guid(std::string_view field) const = 0;
};

// The creator's transparent picture for a part set to "none": none until the creator supplies it.
// The creator's own statics are this storage under its names.
struct TransparentParts {
    static inline std::shared_ptr<engine::Sprite> sprite;
    // Never supplied: a mesh part set to "none" shows no mesh.
    static inline std::shared_ptr<engine::Asset> spriteMesh;
};

// The handlers' fields as a template gives them and the engine copies them: a record of refs to
// objects of the character, sprites and JSON.
class LookRecord {
public:
    virtual ~LookRecord() = default;
    // The record's keys; a key missing keeps the default, a wrong one is a problem of the field.
    virtual void ReadFields(const engine::JsonNode&, const engine::FieldContext&) {}
    virtual engine::JsonNode WriteFields() const { return engine::JsonNode::Object(); }
};

// One wear slot of a character: head wear, eye wear or the outfit.
class IWearHandler : public LookRecord {
public:
    // Puts on what the slot holds for this character (the character's Init).
    virtual void Init(CharacterBehaviour& character) = 0;
    // A wear object released on the character: true when put on. Only an object of the slot's own
    // class is taken.
    virtual bool Apply(IObject* wear) = 0;
    // The worn item left the character another way (picked up, re-parented).
    virtual void OnRemoveExternally(IObject* wear) = 0;
    // The worn item, or none.
    virtual IObject* Current() const = 0;
    // Absent (not null) when the slot has nothing to name: the character then leaves its key out.
    virtual engine::JsonNode ToJSON() = 0;
    virtual void FromJSON(engine::JsonNode node, CharacterBehaviour& character) = 0;
    // A creator entry ("Shirt", "Pant", "Shoes", "Cape", "Drape", "HeadWear", "EyeWear") with its
    // catalogue asset, handed on unchanged.
    virtual void ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset) = 0;
    // A copy for a copied character, its refs moved into the copy; none shares this one.
    virtual std::shared_ptr<IWearHandler> Copy(const engine::FieldContext&) const { return nullptr; }
};

// One of the seven skin slots (hair, body colour, mouth, eyes, nose, eyebrows, beard).
class ISkinHandler : public LookRecord {
public:
    virtual void Init(CharacterBehaviour& character) = 0;
    virtual void Apply(std::shared_ptr<engine::Asset> asset) = 0;
    // JSON null while the slot has neither applied nor read anything.
    virtual engine::JsonNode ToJSON() = 0;
    virtual void FromJSON(engine::JsonNode node) = 0;
    virtual std::shared_ptr<ISkinHandler> Copy(const engine::FieldContext&) const { return nullptr; }
};

// Set up once by the character's Init.
struct WearablesData_Base {
    virtual ~WearablesData_Base() = default;
    virtual void UpdateHandlers(CharacterBehaviour& character) = 0;
    bool initialized = false;
};

// Head-, eye- and body-wear handlers.
struct WearablesData : WearablesData_Base {
    static constexpr std::array<std::string_view, 3> KEYS = {"headWearHandler", "eyeWearHandler", "bodyWearHandler"};

    WearablesData() = default;
    WearablesData(std::shared_ptr<IWearHandler> head, std::shared_ptr<IWearHandler> eye, std::shared_ptr<IWearHandler> body)
        : headWearHandler(std::move(head)), eyeWearHandler(std::move(eye)), bodyWearHandler(std::move(body))
    {
    }

    bool Exists() const { return headWearHandler || eyeWearHandler || bodyWearHandler; }
    // Head and eye wear, and the outfit unless the character wears none; then `initialized`.
    void UpdateHandlers(CharacterBehaviour& character) override;
    // "headWear", "eyeWear", "bodyWear" (not for a character that wears no outfit, nor while it has none).
    engine::JsonNode ToJSON(CharacterBehaviour& character) const;
    void FromJSON(engine::JsonNode node, CharacterBehaviour& character) const;

    std::shared_ptr<IWearHandler> headWearHandler;
    std::shared_ptr<IWearHandler> eyeWearHandler;
    std::shared_ptr<IWearHandler> bodyWearHandler;
};

// A baby's wear: set up only by UpdateHandlers, which nothing calls.
struct BabyWearablesData : WearablesData_Base {
    void UpdateHandlers(CharacterBehaviour& character) override;
    std::shared_ptr<IWearHandler> babyWearHandler;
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
    void Init(CharacterBehaviour& character) const;
    // The seven keys in order, each handler's data (null for a missing handler).
    engine::JsonNode ToJSON() const;
    void FromJSON(engine::JsonNode node) const;
};

namespace engine {
// The records in template files. A key names its handler's kind by its place; unknown keys are problems.
template <>
struct FieldTraits<WearablesData> {
    static bool Read(const JsonNode& j, WearablesData& v, const FieldContext& ctx);
    static JsonNode Write(const WearablesData& v);
    static void Copy(WearablesData& d, const WearablesData& s, const FieldContext& ctx);
};
template <>
struct FieldTraits<BabyWearablesData> {
    static bool Read(const JsonNode& j, BabyWearablesData& v, const FieldContext& ctx);
    static JsonNode Write(const BabyWearablesData& v);
    static void Copy(BabyWearablesData& d, const BabyWearablesData& s, const FieldContext& ctx);
};
template <>
struct FieldTraits<SkinData> {
    static bool Read(const JsonNode& j, SkinData& v, const FieldContext& ctx);
    static JsonNode Write(const SkinData& v);
    static void Copy(SkinData& d, const SkinData& s, const FieldContext& ctx);
};
} // namespace engine
