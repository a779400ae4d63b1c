#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/math/vector.h"

class InteractiveSystem;
class IObject;

// What the mode handlers ask of the palettes that live beside a scene. The character palette, its
// scene record and the object palette strip implement these; a handler finds them through the
// references it is given or that the scene sets, and skips every call when there is none.

// The character palette as the play-mode handler drives it each frame.
class ICharacterPaletteLink {
public:
    virtual ~ICharacterPaletteLink() = default;
    // Eases the palette towards open or closed; the camera lift below follows it.
    virtual void UpdatePositions() = 0;
    // World units added to the scroller's camera height.
    virtual float CamOffsetY() const = 0;
};

// The palette's record of the palette characters placed in one scene.
class ISystemTabLink {
public:
    virtual ~ISystemTabLink() = default;
    // Places the recorded characters in the scene (given the host, activated) and answers them.
    // Every entry is a palette object.
    virtual std::vector<engine::Ref<IObject>> ApplyPlacement() = 0;
    // Records where and how a palette object stands in the scene.
    virtual void SaveObjectData(IObject* paletteObject) = 0;
};

// The create-mode object palette strip.
class IObjectPaletteLink {
public:
    virtual ~IObjectPaletteLink() = default;
    virtual void SwitchISystem(InteractiveSystem* host) = 0;
    // Its y is the camera lift the create-mode handler adds.
    virtual engine::Vector3 CamOffset() const = 0;
};
