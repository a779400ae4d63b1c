/*
 * Gives wearable items their id, their release filter and the picture that fits their state. An
 * outfit lies folded, and while held in play mode it is shown by a mannequin that copies its
 * parts; simpler clothes swap between two sprites, and face items manage their sorting order
 * instead. Outfit parts are looked up by key, replaced by guid and recorded in the customised
 * data, from which SetCustomizableData can rebuild them. The base Init runs first in each set-up,
 * before the id and filter are changed.
 */
#include "characters/character/wearables.h"

#include "characters/character/look_data.h"
#include "core/framework/asset_loader.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/system_handlers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/uuid.h"

using engine::JsonNode;
using engine::Ref;
using engine::Sprite;
using engine::SpriteMesh;

namespace {
constexpr const char* NONE = "none";

// Null counts as no character, and the id must match exactly, so a baby character's id does not
// pass.
bool IsCharacter(const IEntity* e) { return e && e->id == ID::CHARACTER; }
} // namespace

// ---------------------------------------------------------------- outfit

void BodyWear::InitOutfit(int kind)
{
    IOSimple::Init();
    id = kind;
    onReleaseFilter.RemoveInteractors({ID::CHARACTER_HAND});
    onReleaseFilter.AddInteractors({ID::CHARACTER, ID::IECLOTHS_HOLDER});
    // A renderer that is already assigned wins; the object's own is only the fallback.
    if (!renderer)
        renderer = GetComponent<engine::SpriteRenderer>();
    if (renderer)
        renderer->sprite = folded;
}

void BodyWear::Init() { InitOutfit(ID::BODY_WEAR); }

void BabyBodyWear::Init()
{
    // The baby is added to what InitOutfit allows, so the adult character and the clothes holder
    // stay in the filter.
    InitOutfit(ID::BABY_BODY_WEAR);
    onReleaseFilter.AddInteractors({ID::BABY_CHARACTER});
}

void BodyWear::OnSelected()
{
    IOSimple::OnSelected();
    if (renderer)
        renderer->sprite = nullptr;
    // Two selections without a release between them would otherwise leave the earlier mannequin
    // behind.
    if (mannequin)
        engine::World::Current().Destroy(mannequin->object());
    mannequin = nullptr;
    // NOTE: only the play-mode handler loads the mannequin; in create mode there is none to show.
    GameSystemHandler* play = iSystem ? iSystem->PlayModeHandler() : nullptr;
    engine::Component* source = play ? play->mannequin.Get() : nullptr;
    if (!source)
        return;
    engine::SceneObject* made = engine::World::Current().Instantiate(*source->object(), object());
    mannequin = made->GetComponent<Mannequin>();
    if (mannequin)
        mannequin->SetBodyWear(this);
}

void BodyWear::OnReleased()
{
    // The base release may destroy this outfit, so the reference is checked before any member is
    // touched.
    Ref<BodyWear> self = this;
    IOSimple::OnReleased();
    if (!self)
        return;
    if (renderer)
        renderer->sprite = folded;
    if (mannequin)
        engine::World::Current().Destroy(mannequin->object());
    mannequin = nullptr;
}

std::string BodyWear::PrefferedGuid() const { return customizedGuid.empty() ? prefabGuid : customizedGuid; }

JsonNode BodyWear::CustomizedData()
{
    // Made on first use, with the guid preferred at that moment; later calls return the data
    // already there.
    if (!customizedData.IsObject())
        customizedData = JsonNode::Object().Set(PREFFERED_GUID, PrefferedGuid());
    return customizedData;
}

std::shared_ptr<Sprite>* BodyWear::SpriteField(std::string_view key)
{
    // Parallel to SPRITE_KEYS: index 8 here is the shirt, so the key at index 8 must name it too.
    // The loop runs over the keys, so a key added there without a field here would read past this
    // array.
    std::shared_ptr<Sprite>* fields[] = {&RSBlade, &RUHand, &RLHand, &RGlove, &LSBlade, &LUHand, &LLHand, &LGlove, &shirt,
                                         &lowerBody, &folded, &RULeg, &RLLeg, &LULeg, &LLLeg, &RFoot, &LFoot};
    for (size_t i = 0; i < SPRITE_KEYS.size(); ++i)
        if (key == SPRITE_KEYS[i])
            return fields[i];
    return nullptr;
}

