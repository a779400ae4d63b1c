#include "core/scene/system_handlers.h"

#include "core/scene/interactive_system.h"
#include "core/scene/io_scrolling_object.h"

using namespace engine;

namespace {
// x (and, without a palette, nothing else) follows the scroller; the y passed in stays.
Vector3 FollowScroller(const ISystemHander& h, Vector3 cameraPosition)
{
    InteractiveSystem* host = h.iSystem.Get();
    IOScrollingObject* scroller = host ? host->ScrollingListner() : nullptr;
    float x = scroller ? scroller->camPosition.x : cameraPosition.x;
    return {x, cameraPosition.y, -50};
}
} // namespace

void GameSystemHandler::OnSceneLoaded(JsonNode) {}
void GameSystemHandler::OnSceneUnload() {}
Vector3 GameSystemHandler::UpdateCamera(Vector3 cameraPosition) { return FollowScroller(*this, cameraPosition); }

void CreatorSystemHandler::OnSceneLoaded(JsonNode) {}
void CreatorSystemHandler::OnSceneUnload() {}
Vector3 CreatorSystemHandler::UpdateCamera(Vector3 cameraPosition) { return FollowScroller(*this, cameraPosition); }
