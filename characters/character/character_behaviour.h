#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "characters/character/look_data.h"
#include "characters/character/palette_object.h"
#include "core/framework/customizable.h"
#include "core/framework/state_manager.h"
#include "engine/animation/animator.h"
#include "engine/core/routine.h"
#include "engine/render/sprite_renderer.h"

class CharacterPart;
class CharacterState;

// The character (kind CHARACTER 100): a palette object with an animator, a state machine of four
// postures under its child "States", its parts (hands and mouth) and its look. It decides which
// posture follows when it is released onto seats, beds, slides and trampolines, takes the wear
// released on it, stops what is dropped over it at its feet, writes its palette entry and, as a
// customised asset, its custom character file.
//
// NOTE: the posture is the state machine's current state, and it is dropped (without its exit)
// whenever the character is registered again: everything an exit would undo is undone there too.
class CharacterBehaviour : public PaletteObject,
                           public Core::StateManagement::StateManagerDelegate,
                           public ICustomizable {
public:
    static constexpr int DEFAULT_ANIM_LAYER = 0;
    static constexpr int LEFT_HAND_ANIM_LAYER = 1;
    static constexpr int RIGHT_HAND_ANIM_LAYER = 2;
    static constexpr std::array<const char*, 4> STATES = {"Stand", "Sit", "Sleep", "Trampoline"};
    static inline const std::string PickSound = "dovrel character pick up";
    static inline const std::string DropSound = "character drop";
    // Below the character's bottom, in world units: where what is dropped over it lands.
    static constexpr float FEET_DROP = 0.1f;
    static constexpr const char* CUSTOMIZED_FOLDER = "CharacterBehaviour/";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        PaletteObject::Describe(f);
        f.Field("animator", &CharacterBehaviour::animator);
        f.Field("stateManager", &CharacterBehaviour::stateManager);
        f.Field("wearablesData", &CharacterBehaviour::wearablesData);
        f.Field("skinData", &CharacterBehaviour::skinData);
        f.Field("parts", &CharacterBehaviour::parts);
        f.Field("sortingGroup", &CharacterBehaviour::sortingGroup);
        f.Field("currentBed", &CharacterBehaviour::bed);
        f.Field("isEditMode", &CharacterBehaviour::isEditMode);
    }

    // The bed the character lies in; set when a bed takes it, cleared when it leaves "Sleep" and
    // whenever it is registered again.
    IEntity* currentBed() const { return bed.Get(); }
    void SetCurrentBed(IEntity* value) { bed = value; }
    CharacterState* CurrentState() const;
    void SetState(const std::string& name);

    // Forgets the posture without its exit, stands, and puts the idle cycle out of step with the
    // other characters' ("offset", random 0..1).
    void OnCharacterResume();
    // Picked up and released onto the entity, as a finger would.
    void SimulateInteractionWith(IEntity* entity);
    // The fades while a special head wear is worn; started by the head-wear handler, so nothing
    // starts them while the look is empty.
    engine::Routine InVisible();
    engine::Routine Visible(IObject* headWear);
    // Start a fade, stopping the other one first: a special head wear put on over another must not
    // leave both running, and every way off ends fully visible. The fade-out runs on the host's
    // object (on the character's without a host), the fade-in on the character's.
    void StartInVisible();
    void StartVisible(IObject* headWear);

    // Creator entries, handed on unchanged to the wear or skin handler (nothing while the look is empty).
    void ApplyShirt(std::shared_ptr<engine::Asset> asset);
    void ApplyPant(std::shared_ptr<engine::Asset> asset);
    void ApplyShoes(std::shared_ptr<engine::Asset> asset);
    void ApplyCape(std::shared_ptr<engine::Asset> asset);
    void ApplyDrape(std::shared_ptr<engine::Asset> asset);
    void ApplyEyeWear(std::shared_ptr<engine::Asset> asset);
    void ApplyHeadWear(std::shared_ptr<engine::Asset> asset);
    void ApplyHair(std::shared_ptr<engine::Asset> asset);
    void ApplyBeard(std::shared_ptr<engine::Asset> asset);
    void ApplyMouth(std::shared_ptr<engine::Asset> asset);
    void ApplyNose(std::shared_ptr<engine::Asset> asset);
    void ApplyEyes(std::shared_ptr<engine::Asset> asset);
    void ApplyEyebrows(std::shared_ptr<engine::Asset> asset);

    // ---- IEntity, IObject and PaletteObject, in slot order
    void Init() override;
    void OnRegistered() override;
    // Wear released on it goes to its handler; everything else is refused.
    bool OnHandleInteractee(IObject* interactee) override;
    // What nothing took falls to the floor just in front of its feet.
    bool OnObstructInteractee(IObject* interactee) override;
    // The obstruction's fall without its test: for wear it drops out of itself, which starts at
    // the character's own position.
    void DropAtFeet(IObject* interactee);
    void SetParent(IEntity* newParent, engine::Transform* parentTransform = nullptr) override;
    void OnChildRemoved(IEntity* child) override;
    // The palette entry: "name", "path", "guid", "pos", "rot", "parts" (of the parts that hold
    // something), "wearables" (while the look has handlers).
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Keeps "parts" for the next Init; hands "wearables" to the look.
    void FromJSON(engine::JsonNode node) override;
    // The drag, then every part's frame (the hands follow the fists).
    void IUpdate() override;
    // Picked up it always stands.
    void OnSelected() override;
    // Always consumed; the state is told.
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
    // Taken by the entity, the posture follows its kind.
    bool OnHandleInteractor(IEntity* entity) override;
    void PlayGroundHitSound() override;
    void PlayPickSound() override;
    void PlaceInsideScene(engine::JsonNode node) override;
    engine::JsonNode GetSceneStateData(ISystemTabLink* tab) override;

    // ---- StateManagerDelegate
    std::vector<std::string> GetStates() override;
    Core::StateManagement::IState* AddStateComponent(engine::SceneObject& stateObject) override;

    // ---- ICustomizable
    // A character without a customised guid gets "CharacterBehaviour/<uuid>" here, once.
    CustomizableData GetCustomizableData() override;
    void SetCustomizableData(const std::string& guid, engine::JsonNode data) override;

    engine::Ref<engine::Animator> animator;
    engine::Ref<Core::StateManagement::StateManager> stateManager;
    WearablesData wearablesData;
    SkinData skinData;
    std::vector<engine::Ref<CharacterPart>> parts;
    // "parts" of the last FromJSON, applied by the next Init and then cleared.
    engine::JsonNode partsData;
    engine::Ref<engine::SortingGroup> sortingGroup;
    // When true, an outfit replaced on this character is not dropped out beside it.
    bool isEditMode = false;
    // What GetCustomizableData made last.
    engine::JsonNode customizedData;