std::shared_ptr<SpriteMesh>* BodyWear::MeshField(std::string_view key)
{
    if (key == MESH_KEYS[0])
        return &cape;
    if (key == MESH_KEYS[1])
        return &drape;
    return nullptr;
}

namespace {
// A part replaced as UpdateSprite describes it, for sprites and meshes alike; `transparent` is what
// "none" stands for.
template <class A>
std::shared_ptr<A> UpdatePart(BodyWear& outfit, std::shared_ptr<A>* part, std::string_view key, const std::string& guid,
                              std::shared_ptr<A> transparent)
{
    // An unknown key changes and records nothing. An empty guid also records nothing, but returns
    // the part as it stands.
    if (!part)
        return nullptr;
    if (guid.empty())
        return *part;
    if (guid == NONE)
        *part = std::move(transparent);
    else
        *part = AssetLoader::instance ? AssetLoader::instance->LoadAssetByGUID<A>(guid) : nullptr;
    // The guid is recorded as given, "none" included, so applying the data again repeats the same
    // choice. CustomizedData() returns its node by value, so this relies on copies of a JsonNode
    // sharing one object.
    outfit.CustomizedData().Set(key, guid);
    return *part;
}
} // namespace

std::shared_ptr<Sprite> BodyWear::UpdateSprite(std::string_view key, const std::string& guid)
{
    return UpdatePart(*this, SpriteField(key), key, guid, TransparentParts::sprite);
}

std::shared_ptr<SpriteMesh> BodyWear::UpdateSpriteMesh(std::string_view key, const std::string& guid)
{
    // The cast gives null when the transparent part is not a SpriteMesh, and "none" then leaves
    // the mesh empty.
    return UpdatePart(*this, MeshField(key), key, guid, std::dynamic_pointer_cast<SpriteMesh>(TransparentParts::spriteMesh));
}

ICustomizable::CustomizableData BodyWear::GetCustomizableData()
{
    // The guid is settled before CustomizedData() runs, so data first made here carries the
    // customised guid rather than the template's.
    if (customizedGuid.empty())
        customizedGuid = CUSTOMIZED_FOLDER + engine::Uuid::NewV4();
    return {prefabGuid, customizedGuid, CustomizedData()};
}

void BodyWear::SetCustomizableData(const std::string& guid, JsonNode data)
{
    // Set before the parts, because the first UpdateSprite may create the customised data and
    // writes this guid into it. Keys that are absent or not strings leave their part as it was.
    customizedGuid = guid;
    for (const char* key : SPRITE_KEYS)
        if (JsonNode v = data[key]; v.IsString())
            UpdateSprite(key, v.AsString());
    for (const char* key : MESH_KEYS)
        if (JsonNode v = data[key]; v.IsString())
            UpdateSpriteMesh(key, v.AsString());
}

// ---------------------------------------------------------------- baby wear and body colour

void FoldingWear::InitFolding(int kind, int wearer)
{
    IOSimple::Init();
    id = kind;
    onReleaseFilter.RemoveInteractors({ID::CHARACTER_HAND});
    onReleaseFilter.AddInteractors({wearer});
    if (!renderer)
        renderer = GetComponent<engine::SpriteRenderer>();
    if (renderer)
        renderer->sprite = folded;
}

void FoldingWear::OnSelected()
{
    IOSimple::OnSelected();
    if (renderer)
        renderer->sprite = hanged;
}

void FoldingWear::OnReleased()
{
    // Guards against the base release destroying the item, as in BodyWear::OnReleased.
    Ref<FoldingWear> self = this;
    IOSimple::OnReleased();
    if (self && renderer)
        renderer->sprite = folded;
}

void BabyWear::Init() { InitFolding(ID::BABY_WEAR, ID::BABY_CHARACTER); }

// Shares its id with the outfit, so the id alone does not tell a BodyColor from a BodyWear.
void BodyColor::Init() { InitFolding(ID::BODY_WEAR, ID::CHARACTER); }

// ---------------------------------------------------------------- head wear and face parts

void FaceItem::InitItem(int kind, bool keepHand, bool orderZero)
{
    IOSimple::Init();
    id = kind;
    if (!keepHand)
        onReleaseFilter.RemoveInteractors({ID::CHARACTER_HAND});
    onReleaseFilter.AddInteractors({ID::CHARACTER});
    if (!_renderer)
        _renderer = GetComponent<engine::SpriteRenderer>();
    // NOTE: head wear lies at order 0 whatever its renderer had: the order it took from a
    // placeholder would otherwise stay with it once it is taken off.
    _originalSortingOrder = orderZero || !_renderer ? 0 : _renderer->sortingOrder;
}

