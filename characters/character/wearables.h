#pragma once
// Wear lying about in scenes: plain draggable objects that change their kind and release filter so
// that they can be dropped onto characters. The character's look handlers decide what is put on.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/framework/customizable.h"
#include "core/scene/io_simple.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/sprite_renderer.h"

class Mannequin;

// The body outfit (kind BODY_WEAR 13): one sprite per body part and the cape and drape meshes,
// shown folded while it lies about and on a mannequin while it is dragged. Once a character wears it
// it lives hidden inside the character. Also a customised asset: its parts can be replaced by
// catalogue guids, and it is stored as "BodyWear/<uuid>".
//
// NOTE: the record names parts in the order they were changed, and "PrefferedGuid" (so spelt in the
// files) is fixed when the record is first made: an outfit read back and saved again names its own
// customised guid there, a new one its template guid.
class BodyWear : public IOSimple, public ICustomizable {
public:
    static constexpr const char* CUSTOMIZED_FOLDER = "BodyWear/";
    static constexpr const char* PREFFERED_GUID = "PrefferedGuid";
    // The sprite keys of the outfit file, in the order SetCustomizableData applies them.
    static constexpr std::array<const char*, 17> SPRITE_KEYS = {"RSBlade", "RUHand", "RLHand", "RGlove", "LSBlade", "LUHand",
                                                                "LLHand",  "LGlove", "shirt",  "lowerBody", "folded", "RULeg",
                                                                "RLLeg",   "LULeg",  "LLLeg",  "RFoot",     "LFoot"};
    static constexpr std::array<const char*, 2> MESH_KEYS = {"cape", "drape"};

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("renderer", &BodyWear::renderer);
        f.Field("folded", &BodyWear::folded);
        f.Field("hanged", &BodyWear::hanged);
        f.Field("foldedObj", &BodyWear::foldedObj);
        f.Field("mannequin", &BodyWear::mannequin);
        f.Field("RSBlade", &BodyWear::RSBlade);
        f.Field("RUHand", &BodyWear::RUHand);
        f.Field("RLHand", &BodyWear::RLHand);
        f.Field("RGlove", &BodyWear::RGlove);
        f.Field("LSBlade", &BodyWear::LSBlade);
        f.Field("LUHand", &BodyWear::LUHand);
        f.Field("LLHand", &BodyWear::LLHand);
        f.Field("LGlove", &BodyWear::LGlove);
        f.Field("shirt", &BodyWear::shirt);
        f.Field("lowerBody", &BodyWear::lowerBody);
        f.Field("cape", &BodyWear::cape);
        f.Field("drape", &BodyWear::drape);
        f.Field("RULeg", &BodyWear::RULeg);
        f.Field("RLLeg", &BodyWear::RLLeg);
        f.Field("LULeg", &BodyWear::LULeg);
        f.Field("LLLeg", &BodyWear::LLLeg);
        f.Field("RFoot", &BodyWear::RFoot);
        f.Field("LFoot", &BodyWear::LFoot);
        f.Field("customizedData", &BodyWear::customizedData);
        f.Field("customizedGuid", &BodyWear::customizedGuid);
    }

    // The record, made on first use as {"PrefferedGuid": PrefferedGuid()}.
    engine::JsonNode CustomizedData();
    // The customised guid when there is one, else the template guid.
    std::string PrefferedGuid() const;
    const std::string& CustomizedGuid() const { return customizedGuid; }

    // The sprite field of a key of the outfit file, or none for any other key.
    std::shared_ptr<engine::Sprite>* SpriteField(std::string_view key);
    std::shared_ptr<engine::SpriteMesh>* MeshField(std::string_view key);
    // Replaces a part: "" changes and records nothing, "none" takes the creator's transparent sprite,
    // any other guid that sprite (none when it resolves to nothing); then records the guid. Answers
    // the part's sprite, or none for a key that names no part.
    std::shared_ptr<engine::Sprite> UpdateSprite(std::string_view key, const std::string& guid);
    std::shared_ptr<engine::SpriteMesh> UpdateSpriteMesh(std::string_view key, const std::string& guid);

    // ---- IEntity and IObject
    // Kind 13; lands on characters and clothes holders, not in hands.
    void Init() override;
    // Hidden, and shown on a copy of the play-mode handler's mannequin (none without one).
    void OnSelected() override;
    // Folded again; the mannequin goes.
    void OnReleased() override;

    // ---- ICustomizable
    CustomizableData GetCustomizableData() override;
    void SetCustomizableData(const std::string& guid, engine::JsonNode data) override;

    engine::Ref<engine::SpriteRenderer> renderer;
    std::shared_ptr<engine::Sprite> folded;
    std::shared_ptr<engine::Sprite> hanged;
    engine::Ref<engine::SceneObject> foldedObj;
    engine::Ref<Mannequin> mannequin;
    std::shared_ptr<engine::Sprite> RSBlade, RUHand, RLHand, RGlove, LSBlade, LUHand, LLHand, LGlove, shirt, lowerBody;
    std::shared_ptr<engine::SpriteMesh> cape, drape;
    std::shared_ptr<engine::Sprite> RULeg, RLLeg, LULeg, LLLeg, RFoot, LFoot;
    engine::JsonNode customizedData;
    std::string customizedGuid;

