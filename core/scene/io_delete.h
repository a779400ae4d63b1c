#pragma once

#include "core/scene/iobject.h"
#include "engine/animation/animator.h"

// A fixed target that destroys whatever is released on it.
class IODelete : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
        f.Field("animator", &IODelete::animator);
    }

    // Static, kind DELETE, no release filter.
    void Init() override;
    bool OnHandleInteractee(IObject* interactee) override;
    bool OnHover(IEntity* entity) override;

    engine::Ref<engine::Animator> animator;
    // The target's particle effect is left to the content until the engine draws particles.
};
