/*
 * Turns an eatable dropped on the mouth into a bite: the timed show of the eating object is
 * started first, then Swallow handles sound and disposal.
 */
#include "characters/character/character_mouth.h"

#include "characters/character/character_behaviour.h"
#include "characters/character/eating.h"
#include "core/scene/character_links.h"
#include "core/scene/id.h"
#include "core/scene/iobject.h"

void CharacterMouth::Init()
{
    id = ID::CHARACTER_MOUTH;
    PrepareMouth(*this, eatingClip, eatingAnimation.Get(), DefaultEatingSound);
}

bool CharacterMouth::OnHandleInteractee(IObject* interactee)
{
    CharacterBehaviour* owner = Owner();
    // Refused before anything is started or played, so a character in bed leaves the object
    // untouched.
    if (owner && owner->currentBed())
        return false;
    if (!interactee || !Core::Entities::IEatableLink::Is(interactee))
        return false;
    if (eatingAnimation) {
        // A second bite restarts the second: the object must not hide half-way through it.
        StopCoroutine(eating);
        eating = StartCoroutine(ShowEating());
    }
    Swallow(*this, eatingClip, interactee);
    return true;
}

engine::Routine CharacterMouth::ShowEating()
{
    if (eatingAnimation)
        eatingAnimation->SetActive(true);
    co_await engine::Seconds{EATING_SECONDS};
    // Tested again because the object may have been destroyed during the one-second wait.
    if (eatingAnimation)
        eatingAnimation->SetActive(false);
}
