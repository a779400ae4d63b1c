/*
 * Dresses characters and saves and restores what they wear. A wear handler's `current` first
 * points at a template item or a saved instance; Init turns that into a live item and hands it to
 * Apply, so FromJSON, which only picks a new source, belongs before Init. Head and eye wear hang
 * visibly on a placeholder renderer, while outfits and baby wear are hidden inside the character
 * and lend it their sprites. Skin handlers make no items: they swap sprites on the character's
 * renderers by guid and keep the chosen guids for saving. The record classes pass calls on to
 * whichever handlers exist, and the FieldTraits at the end read, write and copy those records for
 * templates.
 */
#include "characters/character/look_handlers.h"

#include "core/framework/asset_loader.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using engine::JsonNode;
using engine::Log;
using engine::Ref;
using engine::SceneObject;
using engine::Sprite;
using engine::SpriteRenderer;
using engine::Vector3;

namespace {
constexpr const char* GUID = "guid";
// Stands for a deliberate empty choice in assets and saves. It differs from "", which skin reading
// ignores.
constexpr const char* NONE = "none";

// A missing loader, "", "none" and a failed load can all end as null here, so a caller that must
// tell "none" apart compares the guid itself, as SkinHandler::FromJSON does.
std::shared_ptr<Sprite> SpriteOf(const std::string& guid)
{
    if (!AssetLoader::instance || guid.empty() || guid == NONE)
        return nullptr;
    return AssetLoader::instance->LoadAssetByGUID<Sprite>(guid);
}

// The template (or live customised instance) of a wear guid; none for "", "none" and unknown guids.
template <class T>
T* ItemOf(const std::string& guid)
{
    if (!AssetLoader::instance || guid.empty() || guid == NONE)
        return nullptr;
    return AssetLoader::instance->LoadAssetByGUID<T>(guid).Get();
}

// Null for a null asset and for one of another class, so a single test of the result covers both.
std::shared_ptr<LookAsset> AsLook(const std::shared_ptr<engine::Asset>& asset) { return std::dynamic_pointer_cast<LookAsset>(asset); }

// An empty slot is named "none" rather than "", so a save made with nothing on clears the slot
// when it is read back.
std::string TemplateGuid(const IObject* item) { return item ? item->PrefabGuid() : NONE; }

JsonNode GuidNode(const std::string& guid) { return JsonNode::Object().Set(GUID, guid); }
} // namespace

// ---------------------------------------------------------------- wear, shared

IObject* WearableHandler::Current() const { return current.Get(); }

// Points `current` at the component inside the template, not at an item in the scene. Init must
// still make an instance of it before it can be worn.
void WearableHandler::AfterRead()
{
    if (currentTemplate)
        current = currentTemplate->root().GetComponent<IOSimple>();
}

// Null while no character is bound, and also when the character has no interactive system; callers
// handle both.
InteractiveSystem* WearableHandler::Host() const
{
    CharacterBehaviour* c = character.Get();
    return c ? c->GetISystem() : nullptr;
}

// Binds the handler to a character whose item already exists: nothing is instantiated or placed,
// the item just moves to that character's interactive system.
void WearableHandler::ReInit(CharacterBehaviour& c)
{
    character = &c;
    if (IOSimple* item = current.Get())
        item->SetISystem(c.GetISystem());
}

// Gives a live item for a source. With `liveAsIs` a source already in the scene is returned
// itself; otherwise it is cloned, so a template is never worn directly. Null when there is no
// source or the clone lacks the component.
IOSimple* WearableHandler::MakeInstance(IOSimple* source, bool liveAsIs) const
{
    if (!source)
        return nullptr;
    InteractiveSystem* host = Host();
    SceneObject* made = source->object();
    if (!(liveAsIs && made->isLive())) {
        // Without an interactive system the clone goes under the character itself, which is
        // dereferenced unchecked: `character` must be set before this is called.
        SceneObject* under = host ? host->object() : character->object();
        made = engine::World::Current().Instantiate(*source->object(), under);
        // The clone takes over the source's name exactly.
        made->SetName(source->object()->name());
    }
    Ref<IOSimple> item = made->GetComponent<IOSimple>();
    if (item && host)
        item->SetISystem(host);
    return item.Get();
}

JsonNode WearableHandler::ToJSON() { return GuidNode(TemplateGuid(current.Get())); }

// Chooses what Init will put on; nothing is instantiated here. A missing or non-string guid, or
// the guid already held, changes nothing. Both "none" and an unknown guid empty the slot, unlike
// the outfit's version, which keeps the old outfit.
void WearableHandler::FromJSON(JsonNode given, CharacterBehaviour&)
{
    JsonNode guidNode = given[GUID];
    if (!guidNode.IsString())
        return;
    const std::string guid = guidNode.AsString();
    if (current && current->PrefabGuid() == guid)
        return;
    node = given;
    current = guid == NONE ? nullptr : ItemOf<IOSimple>(guid);
    // Dropped so that a later AfterRead cannot put the template's item back over the one just
    // read.
    currentTemplate = nullptr;
}

