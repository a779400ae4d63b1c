/*
 * Builds movement profiles; the landing preset goes through the general factory, then adds its
 * sound flag.
 */
#include "core/framework/lerp_function.h"

namespace Library {

LerpFunction LerpFunction::GetLerpFunction(EasingFunction function, float step, std::optional<float> wait)
{
    LerpFunction f;
    // A null curve becomes linear, so the profile keeps a callable one.
    f.function = function ? function : engine::Easing::Linear;
    f.step = step;
    f.wait = wait;
    return f;
}

LerpFunction LerpFunction::GetGroundHitFunction()
{
    LerpFunction f = GetLerpFunction(engine::Easing::EaseOutBounce, 0.03f);
    f.playGroundHitSound = true;
    return f;
}

} // namespace Library