protected:
    // The base Init with the outfit's kind and filter, showing `folded`.
    void InitOutfit(int kind);
};

// A baby's outfit (kind BABY_BODY_WEAR 14): lands on babies too.
class BabyBodyWear : public BodyWear {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        BodyWear::Describe(f);
    }
    void Init() override;
};

// Wear that shows `hanged` while dragged and `folded` while it lies anywhere, and lands on one kind
// of wearer instead of in hands.
class FoldingWear : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("renderer", &FoldingWear::renderer);
        f.Field("folded", &FoldingWear::folded);
        f.Field("hanged", &FoldingWear::hanged);
    }
    void OnSelected() override;
    void OnReleased() override;

    engine::Ref<engine::SpriteRenderer> renderer;
    std::shared_ptr<engine::Sprite> folded, hanged;

protected:
    // The base Init with `kind`, the hand taken out of the filter and `wearer` put in, showing
    // `folded` (the object's own renderer when none is set).
    void InitFolding(int kind, int wearer);
};

// A baby's clothes (kind BABY_WEAR 25): `hanged` while dragged, `folded` lying.
class BabyWear : public FoldingWear {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FoldingWear::Describe(f);
        f.Field("shirt", &BabyWear::shirt);
        f.Field("RULeg", &BabyWear::RULeg);
        f.Field("LULeg", &BabyWear::LULeg);
    }
    void Init() override;

    std::shared_ptr<engine::Sprite> shirt, RULeg, LULeg;
};

// A body colour (kind BODY_WEAR 13, but no outfit: the character's outfit slot refuses it). Its part
// sprites are kept for the files; nothing reads them.
class BodyColor : public FoldingWear {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FoldingWear::Describe(f);
        for (auto [name, member] : {std::pair{"RSBlade", &BodyColor::RSBlade}, std::pair{"RUHand", &BodyColor::RUHand},
                                    std::pair{"RLHand", &BodyColor::RLHand}, std::pair{"RGlove", &BodyColor::RGlove},
                                    std::pair{"LSBlade", &BodyColor::LSBlade}, std::pair{"LUHand", &BodyColor::LUHand},
                                    std::pair{"LLHand", &BodyColor::LLHand}, std::pair{"LGlove", &BodyColor::LGlove}, std::pair{"shirt", &BodyColor::shirt}})
            f.Field(name, member);
        f.Field("cape", &BodyColor::cape);
        f.Field("drape", &BodyColor::drape);
        for (auto [name, member] : {std::pair{"RULeg", &BodyColor::RULeg}, std::pair{"RLLeg", &BodyColor::RLLeg},
                                    std::pair{"LULeg", &BodyColor::LULeg}, std::pair{"LLLeg", &BodyColor::LLLeg}, std::pair{"RFoot", &BodyColor::RFoot},
                                    std::pair{"LFoot", &BodyColor::LFoot}, std::pair{"head", &BodyColor::head}, std::pair{"RFirst", &BodyColor::RFirst},
                                    std::pair{"LFirst", &BodyColor::LFirst}, std::pair{"REar", &BodyColor::REar}, std::pair{"LEar", &BodyColor::LEar}})
            f.Field(name, member);
    }
    void Init() override;

    std::shared_ptr<engine::Sprite> RSBlade, RUHand, RLHand, RGlove, LSBlade, LUHand, LLHand, LGlove, shirt;
    std::shared_ptr<engine::SpriteMesh> cape, drape;
    std::shared_ptr<engine::Sprite> RULeg, RLLeg, LULeg, LLLeg, RFoot, LFoot, head, RFirst, LFirst, REar, LEar;
};