// Hangs an item on a placeholder. The parent is set first because the rotation and the zero
// position that follow are local to it. Animated items travel to zero, others jump there.
void WearableHandler::PlaceOn(IObject& item, SpriteRenderer& placeholder, bool animated)
{
    item.SetParent(character.Get(), &placeholder.transform());
    item.SetLocalRotation(engine::Quaternion::Identity());
    if (auto* face = dynamic_cast<FaceItem*>(&item))
        face->SetSortingOrder(placeholder.sortingOrder);
    if (animated)
        item.MoveTo(Vector3::Zero(), std::nullopt, true);
    else
        item.SetLocalPosition(Vector3::Zero());
}

// Shared Init step for head and eye wear: swaps the held source for a clone and wears it. If the
// placeholder is missing or no clone can be made, the slot stays empty.
void WearableHandler::WearAt(SpriteRenderer* placeholder)
{
    Ref<IOSimple> source = current;
    // Cleared before Apply runs, or TakeOff would see the source as a worn item different from the
    // clone and try to detach it.
    current = nullptr;
    if (!source || !placeholder)
        return;
    IOSimple* item = MakeInstance(source.Get(), false);
    if (!item)
        return;
    // The clone starts on the placeholder, so the animated move inside Apply has no distance to
    // cover.
    item->transform().SetPosition(placeholder->transform().position());
    Apply(item);
}

// Detaches the worn item to make room for `next`; re-applying the item already worn does nothing.
// The removal can clear `current` through OnRemoveExternally, which is why the item is held in a
// local Ref.
void WearableHandler::TakeOff(IObject* next)
{
    CharacterBehaviour* c = character.Get();
    if (Ref<IOSimple> worn = current; c && worn && worn.Get() != next) {
        worn->SetParent(nullptr);
        // Tested again because the Ref may have become empty while the parent changed.
        if (worn)
            c->OnObstructInteractee(worn.Get());
    }
}

// The counterpart of TakeOff for items hidden by WearInside: the old item is shown again, moved to
// the character and dropped at its feet. Nothing happens when `next` is the item already worn.
void WearableHandler::DropWorn(IObject* next, bool resetScale)
{
    CharacterBehaviour* c = character.Get();
    if (Ref<IOSimple> worn = current; c && worn && worn.Get() != next) {
        // WearInside switched the item off, so it must be switched on again before it leaves the
        // character.
        worn->object()->SetActive(true);
        worn->SetParent(nullptr);
        if (worn) {
            worn->SetPosition(c->transform().position());
            if (resetScale)
                worn->SetLocalScale({1, 1, 1});
            // NOTE: not the obstruction itself: put at the character's position, an outfit's box
            // reaches below the feet, which the obstruction refuses, and it would hang there.
            c->DropAtFeet(worn.Get());
        }
    }
}

// The item itself is not seen while worn: it rides along inactive, and the character shows its
// sprites on its own renderers.
void WearableHandler::WearInside(IOSimple& item)
{
    item.SetParent(character.Get());
    item.object()->SetActive(false);
    current = &item;
}

// Hides an item the creator replaced. It re-parents the transform directly instead of calling the
// item's own SetParent, so OnRemoveExternally is not relied on and `current` is cleared here. The
// item is not destroyed.
void WearableHandler::PutAway(IOSimple& worn)
{
    InteractiveSystem* host = Host();
    worn.transform().SetParent(host ? &host->transform() : nullptr);
    worn.object()->SetActive(false);
    current = nullptr;
}

// The creator's way of putting an item on: no drop and no animation. A null source, as for "none",
// leaves the slot as PutAway left it, empty.
void WearableHandler::WearNow(IOSimple* source, SpriteRenderer& placeholder)
{
    IOSimple* item = MakeInstance(source, true);
    if (!item)
        return;
    // A live source is reused as it is and may have been switched off by an earlier PutAway.
    item->object()->SetActive(true);
    PlaceOn(*item, placeholder, false);
    current = item;
}


// ---------------------------------------------------------------- head wear

void HeadWearHandler::Init(CharacterBehaviour& c)
{
    character = &c;
    // The placeholder's own picture goes even when no head wear is held; eye wear keeps its
    // picture until Apply.
    if (headWear)
        headWear->sprite = nullptr;
    WearAt(headWear.Get());
}

