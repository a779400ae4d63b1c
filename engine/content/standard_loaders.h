#pragma once

namespace engine {

// Teaches Resources (and asset references in scene files, and asset bundles, which load through the
// same loaders) the asset kinds of the engine's own areas; the one place that registers loaders.
// Sound clips: ".wav", or ".clip" holding {"length": seconds} for a clip that is only a length.
// Animator controllers ".controller", timelines ".playable".
// Sprites: ".png", ".jpg", ".jpeg", ".svg" (the whole image, pivot at the centre, 100 pixels per
// unit) and ".sprite" files:
//   {"image": "Atlas.png", "rect": [x, y, w, h], "pivot": [x, y], "pixelsPerUnit": 100}
// with the image beside the file (a path below its folder), or a blank texture of its own to paint
// on, {"texture": [w, h], "color": "#RRGGBB", ...} in pixels, or without either a plain rectangle
// {"color": "#RRGGBB", "size": [w, h], ...} of world units. An untyped load of an image gives a sprite.
// Texture2D: ".png", ".jpg", ".jpeg", ".svg". Mesh: ".mesh". SpriteMesh: ".spritemesh", a sprite and an
// optional mesh beside it ({"sprite": "Cape.svg", "mesh": "Cape.mesh"}). Material: ".mat". VideoClip: ".mp4", ".m4v",
// ".mov", ".video". Idempotent.
void RegisterStandardLoaders();

} // namespace engine
