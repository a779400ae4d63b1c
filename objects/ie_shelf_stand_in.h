#pragma once

// STAND-IN: the shelf board of the containers and shelves family, with the interface that family
// gives it, kept only until that family is in the library; then this file goes and the scanner and
// the scales include the real one.

#include "core/scene/ientity.h"

// A shelf board: an object released with its bottom not below the board's bottom becomes its child
// and stands at the local height `localY`, at its own x kept within the board's placement range,
// each newcomer `dz` nearer than the last. Saves what stands on it.
class IEShelf : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("localY", &IEShelf::localY);
        f.Field("localZ", &IEShelf::localZ);
        f.Field("dz", &IEShelf::dz);
        f.Field("placementRange", &IEShelf::placementRange);
    }

    // Kind GROUNDSURFACE; no release filter.
    void Init() override;
    // False for an object whose bottom is below the board's bottom; otherwise HandleInteractee.
    bool OnHandleInteractee(IObject* interactee) override;
    // A new node of "name" and "children": the items of the objects directly on the board.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Each saved child is re-created through the host and put on the board at once.
    void FromJSON(engine::JsonNode node) override;

    // ---- virtual operations added here
    // Parents the object and moves it (local coordinates) to its place on the board.
    virtual void HandleInteractee(IObject* interactee);
    // A local x clamped to +-(board width / 2 x placementRange).
    virtual float SetPlacementRange(float x);
    // The local depth of the newest object: localZ less dz per child of the board.
    virtual float SetZ();
    // A subclass may adjust the object's sorting; nothing here.
    virtual void CheckSortingGroup(IObject* /*interactee*/) {}

    float localY = 0;
    float localZ = 0;
    float dz = 0.01f;
    float placementRange = 1;
};
