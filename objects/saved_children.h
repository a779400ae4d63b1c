#pragma once

#include "engine/core/json.h"

class IEntity;
namespace engine {
class Transform;
}

// The "children" of a fixed receiver that adopts what it takes (a shelf board, a table top, a
// ground for all): written as a node of its own, re-created through the host on load.
namespace SavedChildren {

// A new node: "name" (the receiver's object name) and "children", the items of the active
// draggable objects directly under the receiver's object; items that come back empty are left out.
engine::JsonNode Write(IEntity& receiver);
// Each item of node's "children" is created through the receiver's host (skipped, after the host's
// log line, when it cannot be), parented to the receiver under `under` and given its item.
void Read(IEntity& receiver, const engine::JsonNode& node, engine::Transform* under);

} // namespace SavedChildren
