#pragma once

#include <memory>
#include <string>
#include <vector>

#include "characters/character/palette_object.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/core/routine.h"

class FourLeggedBehaviour;

// Base of an animal's working parts (its back seats and its mouth): an entity that the animal binds
// to itself and to its host whenever the animal is registered.
class FourLeggedPart : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("fourLegged", &FourLeggedPart::fourLegged);
    }

    FourLeggedBehaviour* FourLegged() const { return fourLegged.Get(); }

    // ---- IEntity
    // A bare part has no kind of its own.
    void Init() override {}

    // ---- virtual operations added here
    // Remembers the animal and gives the part the animal's host (which registers it and, the first
    // time, initialises it).
    virtual void ReInitialize(FourLeggedBehaviour* animal);

    engine::Ref<FourLeggedBehaviour> fourLegged;

protected:
    // The animal's animator, or none.
    engine::Animator* AnimalAnimator() const;
};

// A rideable four-legged animal (kind FOUR_LEGGED 107): a palette object with back seats and a mouth
// of its own. A press held 1.5 s without a drag makes it perform ("exercise_1").
//
// NOTE: the hold timer outlives the release on purpose: a press that ends without a drag still
// performs once the 1.5 s are up. Only a drag (or the next press) stops it.
class FourLeggedBehaviour : public PaletteObject {
public:
    static constexpr float HOLD_SECONDS = 1.5f;
    static constexpr const char* HOLD_STATE = "exercise_1";
    static constexpr const char* IDLE_STATE = "Idle";
    static inline const std::string PickSound = "character pick up";
    static inline const std::string DropSound = "character drop";
    // Below the animal's bottom, in world units: where what is dropped over it lands.
    static constexpr float FEET_DROP = 0.1f;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        PaletteObject::Describe(f);
        f.Field("animator", &FourLeggedBehaviour::animator);
        f.Field("parts", &FourLeggedBehaviour::parts);
        f.Field("partsData", &FourLeggedBehaviour::partsData);
        f.Field("time", &FourLeggedBehaviour::time);
        f.Field("dragged", &FourLeggedBehaviour::dragged);
    }

    // The animator plays "exercise_1".
    void OnHold();
    // Counts the seconds of the press each frame until a drag stops it or the hold is reached.
    engine::Routine Timer();

    // Non-virtual and called by nothing: an animal writes nothing of its parts or riders.
    using PaletteObject::FromJSON;
    using PaletteObject::ToJSON;
    engine::JsonNode ToJSON(bool flag);
    void FromJSON(engine::JsonNode node, bool flag);

    // ---- IEntity, IObject and PaletteObject, in slot order
    void Init() override;
    void OnRegistered() override;
    // What nothing took falls to just in front of its feet; characters pass on.
    bool OnObstructInteractee(IObject* interactee) override;
    void SetParent(IEntity* newParent, engine::Transform* parentTransform = nullptr) override;
    void IUpdate() override;
    IObject* OnPointerDown(engine::Vector2 worldPoint, int pointerId) override;
    IObject* OnPointerDrag(engine::Vector2 worldPoint, int pointerId) override;
    bool OnHandleInteractor(IEntity* entity) override;
    // One-shots by id: they play only when the scene's sound player has loaded the clip already.
    void PlayGroundHitSound() override;
    void PlayPickSound() override;

    engine::Ref<engine::Animator> animator;
    std::vector<engine::Ref<FourLeggedPart>> parts;
    // Cleared at Init; nothing reads it.
    engine::JsonNode partsData;
    // Seconds the current press has been held.
    float time = 0;
    // The current press has turned into a drag.
    bool dragged = false;

private:
    engine::RoutineHandle timer;
};

// The animal's saddle (kind FOUR_LEGGED_BACKSEAT 108): seats one character at its origin and makes
// the animal play `AnimStateAfterSitting`. Babies and animals do not ride.
class FourLeggedBackSeat : public FourLeggedPart {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FourLeggedPart::Describe(f);
        f.Field("child", &FourLeggedBackSeat::child);
        f.Field("AnimStateAfterSitting", &FourLeggedBackSeat::AnimStateAfterSitting);
        f.Field("callingFromJSON", &FourLeggedBackSeat::callingFromJSON);
    }

    IObject* Child() const { return child.Get(); }

    // ---- IEntity
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    // The seat stops nothing.
    bool OnObstructInteractee(IObject* interactee) override;
    void OnChildRemoved(IEntity* removed) override;
    // {"child": the rider's template guid}; nothing without a rider.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Makes the saved rider anew from its template and seats it at once.
    void FromJSON(engine::JsonNode node) override;

    engine::Ref<IObject> child;
    std::string AnimStateAfterSitting;
    bool callingFromJSON = false;
};

// The animal's mouth (kind FOUR_LEGGED_MOUTH 109): eats an eatable released on it (shows its eating
// object for a second, plays its clip, hands the object to the scene's trash) and makes the animal
// play `AnimStateOnEating`.
class FourLeggedMouth : public FourLeggedPart {
public:
    static inline const std::string DefaultEatingSound = "eating";
    static constexpr float EATING_SECONDS = 1;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        FourLeggedPart::Describe(f);
        f.Field("eatingClip", &FourLeggedMouth::eatingClip);
        f.Field("eatingAnimation", &FourLeggedMouth::eatingAnimation);
        f.Field("AnimStateOnEating", &FourLeggedMouth::AnimStateOnEating);
    }

    // ---- IEntity
    // Kind FOUR_LEGGED_MOUTH; the sound player's clip "eating" when none is set; the eating object
    // hidden.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;

    std::shared_ptr<engine::AudioClip> eatingClip;
    // Shown while eating; may be none.
    engine::Ref<engine::SceneObject> eatingAnimation;
    std::string AnimStateOnEating;

private:
    engine::Routine ShowEating();
    engine::RoutineHandle eating;
};

// A small palette animal (kind PET 106) that a character can hold in its hand. Otherwise it answers
// as any palette object: it stops every drop over it.
class PetBehaviour : public PaletteObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        PaletteObject::Describe(f);
    }

    void Init() override;
};
