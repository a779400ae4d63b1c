#pragma once
// What the scene core and the shared objects ask of the characters and of the palette that keeps
// them, and what a character asks of objects built above it (the bed, the eatables). Each side
// implements its interface in its own area; the scene core and the character see only these.

#include "engine/core/component.h"

class IObject;

// A palette object: a character, an animal, a palette place holder. The character palette keeps it
// between scenes and makes it anew from its store in the next one, so nothing a scene writes (the
// arrangement file, a surface's "children", a seat's or a hand's occupant) may hold one: it would
// come back from its template beside the palette's own copy, once more every visit.
class IPaletteObjectMarker {
public:
    virtual ~IPaletteObjectMarker() = default;

    static bool Is(const engine::Component* c) { return dynamic_cast<const IPaletteObjectMarker*>(c) != nullptr; }
};

// The palette's store as a palette object reaches it when it is unloaded: it keeps the object's
// entry under its preferred guid until the palette writes its files. Implemented by the character
// palette on the scene loader's object.
class IPaletteStoreLink {
public:
    virtual ~IPaletteStoreLink() = default;
    virtual void SaveCharacterState(IObject* paletteObject) = 0;

    // The store of the loader's palette; none while there is no loader or its palette is none.
    static IPaletteStoreLink* Current();
};

namespace Core::Entities {

// What a character reads of the bed it lies in. Implemented by the bed.
class IBedLink {
public:
    virtual ~IBedLink() = default;
    // The bed's head is to the right; the character lies with its sleep offset mirrored otherwise.
    virtual bool RightOriented() const = 0;
};

// An eatable object: what a character's mouth eats. Implemented by the eatable base, so every class
// derived from it counts.
class IEatableLink {
public:
    virtual ~IEatableLink() = default;

    static bool Is(const engine::Component* c) { return dynamic_cast<const IEatableLink*>(c) != nullptr; }
};

} // namespace Core::Entities
