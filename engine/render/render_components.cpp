/*
 * Registers the camera, sprite, sorting group and sprite mesh component types with the component
 * registry, each under a string equal to its class name.
 */
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "engine/render/render_components.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

void RegisterRenderComponents()
{
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<SortingGroup>("SortingGroup");
    ComponentRegistry::Register<SpriteMeshRenderer>("SpriteMeshRenderer");
}

} // namespace engine
