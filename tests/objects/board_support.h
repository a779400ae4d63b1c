#pragma once
// The scene-core test scene with the board and till components registered, and pointer events fed to
// the platform's input as well as to the host (the board reads the platform's pointer on a press).

#include "core/scene_support.h"
#include "engine/input/input.h"
#include "objects/register_objects.h"

namespace boardtest {

class ObjectsTest : public coretest::SceneTest {
protected:
    ObjectsTest()
    {
        RegisterObjectComponents();
        engine::Input::Reset();
    }

    IObject* Press(int pointer, engine::Vector2 worldPoint)
    {
        engine::Input::Apply({engine::Input::EventKind::Down, pointer, Screen(worldPoint), false});
        return Down(pointer, worldPoint);
    }
    IObject* Move(int pointer, engine::Vector2 worldPoint)
    {
        engine::Input::Apply({engine::Input::EventKind::Move, pointer, Screen(worldPoint), false});
        return Drag(pointer, worldPoint);
    }
    IObject* Release(int pointer, engine::Vector2 worldPoint)
    {
        engine::Input::Apply({engine::Input::EventKind::Up, pointer, Screen(worldPoint), false});
        return Up(pointer, worldPoint);
    }
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.Step();
    }
};

} // namespace boardtest
