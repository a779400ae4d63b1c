#pragma once

#include "core/scene/ientity.h"

class CharacterBehaviour;

// Base of a character's working parts (its hands and its mouth): an entity that the character binds
// to itself and to its host whenever the character is registered.
class CharacterPart : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("character", &CharacterPart::character);
    }

    CharacterBehaviour* Character() const { return character.Get(); }

    // ---- virtual operations added here
    // Remembers the character and gives the part the character's host (which registers it and, the
    // first time, initialises it).
    virtual void ReInitialize(CharacterBehaviour* owner);

protected:
    // The character set by ReInitialize, else the nearest one above (a part registered before its
    // character was).
    CharacterBehaviour* Owner();

    engine::Ref<CharacterBehaviour> character;
};
