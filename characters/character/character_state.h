#pragma once

#include <string>

#include "core/framework/state_manager.h"
#include "engine/physics/physics.h"

class CharacterBehaviour;

// One posture of a character ("Stand", "Sit", "Sleep", "Trampoline"), told apart by its object's
// name under the character's "States". Entering it gives the character this posture's touch area
// and fires its animator trigger; the current state writes and reads the "CharacterState" object
// that the palette's scene tab keeps for the character, by which a character is seated or laid in
// its bed again.
class CharacterState : public Core::StateManagement::IState {
public:
    static constexpr const char* STAND = "Stand";
    static constexpr const char* SIT = "Sit";
    static constexpr const char* SLEEP = "Sleep";
    static constexpr const char* TRAMPOLINE = "Trampoline";
    // Animations that are no special animation: they hide nothing the hands hold.
    static constexpr const char* IDLE = "Idle";
    static constexpr const char* IDLE_2 = "idle_2";

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("character", &CharacterState::character);
        f.Field("touchCollider", &CharacterState::touchCollider);
        f.Field("IsDoingSpecialAnimation", &CharacterState::IsDoingSpecialAnimation);
        f.Field("specialAnimationName", &CharacterState::specialAnimationName);
    }

    // Plays an animation on the character; any name but "Idle" and "idle_2" is special and hides
    // what the hands hold (switching their colliders off) until a normal one is played.
    void SetAnimation(const std::string& name);

    // ---- IState, in slot order
    void OnInit(IObject* owner, bool isPlaying) override;
    void OnEnter(IState* previous, bool isPlaying) override;
    void OnExit(IState* next, bool isPlaying) override;
    // Brings hidden objects back and plays "Idle" (the character is about to sit).
    void OnReset() override;
    // {"name"} plus "animation" (Stand, while special), "chair" (Sit) or "bed" and "orientation" (Sleep).
    engine::JsonNode ToJSON() override;
    // Seats the character again or lays it in its bed when the saved seat or bed overlaps it.
    void FromJSON(engine::JsonNode node) override;

    engine::Ref<CharacterBehaviour> character;
    engine::Ref<engine::Collider2D> touchCollider;
    bool IsDoingSpecialAnimation = false;
    std::string specialAnimationName;

protected:
    bool Is(const char* stateName) const;
    void ShowHandsObjects(bool show);
};

// "Sleep": its touch area is the lying body, a box set on its own object.
class CharacterStateSleep : public CharacterState {
public:
    static constexpr engine::Vector2 SLEEP_SIZE{6.52f, 2.82f};
    static constexpr engine::Vector2 SLEEP_OFFSET{-0.66f, 1.22f};

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        CharacterState::Describe(f);
    }

    void OnInit(IObject* owner, bool isPlaying) override;
    void OnEnter(IState* previous, bool isPlaying) override;
    void OnExit(IState* next, bool isPlaying) override;
};
