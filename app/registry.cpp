// The one registration list of every component type; filled in as the areas land.
#include "app/registry.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/render_components.h"

void RegisterEngineComponents()
{
    engine::RegisterRenderComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    engine::RegisterPhysicsComponents();
}