void FaceItem::SetSortingOrder(int order)
{
    if (_renderer)
        _renderer->sortingOrder = order;
}

void FaceItem::SetParent(IEntity* newParent, engine::Transform* parentTransform)
{
    IOSimple::SetParent(newParent, parentTransform);
    transform().SetLocalRotation(engine::Quaternion::Identity());
    // On a character the order taken from the placeholder stays. Eye wear that started at order 5
    // and was worn at 40 returns to 5 under any other parent or none; head wear returns to 0.
    if (!IsCharacter(newParent))
        SetSortingOrder(_originalSortingOrder);
}

std::shared_ptr<Sprite> FaceItem::GetSprite() const
{
    // Before InitItem has run the renderer may be unset, so the object's own component is asked
    // instead.
    if (_renderer)
        return _renderer->sprite;
    auto* own = GetComponent<engine::SpriteRenderer>();
    return own ? own->sprite : nullptr;
}

bool FaceItem::OnACharacter() const { return IsCharacter(Parent()); }

void HeadWear::Init() { InitItem(ID::HEAD_WEAR, false, true); }

void HeadWear::OnReleased()
{
    // An item that is already worn skips the base release altogether.
    if (OnACharacter())
        return;
    IOSimple::OnReleased();
}

void HeadWearSpecial::Init()
{
    HeadWear::Init();
    // Must follow HeadWear::Init, which sets the ordinary head wear id.
    id = ID::HEAD_WEAR_SPECIAL;
}

void EyeWear::Init() { InitItem(ID::EYE_WEAR, true, false); }

void Mouth::Init() { InitItem(ID::EYE_WEAR, true, false); }

void FacePart::Init() { InitItem(ID::HAIR_WEAR, false, false); }

engine::Vector3 FacePart::OnPositionUpdate(engine::Vector3 p)
{
    engine::Log::Info("PositionUpdate " + JsonNode::FromVector(p).ToString());
    return IOSimple::OnPositionUpdate(p);
}

void FacePart::OnReleased()
{
    if (OnACharacter())
        return;
    IOSimple::OnReleased();
}

// ---------------------------------------------------------------- mannequin

void Mannequin::SetBodyWear(BodyWear* outfit)
{
    // Stored even when null, which stops OnFrame from following the previous outfit.
    current = outfit;
    if (!outfit)
        return;
    using R = Ref<engine::SpriteRenderer> Mannequin::*;
    // Holds every sprite part except "folded", which is the picture of the outfit lying down and
    // has no place on a body.
    const std::pair<const char*, R> renderers[] = {
        {"RSBlade", &Mannequin::RSBlade}, {"RUHand", &Mannequin::RUHand}, {"RLHand", &Mannequin::RLHand},
        {"RGlove", &Mannequin::RGlove},   {"LSBlade", &Mannequin::LSBlade}, {"LUHand", &Mannequin::LUHand},
        {"LLHand", &Mannequin::LLHand},   {"LGlove", &Mannequin::LGlove}, {"shirt", &Mannequin::shirt},
        {"lowerBody", &Mannequin::lowerBody}, {"RULeg", &Mannequin::RULeg}, {"RLLeg", &Mannequin::RLLeg},
        {"LULeg", &Mannequin::LULeg},     {"LLLeg", &Mannequin::LLLeg}, {"RFoot", &Mannequin::RFoot},
        {"LFoot", &Mannequin::LFoot}};
    // Unset renderers are skipped, while an empty part blanks its renderer. The sprites are taken
    // as they are now, so a part changed later shows only after another SetBodyWear.
    for (auto [key, member] : renderers)
        if (engine::SpriteRenderer* r = (this->*member).Get())
            if (auto* part = outfit->SpriteField(key))
                r->sprite = *part;
    if (cape)
        cape->SetSpriteMesh(outfit->cape);
    if (drape)
        drape->SetSpriteMesh(outfit->drape);
}

void Mannequin::OnFrame()
{
    // Only the position is followed, and a destroyed outfit leaves the reference empty, so nothing
    // moves.
    if (BodyWear* outfit = current.Get())
        transform().SetPosition(outfit->transform().position());
}