// Wears a released item. The old one is taken off while `current` still names it, because
// OnRemoveExternally ignores items that are not current; only then is the new one recorded.
bool HeadWearHandler::Apply(IObject* wear)
{
    auto* item = dynamic_cast<HeadWear*>(wear);
    CharacterBehaviour* c = character.Get();
    if (!item || !c || !headWear)
        return false;
    // Its removal reaches OnRemoveExternally, which fades a special one's wearer back in.
    TakeOff(item);
    PlaceOn(*item, *headWear, true);
    if (item->id == ID::HEAD_WEAR_SPECIAL) {
        // A special item's child renderers are all brought to the placeholder's order.
        // OnRemoveExternally sets them back to 0.
        for (SpriteRenderer* r : item->GetComponentsInChildren<SpriteRenderer>())
            r->sortingOrder = headWear->sortingOrder;
        current = item;
        c->StartInVisible();
        return true;
    }
    current = item;
    return true;
}

// Only the worn item counts; notices about others are ignored. The slot is emptied before the
// wearer is faded in.
void HeadWearHandler::OnRemoveExternally(IObject* wear)
{
    if (!wear || wear != current.Get())
        return;
    current = nullptr;
    if (wear->id == ID::HEAD_WEAR_SPECIAL) {
        for (SpriteRenderer* r : wear->GetComponentsInChildren<SpriteRenderer>())
            r->sortingOrder = 0;
        if (CharacterBehaviour* c = character.Get())
            c->StartVisible(wear);
    }
}

void HeadWearHandler::ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset)
{
    if (auto look = AsLook(asset); look && entry == "HeadWear")
        ApplyHeadwear(*look);
}

// Swaps head wear from the creator. With guid "a" worn, an asset naming "a" changes nothing; one
// naming "none" puts "a" away, then ItemOf finds no item and the slot stays empty.
void HeadWearHandler::ApplyHeadwear(const LookAsset& asset)
{
    CharacterBehaviour* c = character.Get();
    if (!c || !headWear)
        return;
    const std::string guid = asset.Guid("headWearGuid");
    if (Ref<IOSimple> worn = current) {
        if (worn->PrefabGuid() == guid)
            return;
        const bool special = worn->id == ID::HEAD_WEAR_SPECIAL;
        PutAway(*worn);
        // NOTE: without a notice nothing else would bring a faded wearer back.
        if (special)
            c->StartVisible(worn.Get());
    }
    WearNow(ItemOf<HeadWear>(guid), *headWear);
}

// ---------------------------------------------------------------- eye wear

void EyeWearHandler::Init(CharacterBehaviour& c)
{
    character = &c;
    WearAt(eyeWear.Get());
}

// Wears released glasses. The placeholder's own sprite is removed so that it does not show along
// with the item, and the scale is reset after placing because the item has a new parent by then.
bool EyeWearHandler::Apply(IObject* wear)
{
    auto* item = dynamic_cast<EyeWear*>(wear);
    CharacterBehaviour* c = character.Get();
    if (!item || !c || !eyeWear)
        return false;
    TakeOff(item);
    eyeWear->sprite = nullptr;
    PlaceOn(*item, *eyeWear, true);
    item->SetLocalScale({1, 1, 1});
    current = item;
    return true;
}

void EyeWearHandler::OnRemoveExternally(IObject* wear)
{
    if (!wear)
        return;
    // Reset before the check below, so it also applies to an item that is no longer the current
    // one.
    wear->SetLocalScale({1, 1, 1});
    if (wear == current.Get())
        current = nullptr;
}

void EyeWearHandler::ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset)
{
    if (auto look = AsLook(asset); look && entry == "EyeWear")
        ApplyEyeWear(*look);
}

// Works as ApplyHeadwear does, without the fading: the same guid is left alone, and "none" ends
// with an empty slot.
void EyeWearHandler::ApplyEyeWear(const LookAsset& asset)
{
    CharacterBehaviour* c = character.Get();
    if (!c || !eyeWear)
        return;
    const std::string guid = asset.Guid("eyeWearGuid");
    if (Ref<IOSimple> worn = current) {
        if (worn->PrefabGuid() == guid)
            return;
        PutAway(*worn);
    }
    WearNow(ItemOf<EyeWear>(guid), *eyeWear);
}

// Names `customEyeWear`, not the item in `current`.
std::string EyeWearHandler::TryGetGuid() const { return customEyeWear ? customEyeWear->PrefabGuid() : NONE; }

// ---------------------------------------------------------------- outfit

