#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"

// Forwards an animation event of the animator on this object as the named message "AE_" + the
// event's name: "SendEventUpwards" to this object and its ancestors, "SendEvent" to this object and
// its descendants. The clips call the two by name with the event's name as their text argument.
//
// NOTE: a receiver that throws is logged and the others still hear the event: the exception must
// not reach the animator, whose frame it would end mid-way.
class AnimationEventsDelegate : public engine::Component {
public:
    static constexpr const char* PREFIX = "AE_";

    template <class T>
    static void Describe(engine::Fields<T>&)
    {
    }

    AnimationEventsDelegate();

    void SendEventUpwards(const std::string& eventName);
    void SendEvent(const std::string& eventName);
};
