/*
 * Copies the mesh's sprite into the inherited field on each set and on creation; creation without
 * a mesh leaves that field alone.
 */
#include "engine/render/sprite_mesh.h"

namespace engine {

void SpriteMeshRenderer::SetSpriteMesh(std::shared_ptr<SpriteMesh> value)
{
    spriteMesh = std::move(value);
    sprite = spriteMesh ? spriteMesh->sprite : nullptr;
}

void SpriteMeshRenderer::OnCreated()
{
    SpriteRenderer::OnCreated();
    if (spriteMesh)
        sprite = spriteMesh->sprite;
}

} // namespace engine
