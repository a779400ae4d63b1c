#pragma once

class CharacterBehaviour;
class CharacterPalette;

// The character creator's scene host as the palette reaches it: whether the creator view is up, the
// palette handed over when the creator's scene loads, and a character tapped in the strip put on the
// stand. Implemented by the creator's host above this area; until one exists no host is one, and the
// palette is never in creator mode.
class ICharacterCreatorHost {
public:
    virtual ~ICharacterCreatorHost() = default;
    virtual bool IsCreatorMode() const = 0;
    virtual void SetCharacterPalette(CharacterPalette* palette) = 0;
    // True when the character went onto the stand (the previous one saved when `savePrevious`).
    virtual bool SetCharacter(CharacterBehaviour* character, bool savePrevious) = 0;
};
