#pragma once

#include "core/scene/ie_ground.h"

namespace Core::Entities {

// A table top: a ground that adopts what it takes, so what stands on the table is saved inside the
// table's item (through its wrapper) and moves with it. Seats and characters are not put on it.
class IETableTop : public IEGround {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEGround::Describe(f);
    }

    // Refuses CHAIR and CHARACTER; otherwise the ground's answer, and what it takes becomes its child.
    bool OnHandleInteractee(IObject* interactee) override;
    // A new node of "name" and "children" (the objects directly on the top); no base keys.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Re-creates the saved children on the top. The surface's own reader does not run.
    void FromJSON(engine::JsonNode node) override;
};

} // namespace Core::Entities

// A ground that adopts what it takes (a rug, a play mat): the object keeps its x and y and takes
// the ground's depth for the height of its bottom.
class IEGroundForAll : public IEGround {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEGround::Describe(f);
    }

    bool OnHandleInteractee(IObject* interactee) override;
};
