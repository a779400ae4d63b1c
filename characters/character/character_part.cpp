/*
 * Ties a part to its character, set from outside or found on demand.
 */
#include "characters/character/character_part.h"

#include "characters/character/character_behaviour.h"
#include "core/scene/interactive_system.h"

void CharacterPart::ReInitialize(CharacterBehaviour* owner)
{
    character = owner;
    // A null owner clears the link but leaves the part's host as it was.
    if (owner)
        SetISystem(owner->GetISystem());
}

CharacterBehaviour* CharacterPart::Owner()
{
    if (!character)
        character = GetComponentInParent<CharacterBehaviour>();
    return character.Get();
}
