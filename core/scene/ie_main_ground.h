#pragma once

#include "core/scene/ie_ground.h"

// The scene's main ground: the last resort of every drop and the depth reference of the scene. It
// sets the depth as any ground does, then keeps the object inside the host's collider and above the
// bottom of the view; it always takes the object.
class IEMainGround : public IEGround {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEGround::Describe(f);
    }

    // The limits come from the host's box collider (left, right) and from the camera's starting
    // height (bottom of the view). A host without either leaves that side open.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;

    float leftLimit = 0;
    float rightLimit = 0;
    float bottomLimit = 0;
};
