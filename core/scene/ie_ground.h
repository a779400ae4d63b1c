#pragma once

#include "core/scene/ie_ground_surface.h"

// A ground strip: turns the height of an object's bottom into its depth, so that what stands
// higher up the screen sits behind what stands lower. Takes objects without adopting them.
//
// Depth model: an object whose bottom is at the ground's lower edge gets z = startZ, and each unit
// higher adds depth / height (farther away).
class IEGround : public IEGroundSurface {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEGroundSurface::Describe(f);
        f.Field("width", &IEGround::width);
        f.Field("height", &IEGround::height);
        f.Field("depth", &IEGround::depth);
    }

    // A depth of 0 or less takes the collider's height as the scene gave it; then the collider
    // becomes width x height, centred.
    void Init() override;
    // Refuses an object whose bottom is below the ground's; otherwise sets its z from its bottom and
    // leaves it where it is (no re-parenting).
    bool OnHandleInteractee(IObject* interactee) override;
    // The object moves onto the point's height and takes the depth of its new position.
    bool OnHandleInteracteeFromTop(IObject* interactee, engine::Vector3 point) override;
    float GetZOrder(float bottom) const;

    float width = 50;
    float height = 50;
    float depth = 50;
    float startZ = 0;

protected:
    // GetZOrder for a height y; a ground without height has no depth range and puts all at startZ.
    float DepthAt(float y) const;
};
