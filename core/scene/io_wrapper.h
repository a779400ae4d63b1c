#pragma once

#include "core/scene/iobject.h"

// A piece of furniture whose template holds several entities (seats, beds, shelves) and saves them.
//
// TODO(containers): the containers' issue moves this to the objects and completes it (the wrapped
// entities and their saved state). The scene core needs only the type: a fixed entity inside a
// wrapper is named by the wrapper's template guid (IEntity::GetPrefabGuidForStaticObject).
class IOWrapper : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
    }

    // Sets no kind and no release filter: the template gives its kind.
    void Init() override {}
};