std::span<const std::pair<const char*, BodyWearHandler::RendererField>> BodyWearHandler::Renderers()
{
    using H = BodyWearHandler;
    // Pairs each outfit sprite key with the renderer that shows it. The keys are passed to the
    // outfit's SpriteField, so they must match its field names. The list is static because the
    // returned span only refers to it.
    static const std::pair<const char*, RendererField> list[] = {
        {"RSBlade", &H::RSBlade}, {"RUHand", &H::RUHand}, {"RLHand", &H::RLHand}, {"RGlove", &H::RGlove},
        {"LSBlade", &H::LSBlade}, {"LUHand", &H::LUHand}, {"LLHand", &H::LLHand}, {"LGlove", &H::LGlove},
        {"shirt", &H::shirt},     {"lowerBody", &H::lowerBody}, {"RULeg", &H::RULeg}, {"RLLeg", &H::RLLeg},
        {"LULeg", &H::LULeg},     {"LLLeg", &H::LLLeg},     {"RFoot", &H::RFoot},   {"LFoot", &H::LFoot}};
    return list;
}

// Null when the slot is empty or holds something other than an outfit, so callers need one test.
BodyWear* BodyWearHandler::Outfit() const { return dynamic_cast<BodyWear*>(current.Get()); }

void BodyWearHandler::LogMissing(const CharacterBehaviour& c) { Log::Error("BodyWear is missing in " + c.object()->name()); }

void BodyWearHandler::Init(CharacterBehaviour& c)
{
    character = &c;
    Ref<BodyWear> source = Outfit();
    if (!source) {
        // NOTE: logged, not raised: a throw here would stop the rest of the character's Init.
        LogMissing(c);
        return;
    }
    // Emptied first, or DropWorn inside Apply would treat the source as an old outfit and drop it
    // at the character's feet.
    current = nullptr;
    // A customised outfit that is already live is worn itself, keeping its changes; a plain one,
    // or one not live, is cloned.
    IOSimple* outfit = MakeInstance(source.Get(), !source->CustomizedGuid().empty());
    if (outfit)
        Apply(outfit);
}

// Dresses the character by copying the outfit's sprites and meshes onto its renderers, then hides
// the outfit inside. The old outfit must be dropped before WearInside overwrites `current`, or it
// would be lost from the slot.
bool BodyWearHandler::Apply(IObject* wear)
{
    auto* outfit = dynamic_cast<BodyWear*>(wear);
    CharacterBehaviour* c = character.Get();
    if (!outfit || !c)
        return false;
    // In edit mode the previous outfit is not dropped into the scene.
    if (!c->isEditMode)
        DropWorn(outfit, true);
    for (auto [key, member] : Renderers()) {
        SpriteRenderer* r = (this->*member).Get();
        if (std::string_view(key) == "lowerBody" && !r)
            continue;
        // A null `part` means the outfit has no such field and the renderer keeps its sprite. A
        // field that exists but is empty clears the renderer, so nothing of the old outfit remains
        // there.
        if (r)
            if (auto* part = outfit->SpriteField(key))
                r->sprite = *part;
    }
    // The outfit's value is passed on even when it is empty, so the previous outfit's mesh is not
    // simply left in place.
    if (cape)
        cape->SetSpriteMesh(outfit->cape);
    if (drape)
        drape->SetSpriteMesh(outfit->drape);
    WearInside(*outfit);
    return true;
}

// Unlike the base class, an empty slot gives an absent node instead of "none", which
// WearablesData::ToJSON uses to leave the key out.
JsonNode BodyWearHandler::ToJSON()
{
    BodyWear* outfit = Outfit();
    return outfit ? GuidNode(outfit->PrefferedGuid()) : JsonNode();
}

// Replaces the outfit to be worn, but never empties the slot. For example, "none" makes ItemOf
// return null, so an error is logged and the present outfit stays. A character without an outfit
// to begin with is not given one.
void BodyWearHandler::FromJSON(JsonNode given, CharacterBehaviour& c)
{
    JsonNode guidNode = given[GUID];
    if (!guidNode.IsString())
        return;
    const std::string guid = guidNode.AsString();
    BodyWear* outfit = Outfit();
    if (!outfit) {
        LogMissing(c);
        return;
    }
    if (outfit->PrefferedGuid() == guid)
        return;
    BodyWear* found = ItemOf<BodyWear>(guid);
    if (!found) {
        // The saved outfit is gone: the one the character had is kept on.
        Log::Error(guid + " Not found");
        return;
    }
    // NOTE: a customised instance read earlier and not yet worn would be left lying in the scene.
    if (outfit->object()->isLive() && !character)
        engine::World::Current().Destroy(outfit->object());
    node = given;
    current = found;
    currentTemplate = nullptr;
}

// Changes one sprite of the worn outfit and shows it. The outfit is updated even when the
// character has no such renderer, so the choice stays with the outfit. Without an outfit the
// change is ignored.
void BodyWearHandler::Part(SpriteRenderer* r, std::string_view key, const std::string& guid)
{
    BodyWear* outfit = Outfit();
    if (!outfit)
        return;
    auto sprite = outfit->UpdateSprite(key, guid);
    if (r)
        r->sprite = sprite;
}

