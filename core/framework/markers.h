#pragma once

#include "engine/core/component.h"

namespace Library::Attributes {
// Marks a field as read-only in the scene editing tool; no behaviour in the game.
struct ReadOnlyAttribute {};
} // namespace Library::Attributes

namespace Core {
// An empty component kept so that scenes naming it load.
class DebugBehaviour : public engine::Component {};
} // namespace Core
