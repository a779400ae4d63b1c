#pragma once
// The handlers behind a character's look: three wear handlers that put draggable wear onto the
// character (head and eye wear on placeholders, the outfit taken apart into the body renderers and
// kept hidden inside), a baby-wear handler, and seven skin handlers that set catalogue sprites on
// fixed renderers and remember the guids.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "characters/character/character_behaviour.h"
#include "characters/character/look_data.h"
#include "characters/character/wearables.h"
#include "engine/core/fields.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/sprite_renderer.h"

namespace look {

// Reads, writes and moves a handler's fields through the engine's field traits, so a handler lists
// its fields once (Visit) for the template file, the dump and Instantiate.
struct Reader {
    const engine::JsonNode& j;
    const engine::FieldContext& ctx;
    template <class M>
    void operator()(const char* key, M& m)
    {
        if (j.HasKey(key) && !engine::FieldTraits<M>::Read(j[key], m, ctx) && ctx.problem)
            ctx.problem(std::string("look field \"") + key + "\" has the wrong type");
    }
};
struct Writer {
    engine::JsonNode out = engine::JsonNode::Object();
    template <class M>
    void operator()(const char* key, M& m)
    {
        out.Set(key, engine::FieldTraits<M>::Write(m));
    }
};
// A copied handler's refs point into the copied character; JSON is copied deep.
struct Mover {
    const engine::FieldContext& ctx;
    template <class M>
    void operator()(const char*, M& m)
    {
        M source = m;
        engine::FieldTraits<M>::Copy(m, source, ctx);
    }
};

template <class D, class Base>
class Fields : public Base {
public:
    void ReadFields(const engine::JsonNode& j, const engine::FieldContext& ctx) override
    {
        Reader r{j, ctx};
        Self().Visit(r);
        Self().AfterRead();
    }
    engine::JsonNode WriteFields() const override
    {
        Writer w;
        const_cast<D&>(static_cast<const D&>(*this)).Visit(w);
        return w.out;
    }
    std::shared_ptr<typename Base::Root> Copy(const engine::FieldContext& ctx) const override
    {
        auto d = std::make_shared<D>(static_cast<const D&>(*this));
        Mover m{ctx};
        d->Visit(m);
        d->MoveLive(m);
        return d;
    }

private:
    D& Self() { return static_cast<D&>(*this); }
};

} // namespace look

// Base of the four wear handlers.
class WearableHandler : public IWearHandler {
public:
    using Root = IWearHandler;

    IObject* Current() const override;
    // Re-binds the handler and its item to the character's host (nothing calls it).
    virtual void ReInit(CharacterBehaviour& character);
    void ApplyAsset(std::string_view, std::shared_ptr<engine::Asset>) override {}
    void OnRemoveExternally(IObject*) override {}
    // {"guid": the worn item's template guid, "none" for nothing}.
    engine::JsonNode ToJSON() override;
    // The generic read of an item: by template guid, "none" for nothing.
    void FromJSON(engine::JsonNode node, CharacterBehaviour& character) override;

    // The JSON last read.
    engine::JsonNode node;
    // The worn item; between reading and set-up the template or customised instance to wear.
    engine::Ref<IOSimple> current;
    engine::Ref<CharacterBehaviour> character;

protected:
    // The template's "current": {"asset": template path}, the item the character starts with.
    std::shared_ptr<engine::Template> currentTemplate;
    template <class V>
    void VisitBase(V& v)
    {
        v("character", character);
        v("current", currentTemplate);
    }
    void AfterRead();
    template <class V>
    void MoveLive(V& v)
    {
        v("", current);
    }
    // The host of the character, or none.
    InteractiveSystem* Host() const;
    // A copy of `source` under the host's object (or the character's when it has none), bound to
    // the host: an instance ready to wear. A live customised instance is used as it is.
    IOSimple* MakeInstance(IOSimple* source, bool liveAsIs) const;
    // Puts `item` on the character at `placeholder` (its order taken, local rotation reset).
    void PlaceOn(IObject& item, engine::SpriteRenderer& placeholder, bool animated);
    // The Init of wear on a placeholder: a copy of what was read (or the template's item) put on
    // from where the placeholder is; nothing without either.
    void WearAt(engine::SpriteRenderer* placeholder);
    // The worn item, unless it is `next`, taken off and left to the character to drop.
    void TakeOff(IObject* next);
    // The worn item, unless it is `next`, taken out of the character and dropped at its feet
    // (its scale reset when `resetScale`).
    void DropWorn(IObject* next, bool resetScale);
    // Worn inside: `item` is the character's child, hidden.
    void WearInside(IOSimple& item);
    // The creator's change: `worn` off quietly (the transform only, so no removal notice reaches the
    // character) and hidden under the host.
    void PutAway(IOSimple& worn);
    // The creator's change: a copy of `source` (a live customised instance as it is) worn at
    // `placeholder` at once; nothing for none.
    void WearNow(IOSimple* source, engine::SpriteRenderer& placeholder);
    template <class D, class B>
    friend class look::Fields;
};

