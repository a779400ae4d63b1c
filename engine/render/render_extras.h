#pragma once

namespace engine {

// Registers "SpriteMask", "MeshFilter", "MeshRenderer", "LineRenderer", "ParticleSystem" and
// "VideoPlayer" with the component registry.
void RegisterRenderExtraComponents();

// Teaches Resources (and asset bundles, which load through the same loaders) the render asset
// kinds. Sprites: ".png", ".jpg", ".jpeg" (the whole image, pivot at the centre, 100 pixels per
// unit) and ".sprite" files:
//   {"image": "Atlas.png", "rect": [x, y, w, h], "pivot": [x, y], "pixelsPerUnit": 100}
// with the image beside the file (a path below its folder), or without "image" a plain
// rectangle {"color": "#RRGGBB", "size": [w, h], ...} of world units. Texture2D: ".png", ".jpg",
// ".jpeg". Mesh: ".mesh". Material: ".mat". VideoClip: ".mp4", ".m4v", ".mov", ".video".
// Idempotent. An untyped load of an image gives a sprite.
void RegisterRenderLoaders();

} // namespace engine
