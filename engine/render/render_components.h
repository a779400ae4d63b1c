#pragma once

namespace engine {

// Registers "Camera", "SpriteRenderer" and "SortingGroup" with the component registry.
void RegisterRenderComponents();

} // namespace engine