// Head wear on the placeholder `headWear`; a special one fades the wearer out.
class HeadWearHandler : public look::Fields<HeadWearHandler, WearableHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("headWear", headWear);
    }

    void Init(CharacterBehaviour& character) override;
    // Only a HeadWear: the worn one falls at the feet, the new one moves onto the placeholder.
    bool Apply(IObject* wear) override;
    void OnRemoveExternally(IObject* wear) override;
    void ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset) override;
    // The creator's entry: the same guid changes nothing; any other takes the worn item off (quietly:
    // no removal notice) and puts the asset's on at once; one that resolves to nothing leaves the head bare.
    void ApplyHeadwear(const LookAsset& asset);

    engine::Ref<engine::SpriteRenderer> headWear;
};

class EyeWearHandler : public look::Fields<EyeWearHandler, WearableHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("eyeWear", eyeWear);
    }

    void Init(CharacterBehaviour& character) override;
    bool Apply(IObject* wear) override;
    void OnRemoveExternally(IObject* wear) override;
    void ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset) override;
    void ApplyEyeWear(const LookAsset& asset);
    // The template guid of `customEyeWear`, or none. Nothing uses it.
    std::string TryGetGuid() const;

    engine::Ref<engine::SpriteRenderer> eyeWear;
    engine::Ref<EyeWear> customEyeWear;
};

// The outfit: its parts go onto the body renderers; the outfit itself is kept hidden inside.
class BodyWearHandler : public look::Fields<BodyWearHandler, WearableHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        for (auto [key, member] : Renderers())
            v(key, this->*member);
        v("cape", cape);
        v("drape", drape);
    }

    // A character with no outfit logs "BodyWear is missing in <name>" and stays without one.
    void Init(CharacterBehaviour& character) override;
    bool Apply(IObject* wear) override;
    // {"guid": the customised guid, else the template guid}; absent with no outfit.
    engine::JsonNode ToJSON() override;
    // A guid that names the worn outfit, or resolves to nothing, keeps it.
    void FromJSON(engine::JsonNode node, CharacterBehaviour& character) override;
    void ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset) override;
    void ApplyShirt(const LookAsset& asset);
    void ApplyPant(const LookAsset& asset);
    void ApplyShoes(const LookAsset& asset);
    void ApplyCape(const LookAsset& asset);
    void ApplyDrape(const LookAsset& asset);
    BodyWear* Outfit() const;

    using RendererField = engine::Ref<engine::SpriteRenderer> BodyWearHandler::*;
    // The sprite renderers with their keys, in field order (`lowerBody` may be unset).
    static std::span<const std::pair<const char*, RendererField>> Renderers();

    engine::Ref<engine::SpriteRenderer> RSBlade, RUHand, RLHand, RGlove, LSBlade, LUHand, LLHand, LGlove, shirt, lowerBody;
    engine::Ref<engine::SpriteMeshRenderer> cape, drape;
    engine::Ref<engine::SpriteRenderer> RULeg, RLLeg, LULeg, LLLeg, RFoot, LFoot;

private:
    void Part(engine::SpriteRenderer* r, std::string_view key, const std::string& guid);
    static void LogMissing(const CharacterBehaviour& c);
};

// A baby's clothes on `shirt`, `RULeg` and `LULeg`. Nothing sets it up.
class BabyWearHandler : public look::Fields<BabyWearHandler, WearableHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("shirt", shirt);
        v("RULeg", RULeg);
        v("LULeg", LULeg);
    }
    void Init(CharacterBehaviour& character) override;
    bool Apply(IObject* wear) override;

    engine::Ref<engine::SpriteRenderer> shirt, RULeg, LULeg;
};

// ---------------------------------------------------------------- skin

class SkinHandler : public ISkinHandler {
public:
    using Root = ISkinHandler;

    void Init(CharacterBehaviour& c) override { character = &c; }
    // The data as applied or read, unchanged (null while there is none).
    engine::JsonNode ToJSON() override;
    // Kept as given; each key of the kind whose sprite resolves is set (a "none" clears the part).
    void FromJSON(engine::JsonNode node) override;
    void Apply(std::shared_ptr<engine::Asset> asset) override;

