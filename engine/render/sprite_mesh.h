#pragma once

#include <memory>
#include <string>

#include "engine/core/asset.h"
#include "engine/core/fields.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

// A skinned sprite mesh: the picture of a layer that bends with a rig (a cape, a drape), and the
// mesh it is bent over when there is one. Drawn as its sprite: the rig's deformation is not
// played, so the mesh only travels with the asset for those who read it.
//
// File ".spritemesh": {"sprite": "Cape.svg", "mesh": "Cape.mesh"} with both files beside it (a
// path below its folder); "mesh" optional. A file without a sprite that loads is refused.
class SpriteMesh : public Asset {
public:
    std::shared_ptr<Sprite> sprite;
    // None when the file names no mesh.
    std::shared_ptr<Mesh> mesh;
};

// Shows a skinned sprite mesh with a colour. A sprite renderer whose sprite always follows the
// mesh's: set the mesh through SetSpriteMesh (a file's "spriteMesh" is applied when the
// component is made), and the picture drawn, its bounds and its sorting are the sprite's.
//
// NOTE: the inherited `sprite` is a copy of the mesh's; writing it directly is undone by the next
// SetSpriteMesh.
class SpriteMeshRenderer : public SpriteRenderer {
public:
    template <class T>
    static void Describe(Fields<T>& f)
    {
        SpriteRenderer::Describe(f);
        f.Field("spriteMesh", &SpriteMeshRenderer::spriteMesh);
    }

    const std::shared_ptr<SpriteMesh>& GetSpriteMesh() const { return spriteMesh; }
    // None clears the picture too.
    void SetSpriteMesh(std::shared_ptr<SpriteMesh> value);

    void OnCreated() override;

    std::shared_ptr<SpriteMesh> spriteMesh;
};

} // namespace engine