// A shirt covers the torso, both arms and both shoulder blades. The glove renderers are not
// touched; they change when a whole outfit is applied.
void BodyWearHandler::ApplyShirt(const LookAsset& a)
{
    Part(RUHand.Get(), "RUHand", a.Guid("rightUpperHandGuid"));
    Part(RLHand.Get(), "RLHand", a.Guid("rightLowerHandGuid"));
    Part(LUHand.Get(), "LUHand", a.Guid("leftUpperHandGuid"));
    Part(LLHand.Get(), "LLHand", a.Guid("leftLowerHandGuid"));
    Part(RSBlade.Get(), "RSBlade", a.Guid("rightShoulderBladeGuid"));
    Part(LSBlade.Get(), "LSBlade", a.Guid("leftShoulderBladeGuid"));
    Part(shirt.Get(), "shirt", a.Guid("shirtGuid"));
    // The folded picture has no renderer on the character, so it goes to the outfit alone.
    if (BodyWear* outfit = Outfit())
        outfit->UpdateSprite("folded", a.Guid("foldedGuid"));
}

void BodyWearHandler::ApplyPant(const LookAsset& a)
{
    Part(RULeg.Get(), "RULeg", a.Guid("rightUpperLegGuid"));
    Part(RLLeg.Get(), "RLLeg", a.Guid("rightLowerLegGuid"));
    Part(LULeg.Get(), "LULeg", a.Guid("leftUpperLegGuid"));
    Part(LLLeg.Get(), "LLLeg", a.Guid("leftLowerLegGuid"));
    // Here the renderer decides: a character without a lower body leaves the outfit's field
    // unchanged too, unlike the leg parts.
    if (lowerBody)
        Part(lowerBody.Get(), "lowerBody", a.Guid("lowerBodyGuid"));
}

void BodyWearHandler::ApplyShoes(const LookAsset& a)
{
    Part(RFoot.Get(), "RFoot", a.Guid("rightShoeGuid"));
    Part(LFoot.Get(), "LFoot", a.Guid("leftShoeGuid"));
}

// The outfit takes the new mesh first, with or without a cape renderer, and the renderer then
// shows what the outfit returned.
void BodyWearHandler::ApplyCape(const LookAsset& a)
{
    if (BodyWear* outfit = Outfit()) {
        auto mesh = outfit->UpdateSpriteMesh("cape", a.Guid("capeMeshGuid"));
        if (cape)
            cape->SetSpriteMesh(mesh);
    }
}

void BodyWearHandler::ApplyDrape(const LookAsset& a)
{
    if (BodyWear* outfit = Outfit()) {
        auto mesh = outfit->UpdateSpriteMesh("drape", a.Guid("drapeMeshGuid"));
        if (drape)
            drape->SetSpriteMesh(mesh);
    }
}

// Routes a creator entry to the parts it covers. Other entry names, and assets that are not look
// entries, are ignored.
void BodyWearHandler::ApplyAsset(std::string_view entry, std::shared_ptr<engine::Asset> asset)
{
    auto look = AsLook(asset);
    if (!look)
        return;
    if (entry == "Shirt")
        ApplyShirt(*look);
    else if (entry == "Pant")
        ApplyPant(*look);
    else if (entry == "Shoes")
        ApplyShoes(*look);
    else if (entry == "Cape")
        ApplyCape(*look);
    else if (entry == "Drape")
        ApplyDrape(*look);
}

// ---------------------------------------------------------------- baby wear

void BabyWearHandler::Init(CharacterBehaviour& c)
{
    // Follows the outfit's Init, except that the source is cloned in every case, even if it is
    // already live.
    character = &c;
    Ref<IOSimple> source = current;
    if (!source) {
        Log::Error("BabyWear is missing in " + c.object()->name());
        return;
    }
    current = nullptr;
    if (IOSimple* item = MakeInstance(source.Get(), false))
        Apply(item);
}

// Copies three sprites and hides the item inside the character. An empty sprite in the item clears
// the renderer. The old item is dropped with its scale unchanged.
bool BabyWearHandler::Apply(IObject* wear)
{
    auto* item = dynamic_cast<BabyWear*>(wear);
    CharacterBehaviour* c = character.Get();
    if (!item || !c)
        return false;
    DropWorn(item, false);
    if (shirt)
        shirt->sprite = item->shirt;
    if (RULeg)
        RULeg->sprite = item->RULeg;
    if (LULeg)
        LULeg->sprite = item->LULeg;
    WearInside(*item);
    return true;
}

