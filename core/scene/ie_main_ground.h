#pragma once

#include "core/scene/ientity.h"

// The scene's main ground: the last resort of every drop and the depth reference of the scene.
// Depth model: an object whose bottom is at the ground's lower edge gets z = startZ, and each unit
// higher adds depth / height (farther away).
//
// TODO(placement surfaces): the next issue re-bases this on IEGround / IEGroundSurface and adds the
// clamp into the scene (leftLimit, rightLimit, bottomLimit). What stands here is the ground's own
// Init and depth rule, which the host's sorting and the drop resolution use.
class IEMainGround : public IEntity {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("width", &IEMainGround::width);
        f.Field("height", &IEMainGround::height);
        f.Field("depth", &IEMainGround::depth);
    }

    void Init() override;
    // Sets the object's z from its bottom (x and y unchanged); always takes it.
    bool OnHandleInteractee(IObject* interactee) override;
    float GetZOrder(float bottom) const;

    float width = 50;
    float height = 50;
    float depth = 50;
    float startZ = 0;
};
