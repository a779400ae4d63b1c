#pragma once

#include "characters/character/character_part.h"
#include "engine/core/routine.h"
#include "engine/math/quaternion.h"

class IObject;

// A character's hand: holds one object at the character's fist, follows the fist every frame,
// raises its arm's animator layer while it holds something, hides what it holds during a special
// animation, and writes and reads the held object's template guid ({"child": guid}).
//
// NOTE: the held object is the hand's child while shown and `hiddenChild` (inactive, still the
// hand's child) while a special animation hides it; never both.
class CharacterHand : public CharacterPart {
public:
    static constexpr const char* LEFT_FIST_PATH =
        "Rig/Body_Transform/Body_Anim/Left_Front_UpperHand_Transform/LUHand_Anim/LLHand_Transform/LLHand_Anim/LFIST_Transform";
    static constexpr const char* RIGHT_FIST_PATH =
        "Rig/Body_Transform/Body_Anim/Right_Front_UpperHand_Transform/RUHand_Anim/RLHand_Transform/RLHand_Anim/RFIST_Transform";
    static constexpr const char* LEFT_GLOVE_PATH =
        "Rig/Body_Transform/Body_Anim/Left_Front_UpperHand_Transform/LUHand_Anim/LLHand_Transform/LLHand_Anim/LFIST_Transform/"
        "LFIST_Anim/LGLOVE_Switchable";
    static constexpr const char* RIGHT_GLOVE_PATH =
        "Rig/Body_Transform/Body_Anim/Right_Front_UpperHand_Transform/RUHand_Anim/RLHand_Transform/RLHand_Anim/RFIST_Transform/"
        "RFIST_Anim/RGLOVE_Switchable";
    // Layer weight gained per frame while holding: the arm is in its holding pose after five frames.
    static constexpr float WEIGHT_STEP = 0.2f;
    static constexpr float POOF_SECONDS = 1;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        CharacterPart::Describe(f);
        f.Field("child", &CharacterHand::child);
        f.Field("layerWeight", &CharacterHand::layerWeight);
        f.Field("followHand", &CharacterHand::followHand);
        f.Field("rotationalOffset", &CharacterHand::rotationalOffset);
        f.Field("rotationalOffsetQuaternion", &CharacterHand::rotationalOffsetQuaternion);
        f.Field("isLeftHand", &CharacterHand::isLeftHand);
        f.Field("callingFromJSON", &CharacterHand::callingFromJSON);
        f.Field("hiddenChild", &CharacterHand::hiddenChild);
    }

    bool IsLeftHand() const { return isLeftHand; }
    IObject* Child() const { return child.Get(); }
    IObject* HiddenChild() const { return hiddenChild.Get(); }
    // The animator layer of the arm: LEFT_HAND_ANIM_LAYER or RIGHT_HAND_ANIM_LAYER.
    int ArmLayer() const;

    // The hand's collider on exactly when status is true. Showing brings a hidden object back into
    // the hand; hiding takes the held one out of sight (both with a puff).
    void SetActiveChild(bool status);
    // The palette's puff at the hand for a second; nothing while the palette offers none.
    engine::Routine PlayPoofEffect();

    // ---- IEntity and CharacterPart
    // The pose of the fist, then the arm layer's weight.
    void IEUpdate() override;
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    void OnChildRemoved(IEntity* removed) override;
    // {"child": template guid} of the held (or hidden) object; nothing for an empty hand or for a
    // palette object in it (the palette keeps that one).
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Makes the saved object anew from its template and puts it in the hand at once.
    void FromJSON(engine::JsonNode node) override;
    void ReInitialize(CharacterBehaviour* owner) override;

    // ---- virtual operations added here
    virtual bool OnNearbyInteractee(IObject* interactee);

    engine::Ref<IObject> child;
    float layerWeight = 0;
    engine::Ref<engine::Transform> followHand;
    // Degrees about z added to the fist's rotation.
    float rotationalOffset = 0;
    engine::Quaternion rotationalOffsetQuaternion = engine::Quaternion::Identity();
    bool isLeftHand = false;
    bool callingFromJSON = false;
    engine::Ref<IObject> hiddenChild;
};