// ---------------------------------------------------------------- records

void WearablesData::UpdateHandlers(CharacterBehaviour& c)
{
    for (auto* handler : {headWearHandler.get(), eyeWearHandler.get()})
        if (handler)
            handler->Init(c);
    // Skipping the handler also keeps its Init from logging a missing outfit for a character that
    // is meant to have none.
    if (bodyWearHandler && !dynamic_cast<NakedCharacterBehaviour*>(&c))
        bodyWearHandler->Init(c);
    initialized = true;
}

JsonNode WearablesData::ToJSON(CharacterBehaviour& c) const
{
    JsonNode wear = JsonNode::Object();
    if (headWearHandler)
        wear.Set("headWear", headWearHandler->ToJSON());
    if (eyeWearHandler)
        wear.Set("eyeWear", eyeWearHandler->ToJSON());
    // Head and eye wear write "none" when empty, but an empty outfit is left out altogether, so
    // reading the save back leaves the template's outfit alone.
    if (bodyWearHandler && !dynamic_cast<NakedCharacterBehaviour*>(&c))
        if (JsonNode body = bodyWearHandler->ToJSON(); body.Exists())
            wear.Set("bodyWear", body);
    return wear;
}

// A key missing from the save reaches its handler without a string guid, and the handler then
// keeps what it has.
void WearablesData::FromJSON(JsonNode wear, CharacterBehaviour& c) const
{
    if (!wear.IsObject())
        return;
    if (headWearHandler)
        headWearHandler->FromJSON(wear["headWear"], c);
    if (eyeWearHandler)
        eyeWearHandler->FromJSON(wear["eyeWear"], c);
    if (bodyWearHandler && !dynamic_cast<NakedCharacterBehaviour*>(&c))
        bodyWearHandler->FromJSON(wear["bodyWear"], c);
}

void BabyWearablesData::UpdateHandlers(CharacterBehaviour& c)
{
    if (babyWearHandler && dynamic_cast<BabyCharacterBehaviour*>(&c))
        babyWearHandler->Init(c);
    // Set even when the character is not a baby or has no handler, so it says that setup ran, not
    // that something is worn.
    initialized = true;
}

void SkinData::Init(CharacterBehaviour& c) const
{
    for (const auto& h : handlers)
        if (h)
            h->Init(c);
}

JsonNode SkinData::ToJSON() const
{
    JsonNode skin = JsonNode::Object();
    // A character made without skin (a template that sets none) has nothing to name.
    if (!Exists())
        return skin;
    // A missing handler still writes its key, as null, so the saved record has all seven keys.
    for (size_t i = 0; i < COUNT; ++i)
        skin.Set(KEYS[i], handlers[i] ? handlers[i]->ToJSON() : JsonNode::Null());
    return skin;
}

void SkinData::FromJSON(JsonNode skin) const
{
    if (!skin.IsObject())
        return;
    // The key is tested first so that a handler is left alone when the save says nothing about it.
    for (size_t i = 0; i < COUNT; ++i)
        if (handlers[i] && skin.HasKey(KEYS[i]))
            handlers[i]->FromJSON(skin[KEYS[i]]);
}

// ---------------------------------------------------------------- skin

JsonNode SkinHandler::ToJSON() { return customizedData ? customizedData : JsonNode::Null(); }

// Sets every part the handler covers and records its guid. Example for a beard set to "none":
// SpriteOf gives null, the renderer is emptied, "beard" is saved as "none", and AfterApply
// switches the object off. FromJSON later repeats the same result from the save.
void SkinHandler::Apply(std::shared_ptr<engine::Asset> asset)
{
    auto look = AsLook(asset);
    if (!look)
        return;
    // Earlier reading may have stored a value that is not an object, and the keys below need one.
    // Keys already in an object are kept.
    if (!customizedData.IsObject())
        customizedData = JsonNode::Object();
    for (const Slot& s : Slots()) {
        const std::string guid = look->Guid(s.assetField);
        if (SpriteRenderer* r = s.renderer->Get())
            r->sprite = SpriteOf(guid);
        // Recorded even when the renderer is missing or the sprite could not be loaded.
        customizedData.Set(s.key, guid);
    }
    AfterApply(false);
}

