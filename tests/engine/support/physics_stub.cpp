// TEMPORARY: stands in for the physics module until it is merged; delete this file when
// engine/physics/*.cpp exists (the two would define the same functions). It finds nothing, so the
// world raycaster never hits and the tests drive the event system through their own raycasters.
#include "engine/physics/physics.h"

namespace engine {

std::vector<RaycastHit2D> Physics2D::PointCastAll(Vector2, int) { return {}; }

} // namespace engine