    engine::Ref<CharacterBehaviour> character;
    engine::JsonNode customizedData;

protected:
    struct Slot {
        const char* assetField;
        const char* key;
        engine::Ref<engine::SpriteRenderer>* renderer;
    };
    // The kind's renderers with the asset field and JSON key of each.
    virtual std::vector<Slot> Slots() { return {}; }
    // After a part was set: hair and beard show exactly when they have a picture.
    virtual void AfterApply(bool /*fromJSON*/) {}
    template <class V>
    void VisitBase(V& v)
    {
        v("character", character);
        v("customizedData", customizedData);
    }
    void AfterRead() {}
    template <class V>
    void MoveLive(V&)
    {
    }
    // The base Apply of a look asset, then the picture it gave `r` kept in `applied`.
    void ApplyAndKeep(std::shared_ptr<engine::Asset> asset, const engine::Ref<engine::SpriteRenderer>& r,
                      std::shared_ptr<engine::Sprite>& applied);
    // The kept picture back on `r` (over the animator's), when there is one.
    static void Restore(const engine::Ref<engine::SpriteRenderer>& r, const std::shared_ptr<engine::Sprite>& applied);
    template <class D, class B>
    friend class look::Fields;
};

class HairHandler : public look::Fields<HairHandler, SkinHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("hairWear", hairWear);
        v("hairWearBack", hairWearBack);
    }
    engine::Ref<engine::SpriteRenderer> hairWear, hairWearBack;

protected:
    std::vector<Slot> Slots() override;
    void AfterApply(bool fromJSON) override;
};

class BeardHandler : public look::Fields<BeardHandler, SkinHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("beard", beard);
    }
    engine::Ref<engine::SpriteRenderer> beard;

protected:
    std::vector<Slot> Slots() override;
    void AfterApply(bool fromJSON) override;
};

class MouthHandler : public look::Fields<MouthHandler, SkinHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("mouth", mouth);
        v("appliedSprite", appliedSprite);
    }
    void Apply(std::shared_ptr<engine::Asset> asset) override;
    // The chosen mouth wins over the animator (the creator calls it late in every frame).
    void UpdateMouth();
    engine::Ref<engine::SpriteRenderer> mouth;
    std::shared_ptr<engine::Sprite> appliedSprite;

protected:
    std::vector<Slot> Slots() override;
};

class EyeHandler : public look::Fields<EyeHandler, SkinHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("eyeBall", eyeBall);
        v("eyeLid", eyeLid);
    }
    engine::Ref<engine::SpriteRenderer> eyeBall, eyeLid;

protected:
    std::vector<Slot> Slots() override;
};

class NoseHandler : public look::Fields<NoseHandler, SkinHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("nose", nose);
    }
    engine::Ref<engine::SpriteRenderer> nose;

protected:
    std::vector<Slot> Slots() override;
};

class EyebrowHandler : public look::Fields<EyebrowHandler, SkinHandler> {
public:
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        v("eyebrow", eyebrow);
        v("appliedSprite", appliedSprite);
    }
    void Apply(std::shared_ptr<engine::Asset> asset) override;
    void UpdateEyebrows();
    engine::Ref<engine::SpriteRenderer> eyebrow;
    std::shared_ptr<engine::Sprite> appliedSprite;

protected:
    std::vector<Slot> Slots() override;
};

// The body-colour renderers: no apply of its own; its data is kept and written back unchanged.
class BodyColorHandler : public look::Fields<BodyColorHandler, SkinHandler> {
public:
    static constexpr std::array<const char*, 22> NAMES = {"RSBlade", "RUHand", "RLHand", "RGlove", "LSBlade", "LUHand",
                                                          "LLHand",  "LGlove", "shirt",  "cape",   "drape",   "RULeg",
                                                          "RLLeg",   "LULeg",  "LLLeg",  "RFoot",  "LFoot",   "head",
                                                          "RFirst",  "LFirst", "REar",   "LEar"};
    template <class V>
    void Visit(V& v)
    {
        VisitBase(v);
        for (size_t i = 0; i < NAMES.size(); ++i)
            v(NAMES[i], renderers[i]);
    }
    void FromJSON(engine::JsonNode node) override { customizedData = node; }
    void Apply(std::shared_ptr<engine::Asset>) override {}
    std::array<engine::Ref<engine::SpriteRenderer>, 22> renderers;
};
