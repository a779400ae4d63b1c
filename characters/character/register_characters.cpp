#include "characters/character/register_characters.h"

#include "characters/character/animation_events_delegate.h"
#include "characters/character/character_behaviour.h"
#include "characters/character/character_hand.h"
#include "characters/character/character_mouth.h"
#include "characters/character/character_part.h"
#include "characters/character/character_state.h"
#include "characters/character/palette_object.h"
#include "engine/core/registry.h"

void RegisterCharacterComponents()
{
    using engine::ComponentRegistry;
    ComponentRegistry::Register<PaletteObject>("PaletteObject");
    ComponentRegistry::Register<CharacterBehaviour>("CharacterBehaviour");
    ComponentRegistry::Register<BabyCharacterBehaviour>("BabyCharacterBehaviour");
    ComponentRegistry::Register<NakedCharacterBehaviour>("NakedCharacterBehaviour");
    ComponentRegistry::Register<CharacterPart>("CharacterPart");
    ComponentRegistry::Register<CharacterHand>("CharacterHand");
    ComponentRegistry::Register<CharacterMouth>("CharacterMouth");
    ComponentRegistry::Register<CharacterState>("CharacterState");
    ComponentRegistry::Register<CharacterStateSleep>("CharacterStateSleep");
    ComponentRegistry::Register<AnimationEventsDelegate>("AnimationEventsDelegate");
}