// Head wear, eye wear and loose face parts: an item whose own renderer takes the placeholder's
// sorting order while a character wears it and goes back to the order of `_originalSortingOrder`
// once it lies anywhere else.
class FaceItem : public IOSimple {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IOSimple::Describe(f);
        f.Field("_renderer", &FaceItem::_renderer);
        f.Field("_originalSortingOrder", &FaceItem::_originalSortingOrder);
    }

    void SetSortingOrder(int order);
    // The base, then the local rotation reset; off a character, the original sorting order.
    void SetParent(IEntity* newParent, engine::Transform* parentTransform = nullptr) override;
    // The picture of `_renderer`, or of the object's own renderer before Init.
    std::shared_ptr<engine::Sprite> GetSprite() const;

    engine::Ref<engine::SpriteRenderer> _renderer;
    int _originalSortingOrder = 0;

protected:
    // The base Init, then `kind`, the filter changed (the hand left in or taken out, the character
    // added) and the order recorded: the renderer's, or 0 when `orderZero`.
    void InitItem(int kind, bool keepHand, bool orderZero);
    // While the item sits on a character its release is ignored.
    bool OnACharacter() const;
};

// Head wear (kind HEAD_WEAR 10). Taken off it always draws at order 0.
class HeadWear : public FaceItem {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FaceItem::Describe(f);
    }
    void Init() override;
    void OnReleased() override;
};

// Special head wear (kind HEAD_WEAR_SPECIAL 1011): the wearer fades out while it is worn.
class HeadWearSpecial : public HeadWear {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        HeadWear::Describe(f);
    }
    void Init() override;
};

// Eye wear (kind EYE_WEAR 11): can also go into a hand; keeps the plain release.
class EyeWear : public FaceItem {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FaceItem::Describe(f);
    }
    void Init() override;
};

// A loose mouth: kind EYE_WEAR 11 like eye wear, with the plain release.
class Mouth : public FaceItem {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FaceItem::Describe(f);
    }
    void Init() override;
};

// Loose eyes, eyebrows and nose (kind HAIR_WEAR 44).
class FacePart : public FaceItem {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FaceItem::Describe(f);
    }
    void Init() override;
    // Logs "PositionUpdate " and the position, then answers as the base.
    engine::Vector3 OnPositionUpdate(engine::Vector3 newPosition) override;
    void OnReleased() override;
};
class Eyes : public FacePart {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FacePart::Describe(f);
    }
};
class Eyebrow : public FacePart {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FacePart::Describe(f);
    }
};
class Nose : public FacePart {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FacePart::Describe(f);
    }
};

// The figure an outfit is shown on while dragged: its eighteen renderers take the outfit's parts of
// the same names, and each frame it goes to the outfit's world position.
class Mannequin : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        for (auto [name, member] : {std::pair{"RSBlade", &Mannequin::RSBlade}, std::pair{"RUHand", &Mannequin::RUHand},
                                    std::pair{"RLHand", &Mannequin::RLHand}, std::pair{"RGlove", &Mannequin::RGlove},
                                    std::pair{"LSBlade", &Mannequin::LSBlade}, std::pair{"LUHand", &Mannequin::LUHand},
                                    std::pair{"LLHand", &Mannequin::LLHand}, std::pair{"LGlove", &Mannequin::LGlove}, std::pair{"shirt", &Mannequin::shirt},
                                    std::pair{"lowerBody", &Mannequin::lowerBody}})
            f.Field(name, member);
        f.Field("cape", &Mannequin::cape);
        f.Field("drape", &Mannequin::drape);
        for (auto [name, member] : {std::pair{"RULeg", &Mannequin::RULeg}, std::pair{"RLLeg", &Mannequin::RLLeg},
                                    std::pair{"LULeg", &Mannequin::LULeg}, std::pair{"LLLeg", &Mannequin::LLLeg}, std::pair{"RFoot", &Mannequin::RFoot},
                                    std::pair{"LFoot", &Mannequin::LFoot}})
            f.Field(name, member);
        f.Field("current", &Mannequin::current);
    }

    void SetBodyWear(BodyWear* outfit);
    void OnFrame() override;

    engine::Ref<engine::SpriteRenderer> RSBlade, RUHand, RLHand, RGlove, LSBlade, LUHand, LLHand, LGlove, shirt, lowerBody;
    engine::Ref<engine::SpriteMeshRenderer> cape, drape;
    engine::Ref<engine::SpriteRenderer> RULeg, RLLeg, LULeg, LLLeg, RFoot, LFoot;
    engine::Ref<BodyWear> current;
};

// The sprite guids of an outfit as one record. Nothing uses it.
struct BodyWearData {
    std::string folded, hanged, RSBlade, RUHand, RLHand, RGlove, LSBlade, LUHand, LLHand, LGlove, shirt, RULeg, RLLeg, LULeg,
        LLLeg, RFoot, LFoot;
};