void SkinHandler::FromJSON(JsonNode given)
{
    if (!given.Exists())
        return;
    // Kept whole before it is checked, so guids that cannot be loaded now and keys not used here
    // are not lost on the next save.
    customizedData = given;
    if (!given.IsObject())
        return;
    // AfterApply runs once, after the loop, and only if a renderer changed. If the back hair is ""
    // and the front hair loads, the front alone changes, yet both are then checked for visibility.
    bool changed = false;
    for (const Slot& s : Slots()) {
        JsonNode value = given[s.key];
        if (!value.IsString())
            continue;
        const std::string guid = value.AsString();
        SpriteRenderer* r = s.renderer->Get();
        if (!r)
            continue;
        // NOTE: "none" is what the creator chose (no beard): read as Apply reads it, or the
        // template's part comes back after a restart. "" and unknown guids keep the template's.
        if (guid == NONE) {
            r->sprite = nullptr;
            changed = true;
        } else if (auto sprite = SpriteOf(guid)) {
            r->sprite = sprite;
            changed = true;
        }
    }
    if (changed)
        AfterApply(true);
}

// Applies an asset and remembers the sprite it produced, so that Restore can bring it back after
// the renderer has shown something else.
void SkinHandler::ApplyAndKeep(std::shared_ptr<engine::Asset> asset, const Ref<SpriteRenderer>& r, std::shared_ptr<Sprite>& applied)
{
    // Checked here as well, because Apply returns without a sign: the sprite showing at that
    // moment would otherwise be remembered as the chosen one.
    if (!AsLook(asset))
        return;
    SkinHandler::Apply(std::move(asset));
    applied = r ? r->sprite : nullptr;
}

// With nothing applied, or after "none", the remembered sprite is null and the renderer is left as
// it is.
void SkinHandler::Restore(const Ref<SpriteRenderer>& r, const std::shared_ptr<Sprite>& applied)
{
    if (r && applied)
        r->sprite = applied;
}

namespace {
// Switches the whole object, not just the renderer, and switches it on again once a sprite is set.
void ShowWhenDrawn(SpriteRenderer* r)
{
    if (r)
        r->object()->SetActive(r->sprite != nullptr);
}
} // namespace

// Each entry gives the asset's field, the key in the save and the address of this handler's Ref.
// The list is built on each call, so a copied handler points at its own renderers.
std::vector<SkinHandler::Slot> HairHandler::Slots()
{
    return {{"backHairGuid", "backHair", &hairWearBack}, {"foreHairGuid", "foreHair", &hairWear}};
}

// Both are checked whichever part changed, and the flag for applied or read makes no difference.
void HairHandler::AfterApply(bool)
{
    ShowWhenDrawn(hairWearBack.Get());
    ShowWhenDrawn(hairWear.Get());
}

std::vector<SkinHandler::Slot> BeardHandler::Slots() { return {{"beardGuid", "beard", &beard}}; }

void BeardHandler::AfterApply(bool) { ShowWhenDrawn(beard.Get()); }

std::vector<SkinHandler::Slot> MouthHandler::Slots() { return {{"mouthGuid", "mouth", &mouth}}; }

void MouthHandler::Apply(std::shared_ptr<engine::Asset> asset) { ApplyAndKeep(std::move(asset), mouth, appliedSprite); }

void MouthHandler::UpdateMouth() { Restore(mouth, appliedSprite); }

std::vector<SkinHandler::Slot> EyeHandler::Slots()
{
    return {{"eyeBallGuid", "eyeBall", &eyeBall}, {"eyeLidGuid", "eyeLid", &eyeLid}};
}

std::vector<SkinHandler::Slot> NoseHandler::Slots() { return {{"noseGuid", "nose", &nose}}; }

std::vector<SkinHandler::Slot> EyebrowHandler::Slots() { return {{"eyebrowGuid", "eyebrow", &eyebrow}}; }

void EyebrowHandler::Apply(std::shared_ptr<engine::Asset> asset) { ApplyAndKeep(std::move(asset), eyebrow, appliedSprite); }

void EyebrowHandler::UpdateEyebrows() { Restore(eyebrow, appliedSprite); }

// ---------------------------------------------------------------- template fields

namespace {
// Reads one handler into its slot. A missing key keeps the present handler, null removes it, and
// another non-object value is reported and keeps it. An object replaces it with a new handler, so
// fields it omits take the class defaults, not the old handler's values.
template <class Handler, class Root>
void ReadHandler(const JsonNode& j, std::string_view key, std::shared_ptr<Root>& slot, const engine::FieldContext& ctx)
{
    if (!j.HasKey(key))
        return;
    JsonNode value = j[key];
    if (value.IsNull()) {
        slot = nullptr;
        return;
    }
    if (!value.IsObject()) {
        if (ctx.problem)
            ctx.problem(std::string("\"") + std::string(key) + "\" is not a record");
        return;
    }
    auto h = std::make_shared<Handler>();
    h->ReadFields(value, ctx);
    slot = h;
}

// An empty slot is written as null, which ReadHandler takes as an order to empty it, so it stays
// empty over defaults.
template <class Root>
JsonNode WriteHandler(const std::shared_ptr<Root>& h)
{
    return h ? h->WriteFields() : JsonNode::Null();
}

template <class Root>
void CopyHandler(std::shared_ptr<Root>& d, const std::shared_ptr<Root>& s, const engine::FieldContext& ctx)
{
    if (!s) {
        d = nullptr;
        return;
    }
    auto copy = s->Copy(ctx);
    // A handler whose Copy gives nothing is shared: both records then hold the same object and its
    // state.
    d = copy ? copy : s;
}
} // namespace

