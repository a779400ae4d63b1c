/*
 * Enters the character, wear and animal types in two registries, each under a string name.
 * Draggable types such as palette objects, wear and pets go through IObjectRegistry; parts that
 * sit on them, such as hands, mouths and states, go through ComponentRegistry. The function keeps
 * no state of its own.
 */
#include "characters/character/register_characters.h"

#include "characters/character/animation_events_delegate.h"
#include "characters/character/character_behaviour.h"
#include "characters/character/character_hand.h"
#include "characters/character/character_mouth.h"
#include "characters/character/character_part.h"
#include "characters/character/character_state.h"
#include "characters/character/four_legged.h"
#include "characters/character/palette_object.h"
#include "characters/character/wearables.h"
#include "core/scene/interactive_system.h"
#include "core/scene/iobject_registry.h"
#include "engine/core/registry.h"

void RegisterCharacterComponents()
{
    using engine::ComponentRegistry;
    // The compiler can't check a name against the type beside it, so renaming a class leaves its
    // string behind unless both are changed together.
    IObjectRegistry::RegisterType<PaletteObject>("PaletteObject");
    IObjectRegistry::RegisterType<CharacterBehaviour>("CharacterBehaviour");
    IObjectRegistry::RegisterType<BabyCharacterBehaviour>("BabyCharacterBehaviour");
    IObjectRegistry::RegisterType<NakedCharacterBehaviour>("NakedCharacterBehaviour");
    ComponentRegistry::Register<CharacterPart>("CharacterPart");
    ComponentRegistry::Register<CharacterHand>("CharacterHand");
    ComponentRegistry::Register<CharacterMouth>("CharacterMouth");
    ComponentRegistry::Register<CharacterState>("CharacterState");
    ComponentRegistry::Register<CharacterStateSleep>("CharacterStateSleep");
    ComponentRegistry::Register<AnimationEventsDelegate>("AnimationEventsDelegate");
    // Wear.
    IObjectRegistry::RegisterType<BodyWear>("BodyWear");
    // Needs its own entry although it shares InitOutfit with BodyWear: its Init sets another id
    // and accepts one more wearer.
    IObjectRegistry::RegisterType<BabyBodyWear>("BabyBodyWear");
    IObjectRegistry::RegisterType<BabyWear>("BabyWear");
    IObjectRegistry::RegisterType<BodyColor>("BodyColor");
    IObjectRegistry::RegisterType<HeadWear>("HeadWear");
    // Runs the whole of HeadWear::Init and then replaces the id.
    IObjectRegistry::RegisterType<HeadWearSpecial>("HeadWearSpecial");
    IObjectRegistry::RegisterType<EyeWear>("EyeWear");
    IObjectRegistry::RegisterType<Mouth>("Mouth");
    IObjectRegistry::RegisterType<Eyes>("Eyes");
    IObjectRegistry::RegisterType<Eyebrow>("Eyebrow");
    IObjectRegistry::RegisterType<Nose>("Nose");
    // A plain component, since it is not dragged: BodyWear copies it under itself while held and
    // finds it with GetComponent.
    ComponentRegistry::Register<Mannequin>("Mannequin");

    // Animals and pets.
    IObjectRegistry::RegisterType<FourLeggedBehaviour>("FourLeggedBehaviour");
    IObjectRegistry::RegisterType<PetBehaviour>("PetBehaviour");
    ComponentRegistry::Register<FourLeggedPart>("FourLeggedPart");
    ComponentRegistry::Register<FourLeggedBackSeat>("FourLeggedBackSeat");
    ComponentRegistry::Register<FourLeggedMouth>("FourLeggedMouth");
}
