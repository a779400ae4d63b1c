/*
 * Adds one hook to the start of the frame, ordered so that actions queued during the web poll run
 * in the same frame's drain.
 */
#include "engine/services/frame_services.h"

#include "engine/core/world.h"
#include "engine/io/web.h"
#include "engine/services/ads.h"
#include "engine/services/main_thread.h"

namespace engine {

void InstallFrameServices(World& world)
{
    world.AddFrameHook(FramePhase::Start, [] {
        WebClient::Get().Poll();
        MainThreadQueue::Drain();
        AdsService::Get().Update();
    });
}

} // namespace engine
