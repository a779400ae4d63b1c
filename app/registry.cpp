// The one registration list of every component type; filled in as the areas land.
#include "app/registry.h"

#include "core/register_core.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/render/render_components.h"

void RegisterEngineComponents()
{
    engine::RegisterRenderComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
    RegisterCoreComponents();
}
