#pragma once

#include "core/scene/ie_wall.h"

// A picture rail: takes wall-mountable objects only and rests each with its bottom on the rail's
// top, just in front of the wall. What it holds is not parented, so the host saves it as a loose
// object.
class IEWallOnly : public IEWall {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEWall::Describe(f);
    }

    void Init() override;
    // False for an object that is not wall-mountable or whose bottom is above the rail's top.
    bool OnHandleInteractee(IObject* interactee) override;
};

// A slanted wall (a ramp, a sloping roof): an object released on or above its edge, between the
// upper end `p1` and the lower end `p2`, drops so that its bottom is `yDown` below the edge at its
// x, never lower than `limit`; one released below that stays where it is. It takes every object.
//
// NOTE: the ends come from the template and may be swapped or straight above one another: the edge
// is clamped between the lower and the higher end's y whichever is which, and a vertical edge is as
// high as its upper end.
class SideWall : public IEWall {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEWall::Describe(f);
        f.Field("p1", &SideWall::p1);
        f.Field("p2", &SideWall::p2);
        f.Field("yDown", &SideWall::yDown);
        f.Field("limit", &SideWall::limit);
    }

    void Init() override;
    // Always true. Without both ends it behaves as a plain wall.
    bool OnHandleInteractee(IObject* interactee) override;
    // The edge's height (world) at world x.
    float EdgeHeight(float x) const;

    engine::Ref<engine::Transform> p1;
    engine::Ref<engine::Transform> p2;
    float yDown = 0;
    float limit = 0;
};