protected:
    // Steps 4 to 6 of Init that every variant shares: the state machine set up and "Stand" entered
    // with a random "offset".
    void SetUpStates();
    void PlaySound(const std::string& id);
    // The look's handlers, or none while the look is empty.
    IWearHandler* WearHandlerFor(int kind) const;
    void ApplySkin(SkinData::Slot slot, std::shared_ptr<engine::Asset> asset);
    void ApplyWearAsset(const std::shared_ptr<IWearHandler>& handler, std::string_view entry, std::shared_ptr<engine::Asset> asset);

    engine::Ref<IEntity> bed;

private:
    void StopFade();
    engine::RoutineHandle fade;
    engine::Ref<engine::Component> fadeRunner;
};

// A baby (kind BABY_CHARACTER 105): no working parts, no wear, and it can be put into a hand.
class BabyCharacterBehaviour : public CharacterBehaviour {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        CharacterBehaviour::Describe(f);
        f.Field("babyWearablesData", &BabyCharacterBehaviour::babyWearablesData);
    }

    // Replaces the character's: kind 105, the animator on "Rig", no parts, the baby filter added to
    // what the filter holds, the states.
    void Init() override;

    // Baby wear is never put on: nothing calls its UpdateHandlers.
    BabyWearablesData babyWearablesData;
};

// A character that wears no outfit: it refuses outfits and otherwise answers as a character.
class NakedCharacterBehaviour : public CharacterBehaviour {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        CharacterBehaviour::Describe(f);
    }

    bool OnHandleInteractee(IObject* interactee) override;
};
