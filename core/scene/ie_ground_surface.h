#pragma once

#include <optional>

#include "core/framework/lerp_function.h"
#include "core/scene/ientity.h"

// A surface that adopts what is put on it: the object becomes its child and settles with its bottom
// `localY` above the surface's top at the local depth `localZ`. Saves its children.
class IEGroundSurface : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("localY", &IEGroundSurface::localY);
        f.Field("localZ", &IEGroundSurface::localZ);
    }

    void Init() override;
    // Refuses an object whose bottom is below the surface's bottom.
    bool OnHandleInteractee(IObject* interactee) override;
    // Writes "name" and "children": the items of the active objects lying directly on the surface.
    engine::JsonNode ToJSON(engine::JsonNode node = {}) override;
    // Re-creates the saved "children" through the host and adopts them at once.
    void FromJSON(engine::JsonNode node) override;

    // ---- virtual operations added here
    // A wall hands an object down to the surface its ray met at `point`; surfaces ignore the point.
    virtual bool OnHandleInteracteeFromTop(IObject* interactee, engine::Vector3 point);

    float localY = 0;
    float localZ = 0;

protected:
    // Where an adopted object comes to rest (local to the surface, before its depth is chosen) and
    // the profile of its move there.
    struct Landing {
        engine::Vector3 local;
        Library::LerpFunction profile;
    };
    // The first steps of an adoption: none for an object whose bottom is below the surface's bottom;
    // otherwise the object has become the surface's child.
    std::optional<Landing> Adopt(IObject* interactee);
};

// A counter top: every adopted object takes the same local x, and a slightly random depth instead
// of the re-stacking.
class IECounterStandingSurface : public IEGroundSurface {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEGroundSurface::Describe(f);
        f.Field("xPos", &IECounterStandingSurface::xPos);
    }

    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;

    float xPos = 0.3026193f;
};
