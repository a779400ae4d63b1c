/*
 * Shared steps of a bite, which reach sound and trash through the mouth's host; a missing service
 * skips only its own step.
 */
#include "characters/character/eating.h"

#include "core/framework/sound_manager.h"
#include "core/scene/interactive_system.h"
#include "core/scene/ientity.h"
#include "core/scene/trash_system.h"
#include "engine/core/scene_object.h"

void PrepareMouth(const IEntity& mouth, std::shared_ptr<engine::AudioClip>& clip, engine::SceneObject* eatingAnimation,
                  const std::string& defaultSound)
{
    InteractiveSystem* host = mouth.GetISystem();
    // A clip already set is kept; without a host or sound manager an unset one stays none.
    if (!clip)
        if (Core::Systems::SoundManager* audio = host ? host->Audio() : nullptr)
            clip = audio->GetAudioClip(defaultSound);
    if (eatingAnimation)
        eatingAnimation->SetActive(false);
}

void Swallow(const IEntity& mouth, const std::shared_ptr<engine::AudioClip>& clip, IObject* eatable)
{
    InteractiveSystem* host = mouth.GetISystem();
    if (Core::Systems::SoundManager* audio = host ? host->Audio() : nullptr)
        audio->PlayOneShot(clip, 1);
    // With a host but no trash, the clip is still played and the eatable stays.
    if (TrashSystem* trash = host ? host->Trash() : nullptr)
        trash->Dump(eatable);
}
