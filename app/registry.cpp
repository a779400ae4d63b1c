// The one registration list of every component type; filled in as the areas land.
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"

void RegisterEngineComponents()
{
    engine::RegisterAnimationComponents();
    engine::RegisterAudioComponents();
}
