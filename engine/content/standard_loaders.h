#pragma once

namespace engine {

// Teaches Resources (and asset references in scene files) the asset kinds of the engine's own areas:
// sound clips (".wav", or ".clip" holding {"length": seconds} for a clip that is only a length),
// animator controllers (".controller"), timelines (".playable") and the render kinds (sprites,
// textures, meshes, materials, video clips: see RegisterRenderLoaders). Idempotent.
void RegisterStandardLoaders();

} // namespace engine