namespace engine {

// False means only that the whole value is not an object. A bad handler entry goes to the
// context's problem callback and the others are still read.
bool FieldTraits<WearablesData>::Read(const JsonNode& j, WearablesData& v, const FieldContext& ctx)
{
    if (!j.IsObject())
        return false;
    ReadHandler<HeadWearHandler>(j, "headWearHandler", v.headWearHandler, ctx);
    ReadHandler<EyeWearHandler>(j, "eyeWearHandler", v.eyeWearHandler, ctx);
    ReadHandler<BodyWearHandler>(j, "bodyWearHandler", v.bodyWearHandler, ctx);
    return true;
}

JsonNode FieldTraits<WearablesData>::Write(const WearablesData& v)
{
    return JsonNode::Object()
        .Set("headWearHandler", WriteHandler(v.headWearHandler))
        .Set("eyeWearHandler", WriteHandler(v.eyeWearHandler))
        .Set("bodyWearHandler", WriteHandler(v.bodyWearHandler));
}

void FieldTraits<WearablesData>::Copy(WearablesData& d, const WearablesData& s, const FieldContext& ctx)
{
    CopyHandler(d.headWearHandler, s.headWearHandler, ctx);
    CopyHandler(d.eyeWearHandler, s.eyeWearHandler, ctx);
    CopyHandler(d.bodyWearHandler, s.bodyWearHandler, ctx);
    // The flag travels with the handlers, so a copy of a record already set up counts as set up
    // too.
    d.initialized = s.initialized;
}

bool FieldTraits<BabyWearablesData>::Read(const JsonNode& j, BabyWearablesData& v, const FieldContext& ctx)
{
    if (!j.IsObject())
        return false;
    ReadHandler<BabyWearHandler>(j, "babyWearHandler", v.babyWearHandler, ctx);
    return true;
}

JsonNode FieldTraits<BabyWearablesData>::Write(const BabyWearablesData& v)
{
    return JsonNode::Object().Set("babyWearHandler", WriteHandler(v.babyWearHandler));
}

void FieldTraits<BabyWearablesData>::Copy(BabyWearablesData& d, const BabyWearablesData& s, const FieldContext& ctx)
{
    CopyHandler(d.babyWearHandler, s.babyWearHandler, ctx);
    d.initialized = s.initialized;
}

// Written out slot by slot because each handler class is fixed at compile time. Writing and
// copying go through virtual calls and can loop.
bool FieldTraits<SkinData>::Read(const JsonNode& j, SkinData& v, const FieldContext& ctx)
{
    if (!j.IsObject())
        return false;
    ReadHandler<HairHandler>(j, SkinData::KEYS[SkinData::HAIR], v.handlers[SkinData::HAIR], ctx);
    ReadHandler<BodyColorHandler>(j, SkinData::KEYS[SkinData::BODY_COLOR], v.handlers[SkinData::BODY_COLOR], ctx);
    ReadHandler<MouthHandler>(j, SkinData::KEYS[SkinData::MOUTH], v.handlers[SkinData::MOUTH], ctx);
    ReadHandler<EyeHandler>(j, SkinData::KEYS[SkinData::EYE], v.handlers[SkinData::EYE], ctx);
    ReadHandler<NoseHandler>(j, SkinData::KEYS[SkinData::NOSE], v.handlers[SkinData::NOSE], ctx);
    ReadHandler<EyebrowHandler>(j, SkinData::KEYS[SkinData::EYEBROW], v.handlers[SkinData::EYEBROW], ctx);
    ReadHandler<BeardHandler>(j, SkinData::KEYS[SkinData::BEARD], v.handlers[SkinData::BEARD], ctx);
    return true;
}

JsonNode FieldTraits<SkinData>::Write(const SkinData& v)
{
    JsonNode out = JsonNode::Object();
    for (size_t i = 0; i < SkinData::COUNT; ++i)
        out.Set(SkinData::KEYS[i], WriteHandler(v.handlers[i]));
    return out;
}

void FieldTraits<SkinData>::Copy(SkinData& d, const SkinData& s, const FieldContext& ctx)
{
    for (size_t i = 0; i < SkinData::COUNT; ++i)
        CopyHandler(d.handlers[i], s.handlers[i], ctx);
}

} // namespace engine
