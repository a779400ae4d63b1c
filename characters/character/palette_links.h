#pragma once

namespace engine {
class SceneObject;
}

// The character palette's animation selector as a hand reaches it: the puff a hand plays where it
// hides or shows what it holds. Implemented by the palette on the scene loader's object.
class IPoofEffectSource {
public:
    virtual ~IPoofEffectSource() = default;
    // The particle template; none when the selector has none.
    virtual const engine::SceneObject* PoofEffect() const = 0;

    // The loader's palette when it offers one; none until then.
    static IPoofEffectSource* Current();
};
