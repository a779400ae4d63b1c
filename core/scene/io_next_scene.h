#pragma once

#include "core/scene/iobject.h"

namespace Core::Enitites {

// A tap object that goes to the next playable scene of the navigator's list. It never holds a
// pointer, so a drag that starts on it moves the camera instead.
class IONextScene : public IObject {
public:
    // No kind id, no release filter.
    void Init() override {}
    IObject* OnPointerDown(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerDrag(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerUp(engine::Vector2, int) override { return nullptr; }
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
};

// The same, to the previous scene of the list.
class IOPreviousScene : public IObject {
public:
    void Init() override {}
    IObject* OnPointerDown(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerDrag(engine::Vector2, int) override { return nullptr; }
    IObject* OnPointerUp(engine::Vector2, int) override { return nullptr; }
    bool OnTap(engine::Vector2 worldPoint, int pointerId) override;
};

} // namespace Core::Enitites
