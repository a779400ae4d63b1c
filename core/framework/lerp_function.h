#pragma once

#include <functional>
#include <optional>

#include "engine/math/easing.h"

class IObject;

namespace Library {

// A movement profile: how an animated move of an object advances. Made only through the two
// factories; each call makes a new record, so a caller may set OnFinish on its own copy freely.
class LerpFunction {
public:
    // The curve each coordinate follows: curve(start, end, t) as t goes from 0 to 1.
    using EasingFunction = engine::Easing::Function;
    using IObjectDelegate = std::function<void(IObject*)>;

    EasingFunction function = engine::Easing::Linear;
    float step = 0;                 // progress added per step of the move
    std::optional<float> wait;      // seconds between two steps; none: one frame
    IObjectDelegate OnFinish;       // called with the moved object at the end of the move
    bool playGroundHitSound = false;

    static LerpFunction GetLerpFunction(EasingFunction function, float step, std::optional<float> wait = std::nullopt);
    // The landing preset: ease-out bounce, step 0.03, no wait, with the ground-hit sound.
    static LerpFunction GetGroundHitFunction();

private:
    LerpFunction() = default;
};

} // namespace Library
