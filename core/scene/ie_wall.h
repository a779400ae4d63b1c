#pragma once

#include <array>
#include <optional>

#include "core/framework/lerp_function.h"
#include "core/scene/ientity.h"
#include "engine/physics/physics.h"

// A wall: an object released on it goes down to the first surface of its filter below it, or, with
// none, falls to the wall's foot. A wall-mounted object stays where it was put.
class IEWall : public IEntity {
public:
    static constexpr int MAX_HITS = 10;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("width", &IEWall::width);
        f.Field("height", &IEWall::height);
        f.Field("depth", &IEWall::depth);
    }

    // The collider becomes width x height, centred; the downward cast sees "Layer_8" only.
    void Init() override;
    // Refuses an object whose bottom is below the wall's bottom.
    bool OnHandleInteractee(IObject* interactee) override;

    // ---- virtual operations added here
    virtual bool HandleGroundBelow(IObject* interactee);
    // As HandleGroundBelow without the wall-mount test, falling to the given height instead of
    // the wall's foot.
    virtual bool HandleGroundBelow2(IObject* interactee, float bottom);

    float width = 50;
    float height = 50;
    float depth = 50;
    float startZ = 0; // kept with the scenes; walls work from their own z
    // The landing profile; kept for the classes built on walls.
    std::optional<Library::LerpFunction> lerpFunction;

protected:
    // The first surface of the object's filter that the downward ray from the object meets and
    // that takes it; false when none does.
    bool HandToSurfaceBelow(IObject* interactee);

    engine::ContactFilter2D filter2D;
    std::array<engine::RaycastHit2D, MAX_HITS> raycastHits{};
};
