#pragma once

// What the seats ask of objects of the themed modules, which sit above this library. The module's
// class implements the interface; the seat finds it by a cast of the object released on it and
// treats the object as any other when the cast fails.

#include "engine/core/component.h"

namespace Core::Entities {

// A paper tissue of the furniture module: a toilet flushes it away instead of seating it, also where
// the toilet seats characters only. The tissue disposes of itself in its OnDump.
class ITissueLink {
public:
    virtual ~ITissueLink() = default;

    static bool Is(const engine::Component* c) { return dynamic_cast<const ITissueLink*>(c) != nullptr; }
};

} // namespace Core::Entities
