#include "characters/character/character_mouth.h"

#include "characters/character/character_behaviour.h"
#include "core/framework/sound_manager.h"
#include "core/scene/character_links.h"
#include "core/scene/id.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject.h"
#include "core/scene/trash_system.h"

void CharacterMouth::Init()
{
    id = ID::CHARACTER_MOUTH;
    if (!eatingClip)
        if (Core::Systems::SoundManager* audio = iSystem ? iSystem->Audio() : nullptr)
            eatingClip = audio->GetAudioClip(DefaultEatingSound);
    if (eatingAnimation)
        eatingAnimation->SetActive(false);
}

bool CharacterMouth::OnHandleInteractee(IObject* interactee)
{
    CharacterBehaviour* owner = Owner();
    if (owner && owner->currentBed())
        return false;
    if (!interactee || !Core::Entities::IEatableLink::Is(interactee))
        return false;
    if (eatingAnimation) {
        // A second bite restarts the second: the object must not hide half-way through it.
        StopCoroutine(eating);
        eating = StartCoroutine(ShowEating());
    }
    InteractiveSystem* host = iSystem.Get();
    if (Core::Systems::SoundManager* audio = host ? host->Audio() : nullptr)
        audio->PlayOneShot(eatingClip, 1);
    if (TrashSystem* trash = host ? host->Trash() : nullptr)
        trash->Dump(interactee);
    return true;
}

engine::Routine CharacterMouth::ShowEating()
{
    if (eatingAnimation)
        eatingAnimation->SetActive(true);
    co_await engine::Seconds{EATING_SECONDS};
    if (eatingAnimation)
        eatingAnimation->SetActive(false);
}
