#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/json.h"

namespace Core {

// The navigator's history: scene names and their configurations, kept in two parallel stacks so a
// configuration may be none. Configurations are shared nodes: what Peek answers is the node the
// history keeps, and a change to it is a change to the history.
class SceneStack {
public:
    using Entry = std::pair<std::string, engine::JsonNode>;

    void Push(const std::string& name, engine::JsonNode config);
    // The top pair; an empty name and no configuration when the history is empty.
    Entry Pop();
    Entry Peek() const;
    int Count() const { return static_cast<int>(sceneNames.size()); }
    void Clear();

private:
    std::vector<std::string> sceneNames;
    std::vector<engine::JsonNode> configs;
};

} // namespace Core
