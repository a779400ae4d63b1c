#pragma once

#include "core/scene/ientity.h"

// The grouping kind CHILDREN_SERIALIZER: the arrangement file saves the objects directly below a
// draggable object of this kind as if they lay under the host, and nothing of the group itself.
// NOTE: the file looks at the kind of each child's draggable object, and this entity is none: on
// its own it groups nothing. A group is a draggable object whose template sets kind 3015.
class ChildrenSerializer : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
    }

    // Sets the kind CHILDREN_SERIALIZER and nothing else.
    void Init() override;
};
