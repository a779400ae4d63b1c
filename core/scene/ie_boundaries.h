#pragma once

#include "core/scene/ientity.h"

// A forbidden area: an object released on it is pushed out past its nearer edge, `multiplier`
// beyond it, and released again from there.
class IEBoundaries : public IEntity {
public:
    enum class Direction { HORIZONTAL = 0, VERTICAL = 1 };

    // Two boundaries that push an object into each other would release it back and forth for
    // ever; past this many nested pushes the object stays where the last push put it.
    static constexpr int MAX_NESTED_PUSHES = 8;

    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IEntity::Describe(f);
        f.Field("direction", &IEBoundaries::direction);
        f.Field("multiplier", &IEBoundaries::multiplier);
    }

    void Init() override;
    // Always takes the object.
    bool OnHandleInteractee(IObject* interactee) override;

    Direction direction = Direction::HORIZONTAL;
    // The gap left between the boundary and a pushed object, in world units.
    float multiplier = 0.1f;
};
