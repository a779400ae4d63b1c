#pragma once

#include "core/scene/iobject.h"

// The demo scene's draggable object: picked up, dragged and dropped onto the main ground, which
// gives it the depth of where it lands. Stands in until the simple object bases exist.
class DemoObject : public IObject {
public:
    template <class T>
    static void Describe(engine::Fields<T>& f)
    {
        IObject::Describe(f);
    }

    void Init() override;
};
