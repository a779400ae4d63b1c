#pragma once

namespace engine {

// Registers "SpriteMask", "MeshFilter", "MeshRenderer", "LineRenderer", "ParticleSystem" and
// "VideoPlayer" with the component registry.
void RegisterRenderExtraComponents();

} // namespace engine
