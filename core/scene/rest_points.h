#pragma once

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/math/vector.h"

namespace Core {

// Where a seat, a hand or a holder holds the object or character that carries this marker: the
// carrier's point, in its own local units, that is to land on the holder's rest point. A holder
// subtracts it from its own point. No behaviour of its own.
class RestPoint : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("restPoint", &RestPoint::restPoint);
        f.Field("rotationInDegrees", &RestPoint::rotationInDegrees);
    }

    engine::Vector2 restPoint;
    // Degrees about z that a hand turns what it holds (negated in a left hand); seats ignore it.
    float rotationInDegrees = 0;
};

// The point of a character that is to lie on a bed's sleep point, in the character's local units.
// A bed whose head is to the left mirrors it in x.
class SleepPoint : public engine::Component {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        f.Field("sleepPoint", &SleepPoint::sleepPoint);
    }

    engine::Vector2 sleepPoint;
};

} // namespace Core
