#pragma once

#include <vector>

#include "core/scene/ientity.h"

// The scene's trash. An object handed to it disposes of itself when it can (OnDump); otherwise it
// is parked here, inactive, for the rest of the scene.
class TrashSystem : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
    }

    // Sets no kind; empties the list.
    void Init() override;
    void Dump(IObject* object);

    // In the order they arrived.
    std::vector<engine::Ref<IObject>> list;
};
