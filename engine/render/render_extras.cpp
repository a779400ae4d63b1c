/*
 * Registers the mask, mesh, line, particle and video component types with the component registry,
 * each under a string equal to its class name. RegisterRenderComponents registers none of these,
 * so a program needing both sets calls both functions.
 */
#include "engine/render/render_extras.h"

#include "engine/core/registry.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_mask.h"
#include "engine/render/video_player.h"

namespace engine {

void RegisterRenderExtraComponents()
{
    ComponentRegistry::Register<SpriteMask>("SpriteMask");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
    ComponentRegistry::Register<VideoPlayer>("VideoPlayer");
}

} // namespace engine
