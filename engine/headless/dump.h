#pragma once

#include "engine/core/json.h"

namespace engine {

class World;

// Every loaded scene, the persistent one last:
//   {"frame": 600, "time": 10, "activeScene": "Demo", "scenes": [{"name": "Demo", "buildIndex": 0,
//    "persistent": false, "objects": [{"path": "Root/Child", "name": "Child", "tag": "Untagged",
//    "layer": 0, "activeSelf": true, "activeInHierarchy": true, "position": [x, y, z],
//    "rotation": [x, y, z, w], "localScale": [x, y, z],
//    "components": [{"type": "DemoDraggable", "enabled": true, "fields": {...}}]}]}]}
// Objects depth first in child order; components by registered type name with the fields they
// describe (the transform is in the object's own entries).
JsonNode DumpWorld(const World& world);

} // namespace engine
