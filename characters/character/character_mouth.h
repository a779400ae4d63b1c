#pragma once

#include <memory>

#include "characters/character/character_part.h"
#include "engine/audio/audio.h"
#include "engine/core/routine.h"

class IObject;

// A character's mouth: eats an eatable object released on it (shows its eating object for a second,
// plays its clip and hands the object to the scene's trash). A character in bed eats nothing.
class CharacterMouth : public CharacterPart {
public:
    static inline const std::string DefaultEatingSound = "eating";
    static constexpr float EATING_SECONDS = 1;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        CharacterPart::Describe(f);
        f.Field("eatingClip", &CharacterMouth::eatingClip);
        f.Field("eatingAnimation", &CharacterMouth::eatingAnimation);
    }

    // The notice an eatable gives while it hovers over the mouth; the mouth does nothing with it.
    void OpenMouth(IObject* /*eatable*/) {}

    // ---- IEntity
    // Kind CHARACTER_MOUTH; the clip "eating" of the scene's sound player when none is set; the
    // eating object hidden.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;

    std::shared_ptr<engine::AudioClip> eatingClip;
    // Shown while eating; may be none.
    engine::Ref<engine::SceneObject> eatingAnimation;

private:
    engine::Routine ShowEating();
    engine::RoutineHandle eating;
};
