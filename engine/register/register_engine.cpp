/*
 * Runs each engine module's own registration function in a fixed sequence, physics first and UI
 * last, so one call covers them all.
 */
#include "engine/register/register_engine.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"
#include "engine/render/render_extras.h"
#include "engine/ui/ui_components.h"

namespace engine {

// Nothing is discovered automatically: a new module's components are covered by this call once its
// register function is added to the body.
void RegisterEngineComponents()
{
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterRenderExtraComponents();
    RegisterAnimationComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
}

} // namespace engine
