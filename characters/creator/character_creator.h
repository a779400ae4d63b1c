#pragma once

#include <memory>

#include "characters/character/look_data.h"
#include "engine/render/sprite.h"

namespace Character::Creator {

// The character creator. Here only its transparent picture: what a catalogue entry or an outfit part
// set to "none" shows. The creator sets it when its scene starts; none until then.
//
// NOTE: these are the character's own storage under the creator's names, so the outfits below the
// creator read the same picture.
class CharacterCreator {
public:
    static inline std::shared_ptr<engine::Sprite>& transparentSprite = TransparentParts::sprite;
    // Never supplied: a mesh set to "none" shows none.
    static inline std::shared_ptr<engine::Asset>& transparentSpriteMesh = TransparentParts::spriteMesh;
};

} // namespace Character::Creator
