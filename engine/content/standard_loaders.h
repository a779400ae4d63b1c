#pragma once

namespace engine {

// Teaches Resources (and asset references in scene files) the asset kinds of the engine's own areas:
// sound clips (".wav", or ".clip" holding {"length": seconds} for a clip that is only a length),
// animator controllers (".controller") and timelines (".playable"). Idempotent.
void RegisterStandardLoaders();

} // namespace engine
